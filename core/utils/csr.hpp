#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

#include "core/utils/abort.hpp"

namespace tolvane {

// Throws std::bad_alloc when `n` elements of `T` cannot be held by a vector, so
// that huge matrix and vector sizes end as an allocation failure, never as a
// wrapped size or a length_error.
template <class T>
inline void check_alloc_len(std::uint64_t n) {
  const std::uint64_t max_len = std::min<std::uint64_t>(std::vector<T>().max_size(), PTRDIFF_MAX / sizeof(T));
  if (n > max_len) throw std::bad_alloc();
}

// A matrix in compressed sparse rows: the entries of row r are those from
// row_ptrs[r] up to row_ptrs[r + 1], in increasing column order.
template <class V>
struct CsrMatrix {
  std::uint64_t n_row = 0;
  std::uint64_t n_col = 0;
  std::vector<std::uint64_t> row_ptrs{0};
  std::vector<std::uint64_t> cols;
  std::vector<V> values;

  std::size_t nnz() const noexcept { return values.size(); }
};

// Collects (row, column, value) entries and compresses them into rows.
// `build` orders each row by column and sums duplicate positions (in the
// order they were pushed). Entries pushed in nondecreasing column order come
// out of the row counting sort already ordered, which is the common case of
// matrices built column by column; other input falls back to a sort per row.
template <class V>
class CsrBuilder {
 public:
  // The row offsets are allocated here, so a matrix too large to hold fails
  // (std::bad_alloc) before any work is spent on its entries.
  CsrBuilder(std::uint64_t n_row, std::uint64_t n_col) : n_row_(n_row), n_col_(n_col) {
    check_alloc_len<std::uint64_t>(n_row == UINT64_MAX ? n_row : n_row + 1);
    row_ptrs_.assign(n_row + 1, 0);
  }

  void reserve(std::size_t n) {
    rows_.reserve(n);
    cols_.reserve(n);
    values_.reserve(n);
  }

  void push(std::uint64_t row, std::uint64_t col, const V& value) {
    check(row < n_row_ && col < n_col_, "sparse matrix entry outside the matrix");
    if (!cols_.empty() && col < cols_.back()) col_ordered_ = false;
    ++row_ptrs_[row + 1];
    rows_.push_back(row);
    cols_.push_back(col);
    values_.push_back(value);
  }

  std::size_t size() const noexcept { return values_.size(); }

  // Sums two values at one position; plain `+` by default.
  template <class Add = std::plus<V>>
  CsrMatrix<V> build(Add add = Add()) && {
    CsrMatrix<V> m;
    m.n_row = n_row_;
    m.n_col = n_col_;
    m.row_ptrs = std::move(row_ptrs_);
    const std::size_t nnz = values_.size();
    std::partial_sum(m.row_ptrs.begin(), m.row_ptrs.end(), m.row_ptrs.begin());

    // Stable scatter by row: `next[r]` is where the next entry of row r goes.
    std::vector<std::uint64_t> next(m.row_ptrs.begin(), m.row_ptrs.end() - 1);
    m.cols.resize(nnz);
    m.values.resize(nnz);
    for (std::size_t k = 0; k < nnz; ++k) {
      const std::uint64_t p = next[rows_[k]]++;
      m.cols[p] = cols_[k];
      m.values[p] = std::move(values_[k]);
    }
    next = {};
    rows_ = {};
    cols_ = {};
    values_ = {};

    if (!col_ordered_) sort_rows(m);
    merge_duplicates(m, add);
    return m;
  }

 private:
  static void sort_rows(CsrMatrix<V>& m) {
    std::vector<std::size_t> perm;
    std::vector<std::uint64_t> cols;
    std::vector<V> values;
    for (std::uint64_t r = 0; r < m.n_row; ++r) {
      const std::size_t lo = m.row_ptrs[r], hi = m.row_ptrs[r + 1];
      if (std::is_sorted(m.cols.begin() + lo, m.cols.begin() + hi)) continue;
      perm.resize(hi - lo);
      std::iota(perm.begin(), perm.end(), lo);
      // Stable, so duplicates keep the order in which they were pushed.
      std::stable_sort(perm.begin(), perm.end(),
                       [&](std::size_t a, std::size_t b) { return m.cols[a] < m.cols[b]; });
      cols.clear();
      values.clear();
      for (std::size_t p : perm) {
        cols.push_back(m.cols[p]);
        values.push_back(m.values[p]);
      }
      std::copy(cols.begin(), cols.end(), m.cols.begin() + lo);
      std::move(values.begin(), values.end(), m.values.begin() + lo);
    }
  }

  template <class Add>
  static void merge_duplicates(CsrMatrix<V>& m, Add& add) {
    std::size_t out = 0;
    std::size_t lo = 0;
    for (std::uint64_t r = 0; r < m.n_row; ++r) {
      const std::size_t hi = m.row_ptrs[r + 1];
      for (std::size_t k = lo; k < hi; ++k) {
        if (out > m.row_ptrs[r] && m.cols[out - 1] == m.cols[k]) {
          m.values[out - 1] = add(m.values[out - 1], m.values[k]);
        } else {
          m.cols[out] = m.cols[k];
          if (out != k) m.values[out] = std::move(m.values[k]);
          ++out;
        }
      }
      lo = hi;
      m.row_ptrs[r + 1] = out;
    }
    m.cols.resize(out);
    m.values.resize(out);
  }

  std::uint64_t n_row_;
  std::uint64_t n_col_;
  bool col_ordered_ = true;
  // Entries per row, shifted by one (offsets once summed).
  std::vector<std::uint64_t> row_ptrs_;
  std::vector<std::uint64_t> rows_;
  std::vector<std::uint64_t> cols_;
  std::vector<V> values_;
};

}  // namespace tolvane
