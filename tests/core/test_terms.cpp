// The term functions over all five list kinds: one typed suite, each kind
// building its components from small codes, and the general list's own
// layout cases.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/container/word_iters/terms.hpp"
#include "core/fermion/mode.hpp"
#include "core/fermion/operator/general/terms.hpp"
#include "core/fermion/operator/normal/cmpnt.hpp"
#include "core/fermion/state/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/state/cmpnt_list.hpp"

using namespace tolvane;
using fermion::Modes;
using qubit::Qubits;

namespace {

// NaN is kept by zero-skipping and carried through a zero scale below.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The views the term functions take: terms read, and a combination changed.
template <class A, class V>
Lincomb<const A, const V> reading(const A& list, const V& coeffs) {
  return {list, coeffs};
}
template <class A, class V>
Lincomb<A, V> changing(A& list, V& coeffs, CmpntMap& map) {
  // The map must be in step with the list, one entry per component, or the term functions refuse.
  return {list, coeffs, map};
}

// Each kind: its term kind, an empty list on the usual register or on an
// unequal register of as many qubits or modes, and a component appended from
// a code below 8 (distinct codes give distinct components).
struct PauliKind {
  using K = RowTermKind<qubit::CmpntList, &qubit::CmpntList::qubits>;
  // The other space names qubits 0, 1 and 2 by index rather than by count, which same_space counts
  // as another register.
  static qubit::CmpntList empty(bool other_space) {
    return qubit::CmpntList(other_space ? Qubits(Qubits::Inds{{0, 1, 2}}) : Qubits(Qubits::Count{3}));
  }
  // Code bits 0 and 1 pick the Pauli on qubit 0 and bit 2 the one on qubit 2.
  static void push(qubit::CmpntList& l, unsigned code) {
    l.push_identity();
    l.set_pauli(l.len() - 1, 0, static_cast<std::uint8_t>(code & 3));
    l.set_pauli(l.len() - 1, 2, static_cast<std::uint8_t>(code >> 2));
  }
};

struct QubitStateKind {
  using K = RowTermKind<qubit::QubitStateList, &qubit::QubitStateList::qubits>;
  static qubit::QubitStateList empty(bool other_space) {
    return qubit::QubitStateList(other_space ? Qubits(Qubits::Inds{{0, 1, 2}}) : Qubits(Qubits::Count{3}));
  }
  // Grows the list by one row and sets bits 0 to 2 from the code's bits; a failed ASSERT returns
  // only from this function.
  static void push(qubit::QubitStateList& l, unsigned code) {
    l.resize(l.len() + 1);
    for (std::size_t b = 0; b < 3; ++b) ASSERT_TRUE(l.bits().set_bit(l.len() - 1, b, (code >> b) & 1).ok());
  }
};

Modes modes_of(bool other_space) {
  return other_space ? fermion::Modes::spin_major_pairs(2).value() : Modes::count(4);
}

struct FermionStateKind {
  using K = RowTermKind<fermion::FermionStateList, &fermion::FermionStateList::modes>;
  static fermion::FermionStateList empty(bool other_space) {
    return fermion::FermionStateList(modes_of(other_space));
  }
  static void push(fermion::FermionStateList& l, unsigned code) {
    l.resize(l.len() + 1);
    for (std::size_t b = 0; b < 3; ++b) ASSERT_TRUE(l.bits().set_bit(l.len() - 1, b, (code >> b) & 1).ok());
  }
};

struct NormalKind {
  using K = RowTermKind<fermion::NormalCmpntList, &fermion::NormalCmpntList::modes>;
  static fermion::NormalCmpntList empty(bool other_space) {
    return fermion::NormalCmpntList(modes_of(other_space));
  }
  // The three code bits go to three set_bit calls that differ in their first flag and bit
  // position.
  static void push(fermion::NormalCmpntList& l, unsigned code) {
    l.resize(l.len() + 1);
    ASSERT_TRUE(l.set_bit(true, l.len() - 1, 0, code & 1).ok());
    ASSERT_TRUE(l.set_bit(false, l.len() - 1, 1, (code >> 1) & 1).ok());
    ASSERT_TRUE(l.set_bit(true, l.len() - 1, 3, (code >> 2) & 1).ok());
  }
};

// Room for two operators; code c is a+_c, or a+_(c-4) a_0 from 4 on.
struct GeneralKind {
  using K = fermion::GeneralTermKind;
  static fermion::GeneralCmpntList empty(bool other_space, std::uint64_t max_len = 2) {
    return fermion::GeneralCmpntList::make(max_len, modes_of(other_space)).value();
  }
  // Code 5 thus gives a+_1 a_0 and code 6 gives a+_2 a_0.
  static void push(fermion::GeneralCmpntList& l, unsigned code) {
    if (code < 4)
      ASSERT_TRUE(l.push(std::vector<std::uint64_t>{code}, {true}).ok());
    else
      ASSERT_TRUE(l.push(std::vector<std::uint64_t>{code - 4, 0}, {true, false}).ok());
  }
};

template <class Kind>
class TermFunctions : public ::testing::Test {
 public:
  using TermKindT = typename Kind::K;
  using List = typename TermKindT::List;

  // Components follow the order of the codes, repeats included.
  static List list_of(const std::vector<unsigned>& codes, bool other_space = false) {
    List l = Kind::empty(other_space);
    for (unsigned c : codes) Kind::push(l, c);
    return l;
  }
  // Whether component i of a equals component j of b, by their words.
  static bool same(const List& a, std::size_t i, const List& b, std::size_t j) {
    return CmpntWords::eq(a.cmpnt_words(i), b.cmpnt_words(j));
  }
  // Components of a equal those of the codes, in order.
  static void expect_codes(const List& a, const std::vector<unsigned>& codes) {
    const List want = list_of(codes);
    ASSERT_EQ(a.len(), want.len());
    for (std::size_t i = 0; i < a.len(); ++i) EXPECT_TRUE(same(a, i, want, i)) << "component " << i;
  }
  // The map holds each component's own index first under its hash, and one
  // index per component.
  static void expect_in_step(const List& a, const CmpntMap& map) {
    // For a repeated component the lookup finds an earlier index with the same words, which still
    // passes same().
    EXPECT_EQ(map.count(), a.len());
    for (std::size_t i = 0; i < a.len(); ++i) {
      const auto k = find_cmpnt(a, map, a.cmpnt_words(i));
      ASSERT_TRUE(k.has_value());
      EXPECT_TRUE(same(a, *k, a, i));
    }
  }
  // refresh_map rebuilds the map from every component of the list.
  static CmpntMap map_of(const List& a) {
    CmpntMap m;
    refresh_map(m, a);
    return m;
  }
};

using Kinds = ::testing::Types<PauliKind, QubitStateKind, FermionStateKind, NormalKind, GeneralKind>;
// Each typed test runs once for each of the five kinds.
TYPED_TEST_SUITE(TermFunctions, Kinds);

TYPED_TEST(TermFunctions, CopyKeepsEveryTermInOrderAndIndexesRepeats) {
  using K = typename TestFixture::TermKindT;
  // Copy keeps both copies of code 1, the map gets three entries, and the lookup for code 1 lands
  // on index 0.
  const auto list = TestFixture::list_of({1, 2, 1});
  const RealVec coeffs(std::vector<double>{1.0, 2.0, 3.0});
  auto r = copy_or_collect_terms<K>(reading(list, coeffs), false, CollectMode::Copy);
  ASSERT_TRUE(r.ok());
  TestFixture::expect_codes(r->cmpnts, {1, 2, 1});
  EXPECT_EQ(r->coeffs.values(), (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(r->map.count(), 3u);
  EXPECT_EQ(find_cmpnt(r->cmpnts, r->map, list.cmpnt_words(0)), 0u);
  // The output keeps the source's register.
  EXPECT_EQ(K::same_space(r->cmpnts, list), true);
}

TYPED_TEST(TermFunctions, CopySkippingZerosDropsBothSignsOfZeroAndKeepsNaN) {
  using K = typename TestFixture::TermKindT;
  const auto list = TestFixture::list_of({1, 2, 3, 4});
  // With zero-skipping, 0.0 and -0.0 both drop their terms while NaN is kept, leaving codes 1 and
  // 4.
  const RealVec coeffs(std::vector<double>{1.0, 0.0, -0.0, kNaN});
  auto kept = copy_or_collect_terms<K>(reading(list, coeffs), true, CollectMode::Copy);
  ASSERT_TRUE(kept.ok());
  TestFixture::expect_codes(kept->cmpnts, {1, 4});
  ASSERT_EQ(kept->coeffs.len(), 2u);
  EXPECT_EQ(kept->coeffs.get(0), 1.0);
  EXPECT_TRUE(std::isnan(kept->coeffs.get(1)));
  TestFixture::expect_in_step(kept->cmpnts, kept->map);

  // A complex value is dropped only when both parts are zero, so (0, 1e-300) and the NaN real part
  // stay, leaving codes 3 and 4.
  const ComplexVec z(std::vector<Complex>{{0.0, 0.0}, {-0.0, 0.0}, {0.0, 1e-300}, {kNaN, 0.0}});
  auto kz = copy_or_collect_terms<K>(reading(list, z), true, CollectMode::Copy);
  ASSERT_TRUE(kz.ok());
  TestFixture::expect_codes(kz->cmpnts, {3, 4});
  EXPECT_EQ(kz->coeffs.get(0).im, 1e-300);
}

TYPED_TEST(TermFunctions, CollectSumsOrKeepsTheLastAtTheFirstPlace) {
  using K = typename TestFixture::TermKindT;
  const auto list = TestFixture::list_of({1, 2, 1});
  const RealVec coeffs(std::vector<double>{1.0, 2.0, 3.0});
  // Sum keeps code 1 at its first place with 1 + 3 = 4, and code 2 with 2.
  auto sum = copy_or_collect_terms<K>(reading(list, coeffs), false, CollectMode::Sum);
  ASSERT_TRUE(sum.ok());
  TestFixture::expect_codes(sum->cmpnts, {1, 2});
  EXPECT_EQ(sum->coeffs.values(), (std::vector<double>{4.0, 2.0}));
  TestFixture::expect_in_step(sum->cmpnts, sum->map);
  // KeepLast puts code 1's last value, 3.0, at its first place.
  auto last = copy_or_collect_terms<K>(reading(list, coeffs), false, CollectMode::KeepLast);
  ASSERT_TRUE(last.ok());
  EXPECT_EQ(last->coeffs.values(), (std::vector<double>{3.0, 2.0}));
  TestFixture::expect_in_step(last->cmpnts, last->map);
  // Keeping the last never drops a term for a zero, of either sign.
  auto zeros = copy_or_collect_terms<K>(reading(list, RealVec(std::vector<double>{1.0, 0.0, -0.0})), false,
                                        CollectMode::KeepLast);
  ASSERT_TRUE(zeros.ok());
  TestFixture::expect_codes(zeros->cmpnts, {1, 2});
  // Code 1's last value is -0.0, which replaces 1.0 with its sign; code 2 keeps 0.0.
  EXPECT_TRUE(std::signbit(zeros->coeffs.get(0)));
  EXPECT_FALSE(std::signbit(zeros->coeffs.get(1)));

  // A sum that cancels stays as a term.
  const auto pair = TestFixture::list_of({5, 5});
  // 1 + (-1) cancels to 0.0, yet code 5 stays as a term.
  auto zero = copy_or_collect_terms<K>(reading(pair, RealVec(std::vector<double>{1.0, -1.0})), false,
                                       CollectMode::Sum);
  ASSERT_TRUE(zero.ok());
  TestFixture::expect_codes(zero->cmpnts, {5});
  EXPECT_EQ(zero->coeffs.values(), (std::vector<double>{0.0}));
}

TYPED_TEST(TermFunctions, CopyAndCollectRefuseAVectorOfAnotherLength) {
  using K = typename TestFixture::TermKindT;
  const auto list = TestFixture::list_of({1, 2});
  // Vectors one shorter or one longer than the two components are refused.
  for (const std::size_t n : {1u, 3u}) {
    auto r = copy_or_collect_terms<K>(reading(list, RealVec::zeros(n)), false, CollectMode::Sum);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "Component and coefficient counts must match.");
  }
  // An empty list with an empty vector is accepted, even when skipping zeros.
  auto empty =
      copy_or_collect_terms<K>(reading(TestFixture::list_of({}), ComplexVec()), true, CollectMode::Copy);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->cmpnts.len(), 0u);
  EXPECT_EQ(empty->map.count(), 0u);
}

TYPED_TEST(TermFunctions, ScaledAddSumsIntoHeldComponentsAndAppendsNewOnesOnce) {
  using K = typename TestFixture::TermKindT;
  auto list = TestFixture::list_of({1, 2});
  RealVec coeffs(std::vector<double>{1.0, 2.0});
  CmpntMap map = TestFixture::map_of(list);
  const auto rhs = TestFixture::list_of({2, 3, 3, 6});
  const RealVec rhs_coeffs(std::vector<double>{10.0, 20.0, 30.0, 0.0});
  // Scaled by 2, code 2 gets 2 + 20 = 22, the two 3s are appended once as 40 + 60 = 100, and code
  // 6 is appended with 0.
  ASSERT_TRUE(scaled_iadd_terms<K>(changing(list, coeffs, map), reading(rhs, rhs_coeffs), 2.0).ok());
  // 3 arrives twice and is appended once; 6 arrives with 0 and stays.
  TestFixture::expect_codes(list, {1, 2, 3, 6});
  EXPECT_EQ(coeffs.values(), (std::vector<double>{1.0, 22.0, 100.0, 0.0}));
  TestFixture::expect_in_step(list, map);

  // A scale of zero appends what is missing and adds zero elsewhere.
  const auto more = TestFixture::list_of({7, 1});
  // Code 7 is appended with 0, while code 1 gets 1 + 0 × NaN, which is NaN, so a zero scale still
  // adds to held terms.
  ASSERT_TRUE(scaled_iadd_terms<K>(changing(list, coeffs, map),
                                   reading(more, RealVec(std::vector<double>{5.0, kNaN})), 0.0)
                  .ok());
  TestFixture::expect_codes(list, {1, 2, 3, 6, 7});
  EXPECT_TRUE(std::isnan(coeffs.get(0)));
  EXPECT_EQ(coeffs.get(4), 0.0);
  TestFixture::expect_in_step(list, map);
}

TYPED_TEST(TermFunctions, ScaledAddMultipliesComplexCoefficientsByTheScalar) {
  using K = typename TestFixture::TermKindT;
  auto list = TestFixture::list_of({});
  ComplexVec coeffs;
  CmpntMap map;
  const auto rhs = TestFixture::list_of({1, 2});
  const ComplexVec rhs_coeffs(std::vector<Complex>{{1.0, 2.0}, {0.0, -0.0}});
  // Both right-hand components are new, so they are appended in order.
  ASSERT_TRUE(
      scaled_iadd_terms<K>(changing(list, coeffs, map), reading(rhs, rhs_coeffs), Complex{3.0, -1.0}).ok());
  // (1 + 2i)(3 - i) = 5 + 5i; (0 - 0i)(3 - i) = (0 3 - -0 -1) + (-0 3 + 0 -1)i = 0 - 0i,
  // the signed zeros of the plain formula.
  ASSERT_EQ(coeffs.len(), 2u);
  EXPECT_EQ(coeffs.get(0), (Complex{5.0, 5.0}));
  EXPECT_FALSE(std::signbit(coeffs.get(1).re));
  EXPECT_TRUE(std::signbit(coeffs.get(1).im));
}

TYPED_TEST(TermFunctions, ScaledAddRefusesBeforeAnythingChanges) {
  using K = typename TestFixture::TermKindT;
  const auto start = TestFixture::list_of({1, 2});
  const RealVec start_coeffs(std::vector<double>{1.0, 2.0});
  const auto rhs = TestFixture::list_of({3});
  const auto other_space = TestFixture::list_of({3}, true);
  const RealVec one(std::vector<double>{1.0});
  const RealVec two(std::vector<double>{1.0, 2.0});

  struct Case {
    const char* name;
    bool fresh_map;
    const typename TestFixture::List* rhs;
    const RealVec* self_coeffs;
    const RealVec* rhs_coeffs;
    const char* message;
  };
  const RealVec short_self(std::vector<double>{1.0});
  // "count before space" has both a length mismatch and another register, and the count message is
  // the one reported, so lengths are checked first.
  const Case cases[] = {
      {"fresh map", true, &rhs, &start_coeffs, &one, "Map is not in step with the component array."},
      {"short self vector", false, &rhs, &short_self, &one, "Component and coefficient counts must match."},
      {"long rhs vector", false, &rhs, &start_coeffs, &two, "Component and coefficient counts must match."},
      {"count before space", false, &other_space, &start_coeffs, &two,
       "Component and coefficient counts must match."},
      {"other register", false, &other_space, &start_coeffs, &one, "Incompatible component spaces."},
  };
  for (const Case& c : cases) {
    auto list = start;
    RealVec coeffs = *c.self_coeffs;
    // A fresh map is empty while the list holds two components, so it is out of step.
    CmpntMap map = c.fresh_map ? CmpntMap() : TestFixture::map_of(list);
    const std::size_t map_count = map.count();
    auto r = scaled_iadd_terms<K>(changing(list, coeffs, map), reading(*c.rhs, *c.rhs_coeffs), 1.0);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().message(), c.message) << c.name;
    TestFixture::expect_codes(list, {1, 2});
    EXPECT_EQ(coeffs, *c.self_coeffs) << c.name;
    EXPECT_EQ(map.count(), map_count) << c.name;
  }
}

// ---- the general list: layouts that differ with max_string_len ---------------------------

using General = TermFunctions<GeneralKind>;

TEST(GeneralTerms, OutputsKeepTheSourceMaxStringLen) {
  // The source allows eight operators per component though each pushed one has one.
  auto list = GeneralKind::empty(false, 8);
  GeneralKind::push(list, 1);
  GeneralKind::push(list, 1);
  auto r = copy_or_collect_terms<GeneralKind::K>(reading(list, RealVec(std::vector<double>{1.0, 2.0})), false,
                                                 CollectMode::Sum);
  ASSERT_TRUE(r.ok());
  // The limit of 8 is kept, and the two equal pushes merge into one term.
  EXPECT_EQ(r->cmpnts.max_string_len(), 8u);
  EXPECT_EQ(r->cmpnts.len(), 1u);
}

TEST(GeneralTerms, ScaledAddFindsComponentsAcrossLayoutsAndRefusesOneTooLong) {
  // The destination allows two operators and holds a+_1 a_0.
  auto list = GeneralKind::empty(false, 2);
  GeneralKind::push(list, 5);  // a+_1 a_0
  RealVec coeffs(std::vector<double>{1.0});
  CmpntMap map = General::map_of(list);

  // The same product from a wider list is found; a+_0 a+_1 a_2 does not fit.
  auto rhs = GeneralKind::empty(false, 8);
  GeneralKind::push(rhs, 5);
  GeneralKind::push(rhs, 2);
  // The rhs copy of a+_1 a_0 is found despite its wider layout and gets 1 + 1 = 2; a+_2 is
  // appended with 4, and the limit stays 2.
  ASSERT_TRUE(scaled_iadd_terms<GeneralKind::K>(changing(list, coeffs, map),
                                                reading(rhs, RealVec(std::vector<double>{1.0, 4.0})), 1.0)
                  .ok());
  EXPECT_EQ(coeffs.values(), (std::vector<double>{2.0, 4.0}));
  EXPECT_EQ(list.max_string_len(), 2u);
  General::expect_in_step(list, map);

  // This third component has three operators, one more than the destination allows.
  ASSERT_TRUE(rhs.push(std::vector<std::uint64_t>{0, 1, 2}, {true, true, false}).ok());
  const auto before = list;
  // The whole add is refused although the first two components would fit, and the list,
  // coefficients and map count stay unchanged.
  auto r = scaled_iadd_terms<GeneralKind::K>(changing(list, coeffs, map),
                                             reading(rhs, RealVec(std::vector<double>{1.0, 1.0, 1.0})), 1.0);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "Operator string exceeds destination max_string_len.");
  EXPECT_EQ(list, before);
  EXPECT_EQ(coeffs.values(), (std::vector<double>{2.0, 4.0}));
  EXPECT_EQ(map.count(), 2u);
}

TEST(GeneralTerms, CopyOfOneComponentRefusesAProductLongerThanTheDestination) {
  auto src = GeneralKind::empty(false, 3);
  ASSERT_TRUE(src.push(std::vector<std::uint64_t>{0, 1, 2}, {true, true, false}).ok());
  GeneralKind::push(src, 6);
  auto dst = GeneralKind::empty(false, 2);
  // Component 0 has three operators, so it is refused and nothing is appended.
  EXPECT_FALSE(fermion::copy_general_cmpnt(dst, src, 0).ok());
  EXPECT_EQ(dst.len(), 0u);
  // Component 1, a+_2 a_0, fits and is copied; dst keeps its own limit of 2.
  ASSERT_TRUE(fermion::copy_general_cmpnt(dst, src, 1).ok());
  EXPECT_EQ(dst.get(0), src.get(1));
  EXPECT_EQ(dst.max_string_len(), 2u);
}

// ---- a register of no qubits ------------------------------------------------------------

TEST(PauliTerms, OnNoQubitsEveryComponentIsTheSameAndCollectMergesAll) {
  using K = PauliKind::K;
  // With no qubits every component is empty, so the three from resize are equal and Sum merges
  // them as 1 + 2 + 4 = 7.
  qubit::CmpntList list{Qubits()};
  list.resize(3);
  auto r = copy_or_collect_terms<K>(reading(list, RealVec(std::vector<double>{1.0, 2.0, 4.0})), false,
                                    CollectMode::Sum);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->cmpnts.len(), 1u);
  EXPECT_EQ(r->coeffs.values(), (std::vector<double>{7.0}));
}

// ---- the map helpers --------------------------------------------------------------------

// A list that claims more components than any map could index.
struct EndlessList {
  // 2^62 components, more than a map can index; the other members do nothing.
  std::size_t len() const noexcept { return std::size_t{1} << 62; }
  void resize(std::size_t) {}
  CmpntWords cmpnt_words(std::size_t) const { return CmpntWords(); }
  void swap_remove(std::size_t) {}
  std::string cmpnt_to_string(std::size_t) const { return {}; }
};

TEST(MapHelpers, RefreshOfAListNoMapCanHoldFailsAsAnAllocationAndKeepsTheMap) {
  const auto list = TermFunctions<PauliKind>::list_of({1, 2});
  CmpntMap map;
  // An empty map is not in step with two components.
  EXPECT_FALSE(require_in_step(map, list.len()).ok());
  refresh_map(map, list);
  EXPECT_TRUE(require_in_step(map, list.len()).ok());
  // The refresh throws bad_alloc, and the check after it shows the earlier map is still in step
  // with the list.
  EXPECT_THROW(refresh_map(map, EndlessList{}), std::bad_alloc);
  TermFunctions<PauliKind>::expect_in_step(list, map);
}

}  // namespace
