/*
 * Builds the error for a value or text that a coefficient kind cannot hold, keeping both kind
 * names cut to their last component. It prints either as a sentence or in a quoted, escaped form
 * for abort messages.
 */
#include "core/container/coeffs/unrepresentable.hpp"

#include "core/utils/text.hpp"

namespace tolvane {

std::string_view short_type_name(std::string_view qualified) noexcept {
  // rfind picks the last "::", so "tolvane::Sign" gives "Sign", while "double", which has none,
  // stays whole.
  const std::size_t pos = qualified.rfind("::");
  return pos == std::string_view::npos ? qualified : qualified.substr(pos + 2);
}

Unrepresentable::Unrepresentable(std::string value_text, std::string_view from_kind, std::string_view to_kind)
    : value(std::move(value_text)), from(short_type_name(from_kind)), to(short_type_name(to_kind)) {}

std::string Unrepresentable::fmt() const {
  // The value goes in unquoted; only the two kind names are quoted.
  std::string out = "Value ";
  out += value;
  out += " of type \"";
  out += from;
  out += "\" is not representable as type \"";
  out += to;
  out += '"';
  return out;
}

std::string Unrepresentable::debug_fmt() const {
  std::string out = "Unrepresentable(";
  append_debug_quoted(out, value);
  out += ", ";
  append_debug_quoted(out, from);
  out += ", ";
  append_debug_quoted(out, to);
  out += ')';
  return out;
}

}  // namespace tolvane
