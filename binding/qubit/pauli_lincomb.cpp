#include "binding/qubit/pauli_lincomb.hpp"

#include <cstddef>
#include <utility>

#include "binding/container/coeffs.hpp"
#include "binding/container/map.hpp"
#include "binding/qubit/errors.hpp"
#include "binding/qubit/pauli.hpp"
#include "binding/sparse.hpp"
#include "binding/utils.hpp"
#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"

namespace tolvane::binding {

namespace {

using Array = py::Ref<QubitPauliArrayClass>;

// The operator view of one twin: `VecCls` is the class of the
// coefficient vectors it reads (RealVec or ComplexVec).
template <class VecCls>
using Coeffs = typename VecCls::Payload;
template <class VecCls>
using Op = qubit::PauliLincomb<const Coeffs<VecCls>>;

// ---- the methods ----------------------------------------------------------------------------------

// The output is cleared only once the three registers are found equal.
template <class VecCls>
void lincomb_mul(Array lhs_impl, py::Ref<VecCls> lhs_coeffs, Array rhs_impl, py::Ref<VecCls> rhs_coeffs,
                 py::RefMut<QubitPauliArrayClass> out_impl, py::RefMut<MapClass> out_map,
                 py::RefMut<ComplexVecClass> out_coeffs) {
  ok_or_raise(qubit::mul_into<Coeffs<VecCls>>({*out_impl, *out_coeffs, *out_map},
                                              Op<VecCls>(*lhs_impl, *lhs_coeffs),
                                              Op<VecCls>(*rhs_impl, *rhs_coeffs)));
}

// 2^n rows: from 64 qubits on IndexError, before any work.
template <class VecCls>
py::Object lincomb_to_sparse(Array cmpnts, py::Ref<VecCls> coeffs, bool big_endian) {
  return csr_to_scipy(
      ok_or_raise(qubit::to_sparse<Coeffs<VecCls>>(Op<VecCls>(*cmpnts, *coeffs), big_endian)));
}

constexpr py::Str kMulDoc = "Mul lhs by rhs and update out with the result";

}  // namespace

py::Members pauli_lincomb_members() {
  static PyMethodDef methods[] = {
      py::method<
          "lincomb_mul_real(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs, out_impl, out_map, out_coeffs)",
          kMulDoc, &lincomb_mul<RealVecClass>>(),
      py::method<
          "lincomb_mul_complex(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs, out_impl, out_map, out_coeffs)",
          kMulDoc, &lincomb_mul<ComplexVecClass>>(),
      py::method<"lincomb_to_sparse_real(cmpnts, coeffs, big_endian)",
                 "Get a real-valued operator as a complex sparse matrix.",
                 &lincomb_to_sparse<RealVecClass>>(),
      py::method<"lincomb_to_sparse_complex(cmpnts, coeffs, big_endian)",
                 "Get a complex-valued operator as a complex sparse matrix.",
                 &lincomb_to_sparse<ComplexVecClass>>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
