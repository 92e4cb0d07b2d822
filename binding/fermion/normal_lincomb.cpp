/*
 * Linear-combination methods of NormalFermionOperatorArray. Each one takes a component array with
 * its coefficient vector and wraps both in a read-only NormalLincomb view, then hands the view to
 * the matching core fermion routine. Every routine is a template over the coefficient vector
 * class, and the table exposes a real and a complex instance under `_real` and `_complex` names.
 * Products, adjoints and the general form come back as new (array, vector) pairs through
 * new_operator. The Hermitian, particle-number, n-body and active-mode checks return plain values.
 * apply_to_state adds into a caller-supplied output triple, and mat_elem returns a scalar.
 */
#include "binding/fermion/normal_lincomb.hpp"

#include <cstdint>
#include <tuple>
#include <utility>

#include "binding/container/coeffs.hpp"
#include "binding/container/map.hpp"
#include "binding/container/out_triple.hpp"
#include "binding/fermion/errors.hpp"
#include "binding/fermion/general.hpp"
#include "binding/fermion/new_operator.hpp"
#include "binding/fermion/normal.hpp"
#include "binding/fermion/state.hpp"
#include "binding/utils.hpp"
#include "core/fermion/mode.hpp"
#include "core/fermion/operator/general/lincomb.hpp"
#include "core/fermion/operator/lincomb.hpp"
#include "core/fermion/operator/normal/cmpnt_major/lincomb.hpp"
#include "core/fermion/operator/normal/cmpnt_major/mat_elem.hpp"
#include "core/fermion/state/lincomb.hpp"

namespace tolvane::binding {

namespace {

using Array = py::Ref<NormalFermionOperatorArrayClass>;
using States = py::Ref<FermionStateArrayClass>;

// The operator and state views of one twin: `VecCls` is the class of the
// coefficient vectors it reads and writes (RealVec or ComplexVec).
template <class VecCls>
using Coeffs = typename VecCls::Payload;
// The view's coefficients are const: the core routines read the caller's vectors and never write
// them.
template <class VecCls>
using Op = fermion::NormalLincomb<const Coeffs<VecCls>>;
template <class VecCls>
using State = fermion::FermionStateLincomb<const Coeffs<VecCls>>;
// The scalar type of the vector, which is what mat_elem returns.
template <class VecCls>
using Value = typename Coeffs<VecCls>::value_type;
template <class VecCls>
using Pair = std::tuple<py::New<NormalFermionOperatorArrayClass>, py::New<VecCls>>;

// The new pair keeps the operator's components and coefficients and drops its map.
template <class VecCls, class Owned>
Pair<VecCls> to_pair(Owned out) {
  return new_operator<NormalFermionOperatorArrayClass, VecCls>(std::move(out));
}

// ---- operators from two operators ------------------------------------------------------

enum class Product { Mul, Commutator, Anticommutator };

// `P` picks the core routine at compile time, so each of the six table entries is its own instance
// with no runtime branch.
template <class VecCls, Product P>
Pair<VecCls> lincomb_product(Array lhs_impl, py::Ref<VecCls> lhs_coeffs, Array rhs_impl,
                             py::Ref<VecCls> rhs_coeffs) {
  using CV = Coeffs<VecCls>;
  // Both operands are viewed as they are. Any check on their registers or vector lengths is left
  // to the core routine and surfaces through ok_or_raise.
  const Op<VecCls> lhs(*lhs_impl, *lhs_coeffs), rhs(*rhs_impl, *rhs_coeffs);
  if constexpr (P == Product::Mul)
    return to_pair<VecCls>(ok_or_raise(fermion::mul<CV>(lhs, rhs)));
  else if constexpr (P == Product::Commutator)
    return to_pair<VecCls>(ok_or_raise(fermion::commutator<CV>(lhs, rhs)));
  else
    return to_pair<VecCls>(ok_or_raise(fermion::anticommutator<CV>(lhs, rhs)));
}

// ---- one operator ------------------------------------------------------------------------
// The adjoint, the tests, the n-body order and the modes in use read every
// component: a vector shorter than the array aborts the call before any work.

template <class VecCls>
Pair<VecCls> lincomb_adjoint(Array cmpnts, py::Ref<VecCls> coeffs) {
  // No ok_or_raise surrounds this call: the core adjoint returns the owned operator directly.
  return to_pair<VecCls>(fermion::adjoint<Coeffs<VecCls>>(Op<VecCls>(*cmpnts, *coeffs)));
}

template <class VecCls>
bool lincomb_is_hermitian(Array cmpnts, py::Ref<VecCls> coeffs, double atol) {
  // `atol` is passed straight through as the tolerance for comparing coefficients.
  return fermion::is_hermitian<Coeffs<VecCls>>(Op<VecCls>(*cmpnts, *coeffs), atol);
}

template <class VecCls>
bool lincomb_conserves_particle_number(Array cmpnts, py::Ref<VecCls> coeffs, double atol) {
  // This check takes the same tolerance argument as the Hermitian test.
  return fermion::conserves_particle_number<Coeffs<VecCls>>(Op<VecCls>(*cmpnts, *coeffs), atol);
}

template <class VecCls>
std::uint64_t lincomb_max_n_body(Array cmpnts, py::Ref<VecCls> coeffs) {
  // The largest n-body order over the operator's components, as the core routine counts it.
  return fermion::max_n_body<Coeffs<VecCls>>(Op<VecCls>(*cmpnts, *coeffs));
}

template <class VecCls>
py::SetOf<std::uint64_t> lincomb_active_modes(Array cmpnts, py::Ref<VecCls> coeffs) {
  // The modes come back as a Python set, so they carry no order.
  return {fermion::active_modes<Coeffs<VecCls>>(Op<VecCls>(*cmpnts, *coeffs))};
}

// The same operator as general products: each component's creators, then its
// annihilators, both ascending, in storage of twice the mode count. The map
// is required but not read.
template <class VecCls>
std::tuple<py::New<GeneralFermionOperatorArrayClass>, py::New<VecCls>> lincomb_to_general(
    Array cmpnts, py::Ref<MapClass> /*map*/, py::Ref<VecCls> coeffs) {
  // The core conversion can fail, and its error is raised before any Python object is made.
  return new_operator<GeneralFermionOperatorArrayClass, VecCls>(
      ok_or_raise(fermion::to_general<Coeffs<VecCls>>(Op<VecCls>(*cmpnts, *coeffs))));
}

// ---- operators on states -----------------------------------------------------------------
// The operator, the states and the output lie on one register (ValueError,
// before anything else is looked at); the output triple is in step
// (ValueError); more than 64 modes aborts the call before any work.

// Added into the output, which is not cleared.
template <class VecCls>
void apply_to_state(Array self, py::Ref<VecCls> coeffs, States state_cmpnts, py::Ref<VecCls> state_coeffs,
                    py::RefMut<FermionStateArrayClass> out_cmpnts, py::RefMut<MapClass> out_map,
                    py::RefMut<VecCls> out_coeffs) {
  // The register check compares the output, the operator and the states as a group. It comes
  // before the triple check, so a register mismatch is the error reported when both checks would
  // fail.
  ok_or_raise(fermion::same_modes3(*out_cmpnts, *self, *state_cmpnts));
  // This checks that the output components, map and coefficients agree with each other before
  // anything is added into them.
  require_out_triple(*out_cmpnts, *out_map, *out_coeffs);
  // The output triple is passed to the core routine as (components, coefficients, map), an order
  // that differs from the Python argument order.
  ok_or_raise(fermion::apply_to_state<Coeffs<VecCls>>(Op<VecCls>(*self, *coeffs),
                                                      State<VecCls>(*state_cmpnts, *state_coeffs),
                                                      {*out_cmpnts, *out_coeffs, *out_map}));
}

// <bra| op |ket>, the bra's coefficients conjugated.
template <class VecCls>
Value<VecCls> mat_elem(Array self, py::Ref<VecCls> coeffs, States bra_cmpnts, py::Ref<VecCls> bra_coeffs,
                       States ket_cmpnts, py::Ref<VecCls> ket_coeffs) {
  // The bra, the operator and the ket are all viewed read-only, and a failure in the core
  // evaluation raises instead of returning a value.
  return ok_or_raise(fermion::mat_elem<Coeffs<VecCls>>(Op<VecCls>(*self, *coeffs),
                                                       State<VecCls>(*bra_cmpnts, *bra_coeffs),
                                                       State<VecCls>(*ket_cmpnts, *ket_coeffs)));
}

}  // namespace

py::Members normal_lincomb_members() {
  // Python has no overloading, so the real and complex instances get distinct names. Only the
  // state and matrix-element entries carry docstrings.
  static PyMethodDef methods[] = {
      py::method<"lincomb_mul_real(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)", "",
                 &lincomb_product<RealVecClass, Product::Mul>>(),
      py::method<"lincomb_mul_complex(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)", "",
                 &lincomb_product<ComplexVecClass, Product::Mul>>(),
      py::method<"lincomb_commutator_real(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)", "",
                 &lincomb_product<RealVecClass, Product::Commutator>>(),
      py::method<"lincomb_commutator_complex(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)", "",
                 &lincomb_product<ComplexVecClass, Product::Commutator>>(),
      py::method<"lincomb_anticommutator_real(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)", "",
                 &lincomb_product<RealVecClass, Product::Anticommutator>>(),
      py::method<"lincomb_anticommutator_complex(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)", "",
                 &lincomb_product<ComplexVecClass, Product::Anticommutator>>(),
      py::method<"lincomb_adjoint_real(cmpnts, coeffs)", "", &lincomb_adjoint<RealVecClass>>(),
      py::method<"lincomb_adjoint_complex(cmpnts, coeffs)", "", &lincomb_adjoint<ComplexVecClass>>(),
      py::method<"lincomb_is_hermitian_real(cmpnts, coeffs, atol)", "", &lincomb_is_hermitian<RealVecClass>>(),
      py::method<"lincomb_is_hermitian_complex(cmpnts, coeffs, atol)", "",
                 &lincomb_is_hermitian<ComplexVecClass>>(),
      py::method<"lincomb_conserves_particle_number_real(cmpnts, coeffs, atol)", "",
                 &lincomb_conserves_particle_number<RealVecClass>>(),
      py::method<"lincomb_conserves_particle_number_complex(cmpnts, coeffs, atol)", "",
                 &lincomb_conserves_particle_number<ComplexVecClass>>(),
      py::method<"lincomb_max_n_body_real(cmpnts, coeffs)", "", &lincomb_max_n_body<RealVecClass>>(),
      py::method<"lincomb_max_n_body_complex(cmpnts, coeffs)", "", &lincomb_max_n_body<ComplexVecClass>>(),
      py::method<"lincomb_active_modes_real(cmpnts, coeffs)", "", &lincomb_active_modes<RealVecClass>>(),
      py::method<"lincomb_active_modes_complex(cmpnts, coeffs)", "", &lincomb_active_modes<ComplexVecClass>>(),
      py::method<"lincomb_to_general_real(cmpnts, map, coeffs)", "", &lincomb_to_general<RealVecClass>>(),
      py::method<"lincomb_to_general_complex(cmpnts, map, coeffs)", "", &lincomb_to_general<ComplexVecClass>>(),
      py::method<"apply_to_state_real($self, coeffs, state_cmpnts, state_coeffs, out_cmpnts, out_map, "
                 "out_coeffs)",
                 "Apply this normal-ordered operator to a real state.", &apply_to_state<RealVecClass>>(),
      py::method<"apply_to_state_complex($self, coeffs, state_cmpnts, state_coeffs, out_cmpnts, out_map, "
                 "out_coeffs)",
                 "Apply this normal-ordered operator to a complex state.", &apply_to_state<ComplexVecClass>>(),
      py::method<"mat_elem_real($self, coeffs, bra_cmpnts, bra_coeffs, ket_cmpnts, ket_coeffs)",
                 "Evaluate a real matrix element between real states.", &mat_elem<RealVecClass>>(),
      py::method<"mat_elem_complex($self, coeffs, bra_cmpnts, bra_coeffs, ket_cmpnts, ket_coeffs)",
                 "Evaluate a complex matrix element between complex states.", &mat_elem<ComplexVecClass>>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
