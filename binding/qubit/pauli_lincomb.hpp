#pragma once

// The linear-combination methods of QubitPauliArray (pauli_lincomb.cpp).

#include "binding/py/py.hpp"

namespace tolvane::binding {

// The methods of `QubitPauliArray` that treat an array and its coefficients
// as one operator: products of two operators, the sparse matrix, application
// to a qubit state, matrix elements and projections onto subspaces. Each
// comes as a real and a complex twin. A member block of the class.
py::Members pauli_lincomb_members();

}  // namespace tolvane::binding
