/*
 * Binds the methods of `QubitPauliArray` that read an array of strings together with a coefficient
 * vector as one operator. Each method is a template over the coefficient class, and the table
 * instantiates it once for RealVec and once for ComplexVec. Each one builds read-only `Op` and
 * `State` views over the Python arguments. It then runs the register and size checks with
 * `require_elements` or `require_out_triple`, hands the work to the core and raises any failure
 * through `ok_or_raise`. Dense results come back as 2-D NumPy arrays through `to_numpy`, while
 * methods with `out_` arguments write into arrays the caller made.
 */
#include "binding/qubit/pauli_lincomb.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/container/coeffs.hpp"
#include "binding/container/map.hpp"
#include "binding/container/out_triple.hpp"
#include "binding/numpy.hpp"
#include "binding/qubit/errors.hpp"
#include "binding/qubit/pauli.hpp"
#include "binding/qubit/state.hpp"
#include "binding/sparse.hpp"
#include "binding/utils.hpp"
#include "core/container/array2d.hpp"
#include "core/container/index_error.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"
#include "core/qubit/pauli/cmpnt_major/mat_elem.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::binding {

namespace {

using qubit::CmpntList;
using qubit::QubitStateList;
using Array = py::Ref<QubitPauliArrayClass>;
using States = py::Ref<QubitStateArrayClass>;

// The operator and state views of one twin: `VecCls` is the class of the
// coefficient vectors it reads (RealVec or ComplexVec).
template <class VecCls>
using Coeffs = typename VecCls::Payload;
// The operator view holds the strings and const coefficients, so no method here can change its
// inputs.
template <class VecCls>
using Op = qubit::PauliLincomb<const Coeffs<VecCls>>;
template <class VecCls>
using State = qubit::QubitStateLincomb<const Coeffs<VecCls>>;
// The scalar that `mat_elem` returns. It is also the element type of the dense matrices `to_numpy`
// converts.
template <class VecCls>
using Value = typename Coeffs<VecCls>::value_type;

// ---- checks before any work ---------------------------------------------------------------------

// Matrix elements between basis states need the operator and every state on
// registers of one size, and at most 64 qubits (the operator's strings are
// found by one word of their X part). Both are refused before any work.
void require_elements(const CmpntList& op, std::span<const QubitStateList* const> states) {
  // The states are checked in order, and the first one whose size differs raises.
  for (const QubitStateList* s : states)
    if (s->n_qubit() != op.n_qubit()) py::raise(py_err_of(qubit::DifferentQubits{}));
  // For example, an operator on 65 qubits raises with the values 65 and 64, even when every state
  // matches it.
  if (op.n_qubit() > 64) py::raise(py_err_of(OutOfBounds{op.n_qubit(), 64, IndexKind::Element}));
}

// ---- results ------------------------------------------------------------------------------------

template <class V>
py::Object to_numpy(const Array2D<V>& m) {
  // A `double` matrix becomes float64, and every other element type becomes complex128.
  constexpr numpy::DType dtype = std::is_same_v<V, double> ? numpy::DType::Float64 : numpy::DType::Complex128;
  const Py_ssize_t shape[] = {static_cast<Py_ssize_t>(m.rows), static_cast<Py_ssize_t>(m.cols)};
  // The flat data goes out with a rows × cols shape, for example 3 × 3 for three subspace vectors.
  return numpy::array_from<V>(dtype, shape, std::span<const V>(m.data));
}

// ---- the methods ----------------------------------------------------------------------------------

// The output is cleared only once the three registers are found equal.
template <class VecCls>
void lincomb_mul(Array lhs_impl, py::Ref<VecCls> lhs_coeffs, Array rhs_impl, py::Ref<VecCls> rhs_coeffs,
                 py::RefMut<QubitPauliArrayClass> out_impl, py::RefMut<MapClass> out_map,
                 py::RefMut<ComplexVecClass> out_coeffs) {
  // The output triple is listed in the core's order (strings, coefficients, map), which differs
  // from the Python argument order.
  ok_or_raise(qubit::mul_into<Coeffs<VecCls>>({*out_impl, *out_coeffs, *out_map},
                                              Op<VecCls>(*lhs_impl, *lhs_coeffs),
                                              Op<VecCls>(*rhs_impl, *rhs_coeffs)));
}

// 2^n rows: from 64 qubits on IndexError, before any work.
template <class VecCls>
py::Object lincomb_to_sparse(Array cmpnts, py::Ref<VecCls> coeffs, bool big_endian) {
  // The size limit is enforced by `lincomb_to_scipy`, which receives the operator view and the
  // endianness.
  return lincomb_to_scipy<Coeffs<VecCls>>(Op<VecCls>(*cmpnts, *coeffs), big_endian);
}

template <class VecCls>
py::Object lincomb_project_into_ortho_subspace(Array cmpnts, py::Ref<VecCls> coeffs, States subspace) {
  // One state list wrapped as a span, so that it shares the check used for many lists.
  const QubitStateList* states[] = {&*subspace};
  require_elements(*cmpnts, states);
  return to_numpy(ok_or_raise(
      qubit::project_into_ortho_subspace<Coeffs<VecCls>>(Op<VecCls>(*cmpnts, *coeffs), *subspace)));
}

// Vector v is the v-th item of each sequence; items past the shortest
// sequence are not read as vectors.
template <class VecCls>
std::tuple<py::Object, py::Object> lincomb_project_into_nonortho_subspace(
    Array cmpnts, py::Ref<VecCls> coeffs, std::vector<py::Clone<QubitStateArrayClass>> subspace_cmpnts,
    std::vector<py::Clone<MapClass>> subspace_maps, std::vector<py::Clone<VecCls>> subspace_coeffs) {
  // For example, 3 arrays, 2 maps and 3 coefficient vectors give b = 2.
  const std::size_t b = std::min({subspace_cmpnts.size(), subspace_maps.size(), subspace_coeffs.size()});
  std::vector<State<VecCls>> vectors;
  vectors.reserve(b);
  std::vector<const QubitStateList*> lists;
  lists.reserve(b);
  for (std::size_t v = 0; v < b; ++v) {
    // Each map is checked against the length of its own state list before its view is built, so a
    // map error raises before any register error.
    ok_or_raise(require_in_step(subspace_maps[v].value, subspace_cmpnts[v].value.len()));
    // The view refers to the cloned values in the argument vectors, which live until the method
    // returns.
    vectors.emplace_back(subspace_cmpnts[v].value, subspace_coeffs[v].value, subspace_maps[v].value);
    lists.push_back(&subspace_cmpnts[v].value);
  }
  // Runs after all b views are built, checking every subspace vector against the operator's
  // register.
  require_elements(*cmpnts, lists);
  // The overlaps read one coefficient per basis state.
  for (const State<VecCls>& v : vectors)
    check(v.coeffs().len() >= v.list().len(), "subspace vector coefficients shorter than its states");
  auto [h, s] = ok_or_raise(qubit::project_into_nonortho_subspace<Coeffs<VecCls>>(
      Op<VecCls>(*cmpnts, *coeffs), std::span<const State<VecCls>>(vectors)));
  // Returns the projected operator first and the overlap matrix second.
  return {to_numpy(h), to_numpy(s)};
}

// Added into the output, which is not cleared.
template <class VecCls>
void apply_to_state(Array self, py::Ref<VecCls> coeffs, States state_cmpnts, py::Ref<VecCls> state_coeffs,
                    py::RefMut<QubitStateArrayClass> out_cmpnts, py::RefMut<MapClass> out_map,
                    py::RefMut<ComplexVecClass> out_coeffs) {
  // The three outputs are checked as a set before the core adds anything into them.
  require_out_triple(*out_cmpnts, *out_map, *out_coeffs);
  ok_or_raise(qubit::apply_to_state<Coeffs<VecCls>>(Op<VecCls>(*self, *coeffs),
                                                    State<VecCls>(*state_cmpnts, *state_coeffs),
                                                    {*out_cmpnts, *out_coeffs, *out_map}));
}

template <class VecCls>
Value<VecCls> mat_elem(Array self, py::Ref<VecCls> coeffs, States bra_cmpnts, py::Ref<VecCls> bra_coeffs,
                    States ket_cmpnts, py::Ref<VecCls> ket_coeffs) {
  // Both the bra and the ket must pass the register check before the core runs.
  const QubitStateList* states[] = {&*bra_cmpnts, &*ket_cmpnts};
  require_elements(*self, states);
  return ok_or_raise(qubit::mat_elem<Coeffs<VecCls>>(Op<VecCls>(*self, *coeffs),
                                                     State<VecCls>(*bra_cmpnts, *bra_coeffs),
                                                     State<VecCls>(*ket_cmpnts, *ket_coeffs)));
}

// Shared by the real and complex twins, which differ only in the coefficient class.
constexpr py::Str kMulDoc = "Mul lhs by rhs and update out with the result";
constexpr py::Str kApplyDoc = "Apply this array as an operator to state.";

}  // namespace

py::Members pauli_lincomb_members() {
  // Static, like the single-string table, and ended by `end_methods`. The real and complex twins
  // of each method sit next to each other.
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
      py::method<"lincomb_project_into_ortho_subspace_real(cmpnts, coeffs, subspace)",
                 "Get the projected operator for real-valued operator in a given subspace",
                 &lincomb_project_into_ortho_subspace<RealVecClass>>(),
      py::method<"lincomb_project_into_ortho_subspace_complex(cmpnts, coeffs, subspace)",
                 "Get the projected operator for complex-valued operator in a given subspace",
                 &lincomb_project_into_ortho_subspace<ComplexVecClass>>(),
      py::method<"lincomb_project_into_nonortho_subspace_real(cmpnts, coeffs, subspace_cmpnts, "
                 "subspace_maps, subspace_coeffs)",
                 "Get the projected operator and the overlap matrix for real-valued operator and subspace",
                 &lincomb_project_into_nonortho_subspace<RealVecClass>>(),
      py::method<"lincomb_project_into_nonortho_subspace_complex(cmpnts, coeffs, subspace_cmpnts, "
                 "subspace_maps, subspace_coeffs)",
                 "Get the projected operator and the overlap matrix for complex-valued operator and subspace",
                 &lincomb_project_into_nonortho_subspace<ComplexVecClass>>(),
      py::method<"apply_to_state_real($self, coeffs, state_cmpnts, state_coeffs, out_cmpnts, out_map, "
                 "out_coeffs)",
                 kApplyDoc, &apply_to_state<RealVecClass>>(),
      py::method<"apply_to_state_complex($self, coeffs, state_cmpnts, state_coeffs, out_cmpnts, out_map, "
                 "out_coeffs)",
                 kApplyDoc, &apply_to_state<ComplexVecClass>>(),
      py::method<"mat_elem_real($self, coeffs, bra_cmpnts, bra_coeffs, ket_cmpnts, ket_coeffs)",
                 "Get matrix element of real operator", &mat_elem<RealVecClass>>(),
      py::method<"mat_elem_complex($self, coeffs, bra_cmpnts, bra_coeffs, ket_cmpnts, ket_coeffs)",
                 "Get matrix element of complex operator", &mat_elem<ComplexVecClass>>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
