#pragma once

// Basis states written as the list of their values by position, such as
// [1, 0, 1], kept as sparse strings that store only the non-zero values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cmpnt/springs.hpp"
#include "core/container/index_error.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

class BitMatrix;

// Element (modes()[j], codes()[j]) of a string is a position with a value
// other than 0; max_mode is the highest position any text named, zero values
// included.
class StateSprings : public Springs<std::vector<std::uint8_t>> {
 public:
  // Reads one state string "[v0, v1, ...]" with every value at most
  // `largest` and appends it as one string. Nothing is stored on failure.
  static Status<BadParse> push_str(StateSprings& springs, std::string_view text, std::uint8_t largest);
  // push_str with the values 0 and 1: the reader of binary state texts.
  static Status<BadParse> push_binary_str(StateSprings& springs, std::string_view text);

  // "[v0, ..., vm]" with every position from 0 to max_mode, so that the text
  // alone reads back as the same state and maximum; "[]" while no position
  // was named.
  static std::string fmt_cmpnt(const StateSprings& springs, std::size_t i);
  // The texts of all strings joined with ", ", with no brackets around; each
  // string only as wide as its last stored value, except that one of them
  // reaches max_mode. The text reads back as the same list, maximum included.
  static std::string fmt(const StateSprings& springs);
};

// Sets row `row` of a state list to the state of string i: each stored
// element sets its bit when its value is not 0 and clears it otherwise, every
// other bit is cleared. Refused before the row changes: an i past the
// strings (OutOfBounds(i, string count, String)), then the first position,
// in stored order, past the bits (OutOfBounds(position, n_bit, Bit)). A row
// past the rows aborts the call.
Status<OutOfBounds> set_row_from_spring(BitMatrix& matrix, std::size_t row, const StateSprings& springs,
                                        std::size_t i);

// The springs text frame with the binary state reader: a text that must
// hold exactly one part (nullopt when it holds none or several).
Result<std::optional<StateSprings>, BadParse> parse_state_springs_one_part(std::string_view text);

}  // namespace tolvane
