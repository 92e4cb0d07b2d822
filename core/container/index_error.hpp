#pragma once

// OutOfBounds, the one index error of the core, and the kinds of index it names.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolvane {

enum class IndexKind : std::uint8_t { Row = 0, Bit = 1, Element = 2, Cmpnt = 3, Mode = 4, String = 5 };

const char* index_kind_name(IndexKind kind) noexcept;

// The one index error of the core: `index` is not below `len`.
struct OutOfBounds {
  std::size_t index = 0;
  std::size_t len = 0;
  IndexKind kind = IndexKind::Row;

  std::string message() const;
  // Type name and fields, for the message of an aborted call.
  std::string debug() const;

  friend bool operator==(const OutOfBounds&, const OutOfBounds&) = default;
};

}  // namespace tolvane
