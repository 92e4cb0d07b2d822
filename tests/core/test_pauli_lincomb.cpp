/*
 * Tests products, commutation checks, term insertion, number operators and sparse-matrix export of
 * Pauli linear combinations. A combination is a component list, a coefficient vector, and a map
 * from the hash of each row's words to that row. Results are checked against hand-worked small
 * cases, against a letter-by-letter product model compared bit for bit, and against dense matrices
 * from the oracle. Output combinations live in Out, whose view() hands out references to all three
 * parts so that an operation keeps list, coefficients and map in step. expect_terms then checks
 * that the map finds each term at its own row.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"
#include "core/qubit/pauli/cmpnt_major/num_ops.hpp"
#include "tests/core/dense_oracle.hpp"

namespace tolvane::qubit {
namespace {

using Letters = std::vector<std::uint8_t>;
// The letter codes used by set_pauli and by the tables below.
constexpr std::uint8_t I = 0, X = 1, Y = 2, Z = 3;

// Sets each row from a dense letter string; a string shorter than the register leaves the
// remaining positions as the identity, so {X} on two qubits is X0.
CmpntList list_of(Qubits q, const std::vector<Letters>& strings) {
  CmpntList l(std::move(q));
  l.resize(strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i) EXPECT_TRUE(l.cmpnt_set_from_list(i, strings[i]).ok());
  return l;
}
CmpntList list_of(std::size_t n, const std::vector<Letters>& strings) {
  return list_of(Qubits(Qubits::Count{n}), strings);
}

// Rebuilds a map from scratch by hashing each row's words, with the row index as the value.
void refresh(const CmpntList& l, CmpntMap& map) {
  map.clear();
  for (std::size_t i = 0; i < l.len(); ++i) map.insert(cmpnt_hash(l.cmpnt_words(i)), i);
}

// Every term, its coefficient, and the map finding it.
void expect_terms(const CmpntList& l, const ComplexVec& c, const CmpntMap& map,
                  const std::vector<std::pair<std::string, Complex>>& want) {
  // Checks the lengths and the map's entry count, then each row's text, its coefficient (== treats
  // -0 and +0 as equal) and a single map hit at that row.
  ASSERT_EQ(l.len(), want.size());
  ASSERT_EQ(c.len(), want.size());
  EXPECT_EQ(map.count(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(l.cmpnt_to_string(i), want[i].first);
    EXPECT_EQ(c.get(i), want[i].second) << i;
    const MapLookup r = map.lookup(cmpnt_hash(l.cmpnt_words(i)));
    EXPECT_TRUE(r.is_single() && r.index == i);
  }
}

struct Out {
  CmpntList list;
  ComplexVec coeffs;
  CmpntMap map;
  explicit Out(std::size_t n) : list(Qubits(Qubits::Count{n})) {}
  // The view holds references, so whatever an operation writes through it lands in this Out.
  PauliLincomb<ComplexVec> view() { return {list, coeffs, map}; }
};

TEST(PauliLincombMul, SmallProducts) {
  const CmpntList x0 = list_of(1, {{X}}), y0 = list_of(1, {{Y}});
  const ComplexVec one(std::vector<Complex>{{1, 0}});
  Out out(1);
  // X0 Y0 = i Z0 and Y0 X0 = -i Z0; the second call shows that mul_into replaces the earlier
  // output rather than adding to it.
  ASSERT_TRUE(mul_into<ComplexVec>(out.view(), {x0, one}, {y0, one}).ok());
  expect_terms(out.list, out.coeffs, out.map, {{"Z0", {0, 1}}});
  ASSERT_TRUE(mul_into<ComplexVec>(out.view(), {y0, one}, {x0, one}).ok());
  expect_terms(out.list, out.coeffs, out.map, {{"Z0", {0, -1}}});

  // (X0 + Y0)(X0 - Y0): the identity cancels, Z0 collects -2i.
  const CmpntList xy = list_of(1, {{X}, {Y}});
  ASSERT_TRUE(mul_into<RealVec>(out.view(), {xy, RealVec(std::vector<double>{1, 1})},
                                {xy, RealVec(std::vector<double>{1, -1})})
                  .ok());
  // The identity term is gone from both list and map, not kept with coefficient 0.
  expect_terms(out.list, out.coeffs, out.map, {{"Z0", {0, -2}}});
  // (X0 + Y0)^2: Z0 comes and goes, the identity collects 2.
  ASSERT_TRUE(mul_into<RealVec>(out.view(), {xy, RealVec(std::vector<double>{1, 1})},
                                {xy, RealVec(std::vector<double>{1, 1})})
                  .ok());
  expect_terms(out.list, out.coeffs, out.map, {{"", {2, 0}}});
  // Real operands give complex products, multiplied part by part.
  ASSERT_TRUE(mul_into<RealVec>(out.view(), {x0, RealVec(std::vector<double>{2})},
                                {y0, RealVec(std::vector<double>{3})})
                  .ok());
  expect_terms(out.list, out.coeffs, out.map, {{"Z0", {0, 6}}});
  // Part by part, the zero imaginary part of (1 x -2) x 3 keeps its sign.
  ASSERT_TRUE(mul_into<RealVec>(out.view(), {x0, RealVec(std::vector<double>{-2})},
                                {x0, RealVec(std::vector<double>{3})})
                  .ok());
  expect_terms(out.list, out.coeffs, out.map, {{"", {-6, 0}}});
  // expect_terms compares with ==, which ignores the sign of zero, so the sign of the imaginary
  // part is checked on its own.
  EXPECT_TRUE(std::signbit(out.coeffs.get(0).im));
}

TEST(PauliLincombMul, TermCountsAndRegisters) {
  // Three rows on two qubits: X0, Y0 and Z0 Z1.
  const CmpntList xy = list_of(2, {{X}, {Y}, {Z, Z}});
  Out out(2);
  // Coefficients shorter than the list limit the terms; longer ones are cut.
  ASSERT_TRUE(mul_into<ComplexVec>(out.view(), {xy, ComplexVec(std::vector<Complex>{{1, 0}})},
                                   {xy, ComplexVec(std::vector<Complex>{{1, 0}, {0, 0}, {1, 0}, {9, 9}})})
                  .ok());
  // Only the lhs row X0 takes part, against X0, Y0 (coefficient 0) and Z0 Z1. X0 X0 gives the
  // identity, the zero-weight Y0 product leaves no term, and X0 (Z0 Z1) = -i Y0 Z1. The fourth rhs
  // coefficient has no row and is ignored.
  expect_terms(out.list, out.coeffs, out.map, {{"", {1, 0}}, {"Y0 Z1", {0, -1}}});
  // An empty operand empties the output.
  ASSERT_TRUE(mul_into<ComplexVec>(out.view(), {xy, ComplexVec()}, {xy, ComplexVec()}).ok());
  EXPECT_EQ(out.list.len(), 0u);
  EXPECT_EQ(out.map.count(), 0u);

  // Different registers: refused, output untouched.
  ASSERT_TRUE(mul_into<ComplexVec>(out.view(), {xy, ComplexVec(std::vector<Complex>{{1, 0}})},
                                   {xy, ComplexVec(std::vector<Complex>{{1, 0}})})
                  .ok());
  // A range register of the same length still counts as a different register from a count
  // register.
  const CmpntList range = list_of(Qubits(Qubits::Range{1, 2}), {{X}});
  const ComplexVec one(std::vector<Complex>{{1, 0}});
  EXPECT_FALSE(mul_into<ComplexVec>(out.view(), {xy, one}, {range, one}).ok());
  EXPECT_FALSE(mul_into<ComplexVec>(out.view(), {range, one}, {xy, one}).ok());
  // After both refusals the identity from the earlier product is still the only term.
  expect_terms(out.list, out.coeffs, out.map, {{"", {1, 0}}});
  // Passing the output's own list and coefficients as an operand aborts by exception rather than
  // returning an error.
  EXPECT_THROW((void)mul_into<ComplexVec>(out.view(), {out.list, out.coeffs}, {xy, one}), Abort);
}

TEST(PauliLincombMul, ZeroQubits) {
  // On zero qubits every row is the identity; one has one such row, two has two.
  const CmpntList one = list_of(0, {{}}), two = list_of(0, {{}, {}});
  Out out(0);
  ASSERT_TRUE(mul_into<RealVec>(out.view(), {one, RealVec(std::vector<double>{2})},
                                {two, RealVec(std::vector<double>{3, -3})})
                  .ok());
  // 2 x 3 and 2 x -3 land on the same identity term and sum to 0, so the output is empty.
  EXPECT_EQ(out.list.len(), 0u);
  ASSERT_TRUE(mul_into<RealVec>(out.view(), {one, RealVec(std::vector<double>{2})},
                                {one, RealVec(std::vector<double>{3})})
                  .ok());
  expect_terms(out.list, out.coeffs, out.map, {{"", {6, 0}}});
}

// The product step written out letter by letter: the phase from the table of
// single-letter products, each product added through the generic add-term.
ComplexVec model_product(const CmpntList& lhs, const ComplexVec& lc, const CmpntList& rhs,
                         const ComplexVec& rc, CmpntList& out) {
  // kTable[a][b] is the exponent of the phase of letter a times letter b. It is +1 for X Y, Y Z
  // and Z X, -1 for the reverse orders, and 0 when either letter is the identity or both are
  // equal.
  static constexpr int kTable[4][4] = {{0, 0, 0, 0}, {0, 0, 1, -1}, {0, -1, 0, 1}, {0, 1, -1, 0}};
  // The product letter; with these codes it equals a XOR b, so X (1) with Y (2) gives Z (3).
  static constexpr std::uint8_t kProduct[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};
  out = CmpntList::new_like(lhs);
  ComplexVec coeffs;
  CmpntMap map;
  // One identity row is reused as scratch for each product, and every position is overwritten
  // before use.
  CmpntList scratch = CmpntList::identity(lhs.qubits());
  // Products run lhs-major; since the test compares lists directly, the real product must produce
  // its terms in this same order.
  for (std::size_t i = 0; i < lhs.len(); ++i)
    for (std::size_t j = 0; j < rhs.len(); ++j) {
      int k = 0;
      for (std::size_t p = 0; p < lhs.n_qubit(); ++p) {
        const std::uint8_t a = lhs.get_pauli(i, p), b = rhs.get_pauli(j, p);
        k += kTable[a][b];
        scratch.set_pauli(0, p, kProduct[a][b]);
      }
      // k & 3 takes k modulo 4 also for negative k, so -1 becomes 3. The phase multiplies the lhs
      // coefficient first and the rhs one after; the order matters because results are compared
      // bit for bit.
      const Complex c = (kPowersOfI[k & 3] * lc.get(i)) * rc.get(j);
      Lincomb<CmpntList, ComplexVec>(out, coeffs, map).add_term(scratch.cmpnt_words(0), c);
    }
  return coeffs;
}

TEST(PauliLincombMul, MatchesLetterModelOnOneAndTwoWords) {
  std::mt19937_64 rng(21);
  // Widths from 1 to 130 place the spots 0, n/2 and n - 1 within one word or across words.
  for (std::size_t n : {1, 5, 64, 70, 130}) {
    for (int round = 0; round < 6; ++round) {
      // Letters only on a few positions (across words), so that products
      // repeat, sum and cancel.
      const std::vector<std::size_t> spots{0, n / 2, n - 1};
      auto random_list = [&](std::size_t len, ComplexVec& c) {
        CmpntList l(Qubits(Qubits::Count{n}));
        l.resize(len);
        for (std::size_t i = 0; i < len; ++i) {
          for (std::size_t p : spots) l.set_pauli(i, p, static_cast<std::uint8_t>(rng() % 4));
          // -0.0 among the values makes signed-zero handling visible to the bitwise comparison
          // below.
          const double v[] = {1, -1, 2, 0.5, -0.0};
          c.push(Complex{v[rng() % 5], v[rng() % 5]});
        }
        return l;
      };
      ComplexVec lc, rc;
      // Each side has up to 11 rows, possibly none.
      const CmpntList lhs = random_list(rng() % 12, lc), rhs = random_list(rng() % 12, rc);
      Out out(n);
      ASSERT_TRUE(mul_into<ComplexVec>(out.view(), {lhs, lc}, {rhs, rc}).ok());
      CmpntList model;
      const ComplexVec mc = model_product(lhs, lc, rhs, rc, model);
      ASSERT_EQ(out.list, model);
      ASSERT_EQ(out.coeffs.len(), mc.len());
      // bit_cast compares the exact bits, so a +0 against -0 or any rounding difference fails.
      for (std::size_t i = 0; i < mc.len(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out.coeffs.get(i).re),
                  std::bit_cast<std::uint64_t>(mc.get(i).re));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out.coeffs.get(i).im),
                  std::bit_cast<std::uint64_t>(mc.get(i).im));
      }
      CmpntMap fresh;
      refresh(out.list, fresh);
      // The maintained map must find every output row at its own index and hold no extra entries.
      for (std::size_t i = 0; i < out.list.len(); ++i) {
        const MapLookup a = out.map.lookup(cmpnt_hash(out.list.cmpnt_words(i)));
        EXPECT_TRUE(a.is_single() && a.index == i);
      }
      EXPECT_EQ(out.map.count(), out.list.len());
    }
  }
}

// Builds the 2^n by 2^n matrix of a combination, summing only over rows that have a coefficient,
// as the product does.
oracle::Dense dense_of_lincomb(const CmpntList& l, const ComplexVec& c) {
  oracle::Dense d = oracle::Dense::zeros(std::size_t{1} << l.n_qubit());
  for (std::size_t i = 0; i < std::min(l.len(), c.len()); ++i)
    oracle::add_scaled(d, oracle::pauli_dense(l.cmpnt_get_list(i)), oracle::C(c.get(i).re, c.get(i).im));
  return d;
}

TEST(PauliLincombMul, EqualsProductOfDenseMatrices) {
  std::mt19937_64 rng(4);
  for (std::size_t n : {1, 2, 4}) {
    for (int round = 0; round < 5; ++round) {
      auto random = [&](ComplexVec& c) {
        std::vector<Letters> s;
        for (std::size_t k = 0, m = 1 + rng() % 8; k < m; ++k) {
          s.push_back(oracle::random_letters(rng, n));
          // Integer-valued coefficients keep every sum exact, so the dense results can be compared
          // with ==.
          c.push(
              Complex{static_cast<double>(static_cast<int>(rng() % 5) - 2), static_cast<double>(rng() % 3)});
        }
        return list_of(n, s);
      };
      ComplexVec lc, rc;
      const CmpntList lhs = random(lc), rhs = random(rc);
      Out out(n);
      ASSERT_TRUE(mul_into<ComplexVec>(out.view(), {lhs, lc}, {rhs, rc}).ok());
      const oracle::Dense want = oracle::mat_mul(dense_of_lincomb(lhs, lc), dense_of_lincomb(rhs, rc));
      const oracle::Dense got = dense_of_lincomb(out.list, out.coeffs);
      for (std::size_t k = 0; k < want.a.size(); ++k) EXPECT_EQ(got.a[k], want.a[k]);
    }
  }
}

TEST(PauliLincomb, CommutesWith) {
  const CmpntList x0 = list_of(2, {{X}}), z0 = list_of(2, {{Z}}), x1 = list_of(2, {{I, X}});
  const RealVec one(std::vector<double>{1});
  // X0 Z0 - Z0 X0 = -2i Y0, a commutator of size 2: a tolerance of 1.9 rejects it and 2.0 accepts
  // it.
  EXPECT_FALSE(*commutes_with<RealVec>({x0, one}, {z0, one}, 1.9));
  EXPECT_TRUE(*commutes_with<RealVec>({x0, one}, {z0, one}, 2.0));
  // Letters on different qubits commute exactly, so a zero tolerance passes.
  EXPECT_TRUE(*commutes_with<RealVec>({x0, one}, {x1, one}, 0.0));
  const ComplexVec nan(std::vector<Complex>{{std::nan(""), 0}});
  const ComplexVec c1(std::vector<Complex>{{1, 0}});
  // A NaN coefficient does not make the check report non-commuting.
  EXPECT_TRUE(*commutes_with<ComplexVec>({x0, nan}, {z0, c1}, 0.0));
  // A 3-qubit operand against a 2-qubit one returns an error, not a boolean.
  EXPECT_FALSE(commutes_with<RealVec>({x0, one}, {list_of(3, {{X}}), one}, 0.0).ok());
}

TEST(PauliLincomb, AddSparseTerm) {
  Out lc(3);
  // Positions may come in any order: (2, Y), (0, X) and later (0, X), (2, Y) are the same term X0
  // Y2, so 1 and -1 cancel and the term leaves the list.
  ASSERT_TRUE(add_sparse_term(lc.view(), {{2, Y}, {0, X}}, {1, 0}).ok());
  // An empty pair list adds to the identity.
  ASSERT_TRUE(add_sparse_term(lc.view(), {}, {0.5, 0}).ok());
  ASSERT_TRUE(add_sparse_term(lc.view(), {{0, X}, {2, Y}}, {-1, 0}).ok());
  expect_terms(lc.list, lc.coeffs, lc.map, {{"", {0.5, 0}}});
  // Position 5 on 3 qubits is an OutOfBounds of kind Mode, and the list keeps its one term.
  EXPECT_EQ(add_sparse_term(lc.view(), {{1, Z}, {5, X}}, {1, 0}).error(),
            (OutOfBounds{5, 3, IndexKind::Mode}));
  EXPECT_EQ(lc.list.len(), 1u);
}

TEST(NumberOperator, CountsOnes) {
  const Qubits q(Qubits::Count{4});
  const std::vector<std::size_t> set{3, 0, 2};
  const auto op = number_operator<ComplexVec>(q, set);
  ASSERT_TRUE(op.ok());
  // The identity, printed as empty, comes first, then Z on each chosen qubit in increasing order,
  // though the set was given as 3, 0, 2.
  EXPECT_EQ(op->cmpnts.fmt(), ", Z0, Z2, Z3");
  const oracle::Dense d = dense_of_lincomb(op->cmpnts, op->coeffs);
  // The matrix is diagonal, and its entry on row r counts the ones of r at bits 0, 2 and 3 (mask
  // 0b1101); r = 13 gives 3.
  for (std::size_t r = 0; r < 16; ++r)
    for (std::size_t c = 0; c < 16; ++c)
      EXPECT_EQ(d.at(r, c), r == c ? oracle::C(std::popcount(r & 0b1101), 0) : oracle::C(0, 0));
  EXPECT_EQ(number_operator<RealVec>(q, std::vector<std::size_t>{}).value().cmpnts.len(), 0u);
  // Index 7, the first one out of range, is reported against the 4-qubit limit.
  EXPECT_EQ(number_operator<RealVec>(q, std::vector<std::size_t>{1, 7, 9}).error(),
            (OutOfBounds{7, 4, IndexKind::Mode}));
  // Odd positions only: on 5 qubits, qubits 1 and 3.
  EXPECT_EQ(odd_number_operator<RealVec>(Qubits(Qubits::Count{5})).cmpnts.fmt(), ", Z1, Z3");
  // This is the sum of (1 - Z_i)/2 over two qubits: identity 1, and -0.5 for each Z.
  EXPECT_EQ(total_number_operator<RealVec>(Qubits(Qubits::Count{2})).coeffs.values(),
            (std::vector<double>{1.0, -0.5, -0.5}));
}

// Entries are added rather than assigned, so repeated columns within a row would sum.
oracle::Dense dense_of(const CsrMatrix<Complex>& m) {
  oracle::Dense d = oracle::Dense::zeros(m.n_row);
  for (std::uint64_t r = 0; r < m.n_row; ++r)
    for (std::uint64_t p = m.row_ptrs[r]; p < m.row_ptrs[r + 1]; ++p)
      d.at(r, m.cols[p]) += oracle::C(m.values[p].re, m.values[p].im);
  return d;
}

TEST(PauliLincombSparse, EqualsDenseSumAndStringMatrix) {
  std::mt19937_64 rng(8);
  // n = 0 gives a 1 by 1 matrix.
  for (std::size_t n : {0, 1, 3, 5}) {
    std::vector<Letters> s;
    RealVec c;
    for (int k = 0; k < 10; ++k) {
      s.push_back(oracle::random_letters(rng, n));
      c.push(static_cast<double>(static_cast<int>(rng() % 5) - 2));
    }
    const CmpntList l = list_of(n, s);
    const auto m = to_sparse<RealVec>({l, c}, false);
    ASSERT_TRUE(m.ok());
    oracle::Dense want = oracle::Dense::zeros(std::size_t{1} << n);
    // The whole combination is checked against the weighted dense sum, and each single row against
    // its own dense Pauli matrix.
    for (std::size_t i = 0; i < s.size(); ++i) {
      oracle::add_scaled(want, oracle::pauli_dense(s[i]), c.get(i));
      const auto one = cmpnt_to_sparse(l, i, false);
      ASSERT_TRUE(one.ok());
      const oracle::Dense d = dense_of(*one), w = oracle::pauli_dense(s[i]);
      for (std::size_t k = 0; k < d.a.size(); ++k) EXPECT_EQ(d.a[k], w.a[k]);
    }
    const oracle::Dense got = dense_of(*m);
    for (std::size_t k = 0; k < want.a.size(); ++k) EXPECT_EQ(got.a[k], want.a[k]);
  }
}

TEST(PauliLincombSparse, CasesAndLimits) {
  const CmpntList y0 = list_of(1, {{Y}});
  const auto m = to_sparse<RealVec>({y0, RealVec(std::vector<double>{2})}, false);
  // Y holds -i at row 0, column 1 and i at row 1, column 0, so with coefficient 2 the values are
  // -2i, then 2i.
  EXPECT_EQ(m->values, (std::vector<Complex>{{0, -2}, {0, 2}}));
  // Real coefficients multiply each part of the phase: -i x 2 keeps the sign
  // of the zero real part of -i, where a complex product would give +0.
  EXPECT_TRUE(std::signbit(m->values[0].re));
  EXPECT_FALSE(std::signbit(m->values[1].re));
  const CmpntList xy = list_of(1, {{X}, {Y}});
  const ComplexVec ones(std::vector<Complex>{{1, 0}, {1, 0}});
  // For X0 + Y0, row 0 holds 1 - i and row 1 holds 1 + i, with the two terms merged into one entry
  // each.
  EXPECT_EQ(to_sparse<ComplexVec>({xy, ones}, false)->values, (std::vector<Complex>{{1, -1}, {1, 1}}));

  const CmpntList wide(Qubits(Qubits::Count{64}));
  // 64 qubits would need 2^64 rows; both the whole-combination export and the single-row export
  // refuse it with OutOfBounds of kind Element.
  EXPECT_EQ(to_sparse<RealVec>({wide, RealVec()}, false).error(), (OutOfBounds{64, 64, IndexKind::Element}));
  EXPECT_EQ(cmpnt_to_sparse(list_of(64, {{X}}), 0, false).error(), (OutOfBounds{64, 64, IndexKind::Element}));
  // 63 qubits pass the bound; the matrix itself cannot be held.
  EXPECT_THROW((void)to_sparse<RealVec>({CmpntList(Qubits(Qubits::Count{63})), RealVec()}, false),
               std::bad_alloc);

  // A basis list: rows and columns are the positions of the words.
  const CmpntList x0 = list_of(2, {{X}});
  const std::vector<std::uint64_t> basis{1, 0, 3};
  // With basis {1, 0, 3}, X0 maps word 1 to 0 and word 0 to 1, so rows 0 and 1 point at each
  // other. Word 3 maps to 2, which is not in the basis, leaving row 2 empty.
  const auto b =
      to_sparse<ComplexVec>({x0, ComplexVec(std::vector<Complex>{{1, 0}})}, &basis, false, 0.0, false);
  EXPECT_EQ(b->n_row, 3u);
  EXPECT_EQ(b->row_ptrs, (std::vector<std::uint64_t>{0, 1, 2, 2}));
  EXPECT_EQ(b->cols, (std::vector<std::uint64_t>{1, 0}));
  // A repeated word keeps the matrix square over the list's length; rows
  // number the distinct words, so the last row stays empty.
  const CmpntList x0_3 = list_of(3, {{X}});
  const std::vector<std::uint64_t> repeated{5, 5, 4};
  const auto d =
      to_sparse<ComplexVec>({x0_3, ComplexVec(std::vector<Complex>{{1, 0}})}, &repeated, false, 0.0, false);
  EXPECT_EQ(d->n_row, 3u);
  EXPECT_EQ(d->n_col, 3u);
  EXPECT_EQ(d->row_ptrs, (std::vector<std::uint64_t>{0, 1, 3, 3}));
  // The distinct words 5 and 4 are rows 0 and 1. X0 takes 5 to 4, found at position 2, and takes 4
  // to 5, found at positions 0 and 1, hence row pointers 0, 1, 3, 3.
  EXPECT_EQ(d->cols, (std::vector<std::uint64_t>{2, 0, 1}));
}

TEST(PauliLincombSparse, NumberSymmetry) {
  // Z0 + 1e-12 X0 conserves the number within 1e-9 but not within 0.
  const CmpntList l = list_of(2, {{Z}, {X}});
  const RealVec c(std::vector<double>{1, 1e-12});
  // With tolerance 1e-9 only the diagonal of Z0 remains, one entry per row, and the 1e-12 X0
  // entries are dropped.
  const auto loose = to_sparse<RealVec>({l, c}, nullptr, true, 1e-9, false);
  EXPECT_EQ(loose->cols, (std::vector<std::uint64_t>{0, 1, 2, 3}));
  const auto strict = to_sparse<RealVec>({l, c}, nullptr, true, 0.0, false);
  // With tolerance 0 they stay: four diagonal entries and four X0 entries.
  EXPECT_EQ(strict->nnz(), 8u);
  // X0 X1 + Y0 Y1 hops a particle between the two qubits: its entries all stay.
  const CmpntList hop = list_of(2, {{X, X}, {Y, Y}});
  const ComplexVec hc(std::vector<Complex>{{1, 0}, {1, 0}});
  const auto sym = to_sparse<ComplexVec>({hop, hc}, nullptr, true, 0.0, false);
  const auto plain = to_sparse<ComplexVec>({hop, hc}, false);
  EXPECT_EQ(sym->cols, plain->cols);
  EXPECT_EQ(sym->values, plain->values);
  // The 00 and 11 entries of X0 X1 and Y0 Y1 cancel, leaving 2 at 01 and at 10, and both of these
  // pass the symmetry filter.
  EXPECT_EQ(sym->nnz(), 2u);
}

}  // namespace
}  // namespace tolvane::qubit
