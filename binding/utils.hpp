#pragma once

// Conventions shared by every method: index normalisation and the conversion
// of core error values into Python exceptions.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "binding/py/py.hpp"
#include "core/cmpnt/springs.hpp"
#include "core/container/coeffs/unrepresentable.hpp"
#include "core/container/index_error.hpp"
#include "core/qubit/mode.hpp"
#include "core/qubit/pauli/cmpnt_major/mat_elem.hpp"
#include "core/qubit/pauli/springs.hpp"
#include "core/utils/result.hpp"

namespace tolvane::binding {

// Python's index rule: a negative index has the length added; the result must
// lie in [0, len), else IndexError naming the adjusted index.
Result<std::size_t, py::PyErr> normalize_index(std::int64_t index, std::size_t len);

// `normalize_index` for each index in order; the first failure is returned.
Result<std::vector<std::size_t>, py::PyErr> normalize_indices(const std::vector<std::int64_t>& indices,
                                                              std::size_t len);

// `normalize_index` for the index of each (index, flag) pair; flags unchanged.
Result<std::vector<std::pair<std::size_t, std::uint8_t>>, py::PyErr> normalize_index_flag_pairs(
    const std::vector<std::pair<std::int64_t, std::uint8_t>>& pairs, std::size_t len);

// Error converters: each gives the exception that the method raises.
py::PyErr out_of_bounds_to_index_error(const OutOfBounds& e);
py::PyErr bad_parse_to_value_error(const BadParse& e);
py::PyErr unrepresentable_to_value_error(const Unrepresentable& e);
// A register's count mismatch and repeated label are IndexError, like its
// position errors.
py::PyErr count_mismatch_to_index_error(const qubit::QubitsError::CountMismatch& e);
py::PyErr qubits_error_to_index_error(const qubit::QubitsError& e);
// By variant: bad text is ValueError, a position past the register
// IndexError, a coefficient the kind cannot hold ValueError.
py::PyErr pauli_parse_error_to_py_err(const qubit::PauliParseError& e);
py::PyErr different_qubits_to_value_error(const qubit::DifferentQubits& e);
py::PyErr non_orthogonal_subspace_to_value_error(const qubit::NonOrthogonalSubspace& e);

// The value of `r`, or its error raised as a Python exception (through
// `convert` when the error is a core error).
template <class T>
T ok_or_raise(Result<T, py::PyErr>&& r) {
  if (!r.ok()) py::raise(r.error());
  return std::move(r).value();
}
template <class T, class E, class Convert>
T ok_or_raise(Result<T, E>&& r, Convert&& convert) {
  if (!r.ok()) py::raise(convert(r.error()));
  return std::move(r).value();
}

}  // namespace tolvane::binding
