#pragma once

// The order-finding half of the lexicographic sort, independent of what is
// sorted: elements are reached only through a three-way key comparison and a
// swap of two positions.
//
// The result must equal that of a Lomuto quicksort with the last element as
// pivot, because equal keys may carry different coefficients and callers see
// where they land. Two facts keep that exact and fast:
//  - with all keys distinct the sorted order is unique, so any O(n log n) sort
//    of a permutation gives the same final placement;
//  - with ties, the quicksort is replayed on integer ranks (not on the
//    elements), and only the final permutation is applied to the elements.
// Either way the elements move by swaps along the permutation's cycles.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace tolvane::sort_plan {

// Lomuto quicksort of positions [lo, hi] with the last element as pivot.
// `goes_left(j, p)` says whether the element at j belongs left of the pivot at
// p (ascending: key(j) <= key(p); descending: key(p) <= key(j)); `swap(a, b)`
// exchanges two positions and is called even when a == b, exactly as the
// partition prescribes.
//
// Recursion goes into the smaller side only and the larger side is handled by
// the loop, so the depth stays below log2 of the range length whatever the
// input. A range whose neighbours all satisfy `goes_left` is already in final
// order: every partition of it swaps each element with itself and keeps the
// pivot in place, so it is left alone without changing the result.
template <class GoesLeft, class Swap>
void lomuto_quicksort(std::size_t lo, std::size_t hi, GoesLeft& goes_left, Swap& swap) {
  while (lo < hi) {
    bool ordered = true;
    for (std::size_t k = lo; k < hi && ordered; ++k) ordered = goes_left(k, k + 1);
    if (ordered) return;

    std::size_t i = lo;
    for (std::size_t j = lo; j < hi; ++j) {
      if (goes_left(j, hi)) {
        swap(i, j);
        ++i;
      }
    }
    swap(i, hi);

    // Left part [lo, i - 1], right part [i + 1, hi]; either may be empty.
    const std::size_t n_left = i - lo;
    const std::size_t n_right = hi - i;
    if (n_left < n_right) {
      if (n_left > 1) lomuto_quicksort(lo, i - 1, goes_left, swap);
      lo = i + 1;
    } else {
      if (n_right > 1) lomuto_quicksort(i + 1, hi, goes_left, swap);
      if (n_left == 0) return;
      hi = i - 1;
    }
  }
}

// Moves element perm[k] (an offset from `lo`) to position lo + k for every k,
// by swaps along the cycles of the permutation. `perm` is consumed.
template <class Swap>
void apply_permutation(std::size_t lo, std::vector<std::size_t>& perm, Swap& swap) {
  const std::size_t n = perm.size();
  for (std::size_t s = 0; s < n; ++s) {
    if (perm[s] == s) continue;
    std::size_t k = s;
    while (perm[k] != s) {
      const std::size_t next = perm[k];
      swap(lo + k, lo + next);
      perm[k] = k;
      k = next;
    }
    perm[k] = k;
  }
}

// The default payload test: whatever moves with equal keys may differ, so
// their placement can be seen.
struct PayloadsMayDiffer {
  bool operator()(std::size_t, std::size_t) const noexcept { return false; }
};

// Sorts positions [lo, hi] into the order the Lomuto quicksort above gives.
// `cmp(a, b)` is a three-way comparison of the keys at positions a and b
// (negative, zero, positive); `swap(a, b)` exchanges two positions.
// `prefix(a)` is a word that orders keys coarsely: prefix(a) < prefix(b)
// must imply cmp(a, b) < 0. It is held beside each index while sorting, so
// most comparisons need not reach the elements. `cmp` and `prefix` are only
// called before the first swap.
//
// `same_payload(a, b)` says whether what moves with the elements at positions
// a and b (a coefficient) is indistinguishable. When it holds for every pair
// of equal keys, no placement of equal keys can be told from another, so the
// sorted order found first is the quicksort's and the replay (quadratic on
// inputs such as reversed runs with ties) is skipped.
template <class Cmp, class Prefix, class Swap, class SamePayload = PayloadsMayDiffer>
void sort_range(std::size_t lo, std::size_t hi, bool ascending, Cmp&& cmp, Prefix&& prefix, Swap&& swap,
                SamePayload&& same_payload = SamePayload{}) {
  if (hi <= lo) return;
  const std::size_t n = hi - lo + 1;

  std::vector<std::size_t> perm(n);
  // Rank of every element along the target order, filled only when keys tie:
  // equal keys share a rank, and "goes left of the pivot" becomes rank <=
  // pivot rank in both directions.
  std::vector<std::size_t> rank;
  {
    std::vector<std::pair<std::uint64_t, std::size_t>> order(n);
    for (std::size_t k = 0; k < n; ++k) order[k] = {prefix(lo + k), k};
    if (ascending) {
      std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return cmp(lo + a.second, lo + b.second) < 0;
      });
    } else {
      std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return cmp(lo + a.second, lo + b.second) > 0;
      });
    }
    const auto same_as_previous = [&](std::size_t k) {
      return order[k - 1].first == order[k].first && cmp(lo + order[k - 1].second, lo + order[k].second) == 0;
    };
    // Equal keys lie next to each other, so a group whose payloads are not
    // all the same has two neighbours that differ.
    bool ties = false;
    for (std::size_t k = 1; k < n && !ties; ++k)
      ties = same_as_previous(k) && !same_payload(lo + order[k - 1].second, lo + order[k].second);
    if (ties) {
      rank.resize(n);
      std::size_t r = 0;
      for (std::size_t k = 0; k < n; ++k) {
        if (k > 0 && !same_as_previous(k)) ++r;
        rank[order[k].second] = r;
      }
    }
    for (std::size_t k = 0; k < n; ++k) perm[k] = order[k].second;
  }

  if (!rank.empty()) {
    // Replay on (rank, original offset) pairs held at each position.
    std::iota(perm.begin(), perm.end(), std::size_t{0});
    auto goes_left = [&](std::size_t j, std::size_t p) { return rank[j] <= rank[p]; };
    auto swap_plan = [&](std::size_t a, std::size_t b) {
      std::swap(rank[a], rank[b]);
      std::swap(perm[a], perm[b]);
    };
    lomuto_quicksort(0, n - 1, goes_left, swap_plan);
  }

  apply_permutation(lo, perm, swap);
}

// The same without a prefix: every comparison reaches the elements.
template <class Cmp, class Swap>
void sort_range(std::size_t lo, std::size_t hi, bool ascending, Cmp&& cmp, Swap&& swap) {
  sort_range(lo, hi, ascending, cmp, [](std::size_t) { return std::uint64_t{0}; }, swap);
}

}  // namespace tolvane::sort_plan
