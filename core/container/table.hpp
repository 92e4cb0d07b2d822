#pragma once

// Table, the row-major word storage under every component list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/utils/abort.hpp"

namespace tolvane {

// a * b for a count of words to allocate. A product that does not fit a
// size_t is storage that cannot be had, so it fails as an allocation does
// (std::bad_alloc), before anything is allocated or changed.
inline std::size_t checked_size_mul(std::size_t a, std::size_t b) {
  std::size_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) throw std::bad_alloc();
  return r;
}

// Row-major storage of 64-bit words: n_row rows of n_word words each, rows
// contiguous and in order. `words().size() == n_word() * n_row()` always.
class Table {
 public:
  Table() = default;
  Table(const Table&) = default;
  Table& operator=(const Table&) = default;
  // A moved-from table has no rows (its stride stays): its row count goes
  // with its words, so no row view can point into the moved words.
  Table(Table&& o) noexcept
      : words_(std::move(o.words_)), n_word_(o.n_word_), n_row_(std::exchange(o.n_row_, 0)) {
    o.words_.clear();
  }
  Table& operator=(Table&& o) noexcept {
    if (this != &o) {
      words_ = std::move(o.words_);
      o.words_.clear();
      n_word_ = o.n_word_;
      n_row_ = std::exchange(o.n_row_, 0);
    }
    return *this;
  }
  // A table of no rows, `n_word` words per row.
  explicit Table(std::size_t n_word) : n_word_(n_word) {}
  static Table zeros(std::size_t n_row, std::size_t n_word) {
    Table t(n_word);
    t.words_.assign(checked_size_mul(n_row, n_word), 0);
    t.n_row_ = n_row;
    return t;
  }
  // A table from its stored fields; none when the word count does not match.
  static std::optional<Table> from_parts(std::vector<std::uint64_t> words, std::size_t n_word,
                                         std::size_t n_row) {
    std::size_t len = 0;
    if (__builtin_mul_overflow(n_word, n_row, &len) || len != words.size()) return std::nullopt;
    Table t(n_word);
    t.words_ = std::move(words);
    t.n_row_ = n_row;
    return t;
  }

  const std::vector<std::uint64_t>& words() const noexcept { return words_; }
  std::size_t n_word() const noexcept { return n_word_; }
  std::size_t n_row() const noexcept { return n_row_; }

  std::span<const std::uint64_t> row_range(std::size_t i) const {
    check(i < n_row_, "table row index out of range");
    return {words_.data() + i * n_word_, n_word_};
  }
  std::span<std::uint64_t> row_range_mut(std::size_t i) {
    check(i < n_row_, "table row index out of range");
    return {words_.data() + i * n_word_, n_word_};
  }

  void clear_row(std::size_t i) {
    for (std::uint64_t& w : row_range_mut(i)) w = 0;
  }

  // Moves the last row over row i and drops the last row. An empty table
  // stays empty.
  void swap_remove_row(std::size_t i);

  // Capacity for n_row rows, so that growing to them moves no words;
  // changes no row.
  void reserve_rows(std::size_t n_row) { words_.reserve(checked_size_mul(n_row, n_word_)); }

  // Appends a row of n_word() words read from `words`, which must not point
  // into this table.
  void push_row(const std::uint64_t* words) {
    push_row_of<false>(words);
  }
  // Appends a row of zeros: the one-row growth of the add-term step
  // (`push_zero` of the lists, cmpnt_words.hpp), which resize_rows' general
  // fill would make a call of its own.
  void push_zero() {
    push_row_of<true>(nullptr);
  }

  // n_row rows; new rows are zero.
  void resize_rows(std::size_t n_row) {
    words_.resize(checked_size_mul(n_row, n_word_), 0);
    n_row_ = n_row;
  }

  // Changes the stride in place: each row keeps its first min(old, new)
  // words; every other word of the new rows is zero.
  void set_n_word(std::size_t m);
  // A copy whose rows are m words, at least n_word(): each row's words, then
  // zeros. Its capacity holds `row_capacity` rows (at least n_row()), so rows
  // pushed up to that count move nothing: the rows are copied once, to their
  // final places. A size that cannot be had throws std::bad_alloc and leaves
  // this table as it was.
  Table widened_copy(std::size_t m, std::size_t row_capacity) const;

  friend bool operator==(const Table&, const Table&) = default;

 private:
  // Appends a row of zeros (kZero) or of the words read from `words`;
  // throws with nothing changed.
  template <bool kZero>
  void push_row_of(const std::uint64_t* words) {
    check(n_row_ < words_.max_size(), "table already holds the largest row count");
    // Word by word: rows are a few words, and push_back's inlined fast path
    // costs a fraction of a range insert's call.
    if (words_.capacity() - words_.size() < n_word_) [[unlikely]]
      grow_capacity_for_row();
    for (std::size_t k = 0; k < n_word_; ++k) {
      // The capacity for the row is there (grown above when it was not):
      // telling the compiler so keeps the growth path of push_back, and the
      // registers it would save, out of the step.
      if (words_.size() == words_.capacity()) __builtin_unreachable();
      words_.push_back(kZero ? 0 : words[k]);
    }
    ++n_row_;
  }
  // Capacity for one more row, doubling the words; throws with nothing
  // changed.
  [[gnu::noinline]] void grow_capacity_for_row() {
    words_.reserve(std::max(2 * words_.size(), words_.size() + n_word_));
  }

  std::vector<std::uint64_t> words_;
  std::size_t n_word_ = 0;
  std::size_t n_row_ = 0;
};

}  // namespace tolvane
