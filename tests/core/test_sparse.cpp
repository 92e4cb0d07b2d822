#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "core/utils/csr.hpp"

namespace tolvane {
namespace {

// Reference: an ordered map from (row, column) to the sum of pushed values.
using Ref = std::map<std::pair<std::uint64_t, std::uint64_t>, double>;

void expect_matches(const CsrMatrix<double>& m, const Ref& ref) {
  ASSERT_EQ(m.row_ptrs.size(), m.n_row + 1);
  ASSERT_EQ(m.row_ptrs.front(), 0u);
  ASSERT_EQ(m.row_ptrs.back(), m.nnz());
  ASSERT_EQ(m.cols.size(), m.nnz());
  auto it = ref.begin();
  for (std::uint64_t r = 0; r < m.n_row; ++r) {
    for (std::uint64_t p = m.row_ptrs[r]; p < m.row_ptrs[r + 1]; ++p, ++it) {
      ASSERT_NE(it, ref.end());
      EXPECT_EQ(it->first.first, r);
      EXPECT_EQ(it->first.second, m.cols[p]);
      EXPECT_EQ(it->second, m.values[p]);
    }
  }
  EXPECT_EQ(it, ref.end());
}

TEST(CsrBuilder, RandomTripletsMatchOrderedSums) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 60; ++round) {
    const std::uint64_t n_row = 1 + rng() % 9, n_col = 1 + rng() % 9;
    const bool column_order = round % 2 == 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pos;
    const int n = static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k) pos.emplace_back(rng() % n_row, rng() % n_col);
    if (column_order)
      std::stable_sort(pos.begin(), pos.end(), [](auto a, auto b) { return a.second < b.second; });
    CsrBuilder<double> b(n_row, n_col);
    Ref ref;
    for (auto [r, c] : pos) {
      // Small integers: sums are exact whatever the order.
      const double v = static_cast<double>(static_cast<int>(rng() % 7) - 3);
      b.push(r, c, v);
      ref[{r, c}] += v;
    }
    const CsrMatrix<double> m = std::move(b).build();
    EXPECT_EQ(m.n_row, n_row);
    EXPECT_EQ(m.n_col, n_col);
    expect_matches(m, ref);
  }
}

TEST(CsrBuilder, DuplicatesSumInPushOrderAndZeroSumsStay) {
  CsrBuilder<double> b(2, 3);
  b.push(1, 2, 1e100);
  b.push(1, 0, 5);
  b.push(1, 2, 1.0);
  b.push(1, 2, -1e100);
  b.push(0, 1, 2);
  b.push(0, 1, -2);
  const CsrMatrix<double> m = std::move(b).build();
  EXPECT_EQ(m.row_ptrs, (std::vector<std::uint64_t>{0, 1, 3}));
  EXPECT_EQ(m.cols, (std::vector<std::uint64_t>{1, 0, 2}));
  // (1e100 + 1) - 1e100 is 0 in floating point: the order of pushing decides.
  EXPECT_EQ(m.values, (std::vector<double>{0.0, 5.0, 0.0}));
}

TEST(CsrBuilder, EmptyAndRefused) {
  const CsrMatrix<double> empty = CsrBuilder<double>(4, 4).build();
  EXPECT_EQ(empty.row_ptrs, (std::vector<std::uint64_t>(5, 0)));
  EXPECT_EQ(empty.nnz(), 0u);
  CsrBuilder<double> b(2, 2);
  EXPECT_THROW(b.push(2, 0, 1.0), Abort);
  EXPECT_THROW(b.push(0, 2, 1.0), Abort);
  EXPECT_THROW(CsrBuilder<double>(std::uint64_t{1} << 62, 1).build(), std::bad_alloc);
}

}  // namespace
}  // namespace tolvane
