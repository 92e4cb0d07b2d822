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
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/csr.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// A list of basis states: one bit row per state.
template <class A>
concept BasisStateList = CmpntArrayMut<A> && requires(const A& a, std::size_t i) {
  { a.row(i) } -> std::convertible_to<std::span<const std::uint64_t>>;
};

// The register's width and the kind of index its too-wide errors name: a
// dense vector needs fewer than 64 bits, big-endian numbering at most 64.
struct BasisWidth {
  std::size_t n_bit = 0;
  IndexKind kind = IndexKind::Element;
};

// A state as a linear combination of basis states: the list, one coefficient
// per state (real or complex) and the list's map, borrowed for one operation.
template <BasisStateList A, LincombCoeffVec CV>
class BasisStateLincomb {
 public:
  using value_type = typename CV::value_type;
  static constexpr bool is_complex = std::is_same_v<value_type, Complex>;

  BasisStateLincomb(A& cmpnts, CV& coeffs, CmpntMap& map, BasisWidth width) noexcept
      : cmpnts_(cmpnts), coeffs_(coeffs), map_(map), width_(width) {}

  A& cmpnts() const noexcept { return cmpnts_; }
  CV& coeffs() const noexcept { return coeffs_; }
  CmpntMap& map() const noexcept { return map_; }

  // <self|other>: every basis state of `other` is looked up in this
  // combination by value. Complex sums start at 0+0i and add conj(self) times
  // other; real sums start at -0.0 (so no states give -0.0) and add +0.0 for
  // a state that is not found. Every coefficient read must exist (the call
  // aborts otherwise).
  value_type vdot(const A& other, const CV& other_coeffs) const {
    const CmpntSet<A> set(cmpnts_, map_);
    check(other_coeffs.len() >= other.len(), "state coefficient vector shorter than its list");
    value_type sum{};
    if constexpr (!is_complex) sum = -0.0;
    for (std::size_t k = 0; k < other.len(); ++k) {
      const std::optional<std::size_t> e = set.lookup(other.cmpnt_words(k));
      if constexpr (is_complex) {
        if (!e) continue;
        const Complex a = coeffs_.get(*e);
        sum = sum + Complex{a.re, -a.im} * other_coeffs.get(k);
      } else {
        sum = sum + (e ? coeffs_.get(*e) * other_coeffs.get(k) : 0.0);
      }
    }
    return sum;
  }

  // Replaces the combination by the basis states of the non-zero amplitudes
  // (NaN counts as non-zero), in increasing index order; with 64 or more bits
  // every amplitude is read. Big-endian order cannot reverse a number over
  // more than 64 bits and is refused there, before anything is cleared, with
  // OutOfBounds(n, 64, kind).
  Status<OutOfBounds> set_from_dense(std::span<const value_type> amps, bool big_endian) {
    const std::size_t n = width_.n_bit;
    if (big_endian && n > 64) return err(OutOfBounds{n, 64, width_.kind});
    cmpnts_.resize(0);
    coeffs_.resize(0);
    map_.clear();
    const std::size_t len =
        n >= 64 ? amps.size() : std::min<std::uint64_t>(amps.size(), std::uint64_t{1} << n);
    std::vector<std::uint64_t> key(words_for_bits(n), 0);
    Lincomb<A, CV> lc(cmpnts_, coeffs_, map_);
    for (std::size_t i = 0; i < len; ++i) {
      if (is_zero(amps[i])) continue;
      const std::uint64_t w = big_endian && n >= 1 ? reverse_bits(i, n) : i;
      if (!key.empty()) key[0] = w;
      lc.add_term(CmpntWords(WordSpan(key)), amps[i]);
    }
    return {};
  }

  // The 2^n amplitudes, amplitude w set from the basis state numbered w; a
  // state listed twice keeps its last coefficient. OutOfBounds(n, 64, kind)
  // from 64 bits on; a vector too large to allocate ends as an allocation
  // failure.
  static Result<std::vector<value_type>, OutOfBounds> to_dense(const A& cmpnts, const CV& coeffs,
                                                               BasisWidth width, bool big_endian) {
    const std::size_t n = width.n_bit;
    if (n >= 64) return err(OutOfBounds{n, 64, width.kind});
    const std::uint64_t dim = std::uint64_t{1} << n;
    check_alloc_len<value_type>(dim);
    std::vector<value_type> out(dim, value_type{});
    for (std::size_t i = 0; i < cmpnts.len(); ++i) {
      const auto row = cmpnts.row(i);
      std::uint64_t w = row.empty() ? 0 : row[0];
      if (big_endian && n >= 1) w = reverse_bits(w, n);
      check(w < dim, "basis state outside the dense vector");
      out[w] = coeffs.get(i);
    }
    return out;
  }

 private:
  A& cmpnts_;
  CV& coeffs_;
  CmpntMap& map_;
  BasisWidth width_;
};

}  // namespace tolvane
