/*
 * Applies Python's indexing rule to 64-bit indices against a container length, one at a time or
 * over lists. Failures are returned as IndexError values rather than raised, with one shared
 * message text.
 */
#include "binding/utils.hpp"

#include <string>

namespace tolvane::binding {

py::PyErr element_index_error(const std::string& index, std::size_t len) {
  return py::PyErr(PyExc_IndexError, "Element index " + index + " is out-of-bounds for container of length " +
                                         std::to_string(len) + ".");
}

// Non-negative indices are kept as they are if below len.
Result<std::size_t, py::PyErr> normalize_index(std::int64_t index, std::size_t len) {
  if (index >= 0) {
    const auto u = static_cast<std::uint64_t>(index);
    if (u < len) return static_cast<std::size_t>(u);
    return err(element_index_error(std::to_string(index), len));
  }
  // -index computed without overflow: 1 + (-(index + 1)).
  const std::uint64_t back = static_cast<std::uint64_t>(-(index + 1)) + 1;
  if (back <= len) return static_cast<std::size_t>(len - back);
  // The adjusted index index + len is negative here, so it fits: -(back - len).
  const std::uint64_t short_by = back - len;
  // Index -5 with len 3 gives back = 5 and short_by = 2, so the message names -2, the adjusted
  // index.
  return err(element_index_error("-" + std::to_string(short_by), len));
}

Result<std::vector<std::size_t>, py::PyErr> normalize_indices(const std::vector<std::int64_t>& indices,
                                                              std::size_t len) {
  std::vector<std::size_t> out;
  out.reserve(indices.size());
  for (const std::int64_t i : indices) {
    auto r = normalize_index(i, len);
    // Results gathered before the failure are dropped.
    if (!r.ok()) return err(std::move(r).error());
    out.push_back(r.value());
  }
  return out;
}

Result<std::vector<std::pair<std::size_t, std::uint8_t>>, py::PyErr> normalize_index_flag_pairs(
    const std::vector<std::pair<std::int64_t, std::uint8_t>>& pairs, std::size_t len) {
  std::vector<std::pair<std::size_t, std::uint8_t>> out;
  out.reserve(pairs.size());
  for (const auto& [i, flag] : pairs) {
    auto r = normalize_index(i, len);
    if (!r.ok()) return err(std::move(r).error());
    out.emplace_back(r.value(), flag);
  }
  return out;
}

}  // namespace tolvane::binding
