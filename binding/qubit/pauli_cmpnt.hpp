#pragma once

// The single-string methods of QubitPauliArray (pauli_cmpnt.cpp).

#include "binding/py/py.hpp"

namespace tolvane::binding {

// The methods of `QubitPauliArray` that work on single strings: set, read,
// copy, compare, multiply (with or without the phase), test commutation,
// count, print and turn into a sparse matrix. A member block of the class.
py::Members pauli_cmpnt_members();

}  // namespace tolvane::binding
