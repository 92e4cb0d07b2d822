#pragma once

// Lexicographic sort of a Pauli list in place, optionally carrying a
// coefficient vector so that every coefficient stays with its string.
//
// Key of string i: its X row words (word 0 first), then its Z row words, each
// compared as an unsigned 64-bit integer; the first differing word decides.
// Equal strings land where a Lomuto quicksort with the last element as pivot
// puts them (elements equal to the pivot go to its left), which decides where
// their coefficients go; see sort_plan.hpp for how that placement is found
// without the quicksort's quadratic cases on distinct keys.

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/sort_plan.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::qubit {

// A coefficient vector the sort can carry: length and element read/write.
template <class V>
concept SortableCoeffs = requires(V& v, const V& cv, std::size_t i) {
  { cv.len() } -> std::convertible_to<std::size_t>;
  v.set(i, cv.get(i));
};

namespace sort_detail {

// Three-way comparison of the keys of strings a and b.
class KeyCmp {
 public:
  explicit KeyCmp(const CmpntList& list)
      : x_(list.x_part().table().words().data()),
        z_(list.z_part().table().words().data()),
        n_word_(list.n_word()) {}

  // The key's first word: X word 0, or 0 on a register of no qubits.
  std::uint64_t prefix(std::size_t a) const noexcept { return n_word_ == 0 ? 0 : x_[a * n_word_]; }

  int operator()(std::size_t a, std::size_t b) const noexcept {
    if (int c = cmp_rows(x_, a, b); c != 0) return c;
    return cmp_rows(z_, a, b);
  }

 private:
  int cmp_rows(const std::uint64_t* base, std::size_t a, std::size_t b) const noexcept {
    const std::uint64_t* ra = base + a * n_word_;
    const std::uint64_t* rb = base + b * n_word_;
    for (std::size_t w = 0; w < n_word_; ++w) {
      if (ra[w] != rb[w]) return ra[w] < rb[w] ? -1 : 1;
    }
    return 0;
  }

  const std::uint64_t* x_;
  const std::uint64_t* z_;
  std::size_t n_word_;
};

// No vector carried.
struct NoCoeffs {
  std::size_t len() const noexcept { return 0; }
};

template <class V>
void swap_coeffs(V& v, std::size_t a, std::size_t b) {
  if constexpr (!std::same_as<V, NoCoeffs>) {
    if (a == b) return;
    const auto t = v.get(a);
    v.set(a, v.get(b));
    v.set(b, t);
  }
}

// Whether the coefficients at a and b are indistinguishable: bit for bit, so
// that 0.0 and -0.0 differ and a NaN matches only its own bits.
inline bool same_bits(double a, double b) noexcept {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
template <class V>
bool same_coeffs(const V& v, std::size_t a, std::size_t b) {
  if constexpr (std::same_as<V, NoCoeffs>) {
    return true;
  } else {
    const auto x = v.get(a);
    const auto y = v.get(b);
    if constexpr (std::same_as<decltype(x), const double>) {
      return same_bits(x, y);
    } else if constexpr (requires { x.re, x.im; }) {
      return same_bits(x.re, y.re) && same_bits(x.im, y.im);
    } else {
      return x == y;
    }
  }
}

template <class V>
void sort_range(CmpntList& list, V& coeffs, bool ascending, std::size_t lo, std::size_t hi) {
  if (hi < lo) return;
  check(hi < list.len(), [&] {
    return "sort range up to " + std::to_string(hi) + " on a list of " + std::to_string(list.len()) +
           " strings";
  });
  if constexpr (!std::same_as<V, NoCoeffs>) {
    // Refused before anything moves: a short vector would leave strings and
    // coefficients out of step.
    check(coeffs.len() >= list.len(), [&] {
      return "coefficient vector of " + std::to_string(coeffs.len()) + " elements for a list of " +
             std::to_string(list.len()) + " strings";
    });
  }
  // On a register of no qubits every key is empty, so all strings are equal:
  // every element then goes left of its pivot and is swapped with itself, and
  // nothing moves. Returning early also spares the index arrays of a list
  // whose count no allocation could cover.
  if (list.n_word() == 0) return;
  const KeyCmp cmp(list);
  sort_plan::sort_range(
      lo, hi, ascending, cmp, [&](std::size_t a) { return cmp.prefix(a); },
      [&](std::size_t a, std::size_t b) {
        list.cmpnt_swap(a, b);
        swap_coeffs(coeffs, a, b);
      },
      // Equal strings are equal words, so only their coefficients can show
      // where each of them went.
      [&](std::size_t a, std::size_t b) { return same_coeffs(coeffs, a, b); });
}

}  // namespace sort_detail

// Sorts strings lo..hi inclusive (nothing when hi < lo); hi past the list
// aborts the call.
inline void lexicographic_sort(CmpntList& list, bool ascending, std::size_t lo, std::size_t hi) {
  sort_detail::NoCoeffs none;
  sort_detail::sort_range(list, none, ascending, lo, hi);
}

// The same, moving coeffs[i] with string i. A vector with fewer elements than
// the list has strings aborts the call before anything moves; elements past
// the last string stay where they are.
template <SortableCoeffs V>
void lexicographic_sort(CmpntList& list, V& coeffs, bool ascending, std::size_t lo, std::size_t hi) {
  sort_detail::sort_range(list, coeffs, ascending, lo, hi);
}

// Whole-list forms; an empty list is left alone.
inline void lexicographic_sort(CmpntList& list, bool ascending) {
  if (list.len() > 0) lexicographic_sort(list, ascending, 0, list.len() - 1);
}

template <SortableCoeffs V>
void lexicographic_sort(CmpntList& list, V& coeffs, bool ascending) {
  if (list.len() == 0) return;
  lexicographic_sort(list, coeffs, ascending, 0, list.len() - 1);
}

}  // namespace tolvane::qubit
