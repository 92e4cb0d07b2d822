#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/container/bit_matrix.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/container/word_iters/terms.hpp"
#include "counting_new.hpp"

using namespace tolvane;

namespace {

// A list whose components are two rows of n_word words each, kept in two
// tables like the X and Z parts of a Pauli list.
class TwoRowList {
 public:
  explicit TwoRowList(std::size_t n_word) : n_word_(n_word) {}

  std::size_t n_word() const noexcept { return n_word_; }

  std::size_t len() const noexcept { return n_; }
  void resize(std::size_t n) {
    a_.resize(n * n_word_, 0);
    b_.resize(n * n_word_, 0);
    n_ = n;
  }
  void push_zero() { resize(n_ + 1); }
  CmpntWords cmpnt_words(std::size_t i) const {
    check(i < n_, "test list: component past the end");
    return CmpntWords(WordSpan(a_).subspan(i * n_word_, n_word_), WordSpan(b_).subspan(i * n_word_, n_word_));
  }
  CmpntWordsMut cmpnt_words_mut(std::size_t i) {
    check(i < n_, "test list: component past the end");
    return CmpntWordsMut(WordSpanMut(a_).subspan(i * n_word_, n_word_),
                         WordSpanMut(b_).subspan(i * n_word_, n_word_));
  }
  void swap_remove(std::size_t i) {
    check(i < n_, "test list: component past the end");
    if (i + 1 != n_) cmpnt_words_mut(i).copy_from(cmpnt_words(n_ - 1));
    resize(n_ - 1);
  }
  void cmpnt_copy(std::size_t i, const TwoRowList& src, std::size_t j) {
    cmpnt_words_mut(i).copy_from(src.cmpnt_words(j));
  }
  bool cmpnt_eq(std::size_t i, const TwoRowList& other, std::size_t j) const {
    return CmpntWords::eq(cmpnt_words(i), other.cmpnt_words(j));
  }
  void cmpnt_clear(std::size_t i) { cmpnt_words_mut(i).clear(); }
  void cmpnt_swap(std::size_t i, std::size_t j) {
    if (i != j && i < n_ && j < n_) swap_cmpnt_words(cmpnt_words_mut(i), cmpnt_words_mut(j));
  }
  std::string cmpnt_to_string(std::size_t i) const {
    std::string out;
    cmpnt_words(i).for_each([&](std::uint64_t w) { out += std::to_string(w) + " "; });
    return out;
  }

  std::vector<std::uint64_t> row(std::size_t i) const {
    std::vector<std::uint64_t> out;
    cmpnt_words(i).for_each([&](std::uint64_t w) { out.push_back(w); });
    return out;
  }

 private:
  std::size_t n_word_;
  std::size_t n_ = 0;
  std::vector<std::uint64_t> a_, b_;
};
static_assert(CmpntArrayMut<TwoRowList>);

using Row = std::vector<std::uint64_t>;

// The key of a full row: first half, second half.
CmpntWords key_of(const Row& r) {
  const WordSpan all(r);
  return CmpntWords(all.first(r.size() / 2), all.subspan(r.size() / 2));
}

// The map holds (hash of component i, i) for every i and nothing else.
void expect_in_step(const TwoRowList& list, const CmpntMap& map) {
  ASSERT_EQ(map.count(), list.len());
  for (std::size_t i = 0; i < list.len(); ++i) {
    const MapLookup r = map.lookup(cmpnt_hash(list.cmpnt_words(i)));
    const bool held = (r.is_single() && r.index == i) ||
                      (r.is_multi() && std::find(r.indices.begin(), r.indices.end(), i) != r.indices.end());
    ASSERT_TRUE(held) << "component " << i << " is not in the map";
  }
}

// Exact equality that tells -0.0 from 0.0. Any NaN matches any NaN: which
// operand's payload an operation passes on is up to the compiler.
bool same_bits(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool same_bits(Complex a, Complex b) { return same_bits(a.re, b.re) && same_bits(a.im, b.im); }

// The naive linear combination: linear search, the exact-zero rule and
// removal by moving the last term into the freed place.
template <class C>
struct Model {
  std::vector<Row> rows;
  std::vector<C> coeffs;

  void add(const Row& key, C c) {
    std::size_t i = 0;
    while (i < rows.size() && rows[i] != key) ++i;
    if (i == rows.size()) {
      rows.push_back(key);
      coeffs.push_back(c);
    } else {
      coeffs[i] = coeffs[i] + c;
    }
    if (is_zero(coeffs[i])) remove(i);
  }
  void remove(std::size_t i) {
    rows[i] = rows.back();
    coeffs[i] = coeffs.back();
    rows.pop_back();
    coeffs.pop_back();
  }
};

template <class V, class C>
void expect_matches(const TwoRowList& list, const V& coeffs, const CmpntMap& map, const Model<C>& model) {
  ASSERT_EQ(list.len(), model.rows.size());
  ASSERT_EQ(coeffs.len(), model.coeffs.size());
  for (std::size_t i = 0; i < list.len(); ++i) {
    ASSERT_EQ(list.row(i), model.rows[i]) << "term " << i;
    ASSERT_TRUE(same_bits(coeffs.get(i), model.coeffs[i])) << "term " << i;
  }
  expect_in_step(list, map);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Few distinct rows, so keys repeat; coefficients that cancel exactly, signed
// zeros and NaN.
const std::vector<double> kReals = {1.0,  -1.0, 2.0,   -2.0,   0.5,     -0.5, 0.0,
                                    -0.0, kNaN, -kNaN, 1e-300, -1e-300, 3.0};

template <class C>
C draw_coeff(std::mt19937_64& rng);
template <>
double draw_coeff<double>(std::mt19937_64& rng) {
  return kReals[rng() % kReals.size()];
}
template <>
Complex draw_coeff<Complex>(std::mt19937_64& rng) {
  // Mostly real or imaginary values, so both parts often cancel together.
  const double x = kReals[rng() % kReals.size()];
  switch (rng() % 4) {
    case 0:
      return {x, 0.0};
    case 1:
      return {0.0, x};
    case 2:
      return {-0.0, x};
    default:
      return {x, kReals[rng() % kReals.size()]};
  }
}

template <class V>
void run_random_model(std::uint64_t seed) {
  using C = typename V::value_type;
  std::mt19937_64 rng(seed);
  const std::size_t n_word = 1 + seed % 2;
  TwoRowList list(n_word);
  V coeffs;
  CmpntMap map;
  Lincomb<TwoRowList, V> lc(list, coeffs, map);
  Model<C> model;
  const auto draw_row = [&] {
    Row r(2 * n_word, 0);
    r[rng() % r.size()] = rng() % 3;  // 7 or fewer distinct rows
    return r;
  };

  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
    const std::uint64_t op = rng() % 20;
    if (op < 15) {
      const Row key = draw_row();
      const C c = draw_coeff<C>(rng);
      lc.add_term(key_of(key), c);
      model.add(key, c);
    } else if (op < 17 && list.len() != 0) {
      // Removal through the set, the caller moving the coefficient alike.
      const std::size_t i = rng() % list.len();
      ASSERT_TRUE(CmpntSet<TwoRowList>(list, map).remove(i));
      coeffs.swap_remove(i);
      model.remove(i);
    } else if (op < 19) {
      // Add a multiple of a small random combination.
      TwoRowList other_list(n_word);
      V other_coeffs;
      CmpntMap other_map;
      Lincomb<TwoRowList, V> other(other_list, other_coeffs, other_map);
      Model<C> other_model;
      for (int k = 0, n = static_cast<int>(rng() % 5); k < n; ++k) {
        const Row key = draw_row();
        const C c = draw_coeff<C>(rng);
        other.add_term(key_of(key), c);
        other_model.add(key, c);
      }
      const C s = draw_coeff<C>(rng);
      lc.add_scaled(other, s);
      for (std::size_t i = 0; i < other_model.rows.size(); ++i)
        model.add(other_model.rows[i], s * other_model.coeffs[i]);
    } else {
      // A rebuilt map finds the same terms.
      CmpntSet<TwoRowList>(list, map).refresh_map();
    }
    expect_matches(list, coeffs, map, model);
    if (::testing::Test::HasFatalFailure()) return;
    // Every term is found where it is, with its coefficient.
    for (std::size_t i = 0; i < list.len(); ++i) {
      const std::optional<C> c = lc.lookup_coeff(list, i);
      ASSERT_TRUE(c.has_value());
      ASSERT_TRUE(same_bits(*c, model.coeffs[i]));
    }
  }
}

}  // namespace

TEST(Lincomb, RandomRealAgainstModel) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    run_random_model<RealVec>(seed);
    if (HasFatalFailure()) return;
  }
}

TEST(Lincomb, RandomComplexAgainstModel) {
  for (std::uint64_t seed = 11; seed <= 16; ++seed) {
    run_random_model<ComplexVec>(seed);
    if (HasFatalFailure()) return;
  }
}

TEST(Lincomb, LastTermTakesTheFreedPlace) {
  TwoRowList list(1);
  RealVec coeffs;
  CmpntMap map;
  Lincomb<TwoRowList, RealVec> lc(list, coeffs, map);
  const Row a{1, 0}, b{0, 1}, c{1, 1};
  lc.add_term(key_of(a), 1.0);
  lc.add_term(key_of(b), 2.0);
  lc.add_term(key_of(c), 3.0);
  lc.add_term(key_of(a), -1.0);
  ASSERT_EQ(list.len(), 2u);
  EXPECT_EQ(list.row(0), c);
  EXPECT_EQ(list.row(1), b);
  EXPECT_EQ(coeffs.values(), (std::vector<double>{3.0, 2.0}));
  EXPECT_EQ(CmpntSet<TwoRowList>(list, map).lookup(key_of(c)), 0u);
  EXPECT_EQ(lc.lookup_coeff(list, 0), 3.0);
  expect_in_step(list, map);

  // A zero of either sign, new or summed, leaves nothing behind; NaN stays.
  lc.add_term(key_of(a), -0.0);
  lc.add_term(key_of(b), -2.0);
  EXPECT_EQ(list.len(), 1u);
  EXPECT_EQ(map.count(), 1u);
  lc.add_term(key_of(a), kNaN);
  lc.add_term(key_of(a), -kNaN);
  EXPECT_EQ(list.len(), 2u);
  EXPECT_TRUE(std::isnan(coeffs.get(1)));
}

TEST(Lincomb, ComplexZeroNeedsBothParts) {
  TwoRowList list(1);
  ComplexVec coeffs;
  CmpntMap map;
  Lincomb<TwoRowList, ComplexVec> lc(list, coeffs, map);
  const Row a{1, 0}, b{2, 0};
  lc.add_term(key_of(a), Complex{0.0, 1e-300});
  lc.add_term(key_of(b), Complex{-0.0, 0.0});
  EXPECT_EQ(list.len(), 1u);
  lc.add_term(key_of(a), Complex{0.0, -1e-300});
  EXPECT_EQ(list.len(), 0u);
  EXPECT_EQ(map.count(), 0u);
  lc.add_term(key_of(a), Complex{0.0, kNaN});
  lc.add_term(key_of(a), Complex{0.0, 0.0});
  EXPECT_EQ(list.len(), 1u);
}

// A key of one word, held as the tail of the run.
CmpntWords tail_only(std::uint64_t w) { return CmpntWords(WordSpan(), WordSpan(), w); }

TEST(Lincomb, KeysOfAnotherWidthAreHashedAsStored) {
  // One optional word stored into rows of two words: the stored row is
  // [w, 0] and must be indexed under its own hash, not the key's.
  TwoRowList list(1);
  RealVec coeffs;
  CmpntMap map;
  Lincomb<TwoRowList, RealVec> lc(list, coeffs, map);
  lc.add_term(tail_only(5), 1.0);
  ASSERT_EQ(list.row(0), (Row{5, 0}));
  expect_in_step(list, map);
  // The one-word key matches no two-word component, so it is stored again.
  lc.add_term(tail_only(5), 2.0);
  EXPECT_EQ(list.len(), 2u);
  expect_in_step(list, map);
  // The full key finds the first of the two; its cancellation re-points the
  // other, which shares its hash.
  lc.add_term(key_of(Row{5, 0}), -1.0);
  ASSERT_EQ(list.len(), 1u);
  EXPECT_EQ(coeffs.get(0), 2.0);
  expect_in_step(list, map);
  // A new key at zero is appended and removed again under the stored hash.
  lc.add_term(tail_only(7), 0.0);
  EXPECT_EQ(list.len(), 1u);
  expect_in_step(list, map);

  // A key longer than the row is cut to the row.
  const Row longer{1, 2, 3, 4};
  const auto [i, is_new] = CmpntSet<TwoRowList>(list, map).insert(
      CmpntWords(WordSpan(longer).first(3), WordSpan(longer).subspan(3)));
  EXPECT_TRUE(is_new);
  EXPECT_EQ(list.row(i), (Row{1, 2}));
  coeffs.push(1.0);
  expect_in_step(list, map);
}

TEST(CmpntSet, EqualComponentsAndRemoval) {
  TwoRowList list(1);
  CmpntMap map;
  CmpntSet<TwoRowList> set(list, map);
  const Row a{1, 2}, b{3, 4};
  list.resize(3);
  list.cmpnt_words_mut(0).copy_from(key_of(a));
  list.cmpnt_words_mut(1).copy_from(key_of(b));
  list.cmpnt_words_mut(2).copy_from(key_of(a));
  set.refresh_map();
  expect_in_step(list, map);
  EXPECT_EQ(set.lookup(key_of(a)), 0u);
  EXPECT_EQ(set.insert(key_of(a)), (std::pair<std::size_t, bool>{0, false}));
  EXPECT_EQ(list.len(), 3u);

  ASSERT_TRUE(set.remove(0));
  EXPECT_EQ(set.lookup(key_of(a)), 0u);
  EXPECT_EQ(list.row(1), b);
  expect_in_step(list, map);
  ASSERT_TRUE(set.remove(1));
  ASSERT_TRUE(set.remove(0));
  EXPECT_EQ(list.len(), 0u);
  EXPECT_EQ(set.lookup(key_of(a)), std::nullopt);

  // An entry the map does not hold is not removed; an empty map aborts.
  EXPECT_EQ(set.insert(key_of(a)), (std::pair<std::size_t, bool>{0, true}));
  list.cmpnt_words_mut(0).copy_from(key_of(b));
  EXPECT_FALSE(set.remove(0));
  EXPECT_EQ(list.len(), 1u);
  EXPECT_EQ(map.count(), 1u);
  CmpntMap empty;
  EXPECT_THROW(CmpntSet<TwoRowList>(list, empty).remove(0), Abort);
}

TEST(CmpntSet, MapOutOfStepAbortsInsteadOfReadingPastTheList) {
  TwoRowList list(1);
  CmpntMap map;
  CmpntSet<TwoRowList> set(list, map);
  set.insert(key_of(Row{1, 0}));
  set.insert(key_of(Row{2, 0}));
  // The map now names two components of a list that has one.
  TwoRowList short_list(1);
  short_list.resize(1);
  CmpntSet<TwoRowList> stale(short_list, map);
  EXPECT_THROW((void)stale.lookup(key_of(Row{2, 0})), Abort);
  EXPECT_THROW(stale.insert(key_of(Row{3, 0})), Abort);

  // A map that already holds the index the new component would get: the
  // insertion must not go on as if the entry had been added.
  TwoRowList two(1);
  two.resize(2);
  two.cmpnt_words_mut(1).copy_from(key_of(Row{4, 0}));
  CmpntMap partial;
  partial.insert(cmpnt_hash(two.cmpnt_words(1)), 1);
  EXPECT_THROW(CmpntSet<TwoRowList>(two, partial).insert(key_of(Row{5, 0})), Abort);
  EXPECT_EQ(partial.count(), 1u);

  // A coefficient vector shorter than the list.
  RealVec coeffs;
  Lincomb<TwoRowList, RealVec> lc(list, coeffs, map);
  EXPECT_THROW(lc.add_term(key_of(Row{1, 0}), 1.0), Abort);
  EXPECT_THROW(lc.add_scaled({list, coeffs}, 1.0), Abort);
}

TEST(Lincomb, InsertPushAndScaledAddition) {
  TwoRowList list(1);
  ComplexVec coeffs;
  CmpntMap map;
  Lincomb<TwoRowList, ComplexVec> lc(list, coeffs, map);
  EXPECT_EQ(lc.insert_term(key_of(Row{1, 0}), Complex{2, 0}), (std::pair<std::size_t, bool>{0, true}));
  EXPECT_EQ(lc.insert_term(key_of(Row{1, 0}), Complex{5, 0}), (std::pair<std::size_t, bool>{0, false}));
  EXPECT_EQ(coeffs.get(0), (Complex{2, 0}));

  // push_term neither searches nor updates the map.
  lc.push_term(list, 0, Complex{0, 1});
  EXPECT_EQ(list.len(), 2u);
  EXPECT_EQ(list.row(1), (Row{1, 0}));
  EXPECT_EQ(map.count(), 1u);
  EXPECT_THROW(lc.push_term(list, 2, Complex{}), Abort);
  EXPECT_EQ(list.len(), 2u);
  CmpntSet<TwoRowList>(list, map).refresh_map();

  // (a + ib)(x + iy) with the scale (a, b) on the left.
  TwoRowList dst_list(1);
  ComplexVec dst_coeffs;
  CmpntMap dst_map;
  Lincomb<TwoRowList, ComplexVec> dst(dst_list, dst_coeffs, dst_map);
  dst.add_scaled({list, coeffs}, Complex{1, 2});
  ASSERT_EQ(dst_list.len(), 1u);
  EXPECT_EQ(dst_coeffs.get(0), (Complex{0, 5}));  // (1+2i)(2) + (1+2i)(i)
  // Scale 0 leaves the terms as they were.
  dst.add_scaled({list, coeffs}, Complex{0, 0});
  EXPECT_EQ(dst_coeffs.get(0), (Complex{0, 5}));
  EXPECT_THROW(dst.add_scaled({dst_list, dst_coeffs}, Complex{1, 0}), Abort);
}

TEST(Lincomb, NoAllocationPerTermOnceCapacityIsReached) {
  TwoRowList list(2);
  ComplexVec coeffs;
  CmpntMap map;
  Lincomb<TwoRowList, ComplexVec> lc(list, coeffs, map);
  std::vector<Row> keys;
  for (std::uint64_t k = 0; k < 500; ++k) keys.push_back(Row{k, k * 7, ~k, 1});
  const auto fill_and_cancel = [&] {
    for (const Row& k : keys) lc.add_term(key_of(k), Complex{1.0, -2.0});
    for (const Row& k : keys) lc.add_term(key_of(k), Complex{0.5, 0.0});
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) lc.add_term(key_of(*it), Complex{-1.5, 2.0});
  };
  fill_and_cancel();
  ASSERT_EQ(list.len(), 0u);
  const std::size_t before = g_allocations;
  fill_and_cancel();
  EXPECT_EQ(g_allocations, before);
  EXPECT_EQ(list.len(), 0u);
  EXPECT_EQ(map.count(), 0u);
}

// A list's two halves grow by a component together or not at all, by either
// growth: when the second half's allocation fails the first gives its new
// row back, and when the first's fails neither changes.
TEST(Lincomb, TwoHalvesGrowTogetherOrNotAtAll) {
  using Grow = void (*)(BitMatrix&, BitMatrix&);
  const std::pair<const char*, Grow> grows[] = {
      {"resize", [](BitMatrix& a, BitMatrix& b) { resize_together(a, b, a.n_row() + 1); }},
      {"push_zero", [](BitMatrix& a, BitMatrix& b) { push_zero_together(a, b); }},
  };
  for (const auto& [name, grow] : grows) {
    for (const std::size_t fail : {1, 2}) {
      // Built full (no spare capacity), so each half's growth allocates.
      BitMatrix a = BitMatrix::zeros(2, 70), b = BitMatrix::zeros(2, 3);
      ASSERT_TRUE(a.set_bit(1, 69, true).ok());
      ASSERT_TRUE(b.set_bit(0, 2, true).ok());
      const BitMatrix a0 = a, b0 = b;
      g_fail_at = g_allocations + fail;
      EXPECT_THROW(grow(a, b), std::bad_alloc) << name << " " << fail;
      g_fail_at = 0;
      EXPECT_EQ(a, a0) << name << " " << fail;
      EXPECT_EQ(b, b0) << name << " " << fail;
      grow(a, b);
      ASSERT_EQ(a.n_row(), 3u);
      ASSERT_EQ(b.n_row(), 3u);
      EXPECT_TRUE(a.row_bit(1, 69) && b.row_bit(0, 2)) << name;
      for (const std::uint64_t w : a.row(2)) EXPECT_EQ(w, 0u) << name;
      for (const std::uint64_t w : b.row(2)) EXPECT_EQ(w, 0u) << name;
    }
  }
}

// Whichever allocation fails while terms are added (the list's, the
// vector's or the map's), the three keep exactly the terms added before the
// failing one, each whole and found by the map, and further additions go on
// as if nothing had failed. The same holds for every way a term is added
// whole: the add-term step (merging into a held term, cancelling another,
// whose place the last term takes, and appending the rest), an insertion,
// the term functions' scaled addition, and push_term, which keeps no map
// (its list and coefficients are compared alone).
TEST(Lincomb, AFailedAdditionLeavesTheTermsBeforeIt) {
  using Kind = RowTermKind<TwoRowList, &TwoRowList::n_word>;
  std::vector<Row> keys;
  for (std::uint64_t k = 0; k < 300; ++k) keys.push_back(Row{k, 3 * k, ~k, 5});
  // One single-term source per key, made before any allocation may fail.
  std::vector<TwoRowList> sources;
  for (const Row& key : keys) {
    sources.emplace_back(2);
    sources.back().resize(1);
    sources.back().cmpnt_words_mut(0).copy_from(key_of(key));
  }
  RealVec one;
  one.push(1.0);
  struct Triple {
    TwoRowList list{2};
    RealVec coeffs;
    CmpntMap map;
    Lincomb<TwoRowList, RealVec> lc{list, coeffs, map};
  };
  using Add = std::function<void(Triple&, std::size_t)>;
  const auto c = [](std::size_t k) { return static_cast<double>(k + 1); };
  const struct {
    const char* name;
    bool keeps_map;
    Add add;
  } ways[] = {
      {"add_term", true, [&](Triple& t, std::size_t k) { t.lc.add_term(key_of(keys[k]), c(k)); }},
      {"insert_term", true, [&](Triple& t, std::size_t k) { t.lc.insert_term(key_of(keys[k]), c(k)); }},
      {"scaled_iadd_terms", true,
       [&](Triple& t, std::size_t k) {
         ASSERT_TRUE(scaled_iadd_terms<Kind>(t.lc, Lincomb<const TwoRowList, const RealVec>(sources[k], one), c(k))
                         .ok());
       }},
      {"push_term", false, [&](Triple& t, std::size_t k) { t.lc.push_term(sources[k], 0, c(k)); }},
  };
  for (const auto& way : ways) {
    const auto prefill = [&](Triple& t) {
      if (way.keeps_map) {
        t.lc.add_term(key_of(keys[0]), 1.0);
        t.lc.add_term(key_of(keys[1]), -2.0);
        t.lc.add_term(key_of(Row{7, 7, 7, 7}), 0.5);
      }
    };
    const auto expect_same = [&](const Triple& got, const Triple& want) {
      if (way.keeps_map) expect_in_step(got.list, got.map);
      ASSERT_EQ(got.list.len(), want.list.len()) << way.name;
      ASSERT_EQ(got.coeffs.values(), want.coeffs.values()) << way.name;
      for (std::size_t i = 0; i < want.list.len(); ++i) ASSERT_EQ(got.list.row(i), want.list.row(i)) << way.name << i;
    };
    std::size_t n_failed = 0;
    for (std::size_t fail = 1;; ++fail) {
      Triple got, want;
      prefill(got);
      prefill(want);
      std::size_t added = 0;
      g_fail_at = g_allocations + fail;
      try {
        for (; added < keys.size(); ++added) way.add(got, added);
      } catch (const std::bad_alloc&) {
      }
      g_fail_at = 0;
      if (added == keys.size()) break;
      ++n_failed;
      for (std::size_t k = 0; k < added; ++k) way.add(want, k);
      expect_same(got, want);
      for (std::size_t k = added; k < keys.size(); ++k) {
        way.add(got, k);
        way.add(want, k);
      }
      expect_same(got, want);
    }
    EXPECT_GT(n_failed, 10u) << way.name;
  }
}
