#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/fermion/operator/general/lincomb.hpp"
#include "core/fermion/operator/general/order_size.hpp"
#include "core/fermion/operator/normal/products.hpp"
#include "fermion_oracle.hpp"
#include "fermion_test_util.hpp"

using namespace tolvane;
using namespace tolvane::fermion;
using namespace tolvane::fermion_test;
namespace fo = tolvane::fermion_oracle;

namespace {

// A general combination given as (coefficient, product) pairs.
template <class CV>
OwnedGeneralLincomb<CV> general(Modes modes, const std::vector<std::pair<Value<CV>, LadderProduct>>& terms,
                                std::uint64_t max_len = 0) {
  OwnedGeneralLincomb<CV> out = new_general_lincomb<CV>(max_len, modes).value();
  for (const auto& [c, ops] : terms) {
    LadderOps split;
    for (const LadderOp& o : ops) {
      split.mode_inds.push_back(o.mode);
      split.adj.push_back(o.is_creation);
    }
    EXPECT_TRUE(push(out.view(), split.mode_inds, split.adj, c).ok());
  }
  return out;
}

template <class CV>
std::vector<std::pair<Value<CV>, std::string>> general_terms(const OwnedGeneralLincomb<CV>& g) {
  std::vector<std::pair<Value<CV>, std::string>> out;
  for (std::size_t i = 0; i < g.cmpnts.len(); ++i)
    out.emplace_back(g.coeffs.get(i), g.cmpnts.cmpnt_to_string(i));
  return out;
}

// Every component is found at its own index, or among the indices of its
// repeats, through the map.
void expect_map_in_step(const GeneralCmpntList& l, const CmpntMap& map) {
  EXPECT_EQ(map.count(), l.len());
  for (std::size_t i = 0; i < l.len(); ++i) {
    const std::optional<std::size_t> found = l.mapped_lookup(map, l, i);
    ASSERT_TRUE(found.has_value()) << i;
    EXPECT_EQ(l.cmpnt_words(*found), l.cmpnt_words(i)) << i;
  }
}

template <class CV>
fo::Dense general_dense(const GeneralCmpntList& l, const CV& c, std::size_t n_term) {
  fo::Dense m = fo::Dense::zeros(std::size_t{1} << l.n_mode());
  for (std::size_t i = 0; i < n_term; ++i) fo::add_product(m, product_of(l, i), as_c<CV>(c.get(i)));
  return m;
}

template <class CV>
class GeneralLincombTest : public ::testing::Test {};
TYPED_TEST_SUITE(GeneralLincombTest, CoeffKinds);

}  // namespace

TYPED_TEST(GeneralLincombTest, PushNeverMerges) {
  using CV = TypeParam;
  auto g = general<CV>(Modes::count(3), {{coeff<CV>(1), {{1, true}}}, {coeff<CV>(0), {{1, true}}}});
  EXPECT_EQ(g.cmpnts.len(), 2u);
  EXPECT_TRUE(same_bits<CV>(g.coeffs.get(1), coeff<CV>(0)));
  const MapLookup both = g.map.lookup(general_cmpnt_hash(g.cmpnts.cmpnt_words(0)));
  ASSERT_TRUE(both.is_multi());
  EXPECT_EQ(std::vector<std::size_t>(both.indices.begin(), both.indices.end()),
            (std::vector<std::size_t>{0, 1}));

  // A push that widens the list rebuilds the map: every earlier term is
  // still found.
  const std::vector<std::uint64_t> modes{0, 2, 1, 0};
  ASSERT_TRUE(push(g.view(), modes, {true, true, false, false}, coeff<CV>(2, 1)).ok());
  EXPECT_EQ(g.cmpnts.max_string_len(), 4u);
  expect_map_in_step(g.cmpnts, g.map);

  // A refused push leaves all three as they were.
  const OwnedGeneralLincomb<CV> before = g;
  const std::vector<std::uint64_t> bad{0, 3, 1, 1, 1};
  EXPECT_EQ(push(g.view(), bad, {true, true, true, true, true}, coeff<CV>(1)).error(),
            LadderOpsError(ModeOutOfBounds{3, 3}));
  EXPECT_EQ(g.cmpnts, before.cmpnts);
  EXPECT_EQ(g.coeffs, before.coeffs);
  EXPECT_EQ(g.map.count(), 3u);
}

TYPED_TEST(GeneralLincombTest, Product) {
  using CV = TypeParam;
  const Modes m = Modes::count(4);
  const auto lhs =
      general<CV>(m, {{coeff<CV>(2), {{0, true}}}, {coeff<CV>(3, 1), {{1, false}, {2, true}}}}, 5);
  const auto rhs = general<CV>(m, {{coeff<CV>(5), {{0, false}}}, {coeff<CV>(-1, 2), {}}}, 2);
  const auto p = mul(lhs.view(), rhs.view());
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->cmpnts.max_string_len(), 7u);
  // lhs x rhs order, nothing merged or reordered: F0^ times F0 stays F0^ F0.
  const auto got = general_terms(*p);
  const std::vector<std::string> texts{"F0^ F0", "F0^", "F1 F2^ F0", "F1 F2^"};
  ASSERT_EQ(got.size(), texts.size());
  const Value<CV> c[4] = {coeff<CV>(2) * coeff<CV>(5), coeff<CV>(2) * coeff<CV>(-1, 2),
                          coeff<CV>(3, 1) * coeff<CV>(5), coeff<CV>(3, 1) * coeff<CV>(-1, 2)};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(got[i].second, texts[i]);
    EXPECT_TRUE(same_bits<CV>(got[i].first, c[i])) << i;
  }
  expect_map_in_step(p->cmpnts, p->map);

  // Identity times identity; an operand with no terms; F0 F0 kept as is.
  const auto one = general<CV>(m, {{coeff<CV>(2), {}}});
  const auto ii = mul(one.view(), one.view()).value();
  EXPECT_EQ(general_terms(ii).size(), 1u);
  EXPECT_EQ(ii.cmpnts.cmpnt_to_string(0), "");
  EXPECT_TRUE(same_bits<CV>(ii.coeffs.get(0), coeff<CV>(4)));
  const auto none = general<CV>(m, {}, 9);
  EXPECT_EQ(mul(lhs.view(), none.view())->cmpnts.len(), 0u);
  const auto f0 = general<CV>(m, {{coeff<CV>(1), {{0, false}}}});
  EXPECT_EQ(mul(f0.view(), f0.view())->cmpnts.cmpnt_to_string(0), "F0 F0");

  // Terms are read up to the shorter of list and coefficients.
  CV short_coeffs = lhs.coeffs;
  short_coeffs.resize(1);
  EXPECT_EQ(mul(GeneralLincomb<const CV>(lhs.cmpnts, short_coeffs), rhs.view())->cmpnts.len(), 2u);

  // Refusals: another register, then a max_string_len sum past 64 bits.
  const auto other = general<CV>(Modes::spin_major_pairs(2).value(), {{coeff<CV>(1), {}}});
  EXPECT_EQ(mul(lhs.view(), other.view()).error(), GeneralMulError(DifferentSpaces{}));
  const std::uint64_t half = std::uint64_t{1} << 63;
  const auto huge = general<CV>(Modes::count(2), {}, half);
  const auto overflow = mul(huge.view(), huge.view());
  ASSERT_FALSE(overflow.ok());
  EXPECT_TRUE(std::holds_alternative<SizeOverflow>(overflow.error().v));
}

TYPED_TEST(GeneralLincombTest, ToGeneral) {
  using CV = TypeParam;
  const Op<CV> op(3, {{coeff<CV>(2, -1), "F0^ F2^ F1"}, {coeff<CV>(-0.0), ""}, {coeff<CV>(1), "F2"}});
  const auto g = to_general(op.view());
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(g->cmpnts.max_string_len(), 6u);
  const auto got = general_terms(*g);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].second, "F0^ F2^ F1");
  EXPECT_EQ(got[1].second, "");
  EXPECT_EQ(got[2].second, "F2");
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(same_bits<CV>(got[i].first, op.coeffs.get(i)));
  expect_map_in_step(g->cmpnts, g->map);
  // And back: normal ordering the canonical products gives the operator.
  EXPECT_TRUE(fo::close(dense(to_normal_order(g->view()).value()), dense(op.cmpnts, op.coeffs, 3)));

  // Twice a mode count past 2^63 does not fit.
  const NormalCmpntList wide(Modes::count(std::uint64_t{1} << 63));
  const CV none;
  EXPECT_FALSE(to_general(NormalLincomb<const CV>(wide, none)).ok());
}

TYPED_TEST(GeneralLincombTest, NormalOrderWorkedResults) {
  using CV = TypeParam;
  struct Case {
    LadderProduct ops;
    std::vector<std::pair<Value<CV>, std::string>> want;
  };
  const Case cases[] = {
      {{{1, false}, {0, true}}, {{coeff<CV>(-1, -0.0), "F0^ F1"}}},
      {{{1, true}, {0, true}}, {{coeff<CV>(-1, -0.0), "F0^ F1^"}}},
      {{{0, false}, {0, true}}, {{coeff<CV>(1), ""}, {coeff<CV>(-1, -0.0), "F0^ F0"}}},
      {{{0, false}, {0, false}}, {}},
      {{{0, true}, {0, true}}, {}},
      {{}, {{coeff<CV>(1), ""}}},
      {{{1, true}, {0, false}, {1, false}, {0, true}},
       {{coeff<CV>(-1, -0.0), "F1^ F1"}, {coeff<CV>(-1, -0.0), "F0^ F1^ F0 F1"}}},
  };
  // A sign negates both parts, so -1 carries a negative zero.
  for (const Case& c : cases) {
    const auto g = general<CV>(Modes::count(2), {{coeff<CV>(1), c.ops}});
    const auto n = to_normal_order(g.view()).value();
    expect_terms(n.cmpnts, n.coeffs, c.want);
    expect_clean(n);
  }
  // F0 F0^ + F0^ F0: the two F0^ F0 contributions cancel and leave.
  const auto g = general<CV>(
      Modes::count(1), {{coeff<CV>(1), {{0, false}, {0, true}}}, {coeff<CV>(1), {{0, true}, {0, false}}}});
  const auto n = to_normal_order(g.view()).value();
  expect_terms(n.cmpnts, n.coeffs, {{coeff<CV>(1), ""}});
  // The term's coefficient scales the whole expansion; products past the
  // coefficients are not read.
  CV one_coeff;
  one_coeff.push(coeff<CV>(3, 2));
  const auto scaled = to_normal_order(GeneralLincomb<const CV>(g.cmpnts, one_coeff)).value();
  expect_terms(scaled.cmpnts, scaled.coeffs, {{coeff<CV>(3, 2), ""}, {coeff<CV>(-3, -2), "F0^ F0"}});
}

// Normal ordering preserves the operator: random products of up to six
// operators on up to four modes, random coefficients, repeated products.
TYPED_TEST(GeneralLincombTest, NormalOrderPreservesTheMatrix) {
  using CV = TypeParam;
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> u(-1, 1);
  for (std::uint64_t n = 1; n <= 4; ++n)
    for (int trial = 0; trial < 25; ++trial) {
      std::vector<std::pair<Value<CV>, LadderProduct>> terms;
      const std::size_t n_term = rng() % 5;
      for (std::size_t t = 0; t < n_term; ++t) {
        LadderProduct ops(rng() % 7);
        for (LadderOp& o : ops) o = LadderOp{rng() % n, rng() % 2 == 1};
        terms.emplace_back(coeff<CV>(u(rng), u(rng)), ops);
        if (rng() % 4 == 0) terms.push_back(terms.back());
      }
      const auto g = general<CV>(Modes::count(n), terms);
      const auto normal = to_normal_order(g.view()).value();
      expect_clean(normal);
      EXPECT_TRUE(fo::close(dense(normal), general_dense(g.cmpnts, g.coeffs, g.cmpnts.len())))
          << "n=" << n << " trial " << trial;
    }
}

// Normal ordering written out literally: each product rebuilt operator by
// operator with the product of combinations, then added term by term.
template <class CV>
OwnedNormalLincomb<CV> literal_normal_order(const OwnedGeneralLincomb<CV>& g) {
  const Modes& modes = g.cmpnts.modes();
  OwnedNormalLincomb<CV> out{NormalCmpntList(modes)};
  for (std::size_t i = 0; i < g.cmpnts.len(); ++i) {
    OwnedNormalLincomb<CV> acc{NormalCmpntList(modes)};
    acc.cmpnts.resize(1);
    acc.coeffs.push(coeff<CV>(1));
    for (const LadderOp& o : product_of(g.cmpnts, i)) {
      OwnedNormalLincomb<CV> single{NormalCmpntList(modes)};
      single.cmpnts.resize(1);
      EXPECT_TRUE(single.cmpnts.set_bit(o.is_creation, 0, o.mode, true).ok());
      single.coeffs.push(coeff<CV>(1));
      acc = mul<CV>(std::as_const(acc).view(), std::as_const(single).view()).value();
    }
    for (std::size_t r = 0; r < acc.cmpnts.len(); ++r)
      out.view().add_term(acc.cmpnts.cmpnt_words(r), g.coeffs.get(i) * acc.coeffs.get(r));
  }
  return out;
}

// The same terms in the same order with the same bits, on one word (where
// products form on the stack), its last mode and wider rows; the chains of
// free contractions outgrow the stack and take the general step midway.
TYPED_TEST(GeneralLincombTest, NormalOrderIsTheStepByStepProduct) {
  using CV = TypeParam;
  std::mt19937_64 rng(47);
  std::uniform_real_distribution<double> u(-1, 1);
  for (const std::uint64_t n : {3, 64, 70}) {
    std::vector<std::pair<Value<CV>, LadderProduct>> terms;
    for (int t = 0; t < 60; ++t) {
      LadderProduct ops(rng() % 9);
      // Three modes spread over the register, so that operators meet.
      for (LadderOp& o : ops) o = LadderOp{(rng() % 3) * (n - 1) / 2, rng() % 2 == 1};
      terms.emplace_back(coeff<CV>(u(rng), rng() % 3 == 0 ? -0.0 : u(rng)), ops);
    }
    for (const std::uint64_t pairs : {6, 7}) {
      LadderProduct chain;
      for (std::uint64_t m = 0; m < pairs; ++m) {
        chain.push_back({m * (n - 1) / pairs, false});
        chain.push_back({m * (n - 1) / pairs, true});
      }
      terms.emplace_back(coeff<CV>(u(rng), u(rng)), chain);
    }
    const auto g = general<CV>(Modes::count(n), terms);
    const auto got = to_normal_order(g.view()).value();
    const auto want = literal_normal_order(g);
    ASSERT_EQ(got.cmpnts, want.cmpnts) << "n=" << n;
    ASSERT_EQ(got.coeffs.len(), want.coeffs.len());
    for (std::size_t i = 0; i < got.coeffs.len(); ++i)
      EXPECT_EQ(std::memcmp(&got.coeffs.values()[i], &want.coeffs.values()[i], sizeof(Value<CV>)), 0) << i;
  }
}

namespace {

LadderProduct contracted_pairs(std::uint64_t k) {
  LadderProduct ops;
  for (std::uint64_t m = 0; m < k; ++m) ops.push_back({m, false});
  for (std::uint64_t m = 0; m < k; ++m) ops.push_back({m, true});
  return ops;
}

OrderingSize size_of(std::uint64_t n_mode, const LadderProduct& ops) {
  const auto g = general<RealVec>(Modes::count(n_mode), {{1.0, ops}});
  return ordering_size(g.cmpnts, 0).value();
}

}  // namespace

TEST(OrderingSize, WorkedProducts) {
  struct Case {
    LadderProduct ops;
    OrderingSize want;
  };
  const LadderOp a0{0, false}, c0{0, true}, a1{1, false}, c1{1, true};
  const std::vector<Case> cases = {
      {{}, {1, 1}},
      {{c0, a0}, {1, 1}},
      {{a0, c0}, {2, 2}},                  // 1 - n
      {{a0, c0, a0}, {2, 1}},              // 1 - n on the way, a at the end
      {{c0, c0}, {1, 0}},                  // a repeat vanishes
      {{a0, c0, c0, a1, c1}, {2, 0}},      // nothing after the repeat counts
      {{a1, c0, a0, c1, a1}, {2, 1}},      // runs of two modes interleaved
      {{a0, a1, c1, c0}, {4, 4}},
      {{a1, c1, a0, c0, a1}, {4, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(size_of(2, c.ops), c.want) << c.ops.size();
  EXPECT_EQ(size_of(64, contracted_pairs(63)), (OrderingSize{std::uint64_t{1} << 63, std::uint64_t{1} << 63}));
  for (const std::uint64_t k : {64u, 70u}) {
    const auto g = general<RealVec>(Modes::count(k), {{1.0, contracted_pairs(k)}});
    EXPECT_EQ(ordering_size(g.cmpnts, 0).error(), uncountable_expansion(k));
    EXPECT_EQ(to_normal_order(g.view()).error(), uncountable_expansion(k));
  }
}

TEST(OrderingSize, MatchesTheOrderingOfEveryPrefix) {
  // The counts are those the step-by-step ordering holds: the final one is
  // its term count, the peak the largest over its prefixes.
  std::mt19937_64 rng(27);
  for (int trial = 0; trial < 400; ++trial) {
    LadderProduct ops(rng() % 9);
    for (LadderOp& op : ops) op = {rng() % 3, (rng() & 1) != 0};
    std::uint64_t peak = 1, final = 1;
    for (std::size_t t = 1; t <= ops.size(); ++t) {
      const auto g = general<RealVec>(Modes::count(3), {{1.0, LadderProduct(ops.begin(), ops.begin() + t)}});
      final = to_normal_order(g.view()).value().cmpnts.len();
      peak = std::max(peak, final);
    }
    EXPECT_EQ(size_of(3, ops), (OrderingSize{peak, final})) << trial;
  }
}
