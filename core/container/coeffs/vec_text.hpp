#pragma once

#include <string_view>
#include <vector>

namespace tolvane {

// The element pieces of a coefficient-vector text, in order, each to be read by the element reader of
// the vector's kind (which trims it). Two forms:
//  - a plain list: the untrimmed text split at every ",";
//  - when the trimmed text starts with "(", the coefficient column of (coefficient, string) tuples: the
//    leading "(" are dropped, the rest is split at every "(" and each piece is cut at its first ",".
// A final separator yields a final empty piece, so splitting never drops text silently.
std::vector<std::string_view> coeff_vec_pieces(std::string_view text);

}  // namespace tolvane
