#pragma once

// What the fermionic linear combinations of every list kind share: their
// coefficient kinds, the borrowed and owned forms of a term list, and the
// term-wise steps (summing, collecting, adding with a sign) that their
// algebra is written with. The lists themselves are the generic component
// lists of the core, and a linear combination with a map is the generic
// `Lincomb` view over (list, coefficients, map).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/container/cmpnt_words.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::fermion {

// The coefficient vectors of fermionic operators: one algorithm per
// operation, instantiated for real and for complex coefficients.
template <class V>
concept FermionCoeffVec = LincombCoeffVec<V> && (std::is_same_v<V, RealVec> || std::is_same_v<V, ComplexVec>);

// --- coefficient steps. A sign flips both parts: multiplying by (-1, 0)
// would turn a +0.0 part into -0.0 and back differently, and an infinite
// part would make a NaN of the other.
inline double negated(double x) noexcept { return -x; }
inline Complex negated(Complex z) noexcept { return {-z.re, -z.im}; }
template <class T>
T with_sign(T c, bool negative) noexcept {
  return negative ? negated(c) : c;
}
inline double conjugated(double x) noexcept { return x; }
inline Complex conjugated(Complex z) noexcept { return {z.re, -z.im}; }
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

// A list and its coefficients, borrowed: term i is component i with
// coefficient i.
template <CmpntArray List, FermionCoeffVec CV>
struct TermsView {
  const List& cmpnts;
  const CV& coeffs;

  // The terms an operation reads when it takes the shorter of the two.
  std::size_t len() const noexcept { return std::min(cmpnts.len(), coeffs.len()); }
  // Every component, for the operations that need one coefficient each; a
  // shorter vector aborts the call.
  std::size_t len_all() const {
    check(coeffs.len() >= cmpnts.len(), "coefficient vector shorter than its component list");
    return cmpnts.len();
  }
};

// A list and its coefficients, owned, without a map.
template <CmpntArray List, FermionCoeffVec CV>
struct Terms {
  List cmpnts;
  CV coeffs;

  explicit Terms(List list) : cmpnts(std::move(list)) {}
  TermsView<List, CV> view() const noexcept { return {cmpnts, coeffs}; }
};

// A list, its coefficients and its map, owned; `view()` is the linear
// combination that sums equal components and drops exact zeros.
template <CmpntArray List, FermionCoeffVec CV>
struct OwnedLincomb {
  List cmpnts;
  CV coeffs;
  CmpntMap map;

  explicit OwnedLincomb(List list) : cmpnts(std::move(list)) {}
  Lincomb<List, CV> view() noexcept { return {cmpnts, coeffs, map}; }
  TermsView<List, CV> terms() const noexcept { return {cmpnts, coeffs}; }
};

// The terms 0..n-1 added one by one on an empty list like the source's:
// equal components summed, exact zeros removed.
template <CmpntArrayMut List, FermionCoeffVec CV>
OwnedLincomb<List, CV> sum_terms(TermsView<List, CV> terms, std::size_t n) {
  OwnedLincomb<List, CV> out(terms.cmpnts.new_like());
  Lincomb<List, CV> lc = out.view();
  for (std::size_t i = 0; i < n; ++i) lc.add_term(terms.cmpnts.cmpnt_words(i), terms.coeffs.get(i));
  return out;
}

// The terms filed into a fresh map: a component that repeats keeps one
// place and the coefficient of its last occurrence; nothing is summed and
// zeros stay. Needs one coefficient per component.
template <CmpntArrayMut List, FermionCoeffVec CV>
OwnedLincomb<List, CV> collect(Terms<List, CV> terms) {
  const std::size_t n = terms.view().len_all();
  OwnedLincomb<List, CV> out(terms.cmpnts.new_like());
  CmpntSet<List> set(out.cmpnts, out.map);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t index = set.insert(terms.cmpnts.cmpnt_words(i)).first;
    if (out.coeffs.len() < out.cmpnts.len()) out.coeffs.resize(out.cmpnts.len());
    out.coeffs.set(index, terms.coeffs.get(i));
  }
  return out;
}

// Adds every term of another list into the linear combination, in order,
// each coefficient negated when `negative` is set.
template <CmpntArrayMut List, FermionCoeffVec CV>
void add_signed(Lincomb<List, CV> out, const List& list, const CV& coeffs, bool negative) {
  check(&list != &out.list(), "a linear combination cannot add its own terms in place");
  const std::size_t n = std::min(list.len(), coeffs.len());
  // Each term is hashed kAhead terms before it is added, and its home slot in
  // the map is prefetched meanwhile; the terms are still added in order.
  constexpr std::size_t kAhead = 16;
  std::uint64_t hashes[kAhead];
  for (std::size_t i = 0; i < n + kAhead; ++i) {
    // Term i - kAhead leaves its slot before term i takes it.
    if (i >= kAhead) {
      const std::size_t t = i - kAhead;
      out.add_term_hashed(list.cmpnt_words(t), hashes[t % kAhead], with_sign(coeffs.get(t), negative));
    }
    if (i < n) {
      hashes[i % kAhead] = cmpnt_hash(list.cmpnt_words(i));
      out.map().prefetch(hashes[i % kAhead]);
    }
  }
}

}  // namespace tolvane::fermion
