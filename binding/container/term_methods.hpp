#pragma once

// The term methods of the component arrays, over a linear combination kept by
// Python code as (array, `Map`, coefficient vector): copies and collections
// into a new triple, and the in-place addition of a scaled triple. Real and
// complex twins are one template each; the work is the core's term functions
// (core/container/word_iters/terms.hpp). One member block for every array
// class, over its traits (array_traits.hpp); the doc texts are the same on
// every class.

#include <complex>
#include <tuple>
#include <utility>

#include "binding/container/array_traits.hpp"
#include "binding/container/coeffs.hpp"
#include "binding/container/map.hpp"
#include "binding/py/py.hpp"
#include "binding/utils.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/terms.hpp"

namespace tolvane::binding {

namespace families {

// What differs between the real and the complex twins.
template <class VecCls>
struct TermCoeffs;
template <>
struct TermCoeffs<RealVecClass> {
  using Scalar = double;
  static double value(double x) { return x; }
};
template <>
struct TermCoeffs<ComplexVecClass> {
  using Scalar = std::complex<double>;
  static Complex value(std::complex<double> z) { return {z.real(), z.imag()}; }
};

template <class T, class VecCls>
using TermsTuple = std::tuple<py::New<typename T::Class>, py::New<MapClass>, py::New<VecCls>>;

template <class T, class VecCls>
TermsTuple<T, VecCls> new_terms(const typename T::List& list, const typename VecCls::Payload& coeffs,
                                bool skip_zeros, CollectMode mode) {
  using View = Lincomb<const typename T::List, const typename VecCls::Payload>;
  auto out = ok_or_raise(copy_or_collect_terms<typename T::Terms>(View(list, coeffs), skip_zeros, mode));
  // Built from rvalues: a braced list would pick the tuple's copying
  // constructor and copy all three payloads.
  return TermsTuple<T, VecCls>(py::New<typename T::Class>{std::move(out.cmpnts)},
                               py::New<MapClass>{std::move(out.map)}, py::New<VecCls>{std::move(out.coeffs)});
}

// Every term, or with `nonzero` those whose coefficient is not exactly zero.
template <class T, class VecCls>
TermsTuple<T, VecCls> copy_terms(py::Ref<typename T::Class> self, py::Ref<VecCls> coeffs, bool nonzero) {
  return new_terms<T, VecCls>(*self, *coeffs, nonzero, CollectMode::Copy);
}

// Equal components merged at their first place, with the sum of their
// coefficients or the last one.
template <class T, class VecCls>
TermsTuple<T, VecCls> collect_terms(py::Ref<typename T::Class> self, py::Ref<VecCls> coeffs, bool sum) {
  return new_terms<T, VecCls>(*self, *coeffs, false, sum ? CollectMode::Sum : CollectMode::KeepLast);
}

template <class T, class VecCls>
void scaled_iadd(py::RefMut<typename T::Class> self, py::RefMut<VecCls> coeffs, py::RefMut<MapClass> map,
                 py::Ref<typename T::Class> rhs, py::Ref<VecCls> rhs_coeffs,
                 typename TermCoeffs<VecCls>::Scalar scalar) {
  using Vec = typename VecCls::Payload;
  ok_or_raise(scaled_iadd_terms<typename T::Terms>(
      Lincomb<typename T::List, Vec>(*self, *coeffs, *map),
      Lincomb<const typename T::List, const Vec>(*rhs, *rhs_coeffs), TermCoeffs<VecCls>::value(scalar)));
}

}  // namespace families

template <class T>
py::Members term_members() {
  using families::collect_terms;
  using families::copy_terms;
  using families::scaled_iadd;
  static PyMethodDef methods[] = {
      py::method<"copy_terms_real($self, coeffs, nonzero)",
                 "Copy real terms, optionally omitting exact zeros.", &copy_terms<T, RealVecClass>>(),
      py::method<"copy_terms_complex($self, coeffs, nonzero)",
                 "Copy complex terms, optionally omitting exact zeros.", &copy_terms<T, ComplexVecClass>>(),
      py::method<"collect_terms_real($self, coeffs, sum)",
                 "Collect real terms, adding duplicates or keeping their last coefficient.",
                 &collect_terms<T, RealVecClass>>(),
      py::method<"collect_terms_complex($self, coeffs, sum)",
                 "Collect complex terms, adding duplicates or keeping their last coefficient.",
                 &collect_terms<T, ComplexVecClass>>(),
      py::method<"scaled_iadd_real($self, coeffs, map, rhs, rhs_coeffs, scalar)",
                 "Add scaled real terms in-place, retaining zeros until cleanup.",
                 &scaled_iadd<T, RealVecClass>>(),
      py::method<"scaled_iadd_complex($self, coeffs, map, rhs, rhs_coeffs, scalar)",
                 "Add scaled complex terms in-place, retaining zeros until cleanup.",
                 &scaled_iadd<T, ComplexVecClass>>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
