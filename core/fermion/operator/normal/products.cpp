/*
 * Implements the masked popcount used by the product's zero tests, the SizeOverflow for expansions
 * of 2^64 or more components, and the writing of one planned pair into a NormalProduct.
 * normal_product makes a fresh NormalProduct and expander and hands both to normal_product_into,
 * which plans first and then fills the rows and sign bits in ascending component order.
 */
#include "core/fermion/operator/normal/products.hpp"

#include <algorithm>
#include <string>

namespace tolvane::fermion {

std::uint64_t masked_popcount3(WordSpan x, WordSpan y, bool complement_y, WordSpan z,
                               bool complement_z) noexcept {
  const std::size_t n = std::min({x.size(), y.size(), z.size()});
  // fy and fz are all ones when complemented, so y ^ fy gives ~y without a branch.
  const std::uint64_t fy = complement_y ? ~std::uint64_t{0} : 0;
  const std::uint64_t fz = complement_z ? ~std::uint64_t{0} : 0;
  std::uint64_t count = 0;
  for (std::size_t w = 0; w < n; ++w)
    count += static_cast<std::uint64_t>(std::popcount(x[w] & (y[w] ^ fy) & (z[w] ^ fz)));
  return count;
}

SizeOverflow uncountable_expansion(std::uint64_t k) {
  return SizeOverflow{"The term count 2^" + std::to_string(k) + " of the expansion"};
}

Status<SizeOverflow> normal_product_into(NormalProduct& out, NormalProductExpander& expander,
                                         const NormalCmpntList& lhs, std::size_t i, const NormalCmpntList& rhs,
                                         std::size_t j) {
  check(lhs.modes().eq(rhs.modes()), [&] {
    return "normal product of components on different registers: " + lhs.modes().debug() + " and " +
           rhs.modes().debug();
  });
  // The list is replaced only when the register differs, so repeated calls on one register keep
  // its storage.
  if (!out.cmpnts.modes().eq(lhs.modes())) out.cmpnts = NormalCmpntList(lhs.modes());
  out.cmpnts.resize(0);
  out.signs.clear();
  const std::uint64_t rows = expander.plan(lhs, i, rhs, j);
  // out was emptied above, so on SizeOverflow it holds no components.
  if (rows == NormalProductExpander::kUncountable) return err(uncountable_expansion(expander.n_free()));
  // Every component and sign bit in one step; the rows are then written in place.
  out.cmpnts.resize(rows);
  out.signs.resize(rows);
  std::size_t r = 0;
  expander.for_each([&](WordSpan cre, WordSpan ann, bool negative) {
    out.cmpnts.cmpnt_words_mut(r).copy_from(CmpntWords(cre, ann));
    if (negative) out.signs.xor_at(r, true);
    ++r;
  });
  return {};
}

Result<NormalProduct, SizeOverflow> normal_product(const NormalCmpntList& lhs, std::size_t i,
                                                   const NormalCmpntList& rhs, std::size_t j) {
  NormalProduct out{NormalCmpntList(lhs.modes()), BitVec()};
  NormalProductExpander expander;
  TOLVANE_TRY(normal_product_into(out, expander, lhs, i, rhs, j));
  return out;
}

}  // namespace tolvane::fermion
