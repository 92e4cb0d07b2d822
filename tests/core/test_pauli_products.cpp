/*
 * Checks Pauli-string products on `CmpntList` against hand-worked cases and against dense matrices
 * from the oracle. It covers the target form `cmpnt_mul`, the in-place forms, and the phase-only
 * and commutation queries, then the compatibility matrix, the centralizer split, application to
 * basis states and `PhasedCmpntList::duplicate_all`. A phase is an exponent k standing for i^k, as
 * `oracle::i_pow` applies it.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "tests/core/dense_oracle.hpp"
#include "tests/core/pauli_test_util.hpp"

using namespace tolvane;
using namespace tolvane::qubit;
using namespace pauli_test;

// With codes 1, 2, 3 for X, Y, Z: X·Y = iZ (phase 1), Y·X = -iZ (phase 3), X·X = I (phase 0). On
// two qubits, X·Z = -iY and Z·Z = I, so the product is {Y, I} with phase 3.
TEST(PauliProducts, EdgeCases) {
  struct Case {
    Codes a, b, prod;
    std::uint8_t phase;
  };
  const Case cases[] = {
      {{1}, {2}, {3}, 1},
      {{2}, {1}, {3}, 3},
      {{1}, {1}, {0}, 0},
      {{1, 3}, {3, 3}, {2, 0}, 3},
  };
  for (const Case& c : cases) {
    const CmpntList a = list_of(c.a.size(), {c.a}), b = list_of(c.b.size(), {c.b});
    // The target is built on the same qubit count as the operands, because a target on another
    // register is refused (see DifferentRegistersAreRefusedUntouched).
    CmpntList t = CmpntList::identity(Qubits::Count{c.a.size()});
    EXPECT_EQ(*t.cmpnt_mul(0, a, 0, b, 0), c.phase);
    EXPECT_EQ(t.cmpnt_get_list(0), c.prod);
    // `cmpnt_phase_of_mul` must give the same phase as `cmpnt_mul` while writing nothing.
    EXPECT_EQ(a.cmpnt_phase_of_mul(0, b, 0), c.phase);
  }
}

// Every pair of strings on up to 3 qubits, and random pairs on 4, against
// the product of their dense matrices.
TEST(PauliProducts, MatchDenseMatrices) {
  // A fixed seed makes the random pairs on 4 qubits the same on every run.
  std::mt19937_64 rng(11);
  for (std::size_t n = 1; n <= 4; ++n) {
    const CmpntList all = all_strings(n);
    std::vector<oracle::Dense> mats;
    for (std::size_t i = 0; i < all.len(); ++i) mats.push_back(oracle::pauli_dense(all, i));
    CmpntList t = CmpntList::identity(Qubits::Count{n});
    // For n up to 3 the index p walks every ordered pair, with i = p / len and j = p % len. On 4
    // qubits, 2000 random pairs stand in for the full square.
    const std::size_t pairs = n <= 3 ? all.len() * all.len() : 2000;
    for (std::size_t p = 0; p < pairs; ++p) {
      const std::size_t i = n <= 3 ? p / all.len() : rng() % all.len();
      const std::size_t j = n <= 3 ? p % all.len() : rng() % all.len();
      // The single target string is reused; each call must overwrite it entirely, or letters from
      // the previous pair would leak into this one.
      const std::uint8_t k = *t.cmpnt_mul(0, all, i, all, j);
      // Products must return the phase already reduced to 0..3.
      ASSERT_LT(k, 4);
      const oracle::Dense want = mats[i] * mats[j];
      ASSERT_EQ(oracle::i_pow(k) * oracle::pauli_dense(t, 0), want)
          << all.cmpnt_to_string(i) << " * " << all.cmpnt_to_string(j);
      EXPECT_EQ(all.cmpnt_phase_of_mul(i, all, j), k);
      // Two strings commute exactly when the reversed dense product equals the forward one.
      EXPECT_EQ(all.cmpnt_commutes_with(i, all, j), mats[j] * mats[i] == want);
    }
  }
}

// The sizes 5, 64, 70 and 200 give one, exactly one full, and several 64-bit words per string.
// Every in-place or aliased form must leave the same string as a fresh identity target that
// received the product.
TEST(PauliProducts, InPlaceFormsAgreeWithTargetForm) {
  std::mt19937_64 rng(12);
  for (std::size_t n : {5u, 64u, 70u, 200u}) {
    std::vector<Codes> s(6, Codes(n));
    for (auto& c : s)
      for (auto& l : c) l = static_cast<std::uint8_t>(rng() % 4);
    const CmpntList src = list_of(n, s);
    for (std::size_t i = 0; i < src.len(); ++i) {
      for (std::size_t j = 0; j < src.len(); ++j) {
        CmpntList t = CmpntList::identity(Qubits::Count{n});
        const std::uint8_t k = *t.cmpnt_mul(0, src, i, src, j);
        // A fresh copy for each form, since each one overwrites a row of its list.
        CmpntList l = src;
        EXPECT_EQ(*l.cmpnt_imul(i, l, j), k);  // in place within one list
        EXPECT_TRUE(l.cmpnt_eq(i, t, 0));
        CmpntList m = src;
        // The target row is also the left operand, so it must be read before it is written.
        EXPECT_EQ(*m.cmpnt_mul(i, m, i, m, j), k);  // target is the left operand
        EXPECT_TRUE(m.cmpnt_eq(i, t, 0));
        CmpntList r = src;
        EXPECT_EQ(*r.cmpnt_mul(j, r, i, r, j), k);  // target is the right operand
        EXPECT_TRUE(r.cmpnt_eq(j, t, 0));
        CmpntList x = src;
        ASSERT_TRUE(x.cmpnt_matrices_imul(i, src, j).ok());
        EXPECT_TRUE(x.cmpnt_eq(i, t, 0));
        x = src;
        // XOR of the rows gives the product string without its phase.
        x.xor_rows(i, x, j);
        EXPECT_TRUE(x.cmpnt_eq(i, t, 0));
      }
    }
  }
}

// Y at position 69 puts a letter in the second word. P·P is the identity with phase 0, and the
// identity prints as an empty string.
TEST(PauliProducts, StringTimesItselfIsIdentity) {
  CmpntList l = list_of(70, {{2, 1, 3, 2}});
  ASSERT_TRUE(l.cmpnt_set_pauli(0, 69, PauliMatrix::Y).ok());
  EXPECT_EQ(*l.cmpnt_imul(0, l, 0), 0);
  EXPECT_EQ(l.cmpnt_to_string(0), "");
}

TEST(PauliProducts, PhaseFromBothWords) {
  // X3 X66 times Y3 Y66: +i at each position.
  CmpntList a = CmpntList::identity(Qubits::Count{70}), b = a;
  ASSERT_TRUE(a.cmpnt_set_from_dict(0, {{3, 1}, {66, 1}}).ok());
  ASSERT_TRUE(b.cmpnt_set_from_dict(0, {{3, 2}, {66, 2}}).ok());
  // Position 3 lies in word 0 and position 66 in word 1, so a phase of 2 needs the +i from both
  // words.
  EXPECT_EQ(a.cmpnt_phase_of_mul(0, b, 0), 2);
  EXPECT_TRUE(a.cmpnt_commutes_with(0, b, 0));
  ASSERT_TRUE(b.cmpnt_set_pauli(0, 66, PauliMatrix::I).ok());
  EXPECT_EQ(a.cmpnt_phase_of_mul(0, b, 0), 1);
  // One anticommuting position is left: phase 1, and the strings anticommute.
  EXPECT_FALSE(a.cmpnt_commutes_with(0, b, 0));
}

// A register mismatch on either operand or on the target is reported as a failed result, not an
// abort. Neither `other` nor `t` may change; `t` printing as "" means its one string is still the
// identity.
TEST(PauliProducts, DifferentRegistersAreRefusedUntouched) {
  const CmpntList a = list_of(2, {{1, 3}});
  CmpntList other(Qubits::Range{1, 2});
  other.resize(1);
  ASSERT_TRUE(other.cmpnt_set_from_list(0, {2, 2}).ok());
  const CmpntList before = other;
  EXPECT_FALSE(other.cmpnt_mul(0, a, 0, a, 0).ok());
  EXPECT_FALSE(other.cmpnt_imul(0, a, 0).ok());
  EXPECT_FALSE(other.cmpnt_matrices_imul(0, a, 0).ok());
  CmpntList t = list_of(2, {{}});
  EXPECT_FALSE(t.cmpnt_mul(0, a, 0, other, 0).ok());
  EXPECT_FALSE(t.cmpnt_mul(0, other, 0, a, 0).ok());
  EXPECT_EQ(other, before);
  EXPECT_EQ(t.fmt(), "");
}

// Two identity strings on no qubits. An index past the list aborts by throwing `Abort`, unlike a
// register mismatch, which only fails.
TEST(PauliProducts, ZeroQubitRegister) {
  CmpntList l = CmpntList::identity(Qubits::Count{0});
  l.push_identity();
  EXPECT_EQ(*l.cmpnt_mul(0, l, 0, l, 1), 0);
  EXPECT_EQ(*l.cmpnt_imul(0, l, 1), 0);
  EXPECT_TRUE(l.cmpnt_commutes_with(0, l, 1));
  EXPECT_EQ(l.apply_to_basis_word(0, 0), (std::pair<std::uint64_t, std::uint8_t>{0, 0}));
  EXPECT_THROW((void)l.cmpnt_mul(2, l, 0, l, 1), Abort);
  EXPECT_THROW((void)l.cmpnt_phase_of_mul(0, l, 2), Abort);
}

// X0, Z0 and Z1 give a matrix whose entry (r, c) is 1 when strings r and c commute. Only Z1
// commutes with all the others, so it alone forms the centralizer.
TEST(PauliCommutation, CompatibilityAndCentralizer) {
  const CmpntList l = list_of(2, {{1}, {3}, {0, 3}});
  const BitMatrix m = l.compatibility_matrix();
  ASSERT_EQ(m.n_row(), 3u);
  EXPECT_EQ(m.row_to_string(0), "[1, 0, 1]");
  EXPECT_EQ(m.row_to_string(1), "[0, 1, 1]");
  EXPECT_EQ(m.row_to_string(2), "[1, 1, 1]");
  const auto [cent, rem] = centralizer_and_remainder(l);
  EXPECT_EQ(cent.fmt(), "Z1");
  EXPECT_EQ(rem.fmt(), "X0, Z0");
  EXPECT_EQ(cent.qubits(), l.qubits());

  // X0 X1 and Z0 Z1 commute, because they differ at two anticommuting positions. Every string here
  // is central, so the remainder is empty.
  const CmpntList commuting = list_of(2, {{1, 1}, {3, 3}, {}});
  const auto [c2, r2] = centralizer_and_remainder(commuting);
  EXPECT_EQ(c2, commuting);
  EXPECT_EQ(r2.len(), 0u);
  EXPECT_TRUE(commuting.commutes_with_all(2));

  // No qubits: every string is the identity and in the centralizer, however
  // many there are.
  CmpntList none(Qubits::Count{0});
  none.resize(std::size_t{1} << 40);
  const auto [c0, r0] = centralizer_and_remainder(none);
  EXPECT_EQ(c0, none);
  EXPECT_EQ(r0.len(), 0u);
  // The empty remainder still carries the input's register.
  EXPECT_EQ(r0.qubits(), none.qubits());

  // Random lists against the pairwise test, across a word boundary of the matrix.
  std::mt19937_64 rng(13);
  // Seventy strings make each matrix row longer than one 64-bit word.
  std::vector<Codes> s(70, Codes(3));
  for (auto& c : s)
    for (auto& x : c) x = static_cast<std::uint8_t>(rng() % 4);
  const CmpntList big = list_of(3, s);
  const BitMatrix bm = big.compatibility_matrix();
  for (std::size_t r = 0; r < big.len(); ++r)
    for (std::size_t c = 0; c < big.len(); ++c)
      EXPECT_EQ(bm.row_bit(r, c), big.cmpnt_commutes_with(r, big, c));
}

TEST(PauliBasisStates, ApplyToBasisWordMatchesDense) {
  struct Case {
    Codes p;
    std::uint64_t state, out;
    std::uint8_t phase;
  };
  // Qubit k is bit k of the state. For example, {X, Z} on state 3 flips bit 0 to give 2, and Z
  // meets a set bit 1 to give -1 (phase 2).
  const Case cases[] = {{{2}, 0, 1, 1}, {{2}, 1, 0, 3}, {{3}, 1, 1, 2}, {{1, 3}, 3, 2, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(list_of(c.p.size(), {c.p}).apply_to_basis_word(0, c.state),
              (std::pair<std::uint64_t, std::uint8_t>{c.out, c.phase}));
  const CmpntList all = all_strings(3);
  for (std::size_t i = 0; i < all.len(); ++i) {
    const oracle::Dense m = oracle::pauli_dense(all, i);
    for (std::uint64_t ket = 0; ket < 8; ++ket) {
      const auto [bra, e] = all.apply_to_basis_word(i, ket);
      // Column `ket` of the dense matrix must hold i^e at row `bra`, the only entry it checks per
      // ket.
      EXPECT_EQ(m.at(bra, ket), oracle::i_pow(e));
    }
  }
}

TEST(PhasedCmpntList, DuplicateAll) {
  PhasedCmpntList p(Qubits::Count{2});
  // Duplicating an empty list keeps it empty.
  p.duplicate_all();
  EXPECT_EQ(p.len(), 0u);
  p.cmpnts = list_of(2, {{1}, {0, 3}});
  p.phases.push(1);
  p.phases.push(2);
  p.duplicate_all();
  EXPECT_EQ(p.cmpnts.fmt(), "X0, Z1, X0, Z1");
  EXPECT_EQ(fmt_complex_sign_elems(p.phases, ", "), "+i, -1, +i, -1");
  // Across word boundaries of the phase vector, and twice in a row.
  PhasedCmpntList q(Qubits::Count{3});
  q.cmpnts = list_of(3, {{1}, {0, 2}, {0, 0, 3}});
  for (int k : {3, 0, 1}) q.phases.push(static_cast<std::uint64_t>(k));
  // Five rounds double 3 strings to 3 · 2^5 = 96. Each entry i must then equal entry i % 3, across
  // the word boundaries of the phase vector.
  for (int round = 0; round < 5; ++round) q.duplicate_all();
  ASSERT_EQ(q.len(), 96u);
  ASSERT_EQ(q.phases.size(), 96u);
  for (std::size_t i = 0; i < q.len(); ++i) {
    EXPECT_TRUE(q.cmpnts.cmpnt_eq(i, q.cmpnts, i % 3));
    EXPECT_EQ(q.phases.get(i), q.phases.get(i % 3));
  }
}
