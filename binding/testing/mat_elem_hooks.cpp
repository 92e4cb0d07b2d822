/*
 * Exposes matrix elements and subspace projections to Python tests, with the evaluation path named
 * by a string. Operators come from two word lists through the Pauli or Normal policy structs.
 * States come from plain words through states_of. Coefficients become the core vector that the
 * RealVecClass or ComplexVecClass parameter wraps. mat_elem is generic over both policies, while
 * the projections are built for Pauli operators only. Core failures come back as Python exceptions
 * through ok_or_raise, and malformed vector input in project_nonortho is stopped by check instead.
 */
#include "binding/testing/mat_elem_hooks.hpp"

#include <complex>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/container/coeffs.hpp"
#include "binding/container/term_methods.hpp"
#include "binding/fermion/errors.hpp"
#include "binding/qubit/errors.hpp"
#include "binding/testing/word_ops.hpp"
#include "binding/utils.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/fermion/operator/normal/cmpnt_major/mat_elem.hpp"
#include "core/qubit/pauli/cmpnt_major/mat_elem.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/path_choice.hpp"

namespace tolvane::testing {

namespace {

// The Python value kind of a coefficient vector class, and the core's.
template <class VecCls>
using Scalar = typename binding::families::TermCoeffs<VecCls>::Scalar;
template <class VecCls>
using Vals = std::vector<Scalar<VecCls>>;
template <class VecCls>
using Value = typename VecCls::Payload::value_type;

// Converts the Python-side values into the core vector type the class wraps.
template <class VecCls>
typename VecCls::Payload coeff_vec(const Vals<VecCls>& values) {
  return vec_of<typename VecCls::Payload>(values);
}

// The two operator kinds as the hooks build them: X and Z words of Pauli
// strings, creation and annihilation words of normal-ordered components.
struct Pauli {
  using States = qubit::QubitStateList;
  // Pauli and Normal give one interface: reg makes the register of n, op makes the operator from
  // two word lists, and mat_elem forwards to the core with its errors raised.
  static qubit::Qubits reg(std::uint64_t n) { return qubit::Qubits(qubit::Qubits::Count{n}); }
  static qubit::CmpntList op(std::uint64_t n, const Words& x, const Words& z) { return pauli_op(n, x, z); }
  template <class CV>
  static auto mat_elem(const qubit::CmpntList& op, const CV& oc, const States& bra, const CV& bc,
                       const States& ket, const CV& kc, PathChoice path) {
    // Operator, bra and ket are each passed as a list paired with its coefficient vector.
    return binding::ok_or_raise(qubit::mat_elem<CV>({op, oc}, {bra, bc}, {ket, kc}, path));
  }
};

struct Normal {
  using States = fermion::FermionStateList;
  static fermion::Modes reg(std::uint64_t n) { return fermion::Modes::count(n); }
  static fermion::NormalCmpntList op(std::uint64_t n, const Words& cre, const Words& ann) {
    return normal_op(n, cre, ann);
  }
  template <class CV>
  static auto mat_elem(const fermion::NormalCmpntList& op, const CV& oc, const States& bra, const CV& bc,
                       const States& ket, const CV& kc, PathChoice path) {
    return binding::ok_or_raise(fermion::mat_elem<CV>({op, oc}, {bra, bc}, {ket, kc}, path));
  }
};

// <bra| op |ket>; each list of coefficients may be shorter or longer than its
// words, as the arrays' may.
template <class Op, class VecCls>
Value<VecCls> mat_elem(std::uint64_t n, Words op_a, Words op_b, Vals<VecCls> op_coeffs, Words bra,
                       Vals<VecCls> bra_coeffs, Words ket, Vals<VecCls> ket_coeffs, std::string path) {
  // n is used both as the register size and as the width that states_of gives each row.
  const auto op = Op::op(n, op_a, op_b);
  const auto bra_list = states_of<typename Op::States>(Op::reg(n), n, bra);
  const auto ket_list = states_of<typename Op::States>(Op::reg(n), n, ket);
  // The three coefficient vectors are built at the call itself and live only until it returns.
  return Op::mat_elem(op, coeff_vec<VecCls>(op_coeffs), bra_list, coeff_vec<VecCls>(bra_coeffs), ket_list,
                      coeff_vec<VecCls>(ket_coeffs), path_of(path));
}

// The orthogonal projection's matrix, row-major.
template <class VecCls>
std::vector<Value<VecCls>> project_ortho(std::uint64_t n, Words x, Words z, Vals<VecCls> coeffs, Words states,
                                         std::string path) {
  using CV = typename VecCls::Payload;
  const auto op = Pauli::op(n, x, z);
  const CV oc = coeff_vec<VecCls>(coeffs);
  // The state list is built as a local so that it can be moved into the projection.
  auto list = states_of<qubit::QubitStateList>(Pauli::reg(n), n, states);
  // Only the matrix data is kept, in the row-major order the core returns.
  return binding::ok_or_raise(
             qubit::project_into_ortho_subspace<CV>({op, oc}, std::move(list), path_of(path)))
      .data;
}

// (H, S) of the non-orthogonal projection, each row-major; vector v is
// (vector_words[v], vector_coeffs[v]).
template <class VecCls>
std::tuple<std::vector<Value<VecCls>>, std::vector<Value<VecCls>>> project_nonortho(
    std::uint64_t n, Words x, Words z, Vals<VecCls> coeffs, std::vector<Words> vector_words,
    std::vector<Vals<VecCls>> vector_coeffs, std::string path) {
  using CV = typename VecCls::Payload;
  // Each vector needs exactly one coefficient list. Unequal counts stop at check rather than
  // raising a Python exception.
  check(vector_words.size() == vector_coeffs.size(), "vector words and coefficients of different counts");
  const auto op = Pauli::op(n, x, z);
  const CV oc = coeff_vec<VecCls>(coeffs);
  const std::size_t b = vector_words.size();
  std::vector<qubit::QubitStateList> lists;
  std::vector<CV> vecs;
  // Maps are sized up front, one per vector, so that each can be filled in place as its states
  // arrive.
  std::vector<CmpntMap> maps(b);
  for (std::size_t v = 0; v < b; ++v) {
    lists.push_back(states_of<qubit::QubitStateList>(Pauli::reg(n), n, vector_words[v]));
    vecs.push_back(coeff_vec<VecCls>(vector_coeffs[v]));
    // Unlike mat_elem's inputs, a vector's coefficient list may not be shorter than its states.
    // For example, 3 states with 2 coefficients fail this check.
    check(vecs[v].len() >= lists[v].len(), "vector coefficients shorter than its states");
    // Each vector's map is built from its own states only, so look-ups in one vector never see
    // another's rows.
    refresh_map(maps[v], lists[v]);
  }
  std::vector<qubit::QubitStateLincomb<const CV>> vectors;
  // The views are made only after lists and vecs have stopped growing, since a push_back can move
  // their elements to new storage.
  for (std::size_t v = 0; v < b; ++v) vectors.emplace_back(lists[v], vecs[v], maps[v]);
  auto [h, s] = binding::ok_or_raise(qubit::project_into_nonortho_subspace<CV>(
      {op, oc}, std::span<const qubit::QubitStateLincomb<const CV>>(vectors), path_of(path)));
  // The result is the pair (H, S), each reduced to its row-major data and moved out.
  return {std::move(h.data), std::move(s.data)};
}

using R = binding::RealVecClass;
using C = binding::ComplexVecClass;

}  // namespace

// Each entry is one template instance. R or C picks real or complex coefficients, and Pauli or
// Normal picks the operator kind.
const py::ClassBody& MatElemHooksClass::body() {
  static PyMethodDef methods[] = {
      py::method<"pauli_mat_elem_real(n, x, z, coeffs, bra, bra_coeffs, ket, ket_coeffs, path)", "",
                 &mat_elem<Pauli, R>>(),
      py::method<"pauli_mat_elem_complex(n, x, z, coeffs, bra, bra_coeffs, ket, ket_coeffs, path)", "",
                 &mat_elem<Pauli, C>>(),
      py::method<"normal_mat_elem_real(n, cre, ann, coeffs, bra, bra_coeffs, ket, ket_coeffs, path)", "",
                 &mat_elem<Normal, R>>(),
      py::method<"normal_mat_elem_complex(n, cre, ann, coeffs, bra, bra_coeffs, ket, ket_coeffs, path)", "",
                 &mat_elem<Normal, C>>(),
      py::method<"project_ortho_real(n, x, z, coeffs, states, path)", "", &project_ortho<R>>(),
      py::method<"project_ortho_complex(n, x, z, coeffs, states, path)", "", &project_ortho<C>>(),
      py::method<"project_nonortho_real(n, x, z, coeffs, vector_words, vector_coeffs, path)", "",
                 &project_nonortho<R>>(),
      py::method<"project_nonortho_complex(n, x, z, coeffs, vector_words, vector_coeffs, path)", "",
                 &project_nonortho<C>>(),
      py::end_methods,
  };
  static const py::ClassBody body{nullptr, methods};
  return body;
}

}  // namespace tolvane::testing
