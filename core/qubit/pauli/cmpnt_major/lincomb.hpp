#pragma once

// Pauli linear combinations: a Pauli list, one coefficient per string and the
// list's component map, with their product, sparse terms, commutation test
// and sparse matrix.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/container/array2d.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/index_error.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/qubit/mode.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"
#include "core/qubit/pauli/cmpnt_major/terms.hpp"
#include "core/qubit/state/cmpnt_list.hpp"
#include "core/qubit/state/lincomb.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/csr.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// The coefficient vectors of Pauli linear combinations.
template <class V>
concept PauliCoeffVec = std::is_same_v<V, RealVec> || std::is_same_v<V, ComplexVec>;

template <PauliCoeffVec CV>
struct PauliLincomb;

// Why a subspace projection was refused (defined with the projections).
struct ProjectionError;

// The number operators counting the qubits that are 1 at the given positions.
template <PauliCoeffVec CV, class Positions>
Result<PauliLincomb<CV>, OutOfBounds> number_operator(Qubits qubits, const Positions& positions);
template <PauliCoeffVec CV>
PauliLincomb<CV> total_number_operator(const Qubits& qubits);
template <PauliCoeffVec CV>
PauliLincomb<CV> odd_number_operator(const Qubits& qubits);

namespace pauli_lincomb_detail {

// Adds (x, z) with coefficient c to a list of one-word strings, exactly as
// the generic add-term step does (sum into an equal string, append a new one,
// remove an exact-zero sum by moving the last term into its place), without
// building word views: `hash`, the hash of the pair, serves the look-up, the
// insertion and a removal. Going through the generic step instead makes the
// one-word product about a quarter slower, hence this copy of its logic.
inline void add_term_one_word(CmpntList& list, ComplexVec& coeffs, CmpntMap& map, std::uint64_t x,
                              std::uint64_t z, std::uint64_t hash, Complex c) {
  const auto same = [&](std::size_t i) {
    return list.x_part().row(i)[0] == x && list.z_part().row(i)[0] == z;
  };
  std::optional<std::size_t> found;
  const MapLookup r = map.lookup(hash);
  if (r.is_single()) {
    if (same(r.index)) found = r.index;
  } else if (r.is_multi()) {
    for (const std::size_t i : r.indices)
      if (same(i)) {
        found = i;
        break;
      }
  }
  std::size_t index;
  std::uint64_t stored_hash = hash;
  if (found) {
    index = *found;
    coeffs.set(index, coeffs.get(index) + c);
  } else {
    const std::size_t n = list.len();
    list.resize(n + 1);
    const CmpntWordsMut w = list.cmpnt_words_mut(n);
    w.first[0] = x;
    w.second[0] = z;
    // The map's count names the new component; in step with the list it is n.
    index = map.count();
    if (index != n) stored_hash = cmpnt_hash(list.cmpnt_words(index));
    check(map.insert(stored_hash, index),
          "component map refused a new component: map not in step with its list");
    if (index == n && coeffs.len() == n) {
      coeffs.push(c);
    } else {
      coeffs.resize(list.len());
      coeffs.set(index, c);
    }
  }
  if (is_zero(coeffs.get(index)) && CmpntSet<CmpntList>(list, map).remove_hashed(index, stored_hash))
    coeffs.swap_remove(index);
}

inline std::uint64_t first_word(std::span<const std::uint64_t> row) noexcept {
  return row.empty() ? 0 : row[0];
}

}  // namespace pauli_lincomb_detail

// A Pauli linear combination on one register. `CV` is the coefficient kind of
// the operands (real or complex); products are always written with complex
// coefficients. An operand uses as many terms as the smaller of its string
// count and its coefficient count.
template <PauliCoeffVec CV>
struct PauliLincomb {
  using value_type = typename CV::value_type;
  static constexpr bool is_complex = std::is_same_v<value_type, Complex>;

  CmpntList cmpnts;
  CV coeffs;
  CmpntMap map;

  // An empty combination on the register.
  explicit PauliLincomb(Qubits qubits) : cmpnts(std::move(qubits)) {}

  std::size_t len() const noexcept { return cmpnts.len(); }

  // out = lhs rhs: `out` is cleared, then every product string (lhs term
  // outer, rhs term inner) is added with i^k l r. All three registers must be
  // equal, else DifferentQubits and `out` is untouched. `out` must be another
  // object than the operands.
  static Status<DifferentQubits> mul_into(CmpntList& out, ComplexVec& out_coeffs, CmpntMap& out_map,
                                          const CmpntList& lhs, const CV& lhs_coeffs, const CmpntList& rhs,
                                          const CV& rhs_coeffs) {
    TOLVANE_TRY(same_qubits3(out, lhs, rhs));
    check(&out != &lhs && &out != &rhs, "the product cannot be written into one of its operands");
    out.resize(0);
    out_coeffs.resize(0);
    out_map.clear();
    const std::size_t n_lhs = std::min(lhs.len(), lhs_coeffs.len());
    const std::size_t n_rhs = std::min(rhs.len(), rhs_coeffs.len());
    if (n_lhs == 0 || n_rhs == 0) return {};

    if (lhs.n_word() == 1) {
      // Registers of 1 to 64 qubits: the operands' words are read once into
      // flat arrays and each product is two XORs and one phase.
      std::vector<std::uint64_t> rx(n_rhs), rz(n_rhs);
      std::vector<value_type> rc(n_rhs);
      for (std::size_t j = 0; j < n_rhs; ++j) {
        rx[j] = rhs.x_part().row(j)[0];
        rz[j] = rhs.z_part().row(j)[0];
        rc[j] = rhs_coeffs.get(j);
      }
      // The map look-ups are mostly cache misses, so products are formed and
      // hashed kAhead pairs before they are added and their home slots are
      // prefetched meanwhile. Pairs are still added one at a time in the
      // lhs-outer order: only the hashing moves earlier.
      constexpr std::size_t kAhead = 16;
      struct Pending {
        std::uint64_t x, z, hash;
        Complex c;
      };
      Pending ring[kAhead];
      std::size_t ia = 0, ja = 0;  // the next pair to form
      std::uint64_t lx = lhs.x_part().row(0)[0], lz = lhs.z_part().row(0)[0];
      value_type lc = lhs_coeffs.get(0);
      const auto form_next = [&](Pending& p) {
        p.x = lx ^ rx[ja];
        p.z = lz ^ rz[ja];
        const std::uint64_t words[2] = {p.x, p.z};
        p.hash = cmpnt_hash(WordSpan(words, 2));
        p.c = phase_times(pauli_product_phase_word(lx, lz, rx[ja], rz[ja]), lc, rc[ja]);
        out_map.prefetch(p.hash);
        if (++ja == n_rhs) {
          ja = 0;
          if (++ia < n_lhs) {
            lx = lhs.x_part().row(ia)[0];
            lz = lhs.z_part().row(ia)[0];
            lc = lhs_coeffs.get(ia);
          }
        }
      };
      std::size_t pending = 0;
      while (pending < kAhead && ia < n_lhs) form_next(ring[pending++]);
      for (std::size_t head = 0; pending != 0; head = (head + 1) % kAhead) {
        const Pending p = ring[head];
        if (ia < n_lhs)
          form_next(ring[head]);
        else
          --pending;
        pauli_lincomb_detail::add_term_one_word(out, out_coeffs, out_map, p.x, p.z, p.hash, p.c);
      }
      return {};
    }

    // Any width: one scratch string receives every product.
    CmpntList scratch = CmpntList::identity(lhs.qubits());
    Lincomb<CmpntList, ComplexVec> lc(out, out_coeffs, out_map);
    for (std::size_t i = 0; i < n_lhs; ++i) {
      const value_type l = lhs_coeffs.get(i);
      for (std::size_t j = 0; j < n_rhs; ++j) {
        const std::uint8_t k = scratch.cmpnt_mul_unchecked(0, lhs, i, rhs, j);
        lc.add_term(scratch.cmpnt_words(0), phase_times(k, l, rhs_coeffs.get(j)));
      }
    }
    return {};
  }

  // Adds the string holding the given letters (identity elsewhere) with
  // coefficient c. A position outside the register gives OutOfBounds(largest
  // position, n, Mode) and adds nothing.
  static Status<OutOfBounds> add_sparse_term(CmpntList& list, CV& coeffs, CmpntMap& map, PauliDict letters,
                                             value_type c) {
    TOLVANE_TRY_ASSIGN(const CmpntList single,
                       CmpntList::single_from_dict(list.qubits(), std::move(letters)));
    Lincomb<CmpntList, CV>(list, coeffs, map).add_term(single.cmpnt_words(0), c);
    return {};
  }
  Status<OutOfBounds> add_sparse_term(PauliDict letters, value_type c) {
    return add_sparse_term(cmpnts, coeffs, map, std::move(letters), c);
  }

  // Whether ab - ba has no coefficient of modulus greater than atol (a NaN
  // modulus never is). The registers must be equal.
  static Result<bool, DifferentQubits> commutes_with(const CmpntList& a, const CV& a_coeffs,
                                                     const CmpntList& b, const CV& b_coeffs, double atol) {
    PauliLincomb<ComplexVec> ab(a.qubits());
    TOLVANE_TRY(mul_into(ab.cmpnts, ab.coeffs, ab.map, a, a_coeffs, b, b_coeffs));
    PauliLincomb<ComplexVec> ba(b.qubits());
    TOLVANE_TRY(mul_into(ba.cmpnts, ba.coeffs, ba.map, b, b_coeffs, a, a_coeffs));
    Lincomb<CmpntList, ComplexVec>(ab.cmpnts, ab.coeffs, ab.map)
        .add_scaled(ba.cmpnts, ba.coeffs, Complex{-1.0, -0.0});
    for (const Complex& c : ab.coeffs.values())
      if (std::hypot(c.re, c.im) > atol) return false;
    return true;
  }

  // The matrix of the combination on the computational basis (row = image,
  // column = basis state), or on the given basis words. With
  // `number_symmetry`, entries between states of different particle number
  // (and of different number on odd positions) are dropped when the whole
  // operator conserves that number within atol. OutOfBounds(n, 64, Element)
  // above 63 qubits.
  static Result<CsrMatrix<Complex>, OutOfBounds> to_sparse(const CmpntList& list, const CV& coeffs,
                                                           const std::vector<std::uint64_t>* basis,
                                                           bool number_symmetry, double atol,
                                                           bool big_endian) {
    const std::size_t n = list.n_qubit();
    if (n > 63) return err(OutOfBounds{n, 64, IndexKind::Element});
    SparseSweep sweep;
    sweep.n_qubit = n;
    sweep.basis = basis;
    sweep.big_endian = big_endian;
    if (number_symmetry) {
      const PauliLincomb<CV> total = total_number_operator<CV>(list.qubits());
      const PauliLincomb<CV> odd = odd_number_operator<CV>(list.qubits());
      sweep.conserve_total = assume_same(commutes_with(list, coeffs, total.cmpnts, total.coeffs, atol));
      sweep.conserve_odd = assume_same(commutes_with(list, coeffs, odd.cmpnts, odd.coeffs, atol));
    }
    const std::size_t n_term = std::min(list.len(), coeffs.len());
    std::vector<SparseTerm> terms(n_term);
    for (std::size_t i = 0; i < n_term; ++i) {
      SparseTerm& t = terms[i];
      t.x = pauli_lincomb_detail::first_word(list.x_part().row(i));
      t.z = pauli_lincomb_detail::first_word(list.z_part().row(i));
      const auto k = static_cast<std::uint8_t>(std::popcount(t.x & t.z));
      t.even = phase_times(k, coeffs.get(i));
      t.odd = phase_times(static_cast<std::uint8_t>(k + 2), coeffs.get(i));
    }
    return sparse_from_terms(terms, sweep);
  }
  static Result<CsrMatrix<Complex>, OutOfBounds> to_sparse(const CmpntList& list, const CV& coeffs,
                                                           bool big_endian) {
    return to_sparse(list, coeffs, nullptr, false, 0.0, big_endian);
  }

  // --- acting on qubit states (defined with the matrix elements). A state
  // combination uses as many terms as the smaller of its state count and its
  // coefficient count; operator and states must lie on registers of one size
  // (DifferentQubits otherwise).

  // <bra| op |ket>: the sum over bra terms (outer) and ket terms of
  // conj(b) k <bra state| op |ket state>; real: the element times b k, a sum
  // starting at +0.0. Elements need an operator of at most 64 qubits.
  static Result<value_type, DifferentQubits> mat_elem(const CmpntList& op, const CV& op_coeffs,
                                                      const QubitStateList& bra, const CV& bra_coeffs,
                                                      const QubitStateList& ket, const CV& ket_coeffs);

  // Adds op |state> into `out` (operator term outer, state term inner): each
  // image with (i^e p) s, or ((re_e p) s, (im_e p) s) for real coefficients.
  // `out` is not cleared first. Rows of any width.
  static Status<DifferentQubits> apply_to_state(const CmpntList& op, const CV& op_coeffs,
                                                const QubitStateList& state, const CV& state_coeffs,
                                                QubitStateList& out, ComplexVec& out_coeffs,
                                                CmpntMap& out_map);

  // M[l][c] = <state l| op |state c> over distinct basis states; a repeated
  // state gives NonOrthogonalSubspace. An operator whose coefficients are all
  // real (imaginary parts exactly 0; a NaN is not) is taken as Hermitian and
  // only the entries on and below the diagonal are computed.
  static Result<Array2D<value_type>, ProjectionError> project_into_ortho_subspace(const CmpntList& op,
                                                                                  const CV& op_coeffs,
                                                                                  QubitStateList states);

  // (H, S): H[l][c] = <v_l| op |v_c> and S[l][c] = <v_l|v_c> for any state
  // vectors; H is mirrored under the same rule as the orthogonal projection,
  // S always (its entries above the diagonal conjugate those below).
  static Result<std::pair<Array2D<value_type>, Array2D<value_type>>, DifferentQubits>
  project_into_nonortho_subspace(const CmpntList& op, const CV& op_coeffs,
                                 std::span<const QubitStateLincomb<CV>> vectors);

 private:
  static bool assume_same(const Result<bool, DifferentQubits>& r) {
    check(r.ok(), "number operator on another register than its operator");
    return r.value();
  }
};

// The 2^n x 2^n matrix of string i (an index below the string count; the
// call aborts otherwise). OutOfBounds(n, 64, Element) from 64 qubits on.
inline Result<CsrMatrix<Complex>, OutOfBounds> cmpnt_to_sparse(const CmpntList& list, std::size_t i,
                                                               bool big_endian) {
  return pauli_row_to_sparse(list.x_part().row(i), list.z_part().row(i), list.n_qubit(), big_endian);
}

}  // namespace tolvane::qubit

#include "core/qubit/pauli/cmpnt_major/mat_elem.hpp"
#include "core/qubit/pauli/cmpnt_major/num_ops.hpp"
