#pragma once

// The default converters of the fermion side's errors (core/fermion/errors.hpp)
// and of the fermion-to-qubit mappers' (core/mappings/errors.hpp);
// binding/errors.hpp says how `ok_or_raise` picks them.

#include "binding/errors.hpp"
#include "core/fermion/errors.hpp"
#include "core/mappings/errors.hpp"

namespace tolvane::binding {

// Values on different mode registers: ValueError, in the words of the qubit
// side's register mismatch.
py::PyErr to_py_err(ByType, const fermion::DifferentSpaces& e);
// A pair register whose mode count passes 64 bits: OverflowError, like a
// count argument that does not fit.
py::PyErr to_py_err(ByType, const fermion::ModeCountOverflow& e);
// A size of the general lists that passes 64 bits: OverflowError.
py::PyErr to_py_err(ByType, const fermion::SizeOverflow& e);
// A ladder operator past the register: ValueError "mode index out of bounds".
py::PyErr to_py_err(ByType, const fermion::ModeOutOfBounds& e);
// Either variant as its own converter gives it.
py::PyErr to_py_err(ByType, const fermion::LadderOpsError& e);
py::PyErr to_py_err(ByType, const fermion::GeneralMulError& e);

// A mode ordering that misses a mode or names a position past the register:
// ValueError naming the entry or the count.
py::PyErr to_py_err(ByType, const mappings::ModeOrderingError& e);
// A ladder product of 32 or more operators: ValueError.
py::PyErr to_py_err(ByType, const mappings::ProductTooLong& e);
// A state on another mode count than the mapper's qubit count: ValueError.
py::PyErr to_py_err(ByType, const mappings::ModeCountMismatch& e);
// Either variant as its own converter gives it.
py::PyErr to_py_err(ByType, const mappings::MapProductError& e);
// The mode count as its converter gives it; a state index past the states is
// IndexError in the words of `normalize_index`.
py::PyErr to_py_err(ByType, const mappings::MapStateError& e);

}  // namespace tolvane::binding
