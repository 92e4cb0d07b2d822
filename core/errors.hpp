#pragma once

// The error values that every domain shares, kept apart from the algorithms
// so that any module, and the binding's converters, can name them without
// pulling in lists or products: an index past its container (OutOfBounds), a
// value or text that a coefficient kind cannot hold (Unrepresentable) and bad
// text (BadParse). Each domain keeps its own errors the same way, in
// core/<domain>/errors.hpp.

#include <string>
#include <utility>

#include "core/container/coeffs/unrepresentable.hpp"  // IWYU pragma: export
#include "core/container/index_error.hpp"             // IWYU pragma: export

namespace tolvane {

// The error of bad text.
struct BadParse {
  std::string message;

  explicit BadParse(std::string msg) : message(std::move(msg)) {}

  // "Bad parse: {message}", the text the binding raises.
  std::string text() const;
  std::string debug() const;

  friend bool operator==(const BadParse&, const BadParse&) = default;
};

}  // namespace tolvane
