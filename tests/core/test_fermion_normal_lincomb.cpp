/*
 * Tests linear combinations of normal-ordered components, for each coefficient kind in CoeffKinds,
 * against a dense occupation-basis oracle and against worked cases. Random operators on up to four
 * modes become matrices, which are compared after products, commutators, anticommutators and
 * adjoints. The worked cases fix the signs of zero and infinite coefficients, the refusal of
 * expansions too large to count, register mismatches, the tolerance rules of the hermiticity and
 * particle-number tests, the number operator, active modes and the largest body count. Most
 * operations read only as many terms as there are coefficients; adjoint, is_hermitian, max_n_body
 * and active_modes throw Abort when coefficients run short.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/fermion/operator/normal/cmpnt_major/lincomb.hpp"
#include "core/fermion/operator/normal/springs.hpp"
#include "fermion_oracle.hpp"
#include "fermion_test_util.hpp"

using namespace tolvane;
using namespace tolvane::fermion;
namespace fo = tolvane::fermion_oracle;
using namespace tolvane::fermion_test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

template <class CV>
class NormalLincombTest : public ::testing::Test {};
// The empty fixture makes each typed test run once per coefficient kind, with TypeParam as that
// kind.
TYPED_TEST_SUITE(NormalLincombTest, CoeffKinds);

}  // namespace

// Random operators on up to four modes against the occupation basis:
// products, commutators, anticommutators and adjoints. Components repeat now
// and then, and a few terms are left without a coefficient.
TYPED_TEST(NormalLincombTest, AgreesWithTheOccupationBasis) {
  using CV = TypeParam;
  std::mt19937_64 rng(19);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // Each term draws a creation mask and an annihilation mask below 2^n and sets a bit per mode
  // present, so any pair of mode subsets can occur, the same mode in both rows included.
  const auto random_op = [&](std::uint64_t n) {
    Op<CV> op(n, {});
    const std::size_t n_term = rng() % 7;
    const std::uint64_t dim = std::uint64_t{1} << n;
    op.cmpnts.resize(n_term);
    for (std::size_t i = 0; i < n_term; ++i) {
      const std::uint64_t cre = rng() % dim, ann = rng() % dim;
      for (std::uint64_t m = 0; m < n; ++m) {
        if ((cre >> m) & 1) {
          EXPECT_TRUE(op.cmpnts.set_bit(true, i, m, true).ok());
        }
        if ((ann >> m) & 1) {
          EXPECT_TRUE(op.cmpnts.set_bit(false, i, m, true).ok());
        }
      }
      // About one term in five is overwritten with an earlier component, so repeated components
      // reach the operations.
      if (i > 0 && rng() % 5 == 0) op.cmpnts.copy_row(i, rng() % i);
      op.coeffs.push(coeff<CV>(u(rng), u(rng)));
    }
    // About one operator in four loses its last coefficient, leaving a component that must not be
    // read.
    if (n_term > 0 && rng() % 4 == 0) op.coeffs.resize(n_term - 1);
    return op;
  };
  for (int round = 0; round < 300; ++round) {
    const std::uint64_t n = 1 + rng() % 4;
    const Op<CV> a = random_op(n), b = random_op(n);
    // The term count from view() limits the matrix to the terms the operations read.
    const fo::Dense da = dense(a.cmpnts, a.coeffs, a.view().n_term());
    const fo::Dense db = dense(b.cmpnts, b.coeffs, b.view().n_term());
    const fo::Dense ab = oracle::mat_mul(da, db), ba = oracle::mat_mul(db, da);

    const auto prod = mul(a.view(), b.view());
    ASSERT_TRUE(prod.ok());
    expect_clean(*prod);
    EXPECT_TRUE(fo::close(dense(*prod), ab)) << round;

    // comm becomes ab - ba and anti becomes ab + ba, each built in place from a copy of ab.
    fo::Dense comm = ab, anti = ab;
    oracle::add_scaled(comm, ba, -1.0);
    oracle::add_scaled(anti, ba, 1.0);
    const auto c = commutator(a.view(), b.view());
    const auto ac = anticommutator(a.view(), b.view());
    ASSERT_TRUE(c.ok() && ac.ok());
    expect_clean(*c);
    expect_clean(*ac);
    EXPECT_TRUE(fo::close(dense(*c), comm)) << round;
    EXPECT_TRUE(fo::close(dense(*ac), anti)) << round;

    // The adjoint needs a coefficient for every component.
    Op<CV> full = a;
    // Brings the coefficients up to one per component, since adjoint throws otherwise.
    full.coeffs.resize(full.cmpnts.len());
    const NormalTerms<CV> adj = adjoint(full.view());
    ASSERT_EQ(adj.cmpnts.len(), full.cmpnts.len());
    EXPECT_TRUE(fo::close(dense(adj.cmpnts, adj.coeffs, adj.cmpnts.len()),
                          fo::adjoint(dense(full.cmpnts, full.coeffs, full.cmpnts.len()))))
        << round;
    // Hermitian exactly when the matrix is; a + a^dagger always is.
    const fo::Dense dfull = dense(full.cmpnts, full.coeffs, full.cmpnts.len());
    EXPECT_EQ(is_hermitian(full.view(), 1e-9), fo::close(dfull, fo::adjoint(dfull))) << round;
    Op<CV> herm = full;
    // Appending each adjoint term to full gives a + a^dagger, which is Hermitian for any a, so it
    // must pass even at the tighter tolerance.
    for (std::size_t i = 0; i < adj.cmpnts.len(); ++i) {
      herm.cmpnts.resize(herm.cmpnts.len() + 1);
      herm.cmpnts.cmpnt_copy(herm.cmpnts.len() - 1, adj.cmpnts, i);
      herm.coeffs.push(adj.coeffs.get(i));
    }
    EXPECT_TRUE(is_hermitian(herm.view(), 1e-12)) << round;
  }
}

TYPED_TEST(NormalLincombTest, WorkedProductsAndCommutators) {
  using CV = TypeParam;
  const auto one = coeff<CV>(1.0);
  const Op<CV> f0(1, {{one, "F0"}}), f0d(1, {{one, "F0^"}}), n0(1, {{one, "F0^ F0"}});

  auto p = mul(f0.view(), f0d.view());
  // a0 a0^ = 1 - a0^ a0; the -1 sign flips both parts of the unit coefficient, hence (-1, -0).
  expect_terms(p->cmpnts, p->coeffs, {{one, ""}, {coeff<CV>(-1.0, -0.0), "F0^ F0"}});
  p = mul(n0.view(), n0.view());
  expect_terms(p->cmpnts, p->coeffs, {{one, "F0^ F0"}});
  // a0^ a0^ is zero, and no term is kept for it.
  p = mul(f0d.view(), f0d.view());
  EXPECT_EQ(p->cmpnts.len(), 0u);
  // [a0, a0^] = (1 - n0) - n0 = 1 - 2 n0.
  p = commutator(f0.view(), f0d.view());
  expect_terms(p->cmpnts, p->coeffs, {{one, ""}, {coeff<CV>(-2.0, -0.0), "F0^ F0"}});
  // The F0^ F0 terms of both products cancel and leave at once.
  p = anticommutator(f0.view(), f0d.view());
  expect_terms(p->cmpnts, p->coeffs, {{one, ""}});
  p = anticommutator(f0d.view(), f0.view());
  expect_terms(p->cmpnts, p->coeffs, {{one, ""}});

  // [a+_0 a_1, a+_1 a_0]: the four-operator terms cancel, and the last term
  // moves into the freed place.
  const Op<CV> hop(2, {{one, "F0^ F1"}}), back(2, {{one, "F1^ F0"}});
  // hop times back gives n0 minus a0^ a1^ a1 a0, and back times hop gives n1 minus a1^ a0^ a0 a1;
  // the two four-operator terms are the same operator, so the result is n0 - n1.
  p = commutator(hop.view(), back.view());
  expect_terms(p->cmpnts, p->coeffs, {{one, "F0^ F0"}, {coeff<CV>(-1.0, -0.0), "F1^ F1"}});

  // An operator commutes with itself exactly.
  const Op<CV> mixed(3, {{coeff<CV>(0.3, 0.1), "F0^ F1"}, {coeff<CV>(-0.7, 2.0), "F2"}, {one, "F1^ F2^ F0"}});
  EXPECT_EQ(commutator(mixed.view(), mixed.view())->cmpnts.len(), 0u);

  // Terms past the shorter of list and coefficients are not read.
  Op<CV> short_coeffs(3, {{one, "F0"}, {one, "F1"}, {one, "F2"}});
  short_coeffs.coeffs.resize(2);
  const Op<CV> id(3, {{coeff<CV>(2.0), ""}});
  // Only F0 and F1 have coefficients, so multiplying by twice the identity gives two terms of
  // coefficient 2.
  p = mul(short_coeffs.view(), id.view());
  expect_terms(p->cmpnts, p->coeffs, {{coeff<CV>(2.0), "F0"}, {coeff<CV>(2.0), "F1"}});
  const Op<CV> empty(3, {});
  // An operator with no terms makes any product and commutator with it empty.
  EXPECT_EQ(mul(empty.view(), mixed.view())->cmpnts.len(), 0u);
  EXPECT_EQ(commutator(mixed.view(), empty.view())->cmpnts.len(), 0u);
}

TYPED_TEST(NormalLincombTest, ProductCoefficientSigns) {
  using CV = TypeParam;
  if constexpr (std::is_same_v<CV, ComplexVec>) {
    // A -1 sign flips both parts: (0, 2)(1, 0) = (+0, 2) becomes (-0, -2),
    // where a product with (-1, -0) would give (+0, -2).
    const Op<CV> z(2, {{Complex{0.0, 2.0}, "F1"}}), b(2, {{Complex{1.0, 0.0}, "F0"}});
    const auto p = mul(z.view(), b.view());
    expect_terms(p->cmpnts, p->coeffs, {{Complex{-0.0, -2.0}, "F0 F1"}});
    const auto c = commutator(z.view(), b.view());  // a_1 a_0 - a_0 a_1 = -2 a_0 a_1
    expect_terms(c->cmpnts, c->coeffs, {{Complex{-0.0, -4.0}, "F0 F1"}});
  } else {
    // a1 a0 reorders to -a0 a1, so the infinite coefficient comes out as -inf.
    const Op<CV> a(2, {{kInf, "F1"}}), b(2, {{1.0, "F0"}});
    const auto p = mul(a.view(), b.view());
    expect_terms(p->cmpnts, p->coeffs, {{-kInf, "F0 F1"}});
  }
}

TYPED_TEST(NormalLincombTest, ExpansionsWithoutACountAreRefused) {
  using CV = TypeParam;
  // 64 free common modes on one word and 65 on three: after a pair that
  // expands, the pair of 2^64 or more terms leaves the output empty.
  for (const std::uint64_t k : {64u, 65u}) {
    // 64 modes spaced by 1 fit one word; 65 modes spaced by 2 run from 0 to 128 on a 130-mode
    // register of three words.
    const std::uint64_t n_mode = k == 64 ? 64 : 130, step = k == 64 ? 1 : 2;
    std::string ann, cre;
    for (std::uint64_t m = 0; m < k; ++m) {
      ann += " F" + std::to_string(step * m);
      cre += " F" + std::to_string(step * m) + "^";
    }
    // lhs is a0 plus a product of k annihilators and rhs is a0^ plus a product of k creators, so
    // the last pair shares all k modes.
    const Op<CV> lhs(n_mode, {{coeff<CV>(1.0), "F0"}, {coeff<CV>(1.0), ann}});
    const Op<CV> rhs(n_mode, {{coeff<CV>(1.0), "F0^"}, {coeff<CV>(1.0), cre}});
    OwnedNormalLincomb<CV> out{NormalCmpntList(Modes::count(n_mode))};
    const auto r = mul_into(out.view(), lhs.view(), rhs.view());
    ASSERT_FALSE(r.ok()) << k;
    EXPECT_EQ(r.error(), NormalMulError(uncountable_expansion(k)));
    // The output keeps none of the terms from the pairs multiplied before the refusal.
    EXPECT_EQ(out.cmpnts.len(), 0u);
    EXPECT_EQ(out.coeffs.len(), 0u);
    EXPECT_EQ(commutator(lhs.view(), rhs.view()).error(), NormalMulError(uncountable_expansion(k)));
  }
}

TYPED_TEST(NormalLincombTest, RegistersMustAgree) {
  using CV = TypeParam;
  const Op<CV> four(4, {{coeff<CV>(1.0), "F0"}});
  // Two major pairs make four modes, like four, but the registers still differ.
  const Op<CV> pairs(*Modes::spin_major_pairs(2), {{coeff<CV>(1.0), "F0^"}});
  // Asked of the variant itself: comparing with a DifferentSpaces converted to
  // the error type makes g++ warn about the other alternative's string.
  EXPECT_TRUE(std::holds_alternative<DifferentSpaces>(mul(four.view(), pairs.view()).error().v));
  EXPECT_FALSE(commutator(four.view(), pairs.view()).ok());
  EXPECT_FALSE(anticommutator(pairs.view(), four.view()).ok());
  // An output on another register is refused and keeps its terms.
  OwnedNormalLincomb<CV> out{NormalCmpntList(*Modes::spin_minor_pairs(2))};
  const Op<CV> other(*Modes::spin_minor_pairs(2), {{coeff<CV>(3.0), "F1"}});
  ASSERT_TRUE(mul_into(out.view(), other.view(), other.view()).ok());
  const std::size_t before = out.cmpnts.len();
  EXPECT_FALSE(mul_into(out.view(), four.view(), four.view()).ok());
  EXPECT_EQ(out.cmpnts.len(), before);
  // An output whose component list is an input operand's list throws Abort rather than returning
  // an error.
  EXPECT_THROW(
      (void)mul_into(NormalLincomb<CV>(const_cast<NormalCmpntList&>(other.cmpnts), out.coeffs, out.map),
                     other.view(), other.view()),
      Abort);
}

TYPED_TEST(NormalLincombTest, Adjoint) {
  using CV = TypeParam;
  // (a0^ a1^)^dagger = a1 a0 = -a0 a1, so 1 becomes -1 and 2 + 3i becomes -(2 - 3i) = -2 + 3i; F0^
  // F1^ F2 F3 maps to F2^ F3^ F0 F1 with two swaps, so its sign stays.
  const Op<CV> op(4, {{coeff<CV>(1.0), "F0^ F1^"},
                      {coeff<CV>(2.0, 3.0), "F0^ F1^"},
                      {coeff<CV>(1.0), "F0^ F1"},
                      {coeff<CV>(0.0), "F0^ F1^ F2 F3"},
                      {coeff<CV>(-1.0, 0.5), ""}});
  const NormalTerms<CV> adj = adjoint(op.view());
  // Repeated components and zero coefficients stay, each in its place.
  expect_terms(adj.cmpnts, adj.coeffs,
               {{coeff<CV>(-1.0, 0.0), "F0 F1"},
                {coeff<CV>(-2.0, 3.0), "F0 F1"},
                {coeff<CV>(1.0, -0.0), "F1^ F0"},
                {coeff<CV>(0.0, -0.0), "F2^ F3^ F0 F1"},
                {coeff<CV>(-1.0, -0.5), ""}});
  Op<CV> longer = op;
  longer.coeffs.push(coeff<CV>(9.0));
  // Coefficients past the components are dropped, leaving five.
  EXPECT_EQ(adjoint(longer.view()).coeffs.len(), 5u);
  Op<CV> shorter = op;
  shorter.coeffs.resize(4);
  // Four coefficients for five components throws Abort.
  EXPECT_THROW(adjoint(shorter.view()), Abort);
}

TYPED_TEST(NormalLincombTest, Hermiticity) {
  using CV = TypeParam;
  const auto c = [](double re, double im = 0.0) { return coeff<CV>(re, im); };
  struct Case {
    std::vector<std::pair<Value<CV>, std::string>> terms;
    double atol;
    bool want;
  };
  // The adjoint of F0^ F1^ is -F0 F1, so a coefficient of -1 on F0 F1 is needed; the mismatch of 1
  // against 0.5 passes at atol 0.5, so the bound is inclusive; a NaN tolerance fails any term
  // whose adjoint does not cancel it.
  std::vector<Case> cases = {
      {{}, 0.0, true},
      {{}, kNaN, true},
      {{{c(1.0), "F0^ F0"}}, 0.0, true},
      {{{c(1.0), "F0^ F1^"}, {c(-1.0), "F0 F1"}}, 0.0, true},
      {{{c(1.0), "F0^ F1^"}, {c(1.0), "F0 F1"}}, 0.0, false},
      {{{c(1.0), "F0^ F1"}, {c(1.0), "F1^ F0"}}, 0.0, true},
      {{{c(1.0), "F0^ F1"}}, 0.0, false},
      {{{c(1.0), "F0^ F1"}, {c(0.5), "F1^ F0"}}, 0.0, false},
      {{{c(1.0), "F0^ F1"}, {c(0.5), "F1^ F0"}}, 0.5, true},
      {{{c(kNaN), "F0^ F0"}}, kInf, false},
      {{{c(1.0), "F0^ F1"}}, kNaN, false},
      {{{c(1.0), "F0^ F0"}}, kNaN, true},  // nothing remains to be tested
      // Repeated components are summed before the adjoint is subtracted:
      // 2 F0^ F1 + 2 F1^ F0.
      {{{c(1.0), "F0^ F1"}, {c(1.0), "F0^ F1"}, {c(2.0), "F1^ F0"}}, 0.0, true},
  };
  if constexpr (std::is_same_v<CV, ComplexVec>) {
    // i times a number operator is not Hermitian, while i F0^ F1 - i F1^ F0 is, as the adjoint of
    // i F0^ F1 is -i F1^ F0.
    cases.push_back({{{c(0.0, 1.0), "F0^ F0"}}, 0.0, false});
    cases.push_back({{{c(1.0, 1e-12), "F0^ F0"}}, 1e-9, true});
    cases.push_back({{{c(0.0, 1.0), "F0^ F1"}, {c(0.0, -1.0), "F1^ F0"}}, 0.0, true});
    cases.push_back({{{c(0.0, 1.0), "F0^ F1"}, {c(0.0, 1.0), "F1^ F0"}}, 0.0, false});
  }
  for (const Case& k : cases) {
    const Op<CV> op(3, k.terms);
    EXPECT_EQ(is_hermitian(op.view(), k.atol), k.want)
        << (k.terms.empty() ? "empty" : k.terms[0].second) << ", " << op.cmpnts.len() << " terms, atol "
        << k.atol;
  }
  Op<CV> shorter(3, {{c(1.0), "F0^ F0"}});
  shorter.coeffs.resize(0);
  EXPECT_THROW((void)is_hermitian(shorter.view(), 0.0), Abort);
}

TYPED_TEST(NormalLincombTest, ParticleNumberConservation) {
  using CV = TypeParam;
  const auto c = [](double re, double im = 0.0) { return coeff<CV>(re, im); };
  struct Case {
    std::uint64_t n_mode;
    std::vector<std::pair<Value<CV>, std::string>> terms;
    double atol;
    bool want;
  };
  // A term passes when its coefficient's magnitude times the size of its particle-number change is
  // within atol: 0.3 on F0^ F1^ changes the number by 2 and gives 0.6, over 0.5 but within 0.6; 1
  // on F0^ passes at 1.0 but not at 0.999.
  std::vector<Case> cases = {
      {4, {}, 0.0, true},
      {4, {}, kNaN, true},
      {0, {{c(3.0), ""}}, 0.0, true},
      {4, {{c(1.0), "F1^ F0"}}, 0.0, true},
      {4, {{c(2.0), "F0^ F0"}, {c(1.0), "F0^ F1^ F2 F3"}}, 0.0, true},
      {4, {{c(1.0), "F0^"}}, 0.5, false},
      {4, {{c(1.0), "F0^"}}, 0.999, false},
      {4, {{c(1.0), "F0^"}}, 1.0, true},
      {4, {{c(0.1), "F0^"}}, 0.5, true},
      {4, {{c(0.3), "F0^ F1^"}}, 0.5, false},  // changes the number by 2
      {4, {{c(0.3), "F0^ F1^"}}, 0.6, true},
      // Commutator rounding would fail this at atol 0.
      {2, {{c(0.1), "F0^ F1^ F0 F1"}, {c(0.7), "F1^ F1"}}, 0.0, true},
      // Repeated components are summed: these cancel.
      {4, {{c(1.0), "F2"}, {c(-1.0), "F2"}}, 0.0, true},
      {4, {{c(1.0), "F2"}, {c(-0.5), "F2"}}, 0.4, false},
      // A summed coefficient that is not finite fails, even on a conserving component.
      {4, {{c(kNaN), "F0^ F0"}}, kInf, false},
      {4, {{c(kInf), "F0^ F1"}}, kInf, false},
      {4, {{c(1e308), "F0^ F1"}, {c(1e308), "F0^ F1"}}, kInf, false},
      {4, {{c(1.0), "F0^"}}, kNaN, false},
  };
  if constexpr (std::is_same_v<CV, ComplexVec>) {
    // 3 + 4i has magnitude 5, so it passes at 5.0 and fails at 4.99.
    cases.push_back({4, {{c(3.0, 4.0), "F0"}}, 5.0, true});
    cases.push_back({4, {{c(3.0, 4.0), "F0"}}, 4.99, false});
    cases.push_back({4, {{c(0.0, kNaN), "F0^ F0"}}, 0.0, false});
  }
  for (const Case& k : cases) {
    const Op<CV> op(k.n_mode, k.terms);
    EXPECT_EQ(conserves_particle_number(op.view(), k.atol), k.want)
        << (k.terms.empty() ? "empty" : k.terms[0].second) << ", atol " << k.atol;
  }
  // Terms past the coefficients are not read.
  Op<CV> shorter(4, {{c(1.0), "F0^ F0"}, {c(1.0), "F1^"}});
  shorter.coeffs.resize(1);
  // F1^ has no coefficient and is not read, so only the conserving F0^ F0 is tested.
  EXPECT_TRUE(conserves_particle_number(shorter.view(), 0.0));
  // An empty operator on a register far too wide to hold a number operator.
  const Op<CV> wide(std::uint64_t{1} << 40, {});
  EXPECT_TRUE(conserves_particle_number(wide.view(), 0.0));
}

TYPED_TEST(NormalLincombTest, NumberOperatorActiveModesAndOrder) {
  using CV = TypeParam;
  const auto c = [](double re) { return coeff<CV>(re); };
  const auto num = number_operator<CV>(Modes::count(4), {3, 0, 2});
  ASSERT_TRUE(num.ok());
  expect_terms(num->cmpnts, num->coeffs, {{c(1.0), "F0^ F0"}, {c(1.0), "F2^ F2"}, {c(1.0), "F3^ F3"}});
  expect_clean(*num);
  // The error names 5 rather than the first-listed 7, the smallest mode out of range.
  EXPECT_EQ(number_operator<CV>(Modes::count(4), {7, 0, 5}).error(), (OutOfBounds{5, 4, IndexKind::Bit}));
  EXPECT_EQ(number_operator<CV>(Modes(), {}).value().cmpnts.len(), 0u);

  const Op<CV> op(6, {{c(0.0), "F0^ F3"}, {c(1.0), "F5"}});
  // A zero coefficient still counts: modes 0 and 3 come from a term whose coefficient is 0.
  EXPECT_EQ(active_modes(op.view()), (std::vector<std::uint64_t>{0, 3, 5}));
  const Op<CV> wide(200, {{c(1.0), "F199^ F3"}, {c(1.0), "F64 F1"}});
  // Modes come out ascending and across word boundaries.
  EXPECT_EQ(active_modes(wide.view()), (std::vector<std::uint64_t>{1, 3, 64, 199}));
  EXPECT_EQ(active_modes(Op<CV>(std::uint64_t{1} << 40, {}).view()), std::vector<std::uint64_t>{});

  Op<CV> bodies(4, {{c(1.0), "F0^ F1"}, {c(0.0), "F0^ F1^ F2 F3"}, {c(1.0), "F0 F1 F2"}});
  // The maximum, 2, comes from the four-operator term although its coefficient is 0; the others
  // have n_body 1.
  EXPECT_EQ(max_n_body(bodies.view()), 2u);
  Op<CV> none(4, {});
  none.coeffs.push(c(1.0));
  // A coefficient with no component adds no term, so the maximum is 0.
  EXPECT_EQ(max_n_body(none.view()), 0u);
  // Two coefficients for three components makes both calls throw Abort.
  bodies.coeffs.resize(2);
  EXPECT_THROW((void)max_n_body(bodies.view()), Abort);
  EXPECT_THROW((void)active_modes(bodies.view()), Abort);
}
