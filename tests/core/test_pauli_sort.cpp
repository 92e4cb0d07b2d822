#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/sort_plan.hpp"

using namespace tolvane;

namespace {

// The quicksort as first written: plain recursion into both sides, no
// shortcuts. Every faster path must land each (key, tag) pair where this does.
void reference_quicksort(std::vector<int>& key, std::vector<int>& tag, bool ascending, std::size_t lo,
                         std::size_t hi) {
  if (hi < lo) return;
  std::size_t i = lo;
  for (std::size_t j = lo; j < hi; ++j) {
    const bool left = ascending ? key[j] <= key[hi] : key[hi] <= key[j];
    if (left) {
      std::swap(key[i], key[j]);
      std::swap(tag[i], tag[j]);
      ++i;
    }
  }
  std::swap(key[i], key[hi]);
  std::swap(tag[i], tag[hi]);
  if (i > 0) reference_quicksort(key, tag, ascending, lo, i - 1);
  reference_quicksort(key, tag, ascending, i + 1, hi);
}

void plan_sort(std::vector<int>& key, std::vector<int>& tag, bool ascending, std::size_t lo, std::size_t hi) {
  auto cmp = [&](std::size_t a, std::size_t b) { return key[a] < key[b] ? -1 : key[a] > key[b] ? 1 : 0; };
  auto swap = [&](std::size_t a, std::size_t b) {
    std::swap(key[a], key[b]);
    std::swap(tag[a], tag[b]);
  };
  sort_plan::sort_range(lo, hi, ascending, cmp, swap);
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
    plan_sort(key, tag, ascending, lo, hi);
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
