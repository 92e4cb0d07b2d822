#pragma once

// Conventions shared by every method: index normalisation, and (from
// binding/errors.hpp) the conversion of core error values into Python
// exceptions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "binding/errors.hpp"  // IWYU pragma: export
#include "binding/py/py.hpp"
#include "core/utils/result.hpp"

namespace tolvane::binding {

// IndexError "Element index {index} is out-of-bounds for container of length
// {len}.", the text of every index that Python code gave.
py::PyErr element_index_error(const std::string& index, std::size_t len);

// Python's index rule: a negative index has the length added; the result must
// lie in [0, len), else IndexError naming the adjusted index.
Result<std::size_t, py::PyErr> normalize_index(std::int64_t index, std::size_t len);

// normalize_index for a method that reads at the index: IndexError raised.
inline std::size_t at(std::int64_t index, std::size_t len) {
  return ok_or_raise(normalize_index(index, len));
}

// `normalize_index` for each index in order; the first failure is returned.
Result<std::vector<std::size_t>, py::PyErr> normalize_indices(const std::vector<std::int64_t>& indices,
                                                              std::size_t len);

// `normalize_index` for the index of each (index, flag) pair; flags unchanged.
Result<std::vector<std::pair<std::size_t, std::uint8_t>>, py::PyErr> normalize_index_flag_pairs(
    const std::vector<std::pair<std::int64_t, std::uint8_t>>& pairs, std::size_t len);

}  // namespace tolvane::binding
