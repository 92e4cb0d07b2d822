#pragma once

// The linear-combination methods of NormalFermionOperatorArray (normal_lincomb.cpp).

#include "binding/py/py.hpp"

namespace tolvane::binding {

// The methods of `NormalFermionOperatorArray` that treat an array and its
// coefficients as one operator: products, commutators and anticommutators,
// the adjoint, the hermiticity and particle-number tests, the n-body order
// and the modes in use, the general form, application to a state and matrix
// elements. Each comes as a real and a complex twin. A member block of the
// class.
py::Members normal_lincomb_members();

}  // namespace tolvane::binding
