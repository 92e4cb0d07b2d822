#pragma once

// Compressed sparse row matrices (CsrMatrix), their builder, and the raw
// arrays they are filled into.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <new>
#include <numeric>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// Asks the system to back the whole 2 MiB pages inside [p, p + bytes) with
// huge pages where it can: a fresh matrix of hundreds of megabytes otherwise
// takes one page fault per 4 KiB as it is first written. A hint only.
inline void advise_huge_pages(void* p, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  if (bytes < 8 * kHuge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHuge - 1);
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

// An array on the C heap whose growth leaves the new elements unwritten.
// Sparse matrices fill hundreds of megabytes exactly once: a vector would
// zero them first, which costs about as much again. The storage can be
// handed over whole (`release`), to be freed with std::free, so an array
// library can take it without a copy.
template <class T>
class RawArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "RawArray holds plain values only");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  RawArray() noexcept = default;
  explicit RawArray(std::span<const T> from) { assign(from); }
  RawArray(std::initializer_list<T> from) { assign(std::span<const T>(from.begin(), from.size())); }
  RawArray(const RawArray& o) { assign(o.span()); }
  RawArray(RawArray&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
  RawArray& operator=(RawArray o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    return *this;
  }
  ~RawArray() { std::free(data_); }

  // Makes the size n: elements below both sizes keep their values, those
  // added are unwritten and must be written before they are read. Throws
  // std::bad_alloc when the memory cannot be had; the array is then unchanged.
  void resize_for_overwrite(std::size_t n) {
    if (n == size_) return;
    if (n == 0) {
      std::free(std::exchange(data_, nullptr));
      size_ = 0;
      return;
    }
    check_alloc_len<T>(n);
    void* p = std::realloc(data_, n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    if (n > size_) advise_huge_pages(static_cast<unsigned char*>(p) + size_ * sizeof(T), (n - size_) * sizeof(T));
    data_ = static_cast<T*>(p);
    size_ = n;
  }

  // Gives up the storage (null when empty), to be freed with std::free; the
  // array is left empty.
  T* release() noexcept {
    size_ = 0;
    return std::exchange(data_, nullptr);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }
  const T& front() const noexcept { return data_[0]; }
  const T& back() const noexcept { return data_[size_ - 1]; }
  std::span<const T> span() const noexcept { return {data_, size_}; }

  friend bool operator==(const RawArray& a, const RawArray& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const RawArray& a, const std::vector<T>& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  void assign(std::span<const T> from) {
    resize_for_overwrite(from.size());
    if (!from.empty()) std::memcpy(static_cast<void*>(data_), from.data(), from.size_bytes());
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
};

// A matrix in compressed sparse rows: the entries of row r are those from
// row_ptrs[r] up to row_ptrs[r + 1], in increasing column order. Indices are
// unsigned 64-bit unless a narrower type `I` is asked for where every index
// and the entry count are known to fit it.
template <class V, class I = std::uint64_t>
struct CsrMatrix {
  std::uint64_t n_row = 0;
  std::uint64_t n_col = 0;
  RawArray<I> row_ptrs{0};
  RawArray<I> cols;
  RawArray<V> values;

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
    m.row_ptrs.resize_for_overwrite(row_ptrs_.size());
    std::partial_sum(row_ptrs_.begin(), row_ptrs_.end(), m.row_ptrs.begin());
    row_ptrs_ = {};
    const std::size_t nnz = values_.size();

    // Stable scatter by row: `next[r]` is where the next entry of row r goes.
    std::vector<std::uint64_t> next(m.row_ptrs.begin(), m.row_ptrs.end() - 1);
    m.cols.resize_for_overwrite(nnz);
    m.values.resize_for_overwrite(nnz);
    for (std::size_t k = 0; k < nnz; ++k) {
      const std::uint64_t p = next[rows_[k]]++;
      m.cols[p] = cols_[k];
      m.values[p] = values_[k];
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
      std::copy(values.begin(), values.end(), m.values.begin() + lo);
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
          if (out != k) m.values[out] = m.values[k];
          ++out;
        }
      }
      lo = hi;
      m.row_ptrs[r + 1] = out;
    }
    m.cols.resize_for_overwrite(out);
    m.values.resize_for_overwrite(out);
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
