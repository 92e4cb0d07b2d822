#pragma once

// Term-level pieces shared by the Pauli linear-combination algorithms: the
// sparse matrices of one string and of a list of terms (the phases times
// coefficients they use are in qubit/pauli/phase.hpp).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/container/coeffs/complex.hpp"
#include "core/container/index_error.hpp"
#include "core/qubit/pauli/phase.hpp"
#include "core/utils/csr.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// The 2^n x 2^n matrix of one Pauli string given by its X and Z rows (one
// entry per row, filled by doubling over the bits). OutOfBounds(n, 64,
// Element) from 64 qubits on; a matrix too large to allocate ends as an
// allocation failure. Indices are std::uint64_t, or std::int64_t or
// std::int32_t when 2^n fits the type (other calls abort).
template <class I = std::uint64_t>
Result<CsrMatrix<Complex, I>, OutOfBounds> pauli_row_to_sparse(std::span<const std::uint64_t> x,
                                                            std::span<const std::uint64_t> z, std::size_t n,
                                                            bool big_endian);

// One term of a linear combination on at most 63 qubits, prepared for the
// column sweep: the first X and Z words and its contributions i^k c for the
// two phases the string can take, k = #Y + 2 parity(z & state).
struct SparseTerm {
  std::uint64_t x = 0;
  std::uint64_t z = 0;
  Complex even;  // the phase on a state where z & state has even parity
  Complex odd;
};

struct SparseSweep {
  std::size_t n_qubit = 0;
  // When set, the matrix is d x d over these d basis words: the columns are
  // the words (duplicates included), the rows the distinct words in order of
  // first occurrence.
  const std::vector<std::uint64_t>* basis = nullptr;
  // Drop entries between states of different particle number (total) or of
  // different number on odd positions.
  bool conserve_total = false;
  bool conserve_odd = false;
  bool big_endian = false;
  // Entries stored before growing, when conservation rules make the count
  // unpredictable.
  std::size_t first_slice = std::size_t{1} << 22;
};

// The matrix of the terms, built column by column. Terms with equal X words
// reach the same row of a column, so they are grouped once and each group
// keeps a running sum in term order: the first contribution creates the entry
// (even when zero), later ones add to it, an exact-zero sum removes it and the
// next contribution creates it again. n_qubit must be at most 63.
//
// Indices are std::uint64_t, or std::int64_t or std::int32_t over all basis
// states (no basis list) when every column index and the bound of one entry
// per group and row fit the type; other calls abort.
template <class I = std::uint64_t>
CsrMatrix<Complex, I> sparse_from_terms(std::span<const SparseTerm> terms, const SparseSweep& sweep);

}  // namespace tolvane::qubit
