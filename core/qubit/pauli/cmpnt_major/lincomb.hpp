#pragma once

// Pauli linear combinations: a Pauli list, one coefficient per string and the
// list's component map, with their product, sparse terms, commutation test
// and sparse matrix. The operations are defined in lincomb.cpp for the two
// coefficient kinds; acting on states is in mat_elem.hpp, the number
// operators in num_ops.hpp.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/qubit/errors.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/terms.hpp"
#include "core/utils/csr.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// The coefficient vectors of Pauli linear combinations.
template <class V>
concept PauliCoeffVec = std::is_same_v<V, RealVec> || std::is_same_v<V, ComplexVec>;

// A Pauli linear combination on one register: the generic view over a Pauli
// list. `PauliLincomb<const CV>` reads the three parts (and may come without
// the map). An operand uses as many terms as the smaller of its string count
// and its coefficient count; products are always written with complex
// coefficients.
template <class CV>
using PauliLincomb = Lincomb<const_like<CV, CmpntList>, CV>;
// A Pauli linear combination owned: a result, or a scratch combination.
template <PauliCoeffVec CV>
using OwnedPauliLincomb = OwnedLincomb<CmpntList, CV>;

// out = lhs rhs: `out` is cleared, then every product string (lhs term
// outer, rhs term inner) is added with i^k l r. All three registers must be
// equal, else DifferentQubits and `out` is untouched. `out` must be another
// list than the operands'.
template <PauliCoeffVec CV>
Status<DifferentQubits> mul_into(PauliLincomb<ComplexVec> out, PauliLincomb<const CV> lhs,
                                 PauliLincomb<const CV> rhs);

// Adds the string holding the given letters (identity elsewhere) with
// coefficient c. A position outside the register gives OutOfBounds(largest
// position, n, Mode) and adds nothing.
template <PauliCoeffVec CV>
Status<OutOfBounds> add_sparse_term(PauliLincomb<CV> lc, PauliDict letters, typename CV::value_type c);

// Whether ab - ba has no coefficient of modulus greater than atol (a NaN
// modulus never is). The registers must be equal.
template <PauliCoeffVec CV>
Result<bool, DifferentQubits> commutes_with(PauliLincomb<const CV> a, PauliLincomb<const CV> b, double atol);

// The matrix of the combination on the computational basis (row = image,
// column = basis state), or on the given basis words. With
// `number_symmetry`, entries between states of different particle number
// (and of different number on odd positions) are dropped when the whole
// operator conserves that number within atol. OutOfBounds(n, 64, Element)
// above 63 qubits.
template <PauliCoeffVec CV>
Result<CsrMatrix<Complex>, OutOfBounds> to_sparse(PauliLincomb<const CV> lc,
                                                  const std::vector<std::uint64_t>* basis,
                                                  bool number_symmetry, double atol, bool big_endian);
// The same over all basis states, without conservation rules. The index type
// may also be std::int64_t, or std::int32_t when 2^n times the number of
// terms fits it (else the call aborts): array libraries take those types as
// they are, where 64-bit unsigned indices would be converted.
template <PauliCoeffVec CV, class I = std::uint64_t>
Result<CsrMatrix<Complex, I>, OutOfBounds> to_sparse(PauliLincomb<const CV> lc, bool big_endian);

// The 2^n x 2^n matrix of string i (an index below the string count; the
// call aborts otherwise). OutOfBounds(n, 64, Element) from 64 qubits on.
// Indices as pauli_row_to_sparse takes them.
template <class I = std::uint64_t>
Result<CsrMatrix<Complex, I>, OutOfBounds> cmpnt_to_sparse(const CmpntList& list, std::size_t i,
                                                           bool big_endian) {
  return pauli_row_to_sparse<I>(list.x_part().row(i), list.z_part().row(i), list.n_qubit(), big_endian);
}

}  // namespace tolvane::qubit
