#pragma once

// Reading a coefficient vector from text, piece by piece, with the element
// reader of its kind.

#include <string_view>
#include <vector>

#include "core/container/coeffs/unrepresentable.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// The element pieces of a coefficient-vector text, in order, each to be read by the element reader of
// the vector's kind (which trims it). Two forms:
//  - a plain list: the untrimmed text split at every ",";
//  - when the trimmed text starts with "(", the coefficient column of (coefficient, string) tuples: the
//    leading "(" are dropped, the rest is split at every "(" and each piece is cut at its first ",".
// A final separator yields a final empty piece, so splitting never drops text silently.
std::vector<std::string_view> coeff_vec_pieces(std::string_view text);

// Reads a whole vector: every piece of `coeff_vec_pieces` in order through the element reader `read`
// (text -> Result<element, Unrepresentable>); the first failing piece is the result and nothing is kept.
template <class V, class Read>
Result<V, Unrepresentable> parse_coeff_vec(std::string_view text, Read read) {
  V v;
  for (const std::string_view piece : coeff_vec_pieces(text)) {
    TOLVANE_TRY_ASSIGN(const typename V::value_type x, read(piece));
    v.push(x);
  }
  return v;
}

}  // namespace tolvane
