/*
 * Tests Clifford conjugation of Pauli strings held in a component list. Each gate rewrites letters
 * in place and reports whether the string picked up a minus sign. conj runs conj_clifford on one
 * string and returns its new text and sign. Fixed cases check known identities, and a dense test
 * compares every 3-qubit string, under single gates and random circuits, with U P U† built from
 * matrices. Error cases check that an out-of-range position or an unknown gate leaves every string
 * unchanged.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/clifford.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "tests/core/dense_oracle.hpp"
#include "tests/core/pauli_test_util.hpp"

using namespace tolvane;
using namespace tolvane::qubit;
using namespace pauli_test;

namespace {

struct Conj {
  std::string text;
  bool neg;
};

Conj conj(std::size_t n, const Codes& p, const CliffordGateList& gates) {
  CmpntList l = list_of(n, {p});
  auto r = l.conj_clifford(0, gates);
  EXPECT_TRUE(r.ok());
  // The r.ok() check guards the read of *r, so a failed conjugation gives no sign, and the EXPECT
  // above reports the failure.
  return {l.cmpnt_to_string(0), r.ok() && *r};
}

}  // namespace

TEST(Clifford, GateText) {
  EXPECT_EQ(CliffordGateOp::h(0).fmt(), "H(0)");
  EXPECT_EQ(CliffordGateOp::s(5).fmt(), "S(5)");
  EXPECT_EQ(CliffordGateOp::cx(3, 2).fmt(), "CX(3, 2)");
  EXPECT_EQ(fmt_clifford_gates({CliffordGateOp::h(1), CliffordGateOp::cx(0, 1)}), "H(1), CX(0, 1)");
  EXPECT_EQ(fmt_clifford_gates({}), "");
}

TEST(Clifford, TableCases) {
  using G = CliffordGateOp;
  struct Case {
    Codes p;
    CliffordGateList gates;
    std::string want;
    bool neg;
  };
  // The want text leaves out identities, and neg is the sign of the conjugate. For example, H Y H
  // gives -Y, S Y S† gives -X, and two S gates take X to Y and then to -X.
  const Case cases[] = {
      {{1}, {G::h(0)}, "Z0", false},
      {{2}, {G::h(0)}, "Y0", true},
      {{2}, {G::s(0)}, "X0", true},
      {{1}, {G::s(0), G::s(0)}, "X0", true},
      {{1, 3}, {G::cx(0, 1)}, "Y0 Y1", true},
      {{2, 2}, {G::cx(0, 1)}, "X0 Z1", true},
      {{1}, {G::cx(0, 1)}, "X0 X1", false},
      {{0, 3}, {G::cx(0, 1)}, "Z0 Z1", false},
      {{3}, {G::cx(0, 1)}, "Z0", false},
      {{0, 1}, {G::cx(0, 1)}, "X1", false},
      {{}, {G::h(0), G::cx(1, 0)}, "", false},
      {{1, 2}, {}, "X0 Y1", false},
      // Control equal to target: the target's write lands last.
      {{1}, {G::cx(0, 0)}, "", false},
      {{2}, {G::cx(0, 0)}, "Z0", true},
      {{3}, {G::cx(0, 0)}, "", false},
  };
  for (const Case& c : cases) {
    const Conj got = conj(2, c.p, c.gates);
    EXPECT_EQ(got.text, c.want) << fmt_clifford_gates(c.gates);
    EXPECT_EQ(got.neg, c.neg) << fmt_clifford_gates(c.gates);
  }
}

// Every string on 3 qubits under every single gate, and random circuits,
// against G P G^dagger of the dense matrices.
TEST(Clifford, MatchesDenseConjugation) {
  const std::size_t n = 3;
  const CmpntList all = all_strings(n);
  CliffordGateList singles;
  for (std::size_t a = 0; a < n; ++a) {
    singles.push_back(CliffordGateOp::h(a));
    singles.push_back(CliffordGateOp::s(a));
    for (std::size_t b = 0; b < n; ++b)
      if (a != b) singles.push_back(CliffordGateOp::cx(a, b));
  }
  std::mt19937_64 rng(21);
  std::vector<CliffordGateList> circuits;
  for (const auto& g : singles) circuits.push_back({g});
  for (int k = 0; k < 30; ++k) {
    CliffordGateList c;
    // len is drawn once from 0 to 5 and m runs from 0 to len inclusive, so each random circuit has
    // 1 to 6 gates.
    for (int m = 0, len = static_cast<int>(rng() % 6); m <= len; ++m)
      c.push_back(singles[rng() % singles.size()]);
    circuits.push_back(c);
  }
  for (const CliffordGateList& gates : circuits) {
    oracle::Dense u = oracle::Dense::identity(std::size_t{1} << n);
    // Each later gate multiplies on the left, so u applies the gates in list order.
    for (const auto& g : gates) u = oracle::gate(g, n) * u;
    CmpntList l = all;
    const SignVec signs = *l.conj_clifford_list(gates);
    ASSERT_EQ(signs.len(), all.len());
    for (std::size_t i = 0; i < all.len(); ++i) {
      const oracle::Dense want = u * oracle::pauli_dense(all, i) * oracle::adjoint(u);
      const oracle::C s = signs.get(i).neg ? -1.0 : 1.0;
      // The rewritten string times its sign must equal the dense conjugate exactly, entry for
      // entry.
      EXPECT_EQ(s * oracle::pauli_dense(l, i), want)
          << all.cmpnt_to_string(i) << " by " << fmt_clifford_gates(gates);
    }
  }
}

TEST(Clifford, CxTwiceRestores) {
  const CmpntList all = all_strings(2);
  CmpntList l = all;
  // CX is its own inverse, so two of them must restore every string with every sign clear.
  const CliffordGateList gates = {CliffordGateOp::cx(0, 1), CliffordGateOp::cx(0, 1)};
  const SignVec signs = *l.conj_clifford_list(gates);
  EXPECT_EQ(l, all);
  EXPECT_EQ(signs, SignVec::zeros(all.len()));
}

TEST(Clifford, GateOutsideRegisterChangesNothing) {
  CmpntList l = list_of(3, {{1, 2, 3}, {3, 3, 1}, {}});
  const CmpntList before = l;
  struct Case {
    CliffordGateList gates;
    OutOfBounds want;
  };
  // The bound is the register width, 3. The first bad gate is reported, and nothing changes even
  // when valid gates come before it.
  const Case cases[] = {
      {{CliffordGateOp::h(0), CliffordGateOp::s(3)}, {3, 3, IndexKind::Mode}},
      {{CliffordGateOp::h(1), CliffordGateOp::cx(0, 64)}, {64, 3, IndexKind::Mode}},
      {{CliffordGateOp::cx(7, 1)}, {7, 3, IndexKind::Mode}},
      {{CliffordGateOp::cx(9, 8)}, {9, 3, IndexKind::Mode}},  // control reported first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(l.conj_clifford_list(c.gates).error(), c.want);
    EXPECT_EQ(l.conj_clifford(0, c.gates).error(), c.want);
    EXPECT_EQ(l, before);
  }
  // H and S never read their unused second position.
  EXPECT_TRUE(l.conj_clifford_list({{CliffordGate::H, 0, 99}}).ok());
  CmpntList none(Qubits::Count{0});
  EXPECT_TRUE(none.conj_clifford_list({}).ok());
  // On zero qubits an empty circuit succeeds, but any position is out of range.
  EXPECT_FALSE(none.conj_clifford_list({CliffordGateOp::h(0)}).ok());

  // A gate of no known kind aborts before the gates ahead of it touch any string.
  const CmpntList now = l;
  const CliffordGateList unknown = {CliffordGateOp::h(0), {static_cast<CliffordGate>(7), 0, 0}};
  EXPECT_THROW((void)l.conj_clifford_list(unknown), Abort);
  EXPECT_EQ(l, now);
  EXPECT_THROW((void)l.conj_clifford(0, unknown), Abort);
  EXPECT_EQ(l, now);
}
