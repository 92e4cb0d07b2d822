/*
 * Implements the out-of-line BitMatrix operations: building one from a Table, changing the bit
 * count, reading a row as a set, bools, text or bytes, writing a row from bools or a set, and
 * copying or swapping component rows. Every path keeps bits at and past n_bit at 0. from_parts
 * refuses tables that break this, and resize_bits and cmpnt_copy mask the last word of each row.
 * The row writers check their indices before clearing, so a refused call leaves the row unchanged.
 * to_array hands a zeroed array of the exact shape to write_bytes.
 */
#include "core/container/bit_matrix.hpp"

#include <algorithm>
#include <bit>

#include "core/utils/text.hpp"

namespace tolvane {

namespace {

// The digits of a bit row joined with ", ".
std::string fmt_bit_row_digits(std::span<const std::uint64_t> row, std::size_t n_bit) {
  return join_n(n_bit, ", ", [&](std::string& out, std::size_t j) {
    out.push_back(((row[j / 64] >> (j % 64)) & 1) ? '1' : '0');
  });
}

}  // namespace

std::optional<BitMatrix> BitMatrix::from_parts(Table table, std::size_t n_bit) {
  if (table.n_word() != words_for_bits(n_bit)) return std::nullopt;
  if (n_bit % 64 != 0) {
    // Every bit of the last word at or above n_bit % 64; for n_bit = 70 that is bits 6..63 of word
    // 1, positions 70..127.
    const std::uint64_t high = ~((std::uint64_t{1} << (n_bit % 64)) - 1);
    for (std::size_t r = 0; r < table.n_row(); ++r)
      if (table.row_range(r).back() & high) return std::nullopt;
  }
  BitMatrix m;
  m.table_ = std::move(table);
  m.n_bit_ = n_bit;
  return m;
}

void BitMatrix::mask_row_tails(std::size_t n) {
  if (n % 64 == 0 || n_word() == 0) return;
  const std::uint64_t keep = (std::uint64_t{1} << (n % 64)) - 1;
  // For n = 70, keep is 0x3F: the six low bits of the last word, positions 64..69.
  for (std::size_t r = 0; r < n_row(); ++r) table_.row_range_mut(r).back() &= keep;
}

void BitMatrix::resize_bits(std::size_t n) {
  const std::size_t m = words_for_bits(n);
  // Growing within the same word count needs no restride or mask, e.g. 65 to 100 bits, both 2
  // words.
  if (n >= n_bit_ && m == n_word()) {
    n_bit_ = n;  // the bits in between are already 0
    return;
  }
  // Bits past the old count are already 0, so only the new count needs a
  // mask after the restride.
  table_.set_n_word(m);
  n_bit_ = n;
  mask_row_tails(n);
}

IndexSet BitMatrix::row_set_bits(std::size_t row) const {
  const auto r = this->row(row);
  IndexSet out;
  for (std::size_t k = 0; k < r.size(); ++k)
    for (std::uint64_t w = r[k]; w != 0; w &= w - 1) out.insert(k * 64 + std::countr_zero(w));
  return out;
}

std::vector<bool> BitMatrix::row_bools(std::size_t row, std::size_t start, std::size_t end) const {
  const auto r = this->row(row);
  check(start <= end && end <= n_bit_, "bit range past the end of the row");
  std::vector<bool> out;
  out.reserve(end - start);
  for (std::size_t j = start; j < end; ++j) out.push_back((r[j / 64] >> (j % 64)) & 1);
  return out;
}

Status<OutOfBounds> BitMatrix::set_row_from_bools(std::size_t row, std::vector<bool> flags) {
  if (row >= n_row()) return err(OutOfBounds{row, n_row(), IndexKind::Row});
  // The error names the list's last position: 5 flags against 4 bits gives OutOfBounds(4, 4, Bit).
  if (flags.size() > n_bit_) return err(OutOfBounds{flags.size() - 1, n_bit_, IndexKind::Bit});
  const auto r = row_mut(row);
  std::fill(r.begin(), r.end(), std::uint64_t{0});
  for (std::size_t j = 0; j < flags.size(); ++j)
    if (flags[j]) r[j / 64] |= std::uint64_t{1} << (j % 64);
  return {};
}

Status<OutOfBounds> BitMatrix::set_row_from_set(std::size_t row, IndexSet indices) {
  if (row >= n_row()) return err(OutOfBounds{row, n_row(), IndexKind::Row});
  if (!indices.empty()) {
    // Only the largest index can exceed n_bit, so one comparison covers the whole set before
    // anything is written.
    const std::uint64_t largest = *std::max_element(indices.begin(), indices.end());
    if (largest >= n_bit_) return err(OutOfBounds{static_cast<std::size_t>(largest), n_bit_, IndexKind::Bit});
  }
  const auto r = row_mut(row);
  std::fill(r.begin(), r.end(), std::uint64_t{0});
  for (const std::uint64_t j : indices) r[j / 64] |= std::uint64_t{1} << (j % 64);
  return {};
}

std::string BitMatrix::row_to_string(std::size_t row) const {
  return "[" + fmt_bit_row_digits(this->row(row), n_bit_) + "]";
}

Array2D<std::uint8_t> BitMatrix::to_array() const {
  auto out = Array2D<std::uint8_t>::zeros(n_row(), n_bit_);
  write_bytes(out.data);
  return out;
}

void BitMatrix::write_bytes(std::span<std::uint8_t> out) const {
  // n_row x n_bit fits a size whenever `out` can hold it, which is asked first.
  check(n_bit_ == 0 ? out.empty() : out.size() / n_bit_ == n_row() && out.size() % n_bit_ == 0,
        "byte array does not match the bit matrix's shape");
  if (n_bit_ == 0) return;  // a row count of no bits need not be walked
  for (std::size_t i = 0; i < n_row(); ++i) {
    const auto r = row(i);
    // Row i's bytes start at i * n_bit, matching the row-major layout that to_array's Array2D
    // reads.
    std::uint8_t* const dst = out.data() + i * n_bit_;
    for (std::size_t j = 0; j < n_bit_; ++j) dst[j] = static_cast<std::uint8_t>((r[j / 64] >> (j % 64)) & 1);
  }
}

void BitMatrix::cmpnt_copy(std::size_t i, const BitMatrix& src, std::size_t j) {
  const auto s = src.row(j);
  const auto d = row_mut(i);
  if (&src == this && i == j) return;
  const std::size_t n = std::min(s.size(), d.size());
  std::copy_n(s.begin(), n, d.begin());
  // A wider source must not leave bits past this matrix's bit count.
  if (n == d.size() && n != 0 && n_bit_ % 64 != 0) d[n - 1] &= (std::uint64_t{1} << (n_bit_ % 64)) - 1;
}

void BitMatrix::cmpnt_swap(std::size_t a, std::size_t b) {
  if (a == b || a >= n_row() || b >= n_row()) return;
  const auto ra = row_mut(a);
  const auto rb = row_mut(b);
  // The rows are distinct (a != b) and of equal width in one matrix, so the ranges do not overlap.
  std::swap_ranges(ra.begin(), ra.end(), rb.begin());
}

}  // namespace tolvane
