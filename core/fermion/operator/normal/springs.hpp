#pragma once

// Fermionic ladder-operator strings as sparse text: "F3^" is a+_3, "F3" is
// a_3, items separated by white space ("F0^ F3, F1" holds two strings). The
// elements keep the order of the text: a string is a general product, not
// necessarily normal-ordered.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cmpnt/springs.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

// Springs whose element code is the creation flag.
class FermionSprings : public Springs<BitVec> {
 public:
  // Reads one string and appends it. Tokens are split at Unicode white
  // space; each is "F", one or more ASCII digits with a value of at most
  // 65535 (leading zeros allowed) and an optional "^". Every token is checked
  // before anything is stored, so a bad text leaves the springs as they were.
  Status<BadParse> push_str(std::string_view text);

  // Each string's elements in stored order ("F3^", "F1") joined with a
  // blank; strings joined with ", ".
  std::string fmt() const;
};

// The element reader of the springs text frame for fermion strings.
struct FermionSpringsReader {
  Status<BadParse> operator()(FermionSprings& part, std::string_view text) const {
    return part.push_str(text);
  }
};

// One fermion springs list from a text that must hold exactly one part;
// nullopt when it holds none or several.
inline Result<std::optional<FermionSprings>, BadParse> parse_fermion_springs_one_part(std::string_view text) {
  return parse_springs_one_part<FermionSprings>(text, FermionSpringsReader{});
}

}  // namespace tolvane::fermion
