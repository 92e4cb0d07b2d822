#pragma once

// What the fermionic linear combinations of every list kind share: their
// coefficient kinds and the term-wise steps (summing, adding with a sign)
// that their algebra is written with. The lists themselves are the
// generic component lists of the core, a linear combination is the generic
// `Lincomb` view over (list, coefficients, map) (operands, read without a
// map, are `Lincomb<const List, const CV>`), and owned ones are
// `OwnedLincomb` and, without a map, `OwnedTerms`.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/container/cmpnt_words.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/hash_ahead.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::fermion {

// The coefficient vectors of fermionic operators: one algorithm per
// operation, instantiated for real and for complex coefficients.
template <class V>
concept FermionCoeffVec = LincombCoeffVec<V> && (std::is_same_v<V, RealVec> || std::is_same_v<V, ComplexVec>);

// --- coefficient steps. A sign flips both parts (`negated`).
template <class T>
T with_sign(T c, bool negative) noexcept {
  return negative ? negated(c) : c;
}
template <class T>
T coeff_one() noexcept {
  if constexpr (std::is_same_v<T, Complex>)
    return Complex{1.0, 0.0};
  else
    return 1.0;
}
// The modulus is at most atol; a NaN (in the value or in atol) never is.
inline bool modulus_within(double x, double atol) noexcept { return std::fabs(x) <= atol; }
inline bool modulus_within(Complex z, double atol) noexcept {
  return complex_is_close(z, Complex{}, 0.0, atol);
}
inline bool is_finite(double x) noexcept { return std::isfinite(x); }
inline bool is_finite(Complex z) noexcept { return std::isfinite(z.re) && std::isfinite(z.im); }
// x times a count, as a coefficient.
inline double times_count(double x, double k) noexcept { return x * k; }
inline Complex times_count(Complex z, double k) noexcept { return {z.re * k, z.im * k}; }

// Zero parts of either sign written as +0.0, NaN parts left: how a complex
// result of the operations that build a new operator shows its zeros, so
// that no sign of a cancelled or absent part leaks into it. Real results keep
// their values.
inline void unsign_zeros(RealVec&) noexcept {}
inline void unsign_zeros(ComplexVec& v) noexcept {
  for (Complex& z : v.values()) {
    if (z.re == 0.0) z.re = 0.0;
    if (z.im == 0.0) z.im = 0.0;
  }
}

// The room claimed for the terms that expansions add to one linear
// combination. An expansion's term count is known before its first term is
// written, so claiming the room then makes a count that cannot be held fail
// at once (std::bad_alloc, or length_error past what a vector can count)
// with no term written, instead of after memory has run out term by term.
// The room at least doubles, so a run of small claims costs no more than
// the parts' own growth. The map is asked for the count needed, not the
// doubled room: it rounds its slots up to a power of two itself, so its
// capacity already doubles, and asking for the doubled room would double it
// again (twice the slots to rehash and to miss in the cache:
// BM_NormalProduct_TwoBody_300x300_64modes). When only the doubling cannot
// be had (a claim within twice the room), nothing is refused: the parts
// then grow on their own as terms arrive, and the room counts as claimed
// (`claimed_` may then pass what the parts hold), so that later claims
// neither retry nor settle for exactly what they need, which would move the
// whole combination on every claim.
class TermRoom {
 public:
  // The claims, over the process, that grew a combination's room: each asked
  // the parts to reserve more, which may move every term held, so a count
  // far past the doublings of a combination's size means its terms were
  // moved over and over. Relaxed: it orders nothing.
  static inline std::atomic<std::uint64_t> n_growth{0};

  template <CmpntArrayMut List, FermionCoeffVec CV>
  void claim(Lincomb<List, CV> lc, std::uint64_t n_more) {
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(PTRDIFF_MAX);
    std::uint64_t need = 0;
    if (__builtin_add_overflow(static_cast<std::uint64_t>(lc.list().len()), n_more, &need) || need > kMax)
      throw std::bad_alloc();
    if (need <= claimed_) return;
    const std::uint64_t grown = claimed_ > kMax / 2 ? need : std::max(need, 2 * claimed_);
    n_growth.fetch_add(1, std::memory_order_relaxed);
    try {
      reserve(lc, grown, need);
    } catch (const std::bad_alloc&) {
      if (grown == need) throw;
    } catch (const std::length_error&) {
      if (grown == need) throw;
    }
    claimed_ = grown;
  }

 private:
  template <class List, class CV>
  static void reserve(Lincomb<List, CV> lc, std::uint64_t grown, std::uint64_t need) {
    lc.list().reserve(static_cast<std::size_t>(grown));
    lc.coeffs().reserve(static_cast<std::size_t>(grown));
    lc.map().reserve(static_cast<std::size_t>(need));
  }

  // Terms claimed for: what the parts were asked to reserve, not their
  // capacities (`CmpntMap::capacity`, a vector's capacity).
  std::uint64_t claimed_ = 0;
};

// The terms 0..n-1 added one by one on an empty list like the source's:
// equal components summed, exact zeros removed.
template <CmpntArrayMut List, FermionCoeffVec CV>
OwnedLincomb<List, CV> sum_terms(Lincomb<const List, const CV> terms, std::size_t n) {
  OwnedLincomb<List, CV> out(terms.list().new_like());
  const Lincomb<List, CV> lc = out.view();
  for (std::size_t i = 0; i < n; ++i) lc.add_term(terms.list().cmpnt_words(i), terms.coeffs().get(i));
  return out;
}

// Adds every term of another list into the linear combination, in order,
// each coefficient negated when `negative` is set.
template <CmpntArrayMut List, FermionCoeffVec CV>
void add_signed(Lincomb<List, CV> out, Lincomb<const List, const CV> terms, bool negative) {
  const List& list = terms.list();
  const CV& coeffs = terms.coeffs();
  check(&list != &out.list(), "a linear combination cannot add its own terms in place");
  for_each_hashed_ahead(
      out.map(), terms.n_term(), [&](std::size_t i) { return cmpnt_hash(list.cmpnt_words(i)); },
      [&](std::size_t i, std::uint64_t hash) {
        out.add_term_hashed(list.cmpnt_words(i), hash, with_sign(coeffs.get(i), negative));
      });
}

}  // namespace tolvane::fermion
