/*
 * Builds the text of an OutOfBounds index error. message() gives a sentence naming the index and
 * the length, with a noun chosen by IndexKind and made plural by the count. debug() gives the type
 * name and raw fields through index_kind_name. count_text takes its noun from a table kept in
 * IndexKind order and checks the kind against the table's size first.
 */
#include "core/container/index_error.hpp"

#include <iterator>

#include "core/utils/abort.hpp"

namespace tolvane {

namespace {

struct Noun {
  const char* one;
  const char* many;
};

// Indexed by IndexKind.
constexpr Noun kNouns[] = {
    {"row", "rows"},   {"bit", "bits"},       {"element", "elements"}, {"component", "components"},
    {"mode", "modes"}, {"string", "strings"},
};

// For example, n=1 with Row gives "1 row", while n=0 with Bit gives "0 bits", since only 1 takes
// the singular.
std::string count_text(std::size_t n, IndexKind kind) {
  // The kind is a byte that a cast can fill with any value; never index past the table.
  const std::size_t k = static_cast<std::size_t>(kind);
  check(k < std::size(kNouns), [&] { return "index error of unknown kind " + std::to_string(k); });
  const Noun& noun = kNouns[k];
  return std::to_string(n) + " " + (n == 1 ? noun.one : noun.many);
}

}  // namespace

const char* index_kind_name(IndexKind kind) noexcept {
  switch (kind) {
    case IndexKind::Row:
      return "Row";
    case IndexKind::Bit:
      return "Bit";
    case IndexKind::Element:
      return "Element";
    case IndexKind::Cmpnt:
      return "Cmpnt";
    case IndexKind::Mode:
      return "Mode";
    case IndexKind::String:
      return "String";
  }
  // Reached only by a kind value outside the named enumerators, such as a cast from 9.
  return "?";
}

std::string OutOfBounds::message() const {
  const std::string i = std::to_string(index);
  // Built before the switch, so an unknown kind meets count_text's check first.
  const std::string n = count_text(len, kind);
  switch (kind) {
    case IndexKind::Row:
      return "Row index " + i + " is out-of-bounds for bit matrix with " + n + ".";
    case IndexKind::Bit:
      return "Bit index " + i + " is out-of-bounds for bit matrix with " + n + " per row.";
    case IndexKind::Element:
      return "Element index " + i + " is out-of-bounds for a container with " + n + ".";
    case IndexKind::Cmpnt:
      return "Component index " + i + " is out-of-bounds for component list with " + n + ".";
    case IndexKind::Mode:
      return "Mode index " + i + " is out-of-bounds for component list with " + n + " per component.";
    case IndexKind::String:
      return "String index " + i + " is out-of-bounds for string list with " + n + ".";
  }
  return {};
}

// index_kind_name returns "?" rather than checking, so debug accepts any kind byte.
std::string OutOfBounds::debug() const {
  return "OutOfBounds { index: " + std::to_string(index) + ", len: " + std::to_string(len) +
         ", kind: " + index_kind_name(kind) + " }";
}

}  // namespace tolvane
