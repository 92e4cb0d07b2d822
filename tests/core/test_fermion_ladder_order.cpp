#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/fermion/operator/general/lincomb.hpp"
#include "core/fermion/operator/ladder_order.hpp"
#include "fermion_test_util.hpp"

using namespace tolvane;
using namespace tolvane::fermion;
using tolvane::fermion_test::parse_fermion_springs;

namespace {

// The product through the general normal ordering alone: the identity
// multiplied on by one operator at a time.
OwnedNormalLincomb<RealVec> by_general_order(const Modes& modes, const LadderProduct& ops) {
  OwnedGeneralLincomb<RealVec> g = new_general_lincomb<RealVec>(ops.size(), modes).value();
  std::vector<std::uint64_t> m;
  std::vector<bool> adj;
  for (const LadderOp& o : ops) {
    m.push_back(o.mode);
    adj.push_back(o.is_creation);
  }
  EXPECT_TRUE(push(g.view(), m, adj, 1.0).ok());
  return to_normal_order<RealVec>(GeneralLincomb<const RealVec>(g.cmpnts, g.coeffs)).value();
}

// Same components with the same coefficients, in any order.
void expect_same_terms(const OwnedNormalLincomb<RealVec>& got, const OwnedNormalLincomb<RealVec>& want) {
  ASSERT_EQ(got.cmpnts.len(), want.cmpnts.len());
  ASSERT_EQ(got.coeffs.len(), got.cmpnts.len());
  for (std::size_t i = 0; i < want.cmpnts.len(); ++i) {
    const std::optional<std::size_t> j = find_cmpnt(got.cmpnts, got.map, want.cmpnts.cmpnt_words(i));
    ASSERT_TRUE(j.has_value()) << want.cmpnts.cmpnt_to_string(i);
    EXPECT_EQ(got.coeffs.get(*j), want.coeffs.get(i)) << want.cmpnts.cmpnt_to_string(i);
  }
}

}  // namespace

// The direct reading (a sign for a product without contractions) and the
// general ordering agree on every product, across word boundaries too; the
// single-component test accepts exactly the one-component +1 results.
TEST(LadderOrder, AgreesWithTheGeneralNormalOrdering) {
  std::mt19937_64 rng(7);
  for (const std::uint64_t n_mode : {1, 2, 3, 5, 70}) {
    const Modes modes = Modes::count(n_mode);
    LadderOrderer orderer;
    NormalCmpntList target(modes);
    target.resize(2);
    for (int round = 0; round < 400; ++round) {
      LadderProduct ops(rng() % 9);
      // Few distinct modes, so that repeats and contractions are common.
      for (LadderOp& o : ops)
        o = {rng() % std::min<std::uint64_t>(n_mode, 4) + (n_mode > 64 ? 62 : 0), (rng() & 1) != 0};
      const OwnedNormalLincomb<RealVec> want = by_general_order(modes, ops);
      const auto got = orderer.normal_order(modes, ops);
      ASSERT_TRUE(got.ok());
      expect_same_terms(got.value(), want);
      EXPECT_EQ(normal_order_ladder_product(modes, ops).value().cmpnts, got.value().cmpnts);
      const bool single = want.cmpnts.len() == 1 && want.coeffs.get(0) == 1.0;
      const auto set = orderer.set_if_single_positive(modes, ops, target, 1);
      ASSERT_TRUE(set.ok());
      EXPECT_EQ(set.value(), single);
      if (single) {
        EXPECT_TRUE(target.cmpnt_eq(1, want.cmpnts, 0));
      }
    }
  }
}

TEST(LadderOrder, SignsAndContractionsOfSmallProducts) {
  const Modes modes = Modes::count(3);
  struct Case {
    LadderProduct ops;
    std::vector<std::pair<const char*, double>> terms;
  };
  const std::vector<Case> cases = {
      {{}, {{"", 1.0}}},
      {{{1, true}, {0, true}}, {{"F0^ F1^", -1.0}}},
      {{{2, false}, {0, true}, {1, false}}, {{"F0^ F1 F2", 1.0}}},  // two moves
      {{{0, false}, {0, true}}, {{"", 1.0}, {"F0^ F0", -1.0}}},
      {{{0, true}, {0, true}}, {}},
      {{{0, false}, {1, true}, {0, false}}, {}},
      {{{0, true}, {0, false}, {0, true}}, {{"F0^", 1.0}}},
  };
  for (const Case& c : cases) {
    const OwnedNormalLincomb<RealVec> got = normal_order_ladder_product(modes, c.ops).value();
    ASSERT_EQ(got.cmpnts.len(), c.terms.size());
    for (std::size_t i = 0; i < c.terms.size(); ++i) {
      EXPECT_EQ(got.cmpnts.cmpnt_to_string(i), c.terms[i].first);
      EXPECT_EQ(got.coeffs.get(i), c.terms[i].second);
    }
  }
}

TEST(LadderOrder, TheFirstModePastTheRegisterIsRefusedBeforeAnyWrite) {
  const Modes modes = Modes::count(2);
  const LadderProduct ops = {{1, true}, {3, false}, {2, true}};
  EXPECT_EQ(normal_order_ladder_product(modes, ops).error(), (ModeOutOfBounds{3, 2}));
  NormalCmpntList target = NormalCmpntList::from_valid_sets(modes, {0}, {1});
  LadderOrderer orderer;
  EXPECT_EQ(orderer.set_if_single_positive(modes, ops, target, 0).error(), (ModeOutOfBounds{3, 2}));
  EXPECT_EQ(target.cmpnt_to_string(0), "F0^ F1");
}

TEST(LadderOrder, SpringsReadAsProducts) {
  FermionSprings s = parse_fermion_springs("F3 F1^, , F0").value();
  LadderProduct ops = {{9, true}};
  read_spring(s, 0, ops);
  EXPECT_EQ(ops, (LadderProduct{{3, false}, {1, true}}));
  read_spring(s, 1, ops);
  EXPECT_TRUE(ops.empty());
}

// A product of many contracted pairs is decided without its full ordering,
// which would hold 2^k terms: a mode whose operators run from an
// annihilator to a creator leaves 1 - n and is refused; runs a+ a a+
// collapse to a+ with the sign of gathering the operators by mode.
TEST(LadderOrder, ManyContractionsAreDecidedWithoutExpanding) {
  for (const std::uint64_t n_mode : {47, 48}) {
    const Modes modes = Modes::count(n_mode);
    auto runs = [&](std::initializer_list<bool> kinds) {
      LadderProduct ops;
      for (const bool cre : kinds)
        for (std::uint64_t m = 0; m < n_mode; ++m) ops.push_back({m, cre});
      return ops;
    };
    NormalCmpntList target(modes);
    target.resize(1);
    LadderOrderer orderer;
    EXPECT_FALSE(orderer.set_if_single_positive(modes, runs({false, true}), target, 0).value());
    EXPECT_FALSE(orderer.set_if_single_positive(modes, runs({true, false, false}), target, 0).value());
    // Each of the three run pairs holds n(n-1)/2 pairs of modes out of order.
    const bool positive = 3 * (n_mode * (n_mode - 1) / 2) % 2 == 0;
    EXPECT_EQ(orderer.set_if_single_positive(modes, runs({true, false, true}), target, 0).value(), positive)
        << n_mode;
    IndexSet all;
    for (std::uint64_t m = 0; m < n_mode; ++m) all.insert(m);
    if (positive) {
      EXPECT_TRUE(target.cmpnt_eq(0, NormalCmpntList::from_valid_sets(modes, all, {}), 0));
    }
    // a a+ a per mode, gathered already: the annihilators with no sign.
    LadderProduct gathered;
    for (std::uint64_t m = 0; m < n_mode; ++m)
      for (const bool cre : {false, true, false}) gathered.push_back({m, cre});
    EXPECT_TRUE(orderer.set_if_single_positive(modes, gathered, target, 0).value());
    EXPECT_TRUE(target.cmpnt_eq(0, NormalCmpntList::from_valid_sets(modes, {}, all), 0));
  }
}
