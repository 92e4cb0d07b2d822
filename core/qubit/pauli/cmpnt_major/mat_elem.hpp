#pragma once

// A Pauli linear combination acting on qubit states: matrix elements between
// basis states and between state combinations, application to a state, and
// projections onto subspaces. Defined in mat_elem.cpp for the two
// coefficient kinds.
//
// A state combination uses as many terms as the smaller of its state count
// and its coefficient count; operator and states must lie on registers of one
// size (DifferentQubits otherwise).
//
// Matrix elements and projections visit only the pairs of states that some
// string connects, with the plain pair loop's bits (connected_pairs.hpp says
// when that holds); `path` forces the one or the other.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/container/array2d.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/connected_pairs.hpp"
#include "core/qubit/errors.hpp"
#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"
#include "core/qubit/state/cmpnt_list.hpp"
#include "core/qubit/state/lincomb.hpp"
#include "core/utils/path_choice.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// A sorted copy of an operator, its strings in runs by their first X word
// (FlipRuns): the strings able to connect two basis states (those whose X
// word is the two states' difference) form one run, found with one look-up.
template <PauliCoeffVec CV>
class PresortedOp {
 public:
  using value_type = typename CV::value_type;

  // Every string needs its coefficient (the call aborts otherwise).
  explicit PresortedOp(PauliLincomb<const CV> op);

  std::size_t n_qubit() const noexcept { return n_qubit_; }

  // <bra row b| op |ket row k>; the real instance gives the real part (it
  // skips the strings of odd phase). Only registers of at most 64 qubits have
  // elements here (the call aborts otherwise). The element of one pair as a
  // caller holding state lists asks for it; the sums here read words and
  // take basis_elem directly, with no row look-up or register check per pair.
  value_type basis_mat_elem(const QubitStateList& bra, std::size_t b, const QubitStateList& ket,
                            std::size_t k) const;

  // What the pair sums read (FlipRunOp): the runs, and the element within
  // the run r of strings whose X word is runs().words()[r] (bra ^ ket must be
  // that word). Unchecked: the pair walk reads it once per connected pair.
  const FlipRuns& runs() const noexcept { return runs_; }
  [[gnu::always_inline]] value_type run_elem(std::size_t r, std::uint64_t /*bra*/, std::uint64_t ket) const {
    return sum_run(r, ket);
  }
  // A pair's share, as the plain sum weighs it: elem (b k) for real
  // coefficients, (conj(b) k) elem for complex ones.
  static value_type weigh(value_type p, value_type elem) noexcept {
    if constexpr (std::is_same_v<value_type, Complex>) {
      return p * elem;
    } else {
      return elem * p;
    }
  }

 private:
  // One string as its element reads it: its Z word, and what it adds to the
  // sum of its run on a ket with an even or odd count of Z bits set, c i^e
  // with e = popcount(x & z) + 2 popcount(z & ket) mod 4 (the real instance
  // adds the real part: c, -c, or +0 for an odd phase, which leaves a sum
  // that starts at +0 as it is, such a sum being never -0). The first string
  // of a run holds its shares already added to +0, as the sum from zero
  // would make them.
  struct Term {
    std::uint64_t z;
    value_type share[2];
  };

  std::size_t n_qubit_;
  std::vector<Term> terms_;
  FlipRuns runs_;

  // The strings of run r, in sorted order, each with its phase on `ket`
  // (that of pauli_mat_elem_phase_word), summed from zero.
  [[gnu::always_inline]] value_type sum_run(std::size_t r, std::uint64_t ket) const {
    const Term* t = terms_.data();
    const std::size_t end = runs_.end(r);
    std::size_t i = runs_.begin(r);
    value_type sum = t[i].share[std::popcount(t[i].z & ket) & 1];
    for (++i; i < end; ++i) sum = sum + t[i].share[std::popcount(t[i].z & ket) & 1];
    return sum;
  }
};

// <bra| op |ket>: the sum over bra terms (outer) and ket terms of
// conj(b) k <bra state| op |ket state>; real: the element times b k, a sum
// starting at +0.0. Elements need an operator of at most 64 qubits.
template <PauliCoeffVec CV>
Result<typename CV::value_type, DifferentQubits> mat_elem(PauliLincomb<const CV> op,
                                                          QubitStateLincomb<const CV> bra,
                                                          QubitStateLincomb<const CV> ket,
                                                          PathChoice path = PathChoice::Auto);

// Adds op |state> into `out` (operator term outer, state term inner): each
// image with (i^e p) s, or ((re_e p) s, (im_e p) s) for real coefficients.
// `out` is not cleared first. Rows of any width. `path` forces the output's
// look-up: the map (Plain) or a dense table of basis states (Fast, on
// registers of at most 30 qubits); the results are the same.
template <PauliCoeffVec CV>
Status<DifferentQubits> apply_to_state(PauliLincomb<const CV> op, QubitStateLincomb<const CV> state,
                                       QubitStateLincomb<ComplexVec> out, PathChoice path = PathChoice::Auto);

// M[l][c] = <state l| op |state c> over distinct basis states; a repeated
// state gives NonOrthogonalSubspace. An operator whose coefficients are all
// real (imaginary parts exactly 0; a NaN is not) is taken as Hermitian and
// only the entries on and below the diagonal are computed.
template <PauliCoeffVec CV>
Result<Array2D<typename CV::value_type>, ProjectionError> project_into_ortho_subspace(
    PauliLincomb<const CV> op, QubitStateList states, PathChoice path = PathChoice::Auto);

// (H, S): H[l][c] = <v_l| op |v_c> and S[l][c] = <v_l|v_c> for any state
// vectors (each with its map, which the overlap looks states up in); H is
// mirrored under the same rule as the orthogonal projection, S always (its
// entries above the diagonal conjugate those below).
template <PauliCoeffVec CV>
Result<std::pair<Array2D<typename CV::value_type>, Array2D<typename CV::value_type>>, DifferentQubits>
project_into_nonortho_subspace(PauliLincomb<const CV> op,
                               std::span<const QubitStateLincomb<const CV>> vectors,
                               PathChoice path = PathChoice::Auto);

}  // namespace tolvane::qubit
