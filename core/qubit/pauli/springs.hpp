#pragma once

// Pauli strings as sparse text: a letter and a position for every
// non-identity factor ("X0 Y3"), stored as Springs with one two-bit letter
// code (1 X, 2 Y, 3 Z) per element.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/cmpnt/springs.hpp"
#include "core/container/coeffs/unrepresentable.hpp"
#include "core/container/index_error.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// Pauli sparse strings: element codes 1 X, 2 Y, 3 Z; I is never stored.
class PauliSprings : public Springs<TwoBitVec> {
 public:
  // Reads one sparse string and appends it as one more spring. Tokens are
  // split at Unicode white space; each is an upper-case I, X, Y or Z, an
  // optional "+" and a decimal position 0 to 65535. Every token is checked
  // before anything is stored, so a bad text leaves the springs as they were;
  // the error is the message naming the first bad token. An I token only
  // raises max_mode.
  Status<std::string> push_str(std::string_view text);

  // Each spring as its elements (letter and decimal position, stored order)
  // joined with a blank; springs joined with ", ".
  std::string fmt() const;
};

// Building Pauli lists from text or springs failed: bad text, a position
// outside the register (an `OutOfBounds` of kind `Mode`), or a coefficient or
// phase the target kind cannot hold.
struct PauliParseError {
  enum class Kind : std::uint8_t { BadParse = 0, ModeBounds = 1, CoeffUnrepresentable = 2 };

  std::variant<BadParse, OutOfBounds, Unrepresentable> v;

  PauliParseError(BadParse e) : v(std::move(e)) {}
  PauliParseError(OutOfBounds e) : v(e) {}
  PauliParseError(Unrepresentable e) : v(std::move(e)) {}

  Kind kind() const noexcept { return static_cast<Kind>(v.index()); }
  const BadParse* bad_parse() const noexcept { return std::get_if<BadParse>(&v); }
  const OutOfBounds* mode_bounds() const noexcept { return std::get_if<OutOfBounds>(&v); }
  const Unrepresentable* coeff_unrepresentable() const noexcept { return std::get_if<Unrepresentable>(&v); }

  // The text the binding raises: "Bad parse: ...", the index message, or the
  // unrepresentable-value message.
  std::string message() const;
  // The variant name with its content.
  std::string debug() const;

  friend bool operator==(const PauliParseError&, const PauliParseError&) = default;
};

// The element reader of the springs text frame for Pauli strings.
struct PauliSpringsReader {
  Status<std::string> operator()(PauliSprings& part, std::string_view text) const {
    return part.push_str(text);
  }
};

// One Pauli springs list from a text of components (first "*" part only).
inline Result<PauliSprings, BadParse> parse_pauli_springs(std::string_view text) {
  return parse_springs<PauliSprings>(text, PauliSpringsReader{});
}
// Pauli springs parts, one per "*" position.
inline Result<std::vector<PauliSprings>, BadParse> parse_pauli_springs_parts(std::string_view text) {
  return parse_springs_parts<PauliSprings>(text, PauliSpringsReader{});
}

}  // namespace tolvane::qubit
