#pragma once

// Hands a compressed-sparse-row matrix of the core to SciPy as
// scipy.sparse.csr_matrix. SciPy is imported by each hand-over, never when the
// module is imported, so the module works without it.

#include "binding/py/py.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/utils/csr.hpp"

namespace tolvane::binding {

// scipy.sparse.csr_matrix((values, column indices, row pointers), (rows,
// columns)) with complex128 values and uint64 indices, exactly as built: no
// sorting, summing, checking or narrowing here, SciPy validates its input.
// The matrix is consumed; its memory is released before SciPy runs.
//
// A missing SciPy (or NumPy), a missing `csr_matrix` and SciPy's own refusal
// are raised as the Python exceptions they give. Row pointers that are empty
// or do not start at 0, and NumPy refusing to make one of the arrays, abort
// the call.
py::Object csr_to_scipy(CsrMatrix<Complex> matrix);

}  // namespace tolvane::binding
