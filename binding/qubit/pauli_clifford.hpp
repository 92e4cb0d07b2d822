#pragma once

// The whole-array methods of QubitPauliArray (pauli_clifford.cpp).

#include "binding/py/py.hpp"

namespace tolvane::binding {

// The methods of `QubitPauliArray` that treat its strings together:
// Clifford conjugation, the sorts, the canonicalisations, the compatibility
// matrix and the centralizer.
py::Members pauli_clifford_members();

}  // namespace tolvane::binding
