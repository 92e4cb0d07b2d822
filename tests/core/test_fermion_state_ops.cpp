#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/fermion/operator/normal/cmpnt_major/mat_elem.hpp"
#include "core/fermion/state/lincomb.hpp"
#include "fermion_oracle.hpp"
#include "fermion_test_util.hpp"

using namespace tolvane;
using namespace tolvane::fermion;
using namespace tolvane::fermion_test;
namespace fo = tolvane::fermion_oracle;

namespace {

// A state combination with one term per (coefficient, state word).
template <class CV>
struct States {
  FermionStateList cmpnts;
  CV coeffs;
  CmpntMap map;

  States(Modes modes, const std::vector<std::pair<Value<CV>, std::uint64_t>>& terms) : cmpnts(modes) {
    Lincomb<FermionStateList, CV> lc(cmpnts, coeffs, map);
    std::vector<std::uint64_t> key(modes.len() == 0 ? 0 : 1);
    for (const auto& [c, w] : terms) {
      if (!key.empty()) key[0] = w;
      lc.add_term(CmpntWords(WordSpan(key)), c);
    }
  }
  States(std::uint64_t n, const std::vector<std::pair<Value<CV>, std::uint64_t>>& terms)
      : States(Modes::count(n), terms) {}
  FermionStateLincomb<const CV> view() const { return {cmpnts, coeffs}; }
  FermionStateLincomb<CV> lincomb() { return {cmpnts, coeffs, map}; }
  std::vector<fo::C> dense() const {
    const auto d = to_dense(view(), false).value();
    std::vector<fo::C> out;
    for (const auto& x : d) out.push_back(as_c<CV>(x));
    return out;
  }
};

template <class CV>
class StateOpsTest : public ::testing::Test {};
TYPED_TEST_SUITE(StateOpsTest, CoeffKinds);

template <class CV>
Op<CV> random_op(std::mt19937_64& rng, std::uint64_t n) {
  std::uniform_real_distribution<double> u(-1, 1);
  Op<CV> op(n, {});
  const std::size_t n_term = rng() % 6;
  op.cmpnts.resize(n_term);
  for (std::size_t i = 0; i < n_term; ++i) {
    for (std::uint64_t m = 0; m < n; ++m) {
      const bool cre = rng() % 3 == 0, ann = rng() % 3 == 0;
      EXPECT_TRUE(op.cmpnts.set_bit(true, i, m, cre).ok());
      EXPECT_TRUE(op.cmpnts.set_bit(false, i, m, ann).ok());
    }
    op.coeffs.push(coeff<CV>(u(rng), u(rng)));
  }
  return op;
}

template <class CV>
States<CV> random_states(std::mt19937_64& rng, std::uint64_t n) {
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<std::pair<Value<CV>, std::uint64_t>> terms;
  const std::size_t n_term = rng() % 5;
  for (std::size_t t = 0; t < n_term; ++t) terms.emplace_back(coeff<CV>(u(rng), u(rng)), rng() % (1u << n));
  return States<CV>(n, terms);
}

}  // namespace

// Every component on every state of four modes against the ladder
// operators applied one by one, and the worked examples.
TEST(ApplyNormalCmpnt, AgreesWithTheLadderOperators) {
  for (std::uint64_t cre = 0; cre < 16; ++cre)
    for (std::uint64_t ann = 0; ann < 16; ++ann)
      for (std::uint64_t s = 0; s < 16; ++s) {
        const auto want = fo::apply(cre, ann, fo::Ket{s, 1});
        const auto got = apply_normal_cmpnt_to_state_word(cre, ann, s);
        ASSERT_EQ(got.has_value(), want.has_value()) << cre << " " << ann << " " << s;
        if (got) {
          EXPECT_EQ(got->state, want->state);
          EXPECT_EQ(got->negative, want->sign < 0);
        }
      }
  struct Case {
    std::uint64_t cre, ann, s;
    std::optional<StateImage> image;
  };
  const Case cases[] = {
      {0, 0b010, 0b011, StateImage{0b001, true}},
      {0b001, 0, 0b100, StateImage{0b101, false}},
      {0b100, 0, 0b001, StateImage{0b101, true}},
      {0b010, 0b001, 0b001, StateImage{0b010, false}},
      {0, 0b010, 0b001, std::nullopt},
      {0b001, 0b001, 0b001, StateImage{0b001, false}},
      {0b001, 0b001, 0b000, std::nullopt},
      {0, 0, 0b111, StateImage{0b111, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_normal_cmpnt_to_state_word(c.cre, c.ann, c.s), c.image);
}

// apply_to_state adds M v into what `out` held; mat_elem is bra^dagger M ket.
TYPED_TEST(StateOpsTest, AgreeWithTheOccupationBasis) {
  using CV = TypeParam;
  std::mt19937_64 rng(5);
  for (std::uint64_t n = 1; n <= 5; ++n)
    for (int trial = 0; trial < 30; ++trial) {
      const Op<CV> op = random_op<CV>(rng, n);
      const States<CV> ket = random_states<CV>(rng, n);
      const States<CV> bra = random_states<CV>(rng, n);
      States<CV> out = random_states<CV>(rng, n);
      const fo::Dense m = dense(op.cmpnts, op.coeffs, op.cmpnts.len());
      const std::vector<fo::C> v = ket.dense(), w = bra.dense(), before = out.dense();

      ASSERT_TRUE(apply_to_state(op.view(), ket.view(), out.lincomb()).ok());
      const std::vector<fo::C> after = out.dense();
      for (std::size_t r = 0; r < m.dim; ++r) {
        fo::C mv = before[r];
        for (std::size_t c = 0; c < m.dim; ++c) mv += m.at(r, c) * v[c];
        EXPECT_NEAR(std::abs(after[r] - mv), 0.0, 1e-12) << "n=" << n << " trial " << trial;
      }
      EXPECT_EQ(out.map.count(), out.cmpnts.len());
      for (std::size_t i = 0; i < out.coeffs.len(); ++i) EXPECT_FALSE(is_zero(out.coeffs.get(i)));

      fo::C want = 0;
      for (std::size_t r = 0; r < m.dim; ++r)
        for (std::size_t c = 0; c < m.dim; ++c) want += std::conj(w[r]) * m.at(r, c) * v[c];
      const auto got = mat_elem(op.view(), bra.view(), ket.view());
      ASSERT_TRUE(got.ok());
      EXPECT_NEAR(std::abs(as_c<CV>(*got) - want), 0.0, 1e-12) << "n=" << n << " trial " << trial;
    }
}

TYPED_TEST(StateOpsTest, WorkedCases) {
  using CV = TypeParam;
  // The identity with coefficient c adds c times the state.
  const Op<CV> ident(3, {{coeff<CV>(2, 1), ""}});
  const States<CV> ket(3, {{coeff<CV>(1), 0b101}, {coeff<CV>(-3), 0b010}});
  States<CV> out(3, {});
  ASSERT_TRUE(apply_to_state(ident.view(), ket.view(), out.lincomb()).ok());
  ASSERT_EQ(out.cmpnts.len(), 2u);
  EXPECT_EQ(out.cmpnts.first_word(0), 0b101u);
  EXPECT_TRUE(same_bits<CV>(out.coeffs.get(0), coeff<CV>(2, 1) * coeff<CV>(1)));
  EXPECT_TRUE(same_bits<CV>(out.coeffs.get(1), coeff<CV>(2, 1) * coeff<CV>(-3)));

  // The number operator of mode 0 keeps |mode 0> and annihilates the vacuum.
  const Op<CV> n0(1, {{coeff<CV>(1), "F0^ F0"}});
  States<CV> n0_out(1, {});
  ASSERT_TRUE(apply_to_state(n0.view(), States<CV>(1, {{coeff<CV>(1), 0}, {coeff<CV>(5), 1}}).view(),
                             n0_out.lincomb())
                  .ok());
  ASSERT_EQ(n0_out.cmpnts.len(), 1u);
  EXPECT_EQ(n0_out.cmpnts.first_word(0), 1u);
  EXPECT_TRUE(same_bits<CV>(n0_out.coeffs.get(0), coeff<CV>(5)));

  // Images that cancel leave: (F0^ F1 - F0^ F2)(|1> + |2>) is zero.
  const Op<CV> diff(3, {{coeff<CV>(1), "F0^ F1"}, {coeff<CV>(-1), "F0^ F2"}});
  States<CV> empty(3, {});
  ASSERT_TRUE(apply_to_state(diff.view(),
                             States<CV>(3, {{coeff<CV>(1), 0b010}, {coeff<CV>(1), 0b100}}).view(),
                             empty.lincomb())
                  .ok());
  EXPECT_EQ(empty.cmpnts.len(), 0u);
  EXPECT_EQ(empty.map.count(), 0u);

  // Matrix elements: an empty ket gives 0; the total number operator counts
  // the occupied modes.
  EXPECT_TRUE(
      same_bits<CV>(mat_elem(diff.view(), ket.view(), States<CV>(3, {}).view()).value(), coeff<CV>(0)));
  const Op<CV> number(3, {{coeff<CV>(1), "F0^ F0"}, {coeff<CV>(1), "F1^ F1"}, {coeff<CV>(1), "F2^ F2"}});
  const States<CV> one(3, {{coeff<CV>(1), 0b101}});
  EXPECT_TRUE(same_bits<CV>(mat_elem(number.view(), one.view(), one.view()).value(), coeff<CV>(2)));
  // Real sums start at +0.0: a negative product of a zero sum stays +0.0.
  const States<CV> neg(3, {{coeff<CV>(-1), 0b001}});
  EXPECT_TRUE(same_bits<CV>(mat_elem(number.view(), neg.view(), one.view()).value(), coeff<CV>(0)));
  // The bra is conjugated.
  if constexpr (std::is_same_v<CV, ComplexVec>) {
    const States<CV> ibra(3, {{Complex{0, 1}, 0b101}});
    EXPECT_EQ(mat_elem(number.view(), ibra.view(), one.view()).value(), (Complex{0, -2}));
  }
}

TYPED_TEST(StateOpsTest, Registers) {
  using CV = TypeParam;
  const Op<CV> op(2, {{coeff<CV>(1), "F1^ F0"}});
  const States<CV> ket(2, {{coeff<CV>(1), 0b01}});
  const States<CV> other(Modes::spin_minor_pairs(1).value(), {{coeff<CV>(1), 0b01}});

  // Another register: refused before anything is computed, out untouched.
  States<CV> out(2, {{coeff<CV>(7), 0b11}});
  EXPECT_EQ(apply_to_state(op.view(), other.view(), out.lincomb()).error(), DifferentSpaces{});
  States<CV> out_other(Modes::spin_minor_pairs(1).value(), {{coeff<CV>(7), 0b11}});
  EXPECT_EQ(apply_to_state(op.view(), ket.view(), out_other.lincomb()).error(), DifferentSpaces{});
  EXPECT_EQ(out.cmpnts.len(), 1u);
  EXPECT_EQ(mat_elem(op.view(), other.view(), ket.view()).error(), DifferentSpaces{});
  EXPECT_EQ(mat_elem(op.view(), ket.view(), other.view()).error(), DifferentSpaces{});
  // Also with an empty bra.
  EXPECT_EQ(
      mat_elem(op.view(), States<CV>(Modes::spin_minor_pairs(1).value(), {}).view(), ket.view()).error(),
      DifferentSpaces{});

  // No modes: the missing word reads as 0, the identity maps the vacuum.
  const Op<CV> ident0(0, {{coeff<CV>(3), ""}});
  const States<CV> vac(0, {{coeff<CV>(2), 0}});
  States<CV> out0(0, {});
  ASSERT_TRUE(apply_to_state(ident0.view(), vac.view(), out0.lincomb()).ok());
  ASSERT_EQ(out0.cmpnts.len(), 1u);
  EXPECT_TRUE(same_bits<CV>(out0.coeffs.get(0), coeff<CV>(6)));
  EXPECT_TRUE(same_bits<CV>(mat_elem(ident0.view(), vac.view(), vac.view()).value(), coeff<CV>(12)));

  // 64 modes work on the top mode; past 64 the call aborts before any work.
  const Op<CV> top(64, {{coeff<CV>(1), "F63^ F0"}});
  const States<CV> low(64, {{coeff<CV>(1), 1}});
  States<CV> out64(64, {});
  ASSERT_TRUE(apply_to_state(top.view(), low.view(), out64.lincomb()).ok());
  EXPECT_EQ(out64.cmpnts.first_word(0), std::uint64_t{1} << 63);
  const Op<CV> wide(65, {{coeff<CV>(1), ""}});
  const States<CV> wide_ket(65, {{coeff<CV>(1), 1}});
  States<CV> wide_out(65, {{coeff<CV>(4), 2}});
  EXPECT_THROW((void)apply_to_state(wide.view(), wide_ket.view(), wide_out.lincomb()), Abort);
  EXPECT_EQ(wide_out.cmpnts.len(), 1u);
  EXPECT_TRUE(same_bits<CV>(wide_out.coeffs.get(0), coeff<CV>(4)));
  EXPECT_THROW((void)mat_elem(wide.view(), wide_ket.view(), wide_ket.view()), Abort);
}

// The matrix element is the plain sum over bra terms, ket terms and, in
// operator order, every component taking the ket state to the bra state, to
// the bit: coefficients whose sum depends on the order (1e16, 1, -1e16),
// repeated components, signed zeros, infinities and NaN.
TYPED_TEST(StateOpsTest, MatElemIsThePlainSumToTheBit) {
  using CV = TypeParam;
  const double pool[] = {1e16, 1.0, -1e16, 0.5, -0.0, 0.0, -3.0, INFINITY, NAN};
  const auto pick = [&](std::mt19937_64& rng) {
    return coeff<CV>(pool[rng() % std::size(pool)], pool[rng() % std::size(pool)]);
  };
  std::mt19937_64 rng(29);
  for (int trial = 0; trial < 300; ++trial) {
    const std::uint64_t n = 2 + rng() % 4;
    Op<CV> op(n, {});
    const std::size_t n_term = rng() % 24;
    op.cmpnts.resize(n_term);
    for (std::size_t i = 0; i < n_term; ++i) {
      // Few distinct components, so that runs hold several terms.
      const std::uint64_t cre = rng() % 4, ann = rng() % 4;
      for (std::uint64_t m = 0; m < 2; ++m) {
        ASSERT_TRUE(op.cmpnts.set_bit(true, i, m, (cre >> m) & 1).ok());
        ASSERT_TRUE(op.cmpnts.set_bit(false, i, m, (ann >> m) & 1).ok());
      }
      // The finite draws most of the time, so that most sums are numbers.
      op.coeffs.push(trial % 3 == 0 ? pick(rng) : coeff<CV>(pool[rng() % 7], pool[rng() % 7]));
    }
    std::vector<std::pair<Value<CV>, std::uint64_t>> bra_terms, ket_terms;
    for (std::size_t t = rng() % 6; t > 0; --t) bra_terms.emplace_back(coeff<CV>(pool[rng() % 7]), rng() % 4);
    for (std::size_t t = rng() % 6; t > 0; --t) ket_terms.emplace_back(coeff<CV>(pool[rng() % 7]), rng() % 4);
    const States<CV> bra(n, bra_terms), ket(n, ket_terms);

    Value<CV> want{};
    for (std::size_t b = 0; b < bra.cmpnts.len(); ++b)
      for (std::size_t k = 0; k < ket.cmpnts.len(); ++k) {
        Value<CV> sum{};
        for (std::size_t t = 0; t < n_term; ++t) {
          const auto r = apply_normal_cmpnt_to_state_word(op.cmpnts.cre_row(t)[0], op.cmpnts.ann_row(t)[0],
                                                          ket.cmpnts.first_word(k));
          if (r && r->state == bra.cmpnts.first_word(b)) sum = sum + with_sign(op.coeffs.get(t), r->negative);
        }
        want = want + (conj(bra.coeffs.get(b)) * ket.coeffs.get(k)) * sum;
      }
    const auto got = mat_elem(op.view(), bra.view(), ket.view());
    ASSERT_TRUE(got.ok());
    // A NaN's sign and payload depend on which operand the processor keeps,
    // which the compiler may swap: any NaN stands for any other.
    const auto same = [](double a, double b) {
      return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    const fo::C g = as_c<CV>(*got), w = as_c<CV>(want);
    EXPECT_TRUE(same(g.real(), w.real()) && same(g.imag(), w.imag())) << "trial " << trial << ": " << g << " " << w;
  }
}
