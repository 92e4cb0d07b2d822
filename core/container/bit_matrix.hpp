#pragma once

// BitMatrix (one row of bits per component), IndexSet, bit reversal, and
// BitRowList, the list operations of the basis-state lists.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/container/array2d.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/index_error.hpp"
#include "core/container/table.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// A set of bit positions; its iteration order carries no meaning.
using IndexSet = std::unordered_set<std::uint64_t>;

// The lowest n_bit bits of `word` in reverse order (bit k of the result is
// bit n_bit - 1 - k of the input); higher input bits are ignored and higher
// result bits are 0. n_bit must lie in 1..=64.
inline std::uint64_t reverse_bits(std::uint64_t word, std::size_t n_bit) {
  check(n_bit >= 1 && n_bit <= 64, [&] {
    return "reverse_bits: the bit count " + std::to_string(n_bit) + " is outside the range 1 to 64";
  });
  word = __builtin_bswap64(word);
  word = ((word >> 4) & 0x0f0f0f0f0f0f0f0fULL) | ((word & 0x0f0f0f0f0f0f0f0fULL) << 4);
  word = ((word >> 2) & 0x3333333333333333ULL) | ((word & 0x3333333333333333ULL) << 2);
  word = ((word >> 1) & 0x5555555555555555ULL) | ((word & 0x5555555555555555ULL) << 1);
  return word >> (64 - n_bit);
}

// A Table read as one row of n_bit bits per component: bit j of row i is bit
// j % 64 of word j / 64 of the row. Bits at and past n_bit are always 0, so
// rows are compared, hashed and copied a whole word at a time.
class BitMatrix {
 public:
  BitMatrix() = default;
  static BitMatrix zeros(std::size_t n_row, std::size_t n_bit) {
    BitMatrix m;
    m.table_ = Table::zeros(n_row, words_for_bits(n_bit));
    m.n_bit_ = n_bit;
    return m;
  }
  static BitMatrix zeros_square(std::size_t n) { return zeros(n, n); }
  // A matrix from its stored fields; none when they break the layout (word
  // count per row, or a set bit at or past n_bit).
  static std::optional<BitMatrix> from_parts(Table table, std::size_t n_bit);

  const Table& table() const noexcept { return table_; }
  std::size_t n_row() const noexcept { return table_.n_row(); }
  std::size_t n_word() const noexcept { return table_.n_word(); }
  std::size_t n_bit() const noexcept { return n_bit_; }

  std::span<const std::uint64_t> row(std::size_t i) const { return table_.row_range(i); }
  std::span<std::uint64_t> row_mut(std::size_t i) { return table_.row_range_mut(i); }

  // r rows: new rows are zero, rows from r on are dropped.
  void resize(std::size_t r) { table_.resize_rows(r); }
  // Capacity for r rows, so that growing to them moves no words.
  void reserve(std::size_t r) { table_.reserve_rows(r); }
  // Appends a row of n_word() words read from `words` (not pointing into
  // this matrix); a bit set at or past n_bit aborts the call.
  void push_row(const std::uint64_t* words) {
    if (n_bit_ % 64 != 0 && n_word() != 0)
      check((words[n_word() - 1] >> (n_bit_ % 64)) == 0, "row has bits set past the bit count");
    table_.push_row(words);
  }
  // Appends a zero row, one component more (CmpntArrayMut); throws with
  // nothing changed.
  void push_zero() { table_.push_zero(); }
  // n bits per row, every row keeping its bits below min(old, new).
  void resize_bits(std::size_t n);
  // A copy of n bits per row, n at least n_bit(), with capacity for
  // `row_capacity` rows (Table::widened_copy): the bits past the old count
  // are zero already, so no row needs a mask.
  BitMatrix widened_copy(std::size_t n, std::size_t row_capacity) const {
    check(n >= n_bit_, "a widened bit matrix copy must not drop bits");
    BitMatrix out;
    out.table_ = table_.widened_copy(words_for_bits(n), row_capacity);
    out.n_bit_ = n;
    return out;
  }

  // Bit `bit` of row `row`; OutOfBounds(bit, n_bit, Bit) past the bit count.
  // The row index must be valid (it aborts otherwise).
  Result<bool, OutOfBounds> get_bit(std::size_t row, std::size_t bit) const {
    const auto r = table_.row_range(row);
    if (bit >= n_bit_) return err(OutOfBounds{bit, n_bit_, IndexKind::Bit});
    return static_cast<bool>((r[bit / 64] >> (bit % 64)) & 1);
  }
  // The form without a bit-count check, for callers that bound the bit
  // themselves; a bit past the row's words still aborts.
  bool row_bit(std::size_t row, std::size_t bit) const {
    const auto r = table_.row_range(row);
    check(bit / 64 < r.size(), "bit index past the end of the row");
    return (r[bit / 64] >> (bit % 64)) & 1;
  }
  // Row checked before bit; nothing changes on an error.
  Status<OutOfBounds> set_bit(std::size_t row, std::size_t bit, bool value) {
    if (row >= n_row()) return err(OutOfBounds{row, n_row(), IndexKind::Row});
    if (bit >= n_bit_) return err(OutOfBounds{bit, n_bit_, IndexKind::Bit});
    std::uint64_t& w = table_.row_range_mut(row)[bit / 64];
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    w = value ? (w | mask) : (w & ~mask);
    return {};
  }

  // The positions of the set bits of the row.
  IndexSet row_set_bits(std::size_t row) const;
  // Bits start..end-1 of the row, in order; the range must lie in 0..n_bit.
  std::vector<bool> row_bools(std::size_t row, std::size_t start, std::size_t end) const;
  // Clears the row and sets bit k for every true flag k. The row is checked
  // first, then the list's length against n_bit (reporting its last
  // position); nothing changes on an error.
  Status<OutOfBounds> set_row_from_bools(std::size_t row, std::vector<bool> flags);
  // Clears the row and sets every listed bit. The row is checked first, then
  // the largest index against n_bit; nothing changes on an error.
  Status<OutOfBounds> set_row_from_set(std::size_t row, IndexSet indices);
  // "[1, 0, 1]": the row's bits as digits; "[]" for rows of no bits.
  std::string row_to_string(std::size_t row) const;
  // n_row x n_bit bytes, 1 where the bit is set.
  Array2D<std::uint8_t> to_array() const;
  // The same bytes, row-major, into `out`, which must hold exactly
  // n_row x n_bit of them (the call aborts otherwise).
  void write_bytes(std::span<std::uint8_t> out) const;

  // The component-row operations: a matrix of one row per component is
  // itself a component list.
  std::size_t len() const noexcept { return n_row(); }
  CmpntWords cmpnt_words(std::size_t i) const { return CmpntWords(row(i)); }
  CmpntWordsMut cmpnt_words_mut(std::size_t i) { return CmpntWordsMut(row_mut(i)); }
  void swap_remove(std::size_t i) { table_.swap_remove_row(i); }
  // Copies row j of src over row i, as many words as the shorter row holds;
  // src may be this matrix.
  void cmpnt_copy(std::size_t i, const BitMatrix& src, std::size_t j);
  bool cmpnt_eq(std::size_t i, const BitMatrix& other, std::size_t j) const {
    return CmpntWords::eq(cmpnt_words(i), other.cmpnt_words(j));
  }
  void cmpnt_clear(std::size_t i) { table_.clear_row(i); }
  // Exchanges rows a and b; nothing happens when a == b or either is past
  // the rows.
  void cmpnt_swap(std::size_t a, std::size_t b);
  std::string cmpnt_to_string(std::size_t i) const { return row_to_string(i); }

  friend bool operator==(const BitMatrix&, const BitMatrix&) = default;

 private:
  // Clears the bits at and past bit `n % 64` of the last word of every row.
  void mask_row_tails(std::size_t n);

  Table table_;
  std::size_t n_bit_ = 0;
};

// Both matrices get n rows, or neither does: lists whose components span two
// matrices (creation and annihilation rows, X and Z parts) resize them
// together, and a failed allocation of the second takes the first back.
inline void resize_together(BitMatrix& a, BitMatrix& b, std::size_t n) {
  const std::size_t old = a.n_row();
  a.resize(n);
  try {
    b.resize(n);
  } catch (...) {
    a.resize(old);  // shrinking back allocates nothing
    throw;
  }
}

// One zero row appended to both matrices, or to neither: push_zero of a
// list whose components span two matrices, the one-row growth of
// resize_together kept off resize's general fill path.
inline void push_zero_together(BitMatrix& a, BitMatrix& b) {
  const std::size_t old = a.n_row();
  a.push_zero();
  try {
    b.push_zero();
  } catch (...) {
    a.resize(old);  // shrinking back allocates nothing
    throw;
  }
}

// A list of one bit row per component (the basis-state lists): the
// component-list operations on its rows, written once. `Self` is the list
// kind, so that copies and comparisons take lists of that kind only.
template <class Self>
class BitRowList {
 public:
  const BitMatrix& bits() const noexcept { return bits_; }
  BitMatrix& bits() noexcept { return bits_; }

  std::size_t len() const noexcept { return bits_.n_row(); }
  void resize(std::size_t n) { bits_.resize(n); }
  // One more component, all zero.
  void push_zero() { bits_.push_zero(); }
  std::span<const std::uint64_t> row(std::size_t i) const { return bits_.row(i); }
  std::span<std::uint64_t> row_mut(std::size_t i) { return bits_.row_mut(i); }
  // The first word of row i, 0 for rows of no words.
  std::uint64_t first_word(std::size_t i) const { return tolvane::first_word(row(i)); }
  CmpntWords cmpnt_words(std::size_t i) const { return bits_.cmpnt_words(i); }
  CmpntWordsMut cmpnt_words_mut(std::size_t i) { return bits_.cmpnt_words_mut(i); }
  void swap_remove(std::size_t i) { bits_.swap_remove(i); }
  void cmpnt_copy(std::size_t i, const Self& src, std::size_t j) { bits_.cmpnt_copy(i, src.bits(), j); }
  bool cmpnt_eq(std::size_t i, const Self& other, std::size_t j) const {
    return bits_.cmpnt_eq(i, other.bits(), j);
  }
  void cmpnt_clear(std::size_t i) { bits_.cmpnt_clear(i); }
  void cmpnt_swap(std::size_t a, std::size_t b) { bits_.cmpnt_swap(a, b); }
  // "[1, 0, 1]": the row's bits as digits.
  std::string cmpnt_to_string(std::size_t i) const { return bits_.row_to_string(i); }

  friend bool operator==(const BitRowList&, const BitRowList&) = default;

 protected:
  explicit BitRowList(BitMatrix bits) : bits_(std::move(bits)) {}

  BitMatrix bits_;
};

}  // namespace tolvane
