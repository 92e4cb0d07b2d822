#pragma once

// Pauli strings as sparse text: a letter and a position for every
// non-identity factor ("X0 Y3"), stored as Springs with one two-bit letter
// code (1 X, 2 Y, 3 Z) per element.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/cmpnt/springs.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/qubit/errors.hpp"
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
// One Pauli springs list from a text that must hold exactly one part;
// nullopt when it holds none or several.
inline Result<std::optional<PauliSprings>, BadParse> parse_pauli_springs_one_part(std::string_view text) {
  return parse_springs_one_part<PauliSprings>(text, PauliSpringsReader{});
}
// Pauli springs parts, one per "*" position.
inline Result<SpringsParts<PauliSprings>, BadParse> parse_pauli_springs_parts(std::string_view text) {
  return parse_springs_parts<PauliSprings>(text, PauliSpringsReader{});
}

// Appends the text of one Pauli spring: its elements in stored order, each
// its letter and decimal position, joined with a blank.
void append_pauli_spring(std::string& out, const SpringView<TwoBitVec>& spring);
// The texts of the parts joined with a blank, each part's strings joined with ", ".
std::string fmt_pauli_springs_parts(const SpringsParts<PauliSprings>& parts);

}  // namespace tolvane::qubit
