/*
 * Checks the sparse-matrix path. CsrBuilder collects (row, column, value) pushes in any order, and
 * build gives a CsrMatrix with columns ascending within each row and repeats summed. RawArray, a
 * resizable buffer that can release its storage, is checked alongside. pauli_row_to_sparse turns
 * one Pauli string, given as x and z words, into its matrix, and sparse_from_terms sums prepared
 * SparseTerm values under a SparseSweep setting qubit count, bit order, conservation filters and
 * an optional basis. Each result is compared against an independent reference: an ordered map of
 * sums, a dense Kronecker oracle, or model_rows.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/terms.hpp"
#include "core/utils/csr.hpp"
#include "tests/core/dense_oracle.hpp"

namespace tolvane::qubit {
namespace {

// Reference: an ordered map from (row, column) to the sum of pushed values.
using Ref = std::map<std::pair<std::uint64_t, std::uint64_t>, double>;

// Checks the CSR shape, then walks the entries row by row alongside ref. Since ref's keys sort
// row-major, entries must appear with ascending columns, one per distinct position, each holding
// the same sum.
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
  // Every reference entry must have been met.
  EXPECT_EQ(it, ref.end());
}

TEST(CsrBuilder, RandomTripletsMatchOrderedSums) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 60; ++round) {
    const std::uint64_t n_row = 1 + rng() % 9, n_col = 1 + rng() % 9;
    // Even rounds push in column order and odd rounds in random order, so build cannot rely on
    // pushes arriving by row.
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
  // Row 0's 2 + -2 stays as an explicit zero entry instead of being removed.
  EXPECT_EQ(m.row_ptrs, (std::vector<std::uint64_t>{0, 1, 3}));
  EXPECT_EQ(m.cols, (std::vector<std::uint64_t>{1, 0, 2}));
  // (1e100 + 1) - 1e100 is 0 in floating point: the order of pushing decides.
  EXPECT_EQ(m.values, (std::vector<double>{0.0, 5.0, 0.0}));
}

TEST(RawArray, KeepsItsPrefixCopiesDeepAndHandsOverItsStorage) {
  RawArray<std::uint64_t> a{1, 2, 3};
  // Resizing keeps the existing prefix, both when growing and when shrinking back to 2.
  a.resize_for_overwrite(1000);
  a[999] = 7;
  a.resize_for_overwrite(2);
  EXPECT_EQ(a, (std::vector<std::uint64_t>{1, 2}));
  // The copy is deep: writing to b leaves a as it was.
  RawArray<std::uint64_t> b = a;
  b[0] = 9;
  EXPECT_EQ(a[0], 1u);
  const std::uint64_t* data = a.data();
  // release hands the buffer to the caller, who frees it with std::free, and leaves a empty with
  // null data.
  std::uint64_t* taken = a.release();
  EXPECT_EQ(taken, data);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.data(), nullptr);
  std::free(taken);
  b.resize_for_overwrite(0);
  EXPECT_EQ(b.data(), nullptr);
  // A failed grow throws bad_alloc, and b stays empty.
  EXPECT_THROW(b.resize_for_overwrite(std::size_t{1} << 62), std::bad_alloc);
  EXPECT_TRUE(b.empty());
}

TEST(CsrBuilder, EmptyAndRefused) {
  const CsrMatrix<double> empty = CsrBuilder<double>(4, 4).build();
  // Building with no pushes gives n_row + 1 zero row pointers.
  EXPECT_EQ(empty.row_ptrs, (std::vector<std::uint64_t>(5, 0)));
  EXPECT_EQ(empty.nnz(), 0u);
  CsrBuilder<double> b(2, 2);
  // A push outside the given shape aborts.
  EXPECT_THROW(b.push(2, 0, 1.0), Abort);
  EXPECT_THROW(b.push(0, 2, 1.0), Abort);
  // 2^62 + 1 row pointers cannot be allocated.
  EXPECT_THROW(CsrBuilder<double>(std::uint64_t{1} << 62, 1).build(), std::bad_alloc);
}

// Dense form of a complex CSR matrix, checking its layout on the way.
oracle::Dense dense_of(const CsrMatrix<Complex>& m) {
  EXPECT_EQ(m.n_row, m.n_col);
  EXPECT_EQ(m.row_ptrs.size(), m.n_row + 1);
  oracle::Dense d = oracle::Dense::zeros(m.n_row);
  for (std::uint64_t r = 0; r < m.n_row; ++r)
    for (std::uint64_t p = m.row_ptrs[r]; p < m.row_ptrs[r + 1]; ++p) {
      if (p > m.row_ptrs[r]) {
        EXPECT_LT(m.cols[p - 1], m.cols[p]);
      }
      d.at(r, m.cols[p]) += oracle::C(m.values[p].re, m.values[p].im);
    }
  return d;
}

void expect_dense_eq(const oracle::Dense& a, const oracle::Dense& b) {
  ASSERT_EQ(a.dim, b.dim);
  for (std::size_t k = 0; k < a.a.size(); ++k) EXPECT_EQ(a.a[k], b.a[k]) << "entry " << k;
}

// Packs the letters into one x word and one z word, and an empty string passes empty spans.
CsrMatrix<Complex> string_matrix(const std::vector<std::uint8_t>& letters, bool big_endian) {
  const std::vector<std::uint64_t> x{oracle::x_word(letters)}, z{oracle::z_word(letters)};
  auto r = pauli_row_to_sparse(std::span(x).first(letters.empty() ? 0 : 1),
                               std::span(z).first(letters.empty() ? 0 : 1), letters.size(), big_endian);
  EXPECT_TRUE(r.ok());
  return std::move(r).value();
}

TEST(PauliStringSparse, MatchesDenseKronecker) {
  std::mt19937_64 rng(11);
  for (std::size_t n = 0; n <= 6; ++n)
    for (int round = 0; round < 8; ++round)
      for (bool big_endian : {false, true}) {
        const auto letters = oracle::random_letters(rng, n);
        const CsrMatrix<Complex> m = string_matrix(letters, big_endian);
        // A Pauli string maps each basis state to one other with a phase, so every row holds
        // exactly one entry: nnz = 2^n and row_ptrs[r] = r.
        ASSERT_EQ(m.nnz(), std::size_t{1} << n);
        for (std::uint64_t r = 0; r <= m.n_row; ++r) EXPECT_EQ(m.row_ptrs[r], r);
        expect_dense_eq(dense_of(m), oracle::pauli_dense(letters, big_endian));
      }
}

TEST(PauliStringSparse, SmallCases) {
  // For Y on one qubit, row 0 holds -i in column 1 and row 1 holds i in column 0.
  const CsrMatrix<Complex> y = string_matrix({2}, false);
  EXPECT_EQ(y.cols, (std::vector<std::uint64_t>{1, 0}));
  EXPECT_EQ(y.values, (std::vector<Complex>{{0, -1}, {0, 1}}));
  const CsrMatrix<Complex> yy = string_matrix({2, 2}, false);
  // For YY, each row r has its entry in column r ^ 3.
  EXPECT_EQ(yy.cols, (std::vector<std::uint64_t>{3, 2, 1, 0}));
  EXPECT_EQ(yy.values, (std::vector<Complex>{{-1, 0}, {1, 0}, {1, 0}, {-1, 0}}));
  // Z0 X1 big-endian: column r ^ 1, sign from bit 1 of the row.
  const CsrMatrix<Complex> zx = string_matrix({3, 1}, true);
  EXPECT_EQ(zx.cols, (std::vector<std::uint64_t>{1, 0, 3, 2}));
  EXPECT_EQ(zx.values, (std::vector<Complex>{{1, 0}, {1, 0}, {-1, 0}, {-1, 0}}));

  // The empty string gives the 1 x 1 identity.
  const CsrMatrix<Complex> none = string_matrix({}, true);
  EXPECT_EQ(none.n_row, 1u);
  EXPECT_EQ(none.values, (std::vector<Complex>{{1, 0}}));

  const std::vector<std::uint64_t> w{0};
  // 64 qubits are refused before any sizing. 63 qubits pass that check, but their 2^63 rows cannot
  // be allocated.
  EXPECT_EQ(pauli_row_to_sparse(w, w, 64, false).error(), (OutOfBounds{64, 64, IndexKind::Element}));
  EXPECT_THROW((void)pauli_row_to_sparse(w, w, 63, false), std::bad_alloc);
}

// Mirrors the low n bits, moving bit j to bit n - 1 - j. For example, w = 1 with n = 3 gives 4.
std::uint64_t reverse_n(std::uint64_t w, std::size_t n) {
  std::uint64_t r = 0;
  for (std::size_t j = 0; j < n; ++j)
    if ((w >> j) & 1) r |= std::uint64_t{1} << (n - 1 - j);
  return r;
}

// One letter per qubit, read by the model as 1 = X, 2 = Y and 3 = Z, with any other letter leaving
// the qubit alone, plus the term's coefficient.
struct ModelTerm {
  std::vector<std::uint8_t> letters;
  Complex c;
};

// The column-by-column rules written out with an ordered map per column.
std::vector<std::map<std::uint64_t, Complex>> model_rows(const std::vector<ModelTerm>& terms, std::size_t n,
                                                         const SparseSweep& sw) {
  // Maps a basis word to its row number. emplace keeps the first number given to a repeated word,
  // so the numbers only count distinct words.
  std::map<std::uint64_t, std::uint64_t> index;
  std::uint64_t dim = std::uint64_t{1} << n;
  if (sw.basis) {
    dim = sw.basis->size();
    for (std::uint64_t w : *sw.basis) index.emplace(w, index.size());
  }
  // d x d: with repeated basis words the rows past the distinct ones stay empty.
  std::vector<std::map<std::uint64_t, Complex>> rows(dim);
  for (std::uint64_t j = 0; j < dim; ++j) {
    // Column j stands for basis word j, or for state j when there is no basis, reversed first in
    // big-endian sweeps.
    std::uint64_t s = sw.basis ? (*sw.basis)[j] : j;
    if (sw.big_endian) s = reverse_n(s, n);
    std::map<std::uint64_t, Complex> col;
    for (const ModelTerm& t : terms) {
      int k = 0;
      std::uint64_t image = s;
      for (std::size_t p = 0; p < n; ++p) {
        const bool one = (s >> p) & 1;
        const std::uint8_t l = t.letters[p];
        // k collects powers of i. Y adds 1 on a clear bit and -1 on a set bit, Z adds 2 on a set
        // bit, and X and Y flip the bit in image.
        if (l == 2) k += one ? -1 : 1;
        if (l == 3 && one) k += 2;
        if (l == 1 || l == 2) image ^= std::uint64_t{1} << p;
      }
      // A term is skipped when its image changes the set-bit count, or, with conserve_odd, the
      // set-bit count under the odd mask.
      if (sw.conserve_total && std::popcount(image) != std::popcount(s)) continue;
      const std::uint64_t odd = 0xaaaaaaaaaaaaaaaaULL;
      if (sw.conserve_odd && std::popcount(image & odd) != std::popcount(s & odd)) continue;
      // The image is put back into the sweep's bit order and then into its basis row. Images
      // outside the basis are dropped.
      std::uint64_t r = sw.big_endian ? reverse_n(image, n) : image;
      if (sw.basis) {
        const auto it = index.find(r);
        if (it == index.end()) continue;
        r = it->second;
      }
      // k & 3 gives k mod 4 even for negative k: -1 gives 3, that is, -i.
      const Complex contrib = kPowersOfI[k & 3] * t.c;
      const auto it = col.find(r);
      // A first contribution is stored even when zero. An entry is erased only when a later sum
      // comes to exact zero, and a later term may bring it back.
      if (it == col.end()) {
        col.emplace(r, contrib);
      } else {
        it->second = it->second + contrib;
        if (is_zero(it->second)) col.erase(it);
      }
    }
    // Turns the per-column results into rows. Each row's map keeps its columns ascending, as the
    // CSR must.
    for (auto [r, v] : col) rows[r].emplace(j, v);
  }
  return rows;
}

// Each SparseTerm holds the x and z words and the coefficient passed through phase_times with k
// and with k + 2, where k counts the positions set in both words.
std::vector<SparseTerm> prepared(const std::vector<ModelTerm>& terms) {
  std::vector<SparseTerm> out;
  for (const ModelTerm& t : terms) {
    const std::uint64_t x = oracle::x_word(t.letters), z = oracle::z_word(t.letters);
    const auto k = static_cast<std::uint8_t>(std::popcount(x & z));
    out.push_back({x, z, phase_times(k, t.c), phase_times(static_cast<std::uint8_t>(k + 2), t.c)});
  }
  return out;
}

// Compares the bit patterns, so +0.0 and -0.0 count as different.
void expect_same_bits(double a, double b) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b));
}

TEST(LincombSparse, ColumnRulesMatchModelExactly) {
  std::mt19937_64 rng(5);
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = rng() % 5;
    std::vector<ModelTerm> terms;
    const std::size_t n_term = rng() % 9;
    // Few distinct strings and small integer coefficients (signed zeros
    // included), so that entries cancel, vanish and come back.
    std::vector<std::vector<std::uint8_t>> pool;
    for (int k = 0; k < 3; ++k) pool.push_back(oracle::random_letters(rng, n));
    for (std::size_t k = 0; k < n_term; ++k) {
      const double vals[] = {1, -1, 0, -0.0, 2};
      terms.push_back({pool[rng() % 3], Complex{vals[rng() % 5], vals[rng() % 5]}});
    }
    std::vector<std::uint64_t> basis;
    SparseSweep sw;
    sw.n_qubit = n;
    sw.big_endian = rng() % 2;
    sw.conserve_total = rng() % 4 == 0;
    sw.conserve_odd = rng() % 4 == 0;
    sw.first_slice = rng() % 3;  // storage grows row by row
    if (rng() % 3 == 0) {
      // Basis words are drawn below 2^n, so they may repeat, and the basis may be empty.
      for (std::size_t k = 0, m = rng() % 6; k < m; ++k) basis.push_back(rng() % (std::uint64_t{1} << n));
      sw.basis = &basis;
    }
    const auto terms_p = prepared(terms);
    const CsrMatrix<Complex> m = sparse_from_terms(terms_p, sw);
    const auto rows = model_rows(terms, n, sw);
    ASSERT_EQ(m.n_row, rows.size());
    // There is one column per basis word, or 2^n without a basis.
    ASSERT_EQ(m.n_col, sw.basis ? basis.size() : std::uint64_t{1} << n);
    for (std::uint64_t r = 0; r < m.n_row; ++r) {
      ASSERT_EQ(m.row_ptrs[r + 1] - m.row_ptrs[r], rows[r].size()) << "row " << r;
      std::uint64_t p = m.row_ptrs[r];
      for (auto [c, v] : rows[r]) {
        EXPECT_EQ(m.cols[p], c);
        expect_same_bits(m.values[p].re, v.re);
        expect_same_bits(m.values[p].im, v.im);
        ++p;
      }
    }
  }
}

// Many distinct X words on up to 10 qubits: from row to row the order of the
// groups changes at every branching bit, and each index type must give the
// same matrix.
template <class I>
void expect_rows_match_model(const CsrMatrix<Complex, I>& m, const std::vector<std::map<std::uint64_t, Complex>>& rows) {
  ASSERT_EQ(m.n_row, rows.size());
  ASSERT_EQ(m.row_ptrs.size(), rows.size() + 1);
  ASSERT_EQ(m.row_ptrs[0], I{0});
  for (std::uint64_t r = 0; r < m.n_row; ++r) {
    ASSERT_EQ(static_cast<std::size_t>(m.row_ptrs[r + 1] - m.row_ptrs[r]), rows[r].size()) << "row " << r;
    auto p = static_cast<std::size_t>(m.row_ptrs[r]);
    for (auto [c, v] : rows[r]) {
      EXPECT_EQ(static_cast<std::uint64_t>(m.cols[p]), c);
      expect_same_bits(m.values[p].re, v.re);
      expect_same_bits(m.values[p].im, v.im);
      ++p;
    }
  }
}

TEST(LincombSparse, ManyGroupsMatchModelInEveryIndexType) {
  std::mt19937_64 rng(17);
  for (int round = 0; round < 24; ++round) {
    const std::size_t n = 6 + rng() % 5;
    std::vector<ModelTerm> terms;
    const std::size_t n_term = 1 + rng() % 60;
    for (std::size_t k = 0; k < n_term; ++k) {
      // Every fourth round repeats strings, so that some groups hold
      // several terms and some sums cancel.
      if (round % 4 == 3 && !terms.empty() && rng() % 3 == 0) {
        const ModelTerm t = terms[rng() % terms.size()];
        // The negated copy cancels its original within the same group.
        terms.push_back({t.letters, Complex{-t.c.re, -t.c.im}});
        continue;
      }
      terms.push_back({oracle::random_letters(rng, n), Complex{static_cast<double>(rng() % 5) - 2, 1}});
    }
    SparseSweep sw;
    sw.n_qubit = n;
    sw.big_endian = round % 2 == 1;
    const auto rows = model_rows(terms, n, sw);
    const auto terms_p = prepared(terms);
    expect_rows_match_model(sparse_from_terms(terms_p, sw), rows);
    // The same terms must give the same entries with 64-bit and 32-bit indices.
    expect_rows_match_model(sparse_from_terms<std::int64_t>(terms_p, sw), rows);
    expect_rows_match_model(sparse_from_terms<std::int32_t>(terms_p, sw), rows);
  }
}

TEST(LincombSparse, NarrowIndicesOnlyWhereTheyFit) {
  SparseSweep sw;
  sw.n_qubit = 2;
  std::vector<std::uint64_t> basis{0, 1};
  sw.basis = &basis;
  // With a basis, int32 indices abort even though 2 columns would fit.
  EXPECT_THROW((void)sparse_from_terms<std::int32_t>(prepared({{{1, 0}, {1, 0}}}), sw), Abort);
  sw.basis = nullptr;
  // Without a basis, the 2^32 columns of 32 qubits exceed int32, so this aborts too.
  sw.n_qubit = 32;  // 2^32 rows: column indices past int32
  EXPECT_THROW((void)sparse_from_terms<std::int32_t>(prepared({{std::vector<std::uint8_t>(32, 1), {1, 0}}}), sw),
               Abort);
}

TEST(LincombSparse, EqualsDenseSum) {
  std::mt19937_64 rng(9);
  for (std::size_t n : {1, 3, 5}) {
    for (bool big_endian : {false, true}) {
      std::vector<ModelTerm> terms;
      oracle::Dense sum = oracle::Dense::zeros(std::size_t{1} << n);
      for (int k = 0; k < 12; ++k) {
        const auto letters = oracle::random_letters(rng, n);
        // Small integer parts keep both the dense sum and the sparse sum exact, so they can be
        // compared entry by entry.
        const Complex c{static_cast<double>(static_cast<int>(rng() % 7) - 3), static_cast<double>(rng() % 3)};
        terms.push_back({letters, c});
        oracle::add_scaled(sum, oracle::pauli_dense(letters, big_endian), oracle::C(c.re, c.im));
      }
      SparseSweep sw;
      sw.n_qubit = n;
      sw.big_endian = big_endian;
      expect_dense_eq(dense_of(sparse_from_terms(prepared(terms), sw)), sum);
    }
  }
}

TEST(LincombSparse, SpecialShapes) {
  SparseSweep sw;
  sw.n_qubit = 2;
  // X0 Z1 + X0: rows with bit 1 set cancel to exact zero and hold nothing.
  const CsrMatrix<Complex> m = sparse_from_terms(prepared({{{1, 3}, {1, 0}}, {{1, 0}, {1, 0}}}), sw);
  // When bit 1 is clear, Z gives +1 and the row sums to 1 + 1 = 2. When it is set, -1 + 1 = 0, so
  // rows 2 and 3 are empty.
  EXPECT_EQ(m.row_ptrs, (std::vector<std::uint64_t>{0, 1, 2, 2, 2}));
  EXPECT_EQ(m.cols, (std::vector<std::uint64_t>{1, 0}));
  EXPECT_EQ(m.values, (std::vector<Complex>{{2, 0}, {2, 0}}));
  // A zero coefficient no other term meets leaves explicit zeros.
  EXPECT_EQ(sparse_from_terms(prepared({{{3, 0}, {0, 0}}}), sw).nnz(), 4u);
  // No terms: an empty d x d matrix.
  const CsrMatrix<Complex> e = sparse_from_terms({}, sw);
  EXPECT_EQ(e.n_row, 4u);
  EXPECT_EQ(e.nnz(), 0u);
  // Zero qubits: the 1 x 1 sum, gone when it comes to exactly zero.
  sw.n_qubit = 0;
  const CsrMatrix<Complex> z = sparse_from_terms(prepared({{{}, {1, 2}}, {{}, {3, 0}}}), sw);
  // The two terms sum to {1 + 3, 2 + 0} = {4, 2}.
  EXPECT_EQ(z.values, (std::vector<Complex>{{4, 2}}));
  // c and -c cancel exactly, leaving no entry.
  EXPECT_EQ(sparse_from_terms(prepared({{{}, {1, 2}}, {{}, {-1, -2}}}), sw).nnz(), 0u);
}

}  // namespace
}  // namespace tolvane::qubit
