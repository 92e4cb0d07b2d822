#pragma once

// The default converters of the qubit side's errors (core/qubit/errors.hpp);
// binding/errors.hpp says how `ok_or_raise` picks them.

#include "binding/errors.hpp"
#include "core/qubit/errors.hpp"

namespace tolvane::binding {

// A register that cannot be built or relabelled: IndexError, also for a
// count mismatch and a repeated label, like the register's position errors.
py::PyErr to_py_err(ByType, const qubit::QubitsError& e);
// By variant: bad text ValueError, a position past the register IndexError,
// a coefficient the kind cannot hold ValueError.
py::PyErr to_py_err(ByType, const qubit::PauliParseError& e);
// A register whose last label would pass 2^64 - 1: OverflowError.
py::PyErr to_py_err(ByType, const qubit::LabelOverflow& e);
// Values on different registers: ValueError.
py::PyErr to_py_err(ByType, const qubit::DifferentQubits& e);
// Repeated basis states of an orthogonal projection: ValueError.
py::PyErr to_py_err(ByType, const qubit::NonOrthogonalSubspace& e);
// Either variant as its own converter gives it.
py::PyErr to_py_err(ByType, const qubit::ProjectionError& e);

}  // namespace tolvane::binding
