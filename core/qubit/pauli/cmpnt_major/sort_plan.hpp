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
#include <numeric>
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

// Sorts positions [lo, hi] into the order the Lomuto quicksort above gives.
// `cmp(a, b)` is a three-way comparison of the keys at positions a and b
// (negative, zero, positive); `swap(a, b)` exchanges two positions. `cmp` is
// only called before the first swap.
template <class Cmp, class Swap>
void sort_range(std::size_t lo, std::size_t hi, bool ascending, Cmp&& cmp, Swap&& swap) {
  if (hi <= lo) return;
  const std::size_t n = hi - lo + 1;

  std::vector<std::size_t> perm(n);
  std::iota(perm.begin(), perm.end(), std::size_t{0});
  if (ascending) {
    std::sort(perm.begin(), perm.end(), [&](std::size_t a, std::size_t b) { return cmp(lo + a, lo + b) < 0; });
  } else {
    std::sort(perm.begin(), perm.end(), [&](std::size_t a, std::size_t b) { return cmp(lo + a, lo + b) > 0; });
  }

  bool ties = false;
  for (std::size_t k = 1; k < n && !ties; ++k) ties = cmp(lo + perm[k - 1], lo + perm[k]) == 0;

  if (ties) {
    // Rank of every element along the target order: equal keys share a rank,
    // and "goes left of the pivot" becomes rank <= pivot rank in both
    // directions.
    std::vector<std::size_t> rank(n);
    std::size_t r = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (k > 0 && cmp(lo + perm[k - 1], lo + perm[k]) != 0) ++r;
      rank[perm[k]] = r;
    }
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

}  // namespace tolvane::sort_plan
