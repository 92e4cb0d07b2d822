#pragma once

// Linear combinations of basis states, for every list kind that keeps one
// bit row per state (qubit states, fermionic occupation states): the inner
// product, and the conversions from and to dense amplitude vectors. A
// state's number is the first word of its row (0 for rows of no words), or
// that number's n bits reversed in big-endian order.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/container/bit_matrix.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/index_error.hpp"
#include "core/container/map.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/container/word_iters/hash_ahead.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/csr.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// A list of basis states: one bit row per state.
template <class A>
concept BasisStateList = CmpntArrayMut<A> && requires(const A& a, A& m, std::size_t i) {
  { a.row(i) } -> std::convertible_to<std::span<const std::uint64_t>>;
  { m.row_mut(i) } -> std::convertible_to<std::span<std::uint64_t>>;
};

// The register's width and the kind of index its too-wide errors name: a
// dense vector needs fewer than 64 bits, big-endian numbering at most 64.
struct BasisWidth {
  std::size_t n_bit = 0;
  IndexKind kind = IndexKind::Element;
};

// A state as a linear combination of basis states is the generic view over
// such a list (`QubitStateLincomb`, `FermionStateLincomb`). What the
// operations below need of the register, `basis_width(list)`, is declared
// beside each list kind and found by its type.

// <self|other>: every basis state of `other` is looked up in `self` by value
// (through self's map). Complex sums start at 0+0i and add conj(self) times
// other; real sums start at -0.0 (so no states give -0.0) and add +0.0 for a
// state that is not found. Every coefficient read must exist (the call aborts
// otherwise).
template <BasisStateList A, LincombCoeffVec CV>
typename CV::value_type vdot(Lincomb<const A, const CV> self, Lincomb<const A, const CV> other) {
  using V = typename CV::value_type;
  const A& list = other.list();
  const CV& other_coeffs = other.coeffs();
  check(other_coeffs.len() >= list.len(), "state coefficient vector shorter than its list");
  const CmpntMap& map = self.map();
  V sum{};
  if constexpr (!std::is_same_v<V, Complex>) sum = -0.0;
  // The states are hashed ahead of their look-ups, so a map too large for the
  // cache has its slots fetched in time.
  for_each_hashed_ahead(
      map, list.len(), [&](std::size_t k) { return cmpnt_hash(list.cmpnt_words(k)); },
      [&](std::size_t k, std::uint64_t hash) {
        const std::optional<std::size_t> e = find_cmpnt(self.list(), map, list.cmpnt_words(k), hash);
        if constexpr (std::is_same_v<V, Complex>) {
          if (e) sum = sum + conj(self.coeffs().get(*e)) * other_coeffs.get(k);
        } else {
          sum = sum + (e ? self.coeffs().get(*e) * other_coeffs.get(k) : 0.0);
        }
      });
  return sum;
}

// Replaces the combination by the basis states of the non-zero amplitudes
// (NaN counts as non-zero), in increasing index order; with 64 or more bits
// every amplitude is read. Big-endian order cannot reverse a number over
// more than 64 bits and is refused there, before anything is cleared, with
// OutOfBounds(n, 64, kind). Distinct amplitudes give distinct basis states,
// so each is appended as it comes, with no look-up, and the map is filed
// once. The capacity of all three is had before anything changes, so
// memory that runs short leaves the combination as it was; past that point
// only a hash shared by two states can still need memory, and the states it
// could not file are then dropped with their coefficients, leaving the three
// in step.
template <BasisStateList A, LincombCoeffVec CV>
Status<OutOfBounds> set_from_dense(Lincomb<A, CV> lc, std::span<const typename CV::value_type> amps,
                                   bool big_endian) {
  const BasisWidth width = basis_width(lc.list());
  const std::size_t n = width.n_bit;
  if (big_endian && n > 64) return err(OutOfBounds{n, 64, width.kind});
  const std::size_t len = n >= 64 ? amps.size() : std::min<std::uint64_t>(amps.size(), std::uint64_t{1} << n);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < len; ++i) kept += is_zero(amps[i]) ? 0 : 1;
  A& list = lc.list();
  CV& coeffs = lc.coeffs();
  CmpntMap& map = lc.map();
  if constexpr (requires { coeffs.reserve(kept); }) coeffs.reserve(kept);
  map.reserve(kept);
  list.resize(kept);
  coeffs.resize(0);
  std::size_t t = 0;
  for (std::size_t i = 0; i < len; ++i) {
    if (is_zero(amps[i])) continue;
    const std::uint64_t w = big_endian && n >= 1 ? reverse_bits(i, n) : i;
    list.cmpnt_clear(t);
    const auto row = list.row_mut(t++);
    if (!row.empty()) row[0] = w;
    coeffs.push(amps[i]);
  }
  try {
    refill_map_in_place(map, list);
  } catch (...) {
    list.resize(map.count());
    coeffs.resize(map.count());
    throw;
  }
  return {};
}

// The 2^n amplitudes, amplitude w set from the basis state numbered w; a
// state listed twice keeps its last coefficient. OutOfBounds(n, 64, kind)
// from 64 bits on; a vector too large to allocate ends as an allocation
// failure.
template <BasisStateList A, LincombCoeffVec CV>
Result<std::vector<typename CV::value_type>, OutOfBounds> to_dense(Lincomb<const A, const CV> lc,
                                                                   bool big_endian) {
  using V = typename CV::value_type;
  const A& list = lc.list();
  const BasisWidth width = basis_width(list);
  const std::size_t n = width.n_bit;
  if (n >= 64) return err(OutOfBounds{n, 64, width.kind});
  // A short coefficient vector aborts before the vector is allocated.
  const std::size_t n_state = lc.n_term_all();
  const std::uint64_t dim = std::uint64_t{1} << n;
  check_alloc_len<V>(dim);
  std::vector<V> out(dim, V{});
  for (std::size_t i = 0; i < n_state; ++i) {
    std::uint64_t w = first_word(list.row(i));
    if (big_endian && n >= 1) w = reverse_bits(w, n);
    check(w < dim, "basis state outside the dense vector");
    out[w] = lc.coeffs().get(i);
  }
  return out;
}

}  // namespace tolvane
