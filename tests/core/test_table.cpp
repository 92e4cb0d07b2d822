/*
 * Tests Table, which keeps n_row rows of n_word 64-bit words in one words() array. table_of builds
 * a table from nested rows through from_parts, and rows_of reads it back through row_range while
 * checking the array length after each change. The tests cover swap-removal, row bounds counted in
 * rows, width changes, sizes too large to allocate and zero-filled growth.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/container/table.hpp"

using namespace tolvane;

namespace {

using Rows = std::vector<std::vector<std::uint64_t>>;

Table table_of(const Rows& rows, std::size_t n_word) {
  std::vector<std::uint64_t> words;
  for (const auto& r : rows) words.insert(words.end(), r.begin(), r.end());
  auto t = Table::from_parts(words, n_word, rows.size());
  EXPECT_TRUE(t.has_value());
  return *t;
}

Rows rows_of(const Table& t) {
  Rows out;
  for (std::size_t i = 0; i < t.n_row(); ++i) out.emplace_back(t.row_range(i).begin(), t.row_range(i).end());
  EXPECT_EQ(t.words().size(), t.n_row() * t.n_word());
  return out;
}

}  // namespace

// The last row is copied into row i and one row dropped; on an empty table any index is a no-op,
// while one past a nonempty table throws.
TEST(Table, SwapRemoveRowMovesTheLastRow) {
  const struct {
    Rows before;
    std::size_t i;
    Rows after;
  } cases[] = {
      {{{1, 2}, {3, 4}, {5, 6}}, 0, {{5, 6}, {3, 4}}},
      {{{1, 2}, {3, 4}, {5, 6}}, 1, {{1, 2}, {5, 6}}},
      {{{1, 2}, {3, 4}, {5, 6}}, 2, {{1, 2}, {3, 4}}},
      {{{7, 8}}, 0, {}},
      {{}, 0, {}},
      {{}, 9, {}},
  };
  for (const auto& c : cases) {
    Table t = table_of(c.before, 2);
    t.swap_remove_row(c.i);
    EXPECT_EQ(rows_of(t), c.after);
    EXPECT_EQ(t.n_row(), c.after.size());
  }
  Table t = table_of({{1, 2}}, 2);
  EXPECT_THROW(t.swap_remove_row(1), Abort);
  EXPECT_EQ(t.n_row(), 1u);
  // Rows of no words still count.
  Table z = Table::zeros(3, 0);
  z.swap_remove_row(1);
  EXPECT_EQ(z.n_row(), 2u);
}

TEST(Table, RowAccessChecksTheRowCount) {
  Table t = table_of({{1}, {2}}, 1);
  EXPECT_EQ(t.row_range(1)[0], 2u);
  EXPECT_THROW(t.row_range(2), Abort);
  EXPECT_THROW(t.row_range(SIZE_MAX), Abort);  // (i + 1) * n_word would wrap
  EXPECT_THROW(t.clear_row(2), Abort);
  // With zero-width rows a word-count bound would never fire.
  Table z = Table::zeros(2, 0);
  EXPECT_TRUE(z.row_range(1).empty());
  EXPECT_THROW(z.row_range(2), Abort);
  t.clear_row(0);
  EXPECT_EQ(rows_of(t), (Rows{{0}, {2}}));
}

// Widening pads each row with zeros after its kept words; narrowing drops the tail, so after 0 and
// back every word is 0.
TEST(Table, SetNWordKeepsLeadingWords) {
  Table t = table_of({{1}, {2}, {3}}, 1);
  t.set_n_word(2);
  EXPECT_EQ(rows_of(t), (Rows{{1, 0}, {2, 0}, {3, 0}}));
  t.set_n_word(1);
  EXPECT_EQ(rows_of(t), (Rows{{1}, {2}, {3}}));
  t.set_n_word(0);
  EXPECT_EQ(rows_of(t), (Rows{{}, {}, {}}));
  t.set_n_word(2);
  EXPECT_EQ(rows_of(t), (Rows{{0, 0}, {0, 0}, {0, 0}}));

  // Random strides against a model that rebuilds every row.
  std::mt19937_64 rng(5);
  Rows model(7);
  std::size_t w = 3;
  for (auto& r : model) {
    r.resize(w);
    for (auto& x : r) x = rng();
  }
  Table r = table_of(model, w);
  for (int step = 0; step < 40; ++step) {
    const std::size_t m = rng() % 6;
    for (auto& row : model) row.resize(m, 0);
    r.set_n_word(m);
    ASSERT_EQ(rows_of(r), model) << m;
    ASSERT_EQ(r.n_word(), m);
  }
}

TEST(Table, SizesThatCannotBeHeldAreRefused) {
  // SIZE_MAX / 2 rows of 3 words overflow the word count; each failed resize below keeps the old
  // size.
  EXPECT_THROW(Table::zeros(SIZE_MAX / 2, 3), std::bad_alloc);
  Table t = Table::zeros(SIZE_MAX / 4, 0);  // no words at all: representable
  EXPECT_EQ(t.n_row(), SIZE_MAX / 4);
  EXPECT_THROW(t.set_n_word(8), std::bad_alloc);
  EXPECT_EQ(t.n_word(), 0u);
  Table u = Table::zeros(1, 2);
  EXPECT_THROW(u.resize_rows(SIZE_MAX / 2 + 1), std::bad_alloc);
  EXPECT_EQ(u.n_row(), 1u);

  // No table when the words do not fill n_row by n_word exactly or that product overflows.
  EXPECT_FALSE(Table::from_parts({1, 2, 3}, 2, 2).has_value());
  EXPECT_FALSE(Table::from_parts({}, SIZE_MAX, 2).has_value());
  EXPECT_TRUE(Table::from_parts({}, 0, 5).has_value());
}

TEST(Table, ResizeRowsZeroFills) {
  Table t = table_of({{1, 2}}, 2);
  t.resize_rows(3);
  EXPECT_EQ(rows_of(t), (Rows{{1, 2}, {0, 0}, {0, 0}}));
  t.resize_rows(0);
  EXPECT_EQ(rows_of(t), Rows{});
}
