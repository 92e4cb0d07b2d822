#pragma once

// Hands a compressed-sparse-row matrix of the core to SciPy as
// scipy.sparse.csr_matrix. SciPy is imported by each hand-over, never when the
// module is imported, so the module works without it.

#include <cstdint>

#include "binding/py/py.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"
#include "core/utils/csr.hpp"

namespace tolvane::binding {

// scipy.sparse.csr_matrix((values, column indices, row pointers), (rows,
// columns)) with complex128 values and indices of the matrix's own index type
// (uint64, int64 or int32), exactly as built: no sorting, summing, checking
// or narrowing here, SciPy validates its input. The matrix is consumed: the
// arrays take over its memory, no element is copied.
//
// A missing SciPy (or NumPy), a missing `csr_matrix` and SciPy's own refusal
// are raised as the Python exceptions they give. Row pointers that are empty
// or do not start at 0, and NumPy refusing to make one of the arrays, abort
// the call.
template <class I>
py::Object csr_to_scipy(CsrMatrix<Complex, I> matrix);

// The matrix of a Pauli linear combination over all basis states, handed to
// SciPy. Its indices are built in the type SciPy keeps: int32 when the
// dimension and the most entries the terms can make fit it, else int64 (which
// SciPy narrows itself when the stored indices allow), so SciPy copies
// nothing. The result is the matrix SciPy makes of the same entries given as
// uint64. More than 63 qubits raise IndexError.
template <qubit::PauliCoeffVec CV>
py::Object lincomb_to_scipy(qubit::PauliLincomb<const CV> lc, bool big_endian);

// The matrix of string i of a list (an index below its length), handed to
// SciPy with its indices in the type SciPy keeps, as for a combination of
// that one string. More than 63 qubits raise IndexError.
py::Object cmpnt_to_scipy(const qubit::CmpntList& list, std::size_t i, bool big_endian);

}  // namespace tolvane::binding
