/*
 * Builds a bad-parse error's two texts: the raised message, and a debug form with the message
 * quoted.
 */
#include "core/errors.hpp"

#include "core/utils/text.hpp"

namespace tolvane {

std::string BadParse::text() const { return "Bad parse: " + message; }

std::string BadParse::debug() const {
  std::string out = "BadParse { message: ";
  append_debug_quoted(out, message);
  out += " }";
  return out;
}

}  // namespace tolvane
