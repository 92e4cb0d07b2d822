/*
 * Removes rows, changes the row stride, and makes widened copies of a Table, moving words within
 * one flat vector. Each operation leaves words_ holding exactly n_row_ times n_word_ words.
 */
#include "core/container/table.hpp"

#include <cstring>

namespace tolvane {

// Row order is not kept: removing row 0 of rows A, B, C leaves C, B, and only one row's words are
// copied.
void Table::swap_remove_row(std::size_t i) {
  if (n_row_ == 0) return;
  check(i < n_row_, "table row index out of range");
  const std::size_t last = n_row_ - 1;
  // When i is already the last row, or rows hold no words, the resize below alone drops the row.
  if (i != last && n_word_ != 0)
    std::memcpy(words_.data() + i * n_word_, words_.data() + last * n_word_, n_word_ * sizeof(std::uint64_t));
  n_row_ = last;
  words_.resize(n_row_ * n_word_);
}

void Table::set_n_word(std::size_t m) {
  if (m == n_word_) return;
  if (m > n_word_) {
    // Growing before moving means every widened row fits. Example: 2 words to 3 puts row 1's words
    // at 3 and 4, and zeroes word 5.
    words_.resize(checked_size_mul(m, n_row_), 0);
    std::uint64_t* const base = words_.data();
    // Last row first: a row's new place never overlaps a row not yet moved.
    for (std::size_t r = n_row_; r-- > 0;) {
      std::uint64_t* const dst = base + r * m;
      if (n_word_ != 0) std::memmove(dst, base + r * n_word_, n_word_ * sizeof(std::uint64_t));
      std::memset(dst + n_word_, 0, (m - n_word_) * sizeof(std::uint64_t));
    }
  } else {
    std::uint64_t* const base = words_.data();
    // First row first: a row's new start r * m never passes its old start, so no row still unmoved
    // is overwritten.
    if (m != 0)
      for (std::size_t r = 0; r < n_row_; ++r)
        std::memmove(base + r * m, base + r * n_word_, m * sizeof(std::uint64_t));
    words_.resize(m * n_row_);
  }
  n_word_ = m;
}

Table Table::widened_copy(std::size_t m, std::size_t row_capacity) const {
  check(m >= n_word_ && row_capacity >= n_row_, "a widened table copy must hold every row at its width or wider");
  Table out(m);
  out.words_.reserve(checked_size_mul(row_capacity, m));
  out.n_row_ = n_row_;
  // Equal widths copy the words whole into the capacity reserved above.
  if (m == n_word_) {
    out.words_.assign(words_.begin(), words_.end());
    return out;
  }
  out.words_.resize(n_row_ * m);
  const std::size_t n = n_word_;
  const std::uint64_t* src = words_.data();
  std::uint64_t* dst = out.words_.data();
  // Word by word: rows are a few words, and a call per row would cost more
  // than the copy.
  for (std::size_t r = 0; r < n_row_; ++r, src += n, dst += m)
    for (std::size_t k = 0; k < n; ++k) dst[k] = src[k];
  return out;
}

}  // namespace tolvane
