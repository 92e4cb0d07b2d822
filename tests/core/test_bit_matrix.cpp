/*
 * Tests BitMatrix, a table with one row per component and bits packed into 64-bit words, against
 * vector<bool> models and fixed cases. Checked access returns an OutOfBounds that names the row
 * before the bit and leaves the matrix unchanged, while unchecked access aborts. bits_of turns a
 * matrix into its model, expect_layout checks the storage invariants after each change, and
 * random_matrix fills rows from a seeded generator so failures repeat. Further cases cover copies
 * between rows of different widths, resizing, byte export, refusal of huge shapes, reverse_bits,
 * and the state a move leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/container/bit_matrix.hpp"
#include "core/container/map.hpp"

using namespace tolvane;

// Fails the build, rather than a test, if BitMatrix stops satisfying CmpntArrayMut.
static_assert(CmpntArrayMut<BitMatrix>);

namespace {

using Bits = std::vector<std::vector<bool>>;

// The model holds bits 0 to n_bit-1 of each row and leaves out the padding, so padding can differ
// only where expect_layout catches it.
Bits bits_of(const BitMatrix& m) {
  Bits out;
  for (std::size_t i = 0; i < m.n_row(); ++i) out.push_back(m.row_bools(i, 0, m.n_bit()));
  return out;
}

// Checks the layout invariants: stride, word count and zero tails.
void expect_layout(const BitMatrix& m) {
  ASSERT_EQ(m.n_word(), words_for_bits(m.n_bit()));
  ASSERT_EQ(m.table().words().size(), m.n_word() * m.n_row());
  // from_parts refuses a table with any bit at or past n_bit, as the cases at the end of
  // ToArrayAndLayoutChecks show, so accepting the matrix's own table proves that every row's
  // padding is clear.
  ASSERT_TRUE(BitMatrix::from_parts(m.table(), m.n_bit()).has_value()) << "bits set past n_bit";
}

// Each bit comes from the low bit of one draw, so a given seed always builds the same matrix.
BitMatrix random_matrix(std::mt19937_64& rng, std::size_t n_row, std::size_t n_bit) {
  BitMatrix m = BitMatrix::zeros(n_row, n_bit);
  for (std::size_t i = 0; i < n_row; ++i)
    for (std::size_t j = 0; j < n_bit; ++j) EXPECT_TRUE(m.set_bit(i, j, rng() & 1).ok());
  return m;
}

OutOfBounds oob(std::size_t i, std::size_t n, IndexKind k) { return OutOfBounds{i, n, k}; }

}  // namespace

TEST(BitMatrix, GetAndSetBitReportRowThenBit) {
  BitMatrix m = BitMatrix::zeros(2, 70);
  ASSERT_TRUE(m.set_bit(1, 69, true).ok());
  // Bit 69 sits in the row's second word at position 69 - 64 = 5.
  EXPECT_EQ(m.row(1)[1], std::uint64_t{1} << 5);
  EXPECT_TRUE(*m.get_bit(1, 69));
  EXPECT_FALSE(*m.get_bit(0, 69));
  ASSERT_TRUE(m.set_bit(1, 69, false).ok());
  EXPECT_FALSE(*m.get_bit(1, 69));

  const BitMatrix before = m;
  // Both the row and the bit are out of range here, and only the row is reported, with bound n_row
  // = 2.
  EXPECT_EQ(m.set_bit(2, 70, true).error(), oob(2, 2, IndexKind::Row));
  EXPECT_EQ(m.set_bit(1, 70, true).error(), oob(70, 70, IndexKind::Bit));
  EXPECT_EQ(m.get_bit(0, 70).error(), oob(70, 70, IndexKind::Bit));
  EXPECT_EQ(m, before);
  // A bad bit in get_bit comes back as an error, but a bad row throws Abort.
  EXPECT_THROW((void)m.get_bit(2, 0), Abort);

  // The unchecked form reads the row's padding but never past its words.
  EXPECT_FALSE(m.row_bit(0, 127));
  // A 70-bit row holds two words, so 127 is its last padding bit and still reads, while 128 would
  // read past the row.
  EXPECT_THROW(m.row_bit(0, 128), Abort);
  EXPECT_THROW(m.row_bit(2, 0), Abort);
  // A zero-width row has no words, so even bit 0 aborts.
  EXPECT_THROW(BitMatrix::zeros(1, 0).row_bit(0, 0), Abort);
}

TEST(BitMatrix, RowsFromBoolsAndSets) {
  // A bool list shorter than the row sets its prefix and clears the rest. A longer list fails at
  // the first position beyond the row, so 4 flags on 3 bits give index 3. A set clears every bit
  // it does not name. Where both the row and a set index are out of range, the row is reported.
  const struct {
    std::size_t n_bit;
    std::size_t row;
    std::vector<bool> flags;
    std::vector<std::uint64_t> set;
    bool use_set;
    std::optional<OutOfBounds> error;
    std::vector<bool> expect;  // row bits afterwards when accepted
  } cases[] = {
      {3, 0, {true}, {}, false, {}, {true, false, false}},
      {3, 0, {true, false, true}, {}, false, {}, {true, false, true}},
      {3, 0, {false, false, false, false}, {}, false, oob(3, 3, IndexKind::Bit), {}},
      {3, 7, {}, {}, false, oob(7, 2, IndexKind::Row), {}},
      {3, 0, {}, {}, false, {}, {false, false, false}},
      {0, 0, {}, {}, false, {}, {}},
      {0, 0, {false}, {}, false, oob(0, 0, IndexKind::Bit), {}},
      {3, 0, {}, {2, 0}, true, {}, {true, false, true}},
      {3, 0, {}, {0, 5}, true, oob(5, 3, IndexKind::Bit), {}},
      {3, 7, {}, {0, 5}, true, oob(7, 2, IndexKind::Row), {}},
      {3, 1, {}, {}, true, {}, {false, false, false}},
      {0, 1, {}, {}, true, {}, {}},
      {0, 0, {}, {0}, true, oob(0, 0, IndexKind::Bit), {}},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(k++);
    BitMatrix m = BitMatrix::zeros(2, c.n_bit);
    // Start from all-ones rows so that clearing is visible.
    for (std::size_t i = 0; i < 2; ++i)
      for (std::size_t j = 0; j < c.n_bit; ++j) ASSERT_TRUE(m.set_bit(i, j, true).ok());
    const BitMatrix before = m;
    const auto st = c.use_set ? m.set_row_from_set(c.row, IndexSet(c.set.begin(), c.set.end()))
                              : m.set_row_from_bools(c.row, c.flags);
    if (c.error) {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error(), *c.error);
      EXPECT_EQ(m, before);
    } else {
      ASSERT_TRUE(st.ok());
      EXPECT_EQ(m.row_bools(c.row, 0, c.n_bit), c.expect);
      // Rows are 0 or 1, so 1 - row is the other row, which must keep its all-ones bits.
      EXPECT_TRUE(m.cmpnt_eq(1 - c.row, before, 1 - c.row));
    }
  }
}

TEST(BitMatrix, RowReadings) {
  BitMatrix m = BitMatrix::zeros(1, 3);
  // The word is written directly, and 0b101 sets bits 0 and 2.
  m.row_mut(0)[0] = 0b101;
  EXPECT_EQ(m.row_to_string(0), "[1, 0, 1]");
  EXPECT_EQ(m.row_bools(0, 0, 3), (std::vector<bool>{true, false, true}));
  // The range is half-open, so (1, 3) reads bits 1 and 2.
  EXPECT_EQ(m.row_bools(0, 1, 3), (std::vector<bool>{false, true}));
  EXPECT_EQ(m.row_set_bits(0), (IndexSet{0, 2}));
  EXPECT_EQ(BitMatrix::zeros(1, 0).row_to_string(0), "[]");
  EXPECT_THROW(m.row_bools(0, 0, 4), Abort);
  // A start above the end aborts, as does an end past n_bit.
  EXPECT_THROW(m.row_bools(0, 2, 1), Abort);
  EXPECT_THROW(m.row_to_string(1), Abort);
  EXPECT_THROW(m.row_set_bits(1), Abort);

  BitMatrix w = BitMatrix::zeros(2, 130);
  for (std::size_t j : {0, 63, 64, 129}) ASSERT_TRUE(w.set_bit(1, j, true).ok());
  EXPECT_EQ(w.row_set_bits(1), (IndexSet{0, 63, 64, 129}));
  EXPECT_TRUE(w.row_set_bits(0).empty());
  const std::string s = w.row_to_string(1);
  // The length is 130 digits, plus 129 separators of two characters each, plus two brackets: 390.
  EXPECT_EQ(s.size(), 2 + 130 + 2 * 129);
  EXPECT_EQ(s.substr(0, 5), "[1, 0");
  EXPECT_EQ(s.substr(s.size() - 5), "0, 1]");
}

TEST(BitMatrix, ResizeBitsMatchesModel) {
  // The sizes sit around the 64-bit word edge: shrinking inside a word (70 to 65), dropping a word
  // (70 to 64), going to zero, and growing across one or more words.
  const struct {
    std::size_t from, to;
  } cases[] = {{70, 65}, {70, 64}, {3, 60}, {70, 0}, {64, 65}, {0, 5}, {128, 1}, {1, 200}, {65, 128}, {5, 5}};
  std::mt19937_64 rng(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    BitMatrix m = random_matrix(rng, 4, c.from);
    Bits model = bits_of(m);
    for (auto& r : model) r.resize(c.to, false);
    m.resize_bits(c.to);
    EXPECT_EQ(m.n_bit(), c.to);
    expect_layout(m);
    EXPECT_EQ(bits_of(m), model);
  }
  // Chains of resizes, rows and bits, against the model.
  BitMatrix m = random_matrix(rng, 3, 90);
  Bits model = bits_of(m);
  // Row and bit resizes are mixed. New rows arrive all zero at the current width, and bits dropped
  // by a shrink must read back as zero after a later grow.
  for (int step = 0; step < 200; ++step) {
    if (rng() % 3) {
      const std::size_t n = rng() % 200;
      m.resize_bits(n);
      for (auto& r : model) r.resize(n, false);
    } else {
      const std::size_t r = rng() % 6;
      m.resize(r);
      model.resize(r, std::vector<bool>(m.n_bit(), false));
    }
    expect_layout(m);
    ASSERT_EQ(bits_of(m), model);
  }
}

TEST(BitMatrix, ComponentRowOperations) {
  std::mt19937_64 rng(11);
  BitMatrix a = random_matrix(rng, 4, 100);
  const BitMatrix orig = a;

  // Swapping a row with itself, or with an index past the end (4 and 9 with 4 rows), changes
  // nothing and does not abort, unlike the clear, copy and eq calls below.
  a.cmpnt_swap(1, 1);
  a.cmpnt_swap(1, 4);
  a.cmpnt_swap(9, 0);
  EXPECT_EQ(a, orig);
  a.cmpnt_swap(0, 3);
  EXPECT_TRUE(a.cmpnt_eq(0, orig, 3));
  EXPECT_TRUE(a.cmpnt_eq(3, orig, 0));

  // Source and destination may be the same matrix, and copying row 2 onto itself leaves it as it
  // was.
  a.cmpnt_copy(1, a, 2);
  EXPECT_TRUE(a.cmpnt_eq(1, a, 2));
  a.cmpnt_copy(2, a, 2);
  EXPECT_TRUE(a.cmpnt_eq(2, orig, 2));
  a.cmpnt_clear(2);
  EXPECT_EQ(a.row_set_bits(2), IndexSet{});
  EXPECT_THROW(a.cmpnt_clear(4), Abort);
  EXPECT_THROW(a.cmpnt_copy(4, a, 0), Abort);
  EXPECT_THROW(a.cmpnt_copy(0, a, 4), Abort);
  EXPECT_THROW((void)a.cmpnt_eq(0, a, 4), Abort);

  // Rows of different widths: equality needs equal word counts; a copy moves
  // the shorter run's words and keeps the destination's tail clear.
  BitMatrix narrow = BitMatrix::zeros(1, 3);
  BitMatrix wide = BitMatrix::zeros(1, 130);
  for (std::size_t j = 0; j < 130; ++j) ASSERT_TRUE(wide.set_bit(0, j, true).ok());
  EXPECT_FALSE(narrow.cmpnt_eq(0, wide, 0));
  // Only one word moves, and it is all ones, so the row's bits past 3 must be cleared;
  // expect_layout checks this.
  narrow.cmpnt_copy(0, wide, 0);
  expect_layout(narrow);
  EXPECT_EQ(narrow.row_to_string(0), "[1, 1, 1]");
  // Only the first word is replaced, with 0b111, and the wide row's second word keeps its ones.
  wide.cmpnt_copy(0, narrow, 0);
  EXPECT_EQ(wide.row(0)[0], 0b111u);
  EXPECT_EQ(wide.row(0)[1], ~std::uint64_t{0});

  // Zero-width rows are all equal.
  BitMatrix e = BitMatrix::zeros(2, 0);
  EXPECT_TRUE(e.cmpnt_eq(0, e, 1));
  // The same constant is the empty-run hash pinned in the map tests.
  EXPECT_EQ(cmpnt_hash(e.cmpnt_words(0)), 0xd1fba762150c532cULL);

  a.swap_remove(0);
  EXPECT_EQ(a.len(), 3u);
  EXPECT_TRUE(a.cmpnt_eq(0, orig, 0));  // row 3 held the old row 0
  EXPECT_EQ(a.cmpnt_to_string(0), a.row_to_string(0));
}

TEST(BitMatrix, ToArrayAndLayoutChecks) {
  BitMatrix m = BitMatrix::zeros(2, 3);
  ASSERT_TRUE(m.set_bit(0, 2, true).ok());
  ASSERT_TRUE(m.set_bit(1, 0, true).ok());
  // One byte per bit, row after row: row 0 reads 0, 0, 1 and row 1 reads 1, 0, 0.
  const Array2D<std::uint8_t> a = m.to_array();
  EXPECT_EQ(a.rows, 2u);
  EXPECT_EQ(a.cols, 3u);
  EXPECT_EQ(a.data, (std::vector<std::uint8_t>{0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(BitMatrix::zeros(0, 5).to_array().data.size(), 0u);
  std::vector<std::uint8_t> bytes(6, 9);
  // The buffer must hold exactly n_row * n_bit bytes, and every byte is overwritten, so the 9s are
  // gone. Any other size aborts, including 5 bytes for a zero-width matrix whose product is 0.
  m.write_bytes(bytes);
  EXPECT_EQ(bytes, a.data);
  std::vector<std::uint8_t> wrong(5);
  EXPECT_THROW(m.write_bytes(wrong), Abort);
  EXPECT_THROW(BitMatrix::zeros(2, 0).write_bytes(wrong), Abort);
  EXPECT_EQ(BitMatrix::zeros_square(65).n_row(), 65u);
  // 65 bits need 2 words.
  EXPECT_EQ(BitMatrix::zeros_square(65).n_word(), 2u);

  // Huge counts of zero-width rows hold no words; widening them cannot be held.
  BitMatrix tall = BitMatrix::zeros(SIZE_MAX / 2, 0);
  // At 1024 bits a row holds 16 words, and that many words for SIZE_MAX / 2 rows cannot be held.
  EXPECT_THROW(tall.resize_bits(1 << 10), std::bad_alloc);
  EXPECT_EQ(tall.n_bit(), 0u);  // refused before any change
  EXPECT_EQ(tall.to_array().data.size(), 0u);
  EXPECT_THROW(Array2D<double>::zeros(SIZE_MAX / 8, 2), std::bad_alloc);
  EXPECT_THROW(Array2D<double>::with_capacity(std::size_t{1} << 62, std::size_t{1} << 62), std::bad_alloc);
  // with_capacity reserves storage but holds no elements, and fill_zeros then fills that same
  // storage.
  Array2D<double> held = Array2D<double>::with_capacity(3, 2);
  EXPECT_EQ(held.rows * held.cols, 0u);
  const double* storage = held.data.data();
  held.fill_zeros(3, 2);
  EXPECT_EQ(held, Array2D<double>::zeros(3, 2));
  EXPECT_EQ(held.data.data(), storage);  // filled where it was had

  // The word 8 sets bit 3, one past a 3-bit row, so the table is refused, while 7 sets bits 0 to 2
  // and is accepted.
  EXPECT_FALSE(BitMatrix::from_parts(*Table::from_parts({8}, 1, 1), 3).has_value());
  EXPECT_FALSE(BitMatrix::from_parts(*Table::from_parts({1, 0}, 2, 1), 64).has_value());
  EXPECT_TRUE(BitMatrix::from_parts(*Table::from_parts({7}, 1, 1), 3).has_value());
  EXPECT_THROW(BitMatrix::zeros(SIZE_MAX / 2, 200), std::bad_alloc);
}

TEST(ReverseBits, LowBitsInReverseOrder) {
  // Only the low n bits are kept and mirrored, so 0b110 with n = 1 keeps bit 0 and gives 0.
  EXPECT_EQ(reverse_bits(0b0011, 4), 0b1100u);
  EXPECT_EQ(reverse_bits(1, 64), std::uint64_t{1} << 63);
  EXPECT_EQ(reverse_bits(0b110, 1), 0u);
  EXPECT_EQ(reverse_bits(0b111, 1), 1u);
  EXPECT_THROW(reverse_bits(1, 0), Abort);
  EXPECT_THROW(reverse_bits(1, 65), Abort);
  std::mt19937_64 rng(1);
  for (std::size_t n = 1; n <= 64; ++n) {
    const std::uint64_t w = rng();
    std::uint64_t naive = 0;
    // The naive loop moves bit n-1-k of w to bit k, and is checked for one random word at each
    // width from 1 to 64.
    for (std::size_t k = 0; k < n; ++k) naive |= ((w >> (n - 1 - k)) & 1) << k;
    EXPECT_EQ(reverse_bits(w, n), naive) << n;
  }
}

// Moved-from tables, matrices and arrays have no rows left: a row index that
// was valid before the move aborts instead of pointing into moved words.
TEST(BitMatrix, MovedFromStorageHasNoRows) {
  BitMatrix m = BitMatrix::zeros(3, 70);
  BitMatrix m2(std::move(m));
  EXPECT_EQ(m2.n_row(), 3u);
  EXPECT_EQ(m.n_row(), 0u);
  EXPECT_THROW((void)m.row(1), Abort);
  // A checked set on a moved-from matrix reports an error and does not abort.
  EXPECT_FALSE(m.set_bit(1, 0, true).ok());
  m.resize(1);  // usable again, with its old width
  EXPECT_EQ(m.row(0).size(), m.n_word());
  BitMatrix m3;
  m3 = std::move(m2);
  EXPECT_EQ(m2.n_row(), 0u);
  EXPECT_EQ(m2.table().words().size(), 0u);
  EXPECT_THROW((void)m2.row(0), Abort);

  Array2D<std::uint8_t> a = Array2D<std::uint8_t>::zeros(2, 3);
  Array2D<std::uint8_t> a2(std::move(a));
  EXPECT_EQ(a2.rows * a2.cols, 6u);
  EXPECT_EQ(a.rows, 0u);
  EXPECT_THROW((void)a.at(1, 1), Abort);
  Array2D<std::uint8_t> a3;
  a3 = std::move(a2);
  EXPECT_THROW((void)a2.at(0, 0), Abort);
}
