#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/utils/abort.hpp"

namespace tolvane {

// A dense row-major two-dimensional array: the form in which results are
// built before they are handed to NumPy.
template <class T>
struct Array2D {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<T> data;

  // rows x cols value-initialised elements. A shape whose byte size does not
  // fit the signed machine word is refused.
  static Array2D zeros(std::size_t n_rows, std::size_t n_cols) {
    constexpr std::size_t limit = static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T);
    check(n_cols == 0 || n_rows <= limit / n_cols, "two-dimensional array size overflows");
    Array2D a;
    a.rows = n_rows;
    a.cols = n_cols;
    a.data.assign(n_rows * n_cols, T{});
    return a;
  }

  T& at(std::size_t r, std::size_t c) {
    check(r < rows && c < cols, "two-dimensional array index out of range");
    return data[r * cols + c];
  }
  const T& at(std::size_t r, std::size_t c) const {
    check(r < rows && c < cols, "two-dimensional array index out of range");
    return data[r * cols + c];
  }

  friend bool operator==(const Array2D&, const Array2D&) = default;
};

}  // namespace tolvane
