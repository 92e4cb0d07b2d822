/*
 * Evaluates a Pauli operator against qubit states: single matrix elements, the operator applied to
 * a state combination, and the operator projected onto a set of basis states or of state
 * combinations. Every entry point first checks that the operator and the states have the same
 * qubit count. All but apply_to_state build a PresortedOp, which sorts a copy of the operator,
 * keeps per string its Z word and its coefficient times two phases, and feeds basis_elem, pair_sum
 * or run_elem. Those read only each row's first word, so check_one_word guards them whenever the
 * states have terms. apply_to_state goes through add_state_images, with full rows above one word
 * and flat words otherwise.
 */
#include "core/qubit/pauli/cmpnt_major/mat_elem.hpp"

#include <algorithm>
#include <optional>

#include "core/container/word_iters/state_images.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"
#include "core/qubit/pauli/cmpnt_major/sort.hpp"
#include "core/qubit/pauli/cmpnt_major/terms.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::qubit {

namespace {

// Operator and states must have registers of one size; a wider operator
// would write past a state's row.
Status<DifferentQubits> same_size(std::size_t a, std::size_t b) {
  // Only the counts are compared.
  if (a != b) return err(DifferentQubits{});
  return {};
}

// A state combination as one side of a pair sum.
template <PauliCoeffVec CV>
PairSide<typename CV::value_type> pair_side(QubitStateLincomb<const CV> v) {
  return pair_side_of(v, v.list().n_qubit());
}

// Whether the projections may mirror: every coefficient's imaginary part is
// exactly zero (a NaN is not), as for a Hermitian operator.
template <PauliCoeffVec CV>
bool mirrors(PauliLincomb<const CV> op) {
  // Real coefficients have no imaginary part, so only complex ones are scanned; the negated test
  // makes a NaN imaginary part refuse mirroring.
  if constexpr (std::is_same_v<typename CV::value_type, Complex>) {
    const std::size_t n = op.n_term();
    for (std::size_t i = 0; i < n; ++i)
      if (!(op.coeffs().get(i).im == 0.0)) return false;
  }
  return true;
}

}  // namespace

template <PauliCoeffVec CV>
PresortedOp<CV>::PresortedOp(PauliLincomb<const CV> op) : n_qubit_(op.list().n_qubit()) {
  // Aborts unless every string has a coefficient, since the loops below read one coefficient per
  // string.
  check(op.coeffs().len() >= op.list().len(), "operator coefficient vector shorter than its list of strings");
  // String and coefficient copies are sorted together, so each coefficient stays with its string
  // and the caller's operator keeps its order.
  CmpntList sorted = op.list().clone();
  CV sorted_coeffs = op.coeffs();
  lexicographic_sort(sorted, sorted_coeffs, true);
  const std::size_t n = sorted.len();
  std::vector<std::uint64_t> xs(n);
  for (std::size_t i = 0; i < n; ++i) xs[i] = first_word(sorted.x_part().row(i));
  runs_ = FlipRuns(xs);
  terms_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t x = xs[i];
    const std::uint64_t z = first_word(sorted.z_part().row(i));
    const value_type c = sorted_coeffs.get(i);
    // Marks the first string of each stretch of equal X words in sorted order.
    const bool starts_run = i == 0 || x != xs[i - 1];
    terms_[i].z = z;
    for (std::uint8_t odd = 0; odd < 2; ++odd) {
      // The exponent is taken mod 4, with odd adding 2 (a factor -1): a base exponent of 3 gives 3
      // for odd = 0 and (3 + 2) & 3 = 1 for odd = 1.
      const auto e = static_cast<std::uint8_t>((pauli_mat_elem_phase_word(x, z, 0) + 2 * odd) & 3);
      value_type share{};
      if constexpr (std::is_same_v<value_type, Complex>) {
        share = c * phase_complex(e);
      } else if (e == 2) {
        share = -c;
      } else if (e == 0) {
        share = c;
      }
      // The first share of a run is added to a fresh zero, so it carries the sign that a sum begun
      // at zero would give it.
      terms_[i].share[odd] = starts_run ? value_type{} + share : share;
    }
  }
}

template <PauliCoeffVec CV>
typename PresortedOp<CV>::value_type PresortedOp<CV>::basis_mat_elem(const QubitStateList& bra, std::size_t b,
                                                                     const QubitStateList& ket,
                                                                     std::size_t k) const {
  // Aborts on registers wider than one word, since only first words are compared.
  check_one_word(n_qubit_, "a matrix element");
  return basis_elem(*this, first_word(bra.row(b)), first_word(ket.row(k)));
}

template <PauliCoeffVec CV>
Result<typename CV::value_type, DifferentQubits> mat_elem(PauliLincomb<const CV> op,
                                                          QubitStateLincomb<const CV> bra,
                                                          QubitStateLincomb<const CV> ket, PathChoice path) {
  // Checked before PresortedOp is built, so a mismatch costs no sort.
  TOLVANE_TRY(same_size(op.list().n_qubit(), bra.list().n_qubit()));
  TOLVANE_TRY(same_size(op.list().n_qubit(), ket.list().n_qubit()));
  const PresortedOp<CV> pre(op);
  // The one-word limit applies only when both sides have terms.
  if (bra.n_term() != 0 && ket.n_term() != 0) check_one_word(op.list().n_qubit(), "mat_elem");
  PairSide<typename CV::value_type> ket_side = pair_side<CV>(ket);
  return pair_sum(pre, pair_side<CV>(bra), ket_side, path);
}

template <PauliCoeffVec CV>
Status<DifferentQubits> apply_to_state(PauliLincomb<const CV> op, QubitStateLincomb<const CV> state,
                                       QubitStateLincomb<ComplexVec> out, PathChoice path) {
  using V = typename CV::value_type;
  const QubitStateList& in = state.list();
  TOLVANE_TRY(same_size(op.list().n_qubit(), in.n_qubit()));
  TOLVANE_TRY(same_size(op.list().n_qubit(), out.list().n_qubit()));
  // Images are added to out while in is still being read, so the two must be different lists.
  check(&out.list() != &in, "a state cannot be acted on into itself");
  const std::size_t n_op = op.n_term();
  const std::size_t n_state = state.n_term();
  const std::size_t n_word = in.bits().n_word();
  const CmpntList& ops = op.list();
  // Wider registers write each image over all n_word words; the returned exponent sets the phase
  // of c times the state's coefficient.
  if (n_word > 1) {
    add_state_images(out, n_op, n_state, in.n_qubit(), path, [&](std::size_t p) {
      return [&, x = ops.x_part().row(p).data(), z = ops.z_part().row(p).data(), c = op.coeffs().get(p)](
                 std::size_t s, std::uint64_t* row) {
        const std::uint8_t e = apply_pauli_rows(row, in.row(s).data(), x, z, n_word);
        return std::optional<Complex>(phase_times(e, c, state.coeffs().get(s)));
      };
    });
    return {};
  }
  // One word or none (read as 0): operator and state read once into flat
  // words, each image one exclusive-or and one phase. The factor i^e p of
  // each term and phase is formed once, as (i^e p) s forms it first.
  std::vector<std::uint64_t> x(n_op), z(n_op), ket(n_state);
  // Four entries per term: phased[4p + e] is i^e c_p, so term 2 with exponent 3 reads phased[11].
  std::vector<Complex> phased(4 * n_op);
  std::vector<V> d(n_state);
  for (std::size_t p = 0; p < n_op; ++p) {
    x[p] = first_word(ops.x_part().row(p));
    z[p] = first_word(ops.z_part().row(p));
    for (std::uint8_t e = 0; e < 4; ++e) phased[4 * p + e] = phase_times(e, op.coeffs().get(p));
  }
  for (std::size_t s = 0; s < n_state; ++s) {
    ket[s] = in.first_word(s);
    d[s] = state.coeffs().get(s);
  }
  add_state_images(out, n_op, n_state, in.n_qubit(), path, [&](std::size_t p) {
    return [xp = x[p], zp = z[p], f = &phased[4 * p], kets = ket.data(), ds = d.data()](std::size_t s,
                                                                                        std::uint64_t* row) {
      // apply_pauli_rows writes the image word and returns the exponent that indexes this term's
      // four factors.
      const Complex fe = f[apply_pauli_rows(row, &kets[s], &xp, &zp, 1)];
      if constexpr (std::is_same_v<V, Complex>) {
        return std::optional<Complex>(fe * ds[s]);
      } else {
        // A real state coefficient scales both parts directly, with no complex product.
        return std::optional<Complex>(Complex{fe.re * ds[s], fe.im * ds[s]});
      }
    };
  });
  return {};
}

template <PauliCoeffVec CV>
Result<Array2D<typename CV::value_type>, ProjectionError> project_into_ortho_subspace(
    PauliLincomb<const CV> op, QubitStateList states, PathChoice path) {
  using V = typename CV::value_type;
  TOLVANE_TRY(same_size(op.list().n_qubit(), states.n_qubit()));
  const std::size_t n = states.len();
  // The n x n result is had before the rows are scanned for repeats, so a
  // subspace too large for its result is refused at once.
  Array2D<V> m = Array2D<V>::with_capacity(n, n);
  // A repeated state is refused before any element is computed.
  if (!states_are_distinct(states)) return err(NonOrthogonalSubspace{});
  m.fill_zeros(n, n);
  const PresortedOp<CV> pre(op);
  // With mirroring, only the lower triangle c <= l is computed, and the upper one is its
  // conjugate.
  const bool mirror = mirrors<CV>(op);
  if (n != 0) check_one_word(op.list().n_qubit(), "project_into_ortho_subspace");
  std::vector<std::uint64_t> words(n);
  for (std::size_t l = 0; l < n; ++l) words[l] = states.first_word(l);
  const std::span<const std::uint64_t> flips = pre.runs().words();
  // When walks declines, every pair (or the lower half) is evaluated directly by basis_elem.
  if (!walks(path, n, n, flips.size())) {
    for (std::size_t l = 0; l < n; ++l)
      for (std::size_t c = 0; c < n && (!mirror || c <= l); ++c) {
        m.at(l, c) = basis_elem(pre, words[l], words[c]);
        if (mirror && c != l) m.at(c, l) = conj(m.at(l, c));
      }
    return m;
  }
  // The unconnected entries keep the +0 they were made with, as the loop
  // writes them; distinct states find at most one column per string run.
  const WordIndex index(words, states.n_qubit());
  index.with_lookup([&](auto lookup) {
    for (std::size_t l = 0; l < n; ++l)
      for (std::size_t r = 0; r < flips.size(); ++r) {
        // words[l] ^ flips[r] is the state that run r reaches from state l; kNone means that state
        // is not in the set.
        const std::size_t c = lookup.first(words[l] ^ flips[r]);
        if (c != WordIndex::kNone && (!mirror || c <= l)) m.at(l, c) = pre.run_elem(r, words[l], words[c]);
      }
  });
  // Mirrored copies of every entry, the zeros too (their conjugate is +0-0i).
  if (mirror)
    for (std::size_t l = 0; l < n; ++l)
      for (std::size_t c = 0; c < l; ++c) m.at(c, l) = conj(m.at(l, c));
  return m;
}

template <PauliCoeffVec CV>
Result<std::pair<Array2D<typename CV::value_type>, Array2D<typename CV::value_type>>, DifferentQubits>
project_into_nonortho_subspace(PauliLincomb<const CV> op,
                               std::span<const QubitStateLincomb<const CV>> vectors, PathChoice path) {
  using V = typename CV::value_type;
  // Every vector is checked before any work is done.
  for (const QubitStateLincomb<const CV>& v : vectors)
    TOLVANE_TRY(same_size(op.list().n_qubit(), v.list().n_qubit()));
  const std::size_t b = vectors.size();
  // h holds the operator's elements, s the overlaps of the vectors.
  Array2D<V> h = Array2D<V>::zeros(b, b);
  Array2D<V> s = Array2D<V>::zeros(b, b);
  const PresortedOp<CV> pre(op);
  const bool mirror = mirrors<CV>(op);
  // Each vector's words and ket index are made once for all its pairs.
  std::vector<PairSide<V>> sides;
  sides.reserve(b);
  for (const QubitStateLincomb<const CV>& v : vectors) {
    // Only vectors with terms are held to one word.
    if (v.n_term() != 0) check_one_word(op.list().n_qubit(), "project_into_nonortho_subspace");
    sides.push_back(pair_side<CV>(v));
  }
  for (std::size_t l = 0; l < b; ++l)
    for (std::size_t c = 0; c < b && (!mirror || c <= l); ++c) {
      h.at(l, c) = pair_sum(pre, sides[l], sides[c], path);
      s.at(l, c) = vdot(vectors[l], vectors[c]);
      if (c != l) {
        s.at(c, l) = conj(s.at(l, c));
        if (mirror) h.at(c, l) = conj(h.at(l, c));
      }
    }
  return std::pair{std::move(h), std::move(s)};
}

// Explicit instantiations for real and complex coefficients, the two kinds PauliCoeffVec admits.
#define TOLVANE_PAULI_MAT_ELEM(CV)                                                                         \
  template class PresortedOp<CV>;                                                                          \
  template Result<CV::value_type, DifferentQubits> mat_elem<CV>(                                           \
      PauliLincomb<const CV>, QubitStateLincomb<const CV>, QubitStateLincomb<const CV>, PathChoice);       \
  template Status<DifferentQubits> apply_to_state<CV>(PauliLincomb<const CV>, QubitStateLincomb<const CV>, \
                                                      QubitStateLincomb<ComplexVec>, PathChoice);          \
  template Result<Array2D<CV::value_type>, ProjectionError> project_into_ortho_subspace<CV>(               \
      PauliLincomb<const CV>, QubitStateList, PathChoice);                                                 \
  template Result<std::pair<Array2D<CV::value_type>, Array2D<CV::value_type>>, DifferentQubits>            \
      project_into_nonortho_subspace<CV>(PauliLincomb<const CV>,                                           \
                                         std::span<const QubitStateLincomb<const CV>>, PathChoice);
TOLVANE_PAULI_MAT_ELEM(RealVec)
TOLVANE_PAULI_MAT_ELEM(ComplexVec)
#undef TOLVANE_PAULI_MAT_ELEM

}  // namespace tolvane::qubit
