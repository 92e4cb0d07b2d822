#include "binding/testing/apply_hooks.hpp"

#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "binding/container/coeffs.hpp"
#include "binding/fermion/errors.hpp"
#include "binding/qubit/errors.hpp"
#include "binding/testing/word_ops.hpp"
#include "binding/utils.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/fermion/operator/normal/cmpnt_major/mat_elem.hpp"
#include "core/qubit/pauli/cmpnt_major/mat_elem.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/path_choice.hpp"

namespace tolvane::testing {

namespace {

using binding::ok_or_raise;

// The output after the call: its words, its coefficients, and whether its
// map counts its states and finds each (at its own place, or at an equal
// state where the output holds one twice).
template <class L, class V>
auto output_of(const L& list, const V& coeffs, const CmpntMap& map) {
  std::vector<std::uint64_t> words(list.len());
  bool in_step = map.count() == list.len();
  for (std::size_t i = 0; i < list.len(); ++i) {
    words[i] = list.first_word(i);
    const std::optional<std::size_t> j = find_cmpnt(list, map, list.cmpnt_words(i));
    in_step = in_step && j && CmpntWords::eq(list.cmpnt_words(*j), list.cmpnt_words(i));
  }
  return std::tuple{words, coeffs.values(), in_step};
}

// The state and the output (holding its terms, its map made from them) on
// empty lists `in` and `out` of the operator's register, `apply(state,
// output view)` run on them, and the output after it.
template <class CV, class OutCV, class L, class Coeff, class OutCoeff, class Apply>
auto apply_on(L in, L out, std::uint64_t n_bit, const std::vector<std::uint64_t>& states,
              const std::vector<Coeff>& state_coeffs, const std::vector<std::uint64_t>& out_states,
              const std::vector<OutCoeff>& out_coeffs, Apply&& apply) {
  fill_rows(in, n_bit, states);
  fill_rows(out, n_bit, out_states);
  CmpntMap map;
  refresh_map(map, out);
  const CV in_c = vec_of<CV>(state_coeffs);
  OutCV out_c = vec_of<OutCV>(out_coeffs);
  ok_or_raise(apply(Lincomb<const L, const CV>(in, in_c), Lincomb<L, OutCV>(out, out_c, map)));
  return output_of(out, out_c, map);
}

// The Pauli operator of X and Z words and coefficients (complex, or real:
// Coeff is double) applied to a state into an output already holding terms.
template <class Coeff>
auto pauli(std::uint64_t n_qubit, std::vector<std::uint64_t> x, std::vector<std::uint64_t> z,
           std::vector<Coeff> coeffs, std::vector<std::uint64_t> states, std::vector<Coeff> state_coeffs,
           std::vector<std::uint64_t> out_states, std::vector<std::complex<double>> out_coeffs, std::string path) {
  using CV = std::conditional_t<std::is_same_v<Coeff, double>, RealVec, ComplexVec>;
  const qubit::CmpntList op = pauli_op(n_qubit, x, z);
  const qubit::Qubits& qubits = op.qubits();
  const CV op_c = vec_of<CV>(coeffs);
  return apply_on<CV, ComplexVec>(qubit::QubitStateList(qubits), qubit::QubitStateList(qubits), n_qubit, states,
                                  state_coeffs, out_states, out_coeffs, [&](auto in, auto out) {
                                    return qubit::apply_to_state<CV>({op, op_c}, in, out, path_of(path));
                                  });
}

// The normal-ordered operator of creation and annihilation words likewise;
// real coefficients give a real output.
template <class Coeff>
auto fermion(std::uint64_t n_mode, std::vector<std::uint64_t> cre, std::vector<std::uint64_t> ann,
             std::vector<Coeff> coeffs, std::vector<std::uint64_t> states, std::vector<Coeff> state_coeffs,
             std::vector<std::uint64_t> out_states, std::vector<Coeff> out_coeffs, std::string path) {
  using CV = std::conditional_t<std::is_same_v<Coeff, double>, RealVec, ComplexVec>;
  const fermion::NormalCmpntList op = normal_op(n_mode, cre, ann);
  const fermion::Modes modes = op.modes();
  const CV op_c = vec_of<CV>(coeffs);
  return apply_on<CV, CV>(fermion::FermionStateList(modes), fermion::FermionStateList(modes), n_mode, states,
                          state_coeffs, out_states, out_coeffs, [&](auto in, auto out) {
                            return fermion::apply_to_state<CV>({op, op_c}, in, out, path_of(path));
                          });
}

}  // namespace

const py::ClassBody& ApplyHooksClass::body() {
  static PyMethodDef methods[] = {
      py::method<"pauli(n_qubit, x, z, coeffs, states, state_coeffs, out_states, out_coeffs, path)", "",
                 &pauli<std::complex<double>>>(),
      py::method<"pauli_real(n_qubit, x, z, coeffs, states, state_coeffs, out_states, out_coeffs, path)", "",
                 &pauli<double>>(),
      py::method<"fermion(n_mode, cre, ann, coeffs, states, state_coeffs, out_states, out_coeffs, path)", "",
                 &fermion<std::complex<double>>>(),
      py::method<"fermion_real(n_mode, cre, ann, coeffs, states, state_coeffs, out_states, out_coeffs, path)",
                 "", &fermion<double>>(),
      py::end_methods,
  };
  static const py::ClassBody body{nullptr, methods};
  return body;
}

}  // namespace tolvane::testing
