#pragma once

// Array2D, the dense two-dimensional array in which results are built for NumPy.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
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

  Array2D() = default;
  Array2D(const Array2D&) = default;
  Array2D& operator=(const Array2D&) = default;
  // A moved-from array is 0 x 0: its shape goes with its elements.
  Array2D(Array2D&& o) noexcept
      : rows(std::exchange(o.rows, 0)), cols(std::exchange(o.cols, 0)), data(std::move(o.data)) {
    o.data.clear();
  }
  Array2D& operator=(Array2D&& o) noexcept {
    if (this != &o) {
      rows = std::exchange(o.rows, 0);
      cols = std::exchange(o.cols, 0);
      data = std::move(o.data);
      o.data.clear();
    }
    return *this;
  }

  // rows x cols value-initialised elements. A shape whose byte size does not
  // fit the signed machine word cannot be allocated (std::bad_alloc).
  static Array2D zeros(std::size_t n_rows, std::size_t n_cols) {
    Array2D a = with_capacity(n_rows, n_cols);
    a.fill_zeros(n_rows, n_cols);
    return a;
  }
  // An empty array that already holds the storage of rows x cols elements,
  // none of them written: a result that cannot be held fails here, before
  // the work that would fill it. fill_zeros of that shape then allocates
  // nothing.
  static Array2D with_capacity(std::size_t n_rows, std::size_t n_cols) {
    Array2D a;
    a.data.reserve(count(n_rows, n_cols));
    return a;
  }
  // The array becomes rows x cols value-initialised elements.
  void fill_zeros(std::size_t n_rows, std::size_t n_cols) {
    data.assign(count(n_rows, n_cols), T{});
    rows = n_rows;
    cols = n_cols;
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

 private:
  static std::size_t count(std::size_t n_rows, std::size_t n_cols) {
    constexpr std::size_t limit = static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T);
    if (n_cols != 0 && n_rows > limit / n_cols) throw std::bad_alloc();
    return n_rows * n_cols;
  }
};

}  // namespace tolvane
