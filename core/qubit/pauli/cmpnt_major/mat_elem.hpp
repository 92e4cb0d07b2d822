#pragma once

// A Pauli linear combination acting on qubit states: matrix elements between
// basis states and between state combinations, application to a state, and
// projections onto subspaces.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/container/array2d.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/qubit/mode.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"
#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"
#include "core/qubit/pauli/cmpnt_major/sort.hpp"
#include "core/qubit/pauli/cmpnt_major/terms.hpp"
#include "core/qubit/state/cmpnt_list.hpp"
#include "core/qubit/state/lincomb.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

namespace mat_elem_detail {

inline std::uint64_t first_word(std::span<const std::uint64_t> row) noexcept {
  return row.empty() ? 0 : row[0];
}
inline Complex conj(Complex c) noexcept { return {c.re, -c.im}; }
inline double conj(double c) noexcept { return c; }

// Operator and states must have registers of one size; a wider operator
// would write past a state's row.
inline Status<DifferentQubits> same_size(std::size_t a, std::size_t b) {
  if (a != b) return err(DifferentQubits{});
  return {};
}

}  // namespace mat_elem_detail

// A sorted copy of an operator, indexed by the first X word of its strings:
// the strings able to connect two basis states (those whose X word is the
// two states' difference) form one run, found with one look-up.
template <PauliCoeffVec CV>
class PresortedOp {
 public:
  using value_type = typename CV::value_type;
  static constexpr bool is_complex = std::is_same_v<value_type, Complex>;

  // Every string needs its coefficient (the call aborts otherwise).
  PresortedOp(const CmpntList& op, const CV& coeffs) : n_qubit_(op.n_qubit()) {
    check(coeffs.len() >= op.len(), "operator coefficient vector shorter than its list of strings");
    CmpntList sorted = op.clone();
    CV sorted_coeffs = coeffs;
    lexicographic_sort(sorted, sorted_coeffs, true);
    const std::size_t n = sorted.len();
    x_.resize(n);
    z_.resize(n);
    c_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      x_[i] = mat_elem_detail::first_word(sorted.x_part().row(i));
      z_[i] = mat_elem_detail::first_word(sorted.z_part().row(i));
      c_[i] = sorted_coeffs.get(i);
      if (i == 0 || x_[i] != x_[i - 1]) {
        check(i == 0 || x_[i] > x_[i - 1], "sorted operator strings out of order");
        x_index_.insert_new(x_[i], i);
      }
    }
  }

  std::size_t n_qubit() const noexcept { return n_qubit_; }

  // <bra row b| op |ket row k>; the real instance gives the real part (it
  // skips the strings of odd phase). Only registers of at most 64 qubits have
  // elements here (the call aborts otherwise).
  value_type basis_mat_elem(const QubitStateList& bra, std::size_t b, const QubitStateList& ket,
                            std::size_t k) const {
    check(n_qubit_ <= 64, "matrix elements need an operator of at most 64 qubits");
    const std::uint64_t ket_word = mat_elem_detail::first_word(ket.row(k));
    const std::uint64_t x = mat_elem_detail::first_word(bra.row(b)) ^ ket_word;
    value_type sum{};
    const std::size_t* start = x_index_.find(x);
    if (!start) return sum;
    for (std::size_t i = *start; i < x_.size() && x_[i] == x; ++i) {
      const std::uint8_t e = pauli_mat_elem_phase_word(x_[i], z_[i], ket_word);
      if constexpr (is_complex) {
        sum = sum + c_[i] * phase_complex(e);
      } else {
        if (e == 0) sum = sum + c_[i];
        if (e == 2) sum = sum + -c_[i];
      }
    }
    return sum;
  }

 private:
  std::size_t n_qubit_;
  std::vector<std::uint64_t> x_;
  std::vector<std::uint64_t> z_;
  std::vector<value_type> c_;
  detail::FlatIndexTable x_index_;
};

namespace mat_elem_detail {

template <PauliCoeffVec CV>
typename CV::value_type vector_elem(const PresortedOp<CV>& pre, const QubitStateList& bra,
                                    const CV& bra_coeffs, const QubitStateList& ket, const CV& ket_coeffs) {
  using V = typename CV::value_type;
  const std::size_t n_bra = std::min(bra.len(), bra_coeffs.len());
  const std::size_t n_ket = std::min(ket.len(), ket_coeffs.len());
  V sum{};
  for (std::size_t i = 0; i < n_bra; ++i) {
    const V b = bra_coeffs.get(i);
    for (std::size_t j = 0; j < n_ket; ++j) {
      const V elem = pre.basis_mat_elem(bra, i, ket, j);
      if constexpr (std::is_same_v<V, Complex>) {
        sum = sum + (conj(b) * ket_coeffs.get(j)) * elem;
      } else {
        sum = sum + elem * (b * ket_coeffs.get(j));
      }
    }
  }
  return sum;
}

// Whether the projections may mirror: every coefficient's imaginary part is
// exactly zero (a NaN is not), as for a Hermitian operator.
template <PauliCoeffVec CV>
bool mirrors(const CmpntList& op, const CV& op_coeffs) {
  if constexpr (std::is_same_v<typename CV::value_type, Complex>) {
    const std::size_t n = std::min(op.len(), op_coeffs.len());
    for (std::size_t i = 0; i < n; ++i)
      if (!(op_coeffs.get(i).im == 0.0)) return false;
  }
  return true;
}

}  // namespace mat_elem_detail

template <PauliCoeffVec CV>
Result<typename PauliLincomb<CV>::value_type, DifferentQubits> PauliLincomb<CV>::mat_elem(
    const CmpntList& op, const CV& op_coeffs, const QubitStateList& bra, const CV& bra_coeffs,
    const QubitStateList& ket, const CV& ket_coeffs) {
  TOLVANE_TRY(mat_elem_detail::same_size(op.n_qubit(), bra.n_qubit()));
  TOLVANE_TRY(mat_elem_detail::same_size(op.n_qubit(), ket.n_qubit()));
  const PresortedOp<CV> pre(op, op_coeffs);
  return mat_elem_detail::vector_elem(pre, bra, bra_coeffs, ket, ket_coeffs);
}

template <PauliCoeffVec CV>
Status<DifferentQubits> PauliLincomb<CV>::apply_to_state(const CmpntList& op, const CV& op_coeffs,
                                                         const QubitStateList& state, const CV& state_coeffs,
                                                         QubitStateList& out, ComplexVec& out_coeffs,
                                                         CmpntMap& out_map) {
  TOLVANE_TRY(mat_elem_detail::same_size(op.n_qubit(), state.n_qubit()));
  TOLVANE_TRY(mat_elem_detail::same_size(op.n_qubit(), out.n_qubit()));
  check(&out != &state, "a state cannot be acted on into itself");
  QubitStateList scratch = QubitStateList::zero_state(state.qubits());
  Lincomb<QubitStateList, ComplexVec> lc(out, out_coeffs, out_map);
  const std::size_t n_op = std::min(op.len(), op_coeffs.len());
  const std::size_t n_state = std::min(state.len(), state_coeffs.len());
  for (std::size_t p = 0; p < n_op; ++p) {
    const value_type c = op_coeffs.get(p);
    for (std::size_t s = 0; s < n_state; ++s) {
      const std::uint8_t e = QubitStateList::apply_pauli_into(scratch, 0, op, p, state, s);
      lc.add_term(scratch.cmpnt_words(0), phase_times(e, c, state_coeffs.get(s)));
    }
  }
  return {};
}

template <PauliCoeffVec CV>
Result<Array2D<typename PauliLincomb<CV>::value_type>, ProjectionError>
PauliLincomb<CV>::project_into_ortho_subspace(const CmpntList& op, const CV& op_coeffs,
                                              QubitStateList states) {
  TOLVANE_TRY(mat_elem_detail::same_size(op.n_qubit(), states.n_qubit()));
  if (!states_are_distinct(states)) return err(NonOrthogonalSubspace{});
  const std::size_t n = states.len();
  Array2D<value_type> m = Array2D<value_type>::zeros(n, n);
  const PresortedOp<CV> pre(op, op_coeffs);
  const bool mirror = mat_elem_detail::mirrors(op, op_coeffs);
  for (std::size_t l = 0; l < n; ++l)
    for (std::size_t c = 0; c < n && (!mirror || c <= l); ++c) {
      m.at(l, c) = pre.basis_mat_elem(states, l, states, c);
      if (mirror && c != l) m.at(c, l) = mat_elem_detail::conj(m.at(l, c));
    }
  return m;
}

template <PauliCoeffVec CV>
Result<
    std::pair<Array2D<typename PauliLincomb<CV>::value_type>, Array2D<typename PauliLincomb<CV>::value_type>>,
    DifferentQubits>
PauliLincomb<CV>::project_into_nonortho_subspace(const CmpntList& op, const CV& op_coeffs,
                                                 std::span<const QubitStateLincomb<CV>> vectors) {
  for (const QubitStateLincomb<CV>& v : vectors)
    TOLVANE_TRY(mat_elem_detail::same_size(op.n_qubit(), v.cmpnts().n_qubit()));
  const std::size_t b = vectors.size();
  Array2D<value_type> h = Array2D<value_type>::zeros(b, b);
  Array2D<value_type> s = Array2D<value_type>::zeros(b, b);
  const PresortedOp<CV> pre(op, op_coeffs);
  const bool mirror = mat_elem_detail::mirrors(op, op_coeffs);
  for (std::size_t l = 0; l < b; ++l)
    for (std::size_t c = 0; c < b && (!mirror || c <= l); ++c) {
      const QubitStateLincomb<CV>& vl = vectors[l];
      const QubitStateLincomb<CV>& vc = vectors[c];
      h.at(l, c) = mat_elem_detail::vector_elem(pre, vl.cmpnts(), vl.coeffs(), vc.cmpnts(), vc.coeffs());
      s.at(l, c) = vl.vdot(vc.cmpnts(), vc.coeffs());
      if (c != l) {
        s.at(c, l) = mat_elem_detail::conj(s.at(l, c));
        if (mirror) h.at(c, l) = mat_elem_detail::conj(h.at(l, c));
      }
    }
  return std::pair{std::move(h), std::move(s)};
}

}  // namespace tolvane::qubit
