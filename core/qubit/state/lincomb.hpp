#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/container/bit_matrix.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/index_error.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/qubit/state/cmpnt_list.hpp"
#include "core/utils/csr.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// A qubit state as a linear combination of basis states: the state list, one
// coefficient per basis state (real or complex) and the list's map, borrowed
// together for one operation.
template <LincombCoeffVec CV>
class QubitStateLincomb {
 public:
  using value_type = typename CV::value_type;
  static constexpr bool is_complex = std::is_same_v<value_type, Complex>;

  QubitStateLincomb(QubitStateList& cmpnts, CV& coeffs, CmpntMap& map) noexcept
      : cmpnts_(cmpnts), coeffs_(coeffs), map_(map) {}

  QubitStateList& cmpnts() const noexcept { return cmpnts_; }
  CV& coeffs() const noexcept { return coeffs_; }
  CmpntMap& map() const noexcept { return map_; }

  // <self|other>: every basis state of `other` is looked up in this
  // combination by value. Complex sums start at 0+0i and add conj(self) times
  // other; real sums start at -0.0 (so no states give -0.0) and add +0.0 for
  // a state that is not found. Every coefficient read must exist (the call
  // aborts otherwise).
  value_type vdot(const QubitStateList& other, const CV& other_coeffs) const {
    const CmpntSet<QubitStateList> set(cmpnts_, map_);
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
  // (NaN counts as non-zero), in increasing index order. Index i is the
  // state's number, or that number's n bits reversed with `big_endian`; with
  // 64 or more qubits every amplitude is read, but big-endian order is
  // refused above 64 qubits, before anything is cleared, with
  // OutOfBounds(n, 64, Element).
  Status<OutOfBounds> set_from_dense(std::span<const value_type> amps, bool big_endian) {
    const std::size_t n = cmpnts_.n_qubit();
    if (big_endian && n > 64) return err(OutOfBounds{n, 64, IndexKind::Element});
    cmpnts_.resize(0);
    coeffs_.resize(0);
    map_.clear();
    const std::size_t len =
        n >= 64 ? amps.size() : std::min<std::uint64_t>(amps.size(), std::uint64_t{1} << n);
    std::vector<std::uint64_t> key(cmpnts_.bits().n_word(), 0);
    Lincomb<QubitStateList, CV> lc(cmpnts_, coeffs_, map_);
    for (std::size_t i = 0; i < len; ++i) {
      if (is_zero(amps[i])) continue;
      const std::uint64_t w = big_endian && n >= 1 ? reverse_bits(i, n) : i;
      if (!key.empty()) key[0] = w;
      lc.add_term(CmpntWords(WordSpan(key)), amps[i]);
    }
    return {};
  }

  // The 2^n amplitudes, amplitude w set from the basis state numbered w
  // (reversed over n bits with `big_endian`); a state listed twice keeps its
  // last coefficient. OutOfBounds(n, 64, Element) from 64 qubits on; a
  // vector too large to allocate ends as an allocation failure.
  static Result<std::vector<value_type>, OutOfBounds> to_dense(const QubitStateList& cmpnts, const CV& coeffs,
                                                               bool big_endian) {
    const std::size_t n = cmpnts.n_qubit();
    if (n >= 64) return err(OutOfBounds{n, 64, IndexKind::Element});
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
  QubitStateList& cmpnts_;
  CV& coeffs_;
  CmpntMap& map_;
};

}  // namespace tolvane::qubit
