#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/complex_sign.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/coeffs/sign.hpp"
#include "core/qubit/pauli/cmpnt_major/sort.hpp"
#include "core/qubit/pauli/cmpnt_major/sort_plan.hpp"
#include "tests/core/pauli_test_util.hpp"

using namespace tolvane;
using namespace tolvane::qubit;
using namespace pauli_test;

namespace {

// With `coarse`, a prefix of key / 4 orders most pairs before the full comparison.
void plan_sort(std::vector<int>& key, std::vector<int>& tag, bool ascending, std::size_t lo, std::size_t hi,
               bool coarse = false) {
  auto cmp = [&](std::size_t a, std::size_t b) { return key[a] < key[b] ? -1 : key[a] > key[b] ? 1 : 0; };
  auto swap = [&](std::size_t a, std::size_t b) {
    std::swap(key[a], key[b]);
    std::swap(tag[a], tag[b]);
  };
  if (coarse) {
    sort_plan::sort_range(
        lo, hi, ascending, cmp, [&](std::size_t a) { return static_cast<std::uint64_t>(key[a] / 4); }, swap);
  } else {
    sort_plan::sort_range(lo, hi, ascending, cmp, swap);
  }
}

}  // namespace

// Random inputs with few, some and no ties, random subranges, both directions:
// the placement of equal keys (seen through the tags) must match exactly.
TEST(SortPlan, MatchesPlainQuicksortOnRandomInputs) {
  std::mt19937_64 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t n = rng() % 40 + 1;
    const int n_key = round % 3 == 0 ? 1 << 20 : static_cast<int>(rng() % 6 + 1);
    std::vector<int> key(n), tag(n);
    for (std::size_t k = 0; k < n; ++k) {
      key[k] = static_cast<int>(rng() % n_key);
      tag[k] = static_cast<int>(k);
    }
    if (round % 7 == 0) std::sort(key.begin(), key.end());
    if (round % 11 == 0) std::sort(key.rbegin(), key.rend());
    const std::size_t lo = rng() % n;
    const std::size_t hi = lo + rng() % (n - lo);
    const bool ascending = rng() & 1;

    std::vector<int> ref_key = key, ref_tag = tag;
    reference_quicksort(ref_key, ref_tag, ascending, lo, hi);
    plan_sort(key, tag, ascending, lo, hi, round % 2 == 1);
    ASSERT_EQ(key, ref_key) << "round " << round;
    ASSERT_EQ(tag, ref_tag) << "round " << round;
  }
}

// Sorted input with ties is where the plain recursion nests once per element;
// the bounded form must still give its result (here: nothing moves).
TEST(SortPlan, LongOrderedRunsWithTiesStayPut) {
  const std::size_t n = 200000;
  std::vector<int> key(n), tag(n);
  for (std::size_t k = 0; k < n; ++k) {
    key[k] = static_cast<int>(k / 3);
    tag[k] = static_cast<int>(k);
  }
  const std::vector<int> before = tag;
  plan_sort(key, tag, true, 0, n - 1);
  EXPECT_EQ(tag, before);
  // Descending on all-equal keys: every partition swaps elements with themselves.
  std::fill(key.begin(), key.end(), 7);
  plan_sort(key, tag, false, 0, n - 1);
  EXPECT_EQ(tag, before);
}

TEST(SortPlan, SwapsFollowTheCyclesOfThePermutation) {
  // Reverse order of distinct keys: n / 2 transpositions, nothing more.
  const std::size_t n = 1001;
  std::vector<int> key(n);
  for (std::size_t k = 0; k < n; ++k) key[k] = static_cast<int>(n - k);
  std::size_t n_swap = 0;
  auto cmp = [&](std::size_t a, std::size_t b) { return key[a] < key[b] ? -1 : key[a] > key[b] ? 1 : 0; };
  auto swap = [&](std::size_t a, std::size_t b) {
    std::swap(key[a], key[b]);
    ++n_swap;
  };
  sort_plan::sort_range(0, n - 1, true, cmp, swap);
  EXPECT_TRUE(std::is_sorted(key.begin(), key.end()));
  EXPECT_EQ(n_swap, n / 2);
}

namespace {

// Key as a plain word vector: X words, then Z words.
std::vector<std::uint64_t> key_of(const CmpntList& list, std::size_t i) {
  std::vector<std::uint64_t> key;
  list.cmpnt_words(i).for_each([&](std::uint64_t w) { key.push_back(w); });
  return key;
}

}  // namespace

TEST(LexicographicSort, OrdersByXWordsThenZWords) {
  // On 2 qubits: (x, z) = (0,0), (0,1), (0,2), (0,3), (1,0), (1,1), (1,2).
  const std::vector<std::string> order = {"", "Z0", "Z1", "Z0 Z1", "X0", "Y0", "X0 Z1"};
  CmpntList list = make_list(2, {"X0 Z1", "Z1", "Y0", "", "Z0 Z1", "X0", "Z0"});
  lexicographic_sort(list, true);
  EXPECT_EQ(texts(list), order);
  lexicographic_sort(list, false);
  EXPECT_EQ(texts(list), std::vector<std::string>(order.rbegin(), order.rend()));

  // X1 (x word 2) after X0 Z1 (x word 1), even though position 0 is used there.
  CmpntList b = make_list(2, {"X1", "X0 Z1"});
  lexicographic_sort(b, true);
  EXPECT_EQ(texts(b), (std::vector<std::string>{"X0 Z1", "X1"}));

  // Word 0 decides before word 1: X64 (word 0 zero) sorts before X0.
  CmpntList c = make_list(70, {"X0", "X64", "Z69"});
  lexicographic_sort(c, true);
  EXPECT_EQ(texts(c), (std::vector<std::string>{"Z69", "X64", "X0"}));
}

TEST(LexicographicSort, EqualStringsTakeTheirCoefficientsWhereTheQuicksortPutsThem) {
  CmpntList list = make_list(1, {"X0", "X0", "Z0"});
  RealVec coeffs(std::vector<double>{1.0, 2.0, 3.0});
  lexicographic_sort(list, coeffs, true);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"Z0", "X0", "X0"}));
  EXPECT_EQ(coeffs.values(), (std::vector<double>{3.0, 2.0, 1.0}));

  CmpntList one = make_list(3, {"Y2"});
  RealVec c1(std::vector<double>{5.0});
  lexicographic_sort(one, c1, false);
  EXPECT_EQ(texts(one), std::vector<std::string>{"Y2"});
  CmpntList empty = make_list(3, {});
  RealVec c0;
  lexicographic_sort(empty, c0, true);
  EXPECT_EQ(empty.len(), 0u);
}

// Random lists with many equal strings, on one and on two words per row, in
// both directions: strings and every kind of carried vector must end exactly
// as the plain quicksort leaves them.
TEST(LexicographicSort, MatchesPlainQuicksortForEveryCarriedKind) {
  std::mt19937_64 rng(99);
  for (int round = 0; round < 400; ++round) {
    const std::size_t n_qubit = round % 4 == 0 ? 70 : 2;
    const std::size_t n = rng() % 30 + 1;
    CmpntList list(Qubits(Qubits::Count{n_qubit}));
    list.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      // Few letters, so that equal strings are common.
      for (int k = 0; k < 2; ++k) {
        const std::size_t pos = (rng() % 2 == 0) ? 0 : n_qubit - 1;
        ASSERT_TRUE(list.cmpnt_set_pauli(i, pos, static_cast<std::uint8_t>(rng() % 4)).ok());
      }
    }
    const bool ascending = rng() & 1;

    std::vector<std::vector<std::uint64_t>> keys;
    std::vector<std::size_t> tag(n);
    for (std::size_t i = 0; i < n; ++i) {
      keys.push_back(key_of(list, i));
      tag[i] = i;
    }
    reference_quicksort(keys, tag, ascending, 0, n - 1);

    // Distinct values in every vector kind but the sign ones, whose values are
    // random bits; all must follow the same permutation.
    RealVec real = RealVec::zeros(n);
    ComplexVec cplx = ComplexVec::zeros(n);
    SignVec sign = SignVec::zeros(n + 2);
    ComplexSignVec csign = ComplexSignVec::zeros(n + 2);
    for (std::size_t i = 0; i < n + 2; ++i) {
      sign.set(i, Sign{(rng() & 1) != 0});
      csign.set(i, ComplexSign{static_cast<std::uint8_t>(rng() % 4)});
    }
    for (std::size_t i = 0; i < n; ++i) {
      real.set(i, static_cast<double>(i));
      cplx.set(i, Complex{0.5, static_cast<double>(i)});
    }
    const SignVec sign0 = sign;
    const ComplexSignVec csign0 = csign;
    // Zeros of either sign: equal as numbers, told apart by their bits.
    RealVec zeros = RealVec::zeros(n);
    for (std::size_t i = 0; i < n; ++i) zeros.set(i, round % 3 == 0 || rng() % 2 ? 0.0 : -0.0);
    const RealVec zeros0 = zeros;

    CmpntList l1 = list, l2 = list, l3 = list, l4 = list, l5 = list, l6 = list;
    lexicographic_sort(l6, zeros, ascending);
    lexicographic_sort(l1, ascending);
    lexicographic_sort(l2, real, ascending);
    lexicographic_sort(l3, cplx, ascending);
    lexicographic_sort(l4, sign, ascending);
    lexicographic_sort(l5, csign, ascending);
    for (std::size_t k = 0; k < n; ++k) {
      ASSERT_EQ(key_of(l1, k), keys[k]) << "round " << round;
      ASSERT_EQ(real.get(k), static_cast<double>(tag[k])) << "round " << round;
      ASSERT_EQ(cplx.get(k).im, static_cast<double>(tag[k]));
      ASSERT_EQ(sign.get(k), sign0.get(tag[k]));
      ASSERT_EQ(csign.get(k), csign0.get(tag[k]));
      ASSERT_EQ(std::signbit(zeros.get(k)), std::signbit(zeros0.get(tag[k]))) << "round " << round;
    }
    EXPECT_EQ(l1, l6);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(l1, l3);
    EXPECT_EQ(l1, l4);
    EXPECT_EQ(l1, l5);
    // Elements past the strings never move.
    for (std::size_t k = n; k < n + 2; ++k) {
      EXPECT_EQ(sign.get(k), sign0.get(k));
      EXPECT_EQ(csign.get(k), csign0.get(k));
    }
  }
}

TEST(LexicographicSort, ShortVectorOrBadRangeAbortsBeforeAnythingMoves) {
  const CmpntList before = make_list(1, {"Z0", "", "X0"});
  CmpntList list = before;
  ComplexVec coeffs(std::vector<Complex>{{1, 0}, {2, 0}});
  const ComplexVec coeffs0 = coeffs;
  EXPECT_THROW(lexicographic_sort(list, coeffs, true), Abort);
  EXPECT_EQ(list, before);
  EXPECT_EQ(coeffs, coeffs0);
  // A sub-range does not make a short vector acceptable.
  EXPECT_THROW(lexicographic_sort(list, coeffs, true, 0, 1), Abort);
  EXPECT_EQ(list, before);
  EXPECT_THROW(lexicographic_sort(list, true, 1, 3), Abort);
  EXPECT_EQ(list, before);

  // A sub-range sorts only itself.
  lexicographic_sort(list, true, 1, 2);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"Z0", "", "X0"}));
  lexicographic_sort(list, false, 0, 1);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"Z0", "", "X0"}));
  lexicographic_sort(list, true, 0, 1);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"", "Z0", "X0"}));
}

// Reversed input with ties makes the exact quicksort quadratic. Without
// coefficients equal strings cannot be told apart, so the sorted list is all
// that can be seen and it must come out at once.
TEST(LexicographicSort, ReversedMillionWithTiesAndNoCoefficients) {
  const std::size_t n = 1000000;
  CmpntList list(Qubits(Qubits::Count{70}));
  list.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t k = (n - 1 - i) / 2;
    CmpntWordsMut w = list.cmpnt_words_mut(i);
    w.first[0] = k;
    w.second[1] = k & 63;  // Z on positions 64..69: the key reaches the Z words
  }
  lexicographic_sort(list, true);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(list.x_part().row(i)[0], i / 2) << i;
    ASSERT_EQ(list.z_part().row(i)[1], (i / 2) & 63) << i;
  }
  lexicographic_sort(list, false);
  for (std::size_t i = 0; i < n; i += 997) ASSERT_EQ(list.x_part().row(i)[0], (n - 1 - i) / 2) << i;
}

// The same with coefficients that agree within every group of equal strings:
// no placement of equal strings can be seen, so none is replayed.
TEST(LexicographicSort, ReversedMillionWithTiesAndAgreeingCoefficients) {
  const std::size_t n = 1000000;
  CmpntList list(Qubits(Qubits::Count{64}));
  list.resize(n);
  RealVec real = RealVec::zeros(n);
  SignVec sign = SignVec::zeros(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t k = (n - 1 - i) / 2;
    list.cmpnt_words_mut(i).first[0] = k;
    real.set(i, static_cast<double>(k));
    sign.set(i, Sign{k % 3 == 0});
  }
  CmpntList l2 = list;
  lexicographic_sort(list, real, true);
  lexicographic_sort(l2, sign, true);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(list.x_part().row(i)[0], i / 2) << i;
    ASSERT_EQ(real.get(i), static_cast<double>(i / 2)) << i;
    ASSERT_EQ(sign.get(i), Sign{(i / 2) % 3 == 0}) << i;
  }
  EXPECT_EQ(list, l2);
}

// On no qubits all strings are equal and the quicksort moves nothing, however
// many strings there are (they take no words, so their count is not bounded by
// memory) and whatever coefficients they carry.
TEST(LexicographicSort, StringsOnNoQubitsStayPut) {
  CmpntList small(Qubits(Qubits::Count{0}));
  small.resize(3);
  RealVec coeffs(std::vector<double>{3, 1, 2});
  for (bool ascending : {true, false}) {
    lexicographic_sort(small, coeffs, ascending);
    EXPECT_EQ(coeffs, RealVec(std::vector<double>{3, 1, 2}));
  }
  CmpntList huge(Qubits(Qubits::Count{0}));
  huge.resize(std::numeric_limits<std::size_t>::max());
  EXPECT_NO_THROW(lexicographic_sort(huge, true));
  EXPECT_EQ(huge.len(), std::numeric_limits<std::size_t>::max());
}

// A million strings in order and with ties: bounded depth, and (since each
// range is found ordered) no quadratic work.
TEST(LexicographicSort, SortedMillionWithTiesStaysPut) {
  const std::size_t n = 1000000;
  CmpntList list(Qubits(Qubits::Count{64}));
  list.resize(n);
  RealVec coeffs = RealVec::zeros(n);
  for (std::size_t i = 0; i < n; ++i) {
    list.cmpnt_words_mut(i).first[0] = i / 2;
    coeffs.set(i, static_cast<double>(i));
  }
  const CmpntList before = list;
  lexicographic_sort(list, coeffs, true);
  EXPECT_EQ(list, before);
  for (std::size_t i = 0; i < n; i += 9973) EXPECT_EQ(coeffs.get(i), static_cast<double>(i));
}
