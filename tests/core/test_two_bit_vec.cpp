/*
 * Checks the packed bit vector and the two-bit code vector. It covers how word storage grows and
 * shrinks with the element count, that unused bits in the last word stay zero, that out-of-range
 * access and oversized counts throw, and that a moved-from vector is left empty but reusable. A
 * shared helper checks the word count and the tail after each change. A seeded random run compares
 * both types against std::vector models.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/container/two_bit_vec.hpp"

using namespace tolvane;

namespace {
// Words hold exactly ceil(bits/64) words and nothing past the count.
template <class V>
void expect_tail_clear(const V& v) {
  // A count of 65 bits needs (65 + 63) / 64 = 2 words, while an exact multiple of 64 leaves no
  // tail to check.
  ASSERT_EQ(v.words().size(), (v.n_bit() + 63) / 64);
  if (v.n_bit() % 64) {
    // For 65 bits, shifting the last word right by 65 % 64 = 1 drops its one live bit, so any bit
    // left over is a stray one in the tail.
    EXPECT_EQ(v.words().back() >> (v.n_bit() % 64), 0u);
  }
}
}  // namespace

TEST(BitVec, GrowsAndShrinksWithCleanTail) {
  BitVec v = BitVec::zeros(64);
  v.push(true);
  // The 65th bit opens a second word and lands in that word's lowest bit.
  ASSERT_EQ(v.words().size(), 2u);
  EXPECT_EQ(v.words()[1], 1u);
  v.resize(70);
  for (std::size_t i = 0; i < 70; ++i) v.set(i, true);
  // Shrinking from 70 set bits to 65 must clear bits 65 to 69 and leave only bit 64 in the second
  // word.
  v.resize(65);
  expect_tail_clear(v);
  EXPECT_EQ(v.words()[1], 1u);
  v.resize(0);
  EXPECT_TRUE(v.words().empty());
  EXPECT_THROW(v.get(0), Abort);
}

TEST(BitVec, XorAtReportsPastTheEnd) {
  BitVec v = BitVec::zeros(3);
  // An index equal to the count is not written: the false result reports this and the vector is
  // unchanged.
  EXPECT_FALSE(v.xor_at(3, true));
  EXPECT_EQ(v, BitVec::zeros(3));
  EXPECT_TRUE(v.xor_at(0, true));
  EXPECT_TRUE(v.get(0));
  EXPECT_TRUE(v.xor_at(0, true));
  EXPECT_FALSE(v.get(0));
}

// An element past the count but inside the last word is still past the end:
// writing it would leave a set bit in the tail and break word-wise equality.
TEST(BitVecs, AccessPastTheCountAbortsEvenInsideTheLastWord) {
  BitVec b = BitVec::zeros(3);
  EXPECT_THROW(b.set(3, true), Abort);
  EXPECT_THROW(b.set(63, true), Abort);
  EXPECT_THROW((void)b.get(3), Abort);
  EXPECT_EQ(b, BitVec::zeros(3));
  expect_tail_clear(b);

  TwoBitVec t = TwoBitVec::zeros(3);
  EXPECT_THROW(t.set(3, 1), Abort);
  EXPECT_THROW(t.set(31, 3), Abort);
  EXPECT_THROW((void)t.get(3), Abort);
  EXPECT_EQ(t, TwoBitVec::zeros(3));
  expect_tail_clear(t);
}

TEST(TwoBitVec, StoresLowTwoBitsOfCodes) {
  TwoBitVec v = TwoBitVec::zeros(1);
  // Only the low two bits are kept, so 7 stores 3 and 5 stores 1, and two codes take 4 bits.
  v.set(0, 7);
  EXPECT_EQ(v.get(0), 3);
  v.push(5);
  EXPECT_EQ(v.get(1), 1);
  EXPECT_EQ(v.size(), 2u);
  EXPECT_EQ(v.n_bit(), 4u);
}

TEST(TwoBitVec, WordBoundariesAndShrink) {
  TwoBitVec v = TwoBitVec::zeros(32);
  EXPECT_EQ(v.words().size(), 1u);
  // 32 codes fill exactly 64 bits, so the next push opens a second word with code 2 at its bottom.
  v.push(2);
  ASSERT_EQ(v.words().size(), 2u);
  EXPECT_EQ(v.words()[1], 2u);
  v.resize(40);
  for (std::size_t i = 0; i < 40; ++i) v.set(i, 3);
  v.resize(3);
  ASSERT_EQ(v.words().size(), 1u);
  // Three codes of 3 set the low 6 bits, which gives 0x3F, and the codes cut off above them are
  // cleared.
  EXPECT_EQ(v.words()[0], 0x3Fu);
}

TEST(BitVecs, RandomOperationsMatchModel) {
  // The fixed seed makes the 5000 steps the same on every run: pushes and resizes each take a
  // quarter of the steps, and sets take the remaining half.
  std::mt19937_64 rng(7);
  BitVec b;
  TwoBitVec t;
  std::vector<bool> mb;
  std::vector<int> mt;
  for (int step = 0; step < 5000; ++step) {
    switch (rng() % 4) {
      case 0: {
        bool x = rng() & 1;
        b.push(x), mb.push_back(x);
        int c = static_cast<int>(rng() % 4);
        t.push(static_cast<std::uint64_t>(c)), mt.push_back(c);
        break;
      }
      case 1: {
        std::size_t n = rng() % 200;
        // Growing must fill with zeros to match the models' false and 0 padding.
        b.resize(n), mb.resize(n, false);
        t.resize(n), mt.resize(n, 0);
        break;
      }
      default:
        if (!mb.empty()) {
          std::size_t i = rng() % mb.size();
          bool x = rng() & 1;
          b.set(i, x), mb[i] = x;
          int c = static_cast<int>(rng() % 4);
          t.set(i, static_cast<std::uint64_t>(c)), mt[i] = c;
        }
    }
    expect_tail_clear(b);
    expect_tail_clear(t);
    ASSERT_EQ(b.n_bit(), mb.size());
    ASSERT_EQ(t.size(), mt.size());
  }
  for (std::size_t i = 0; i < mb.size(); ++i) {
    EXPECT_EQ(b.get(i), mb[i]);
    EXPECT_EQ(t.get(i), mt[i]);
  }
}

TEST(BitVecJoins, WriteElementTexts) {
  BitVec b;
  b.push(true);
  b.push(false);
  // A set bit prints as -1 and a clear bit as +1, in order, with the separator between them.
  EXPECT_EQ(fmt_sign_elems(b, ", "), "-1, +1");
  EXPECT_EQ(fmt_sign_elems(BitVec{}, ", "), "");
  TwoBitVec t;
  for (int c : {0, 1, 2, 3}) t.push(static_cast<std::uint64_t>(c));
  // Codes 0 to 3 print as +1, +i, -1 and -i.
  EXPECT_EQ(fmt_complex_sign_elems(t, ", "), "+1, +i, -1, -i");
  EXPECT_EQ(fmt_complex_sign_elems(TwoBitVec{}, ", "), "");
}

// A moved-from vector is empty: reads past its (now zero) count abort rather
// than index the words it gave away.
TEST(BitVecs, MovedFromVectorsAreEmpty) {
  BitVec b = BitVec::zeros(100);
  BitVec b2(std::move(b));
  EXPECT_EQ(b2.n_bit(), 100u);
  EXPECT_EQ(b.n_bit(), 0u);
  EXPECT_THROW((void)b.get(5), Abort);
  b.push(true);
  EXPECT_TRUE(b.get(0));
  expect_tail_clear(b);
  BitVec b3;
  b3 = std::move(b2);
  EXPECT_EQ(b2.n_bit(), 0u);
  EXPECT_THROW((void)b2.get(0), Abort);

  TwoBitVec t = TwoBitVec::zeros(40);
  TwoBitVec t2(std::move(t));
  EXPECT_EQ(t2.size(), 40u);
  EXPECT_EQ(t.size(), 0u);
  EXPECT_THROW((void)t.get(1), Abort);
  TwoBitVec t3;
  t3 = std::move(t2);
  EXPECT_EQ(t2.n_bit(), 0u);
  EXPECT_THROW((void)t2.get(0), Abort);
  expect_tail_clear(t2);
}

TEST(BitVecs, CountsPastASizeAreAllocationFailures) {
  // n two-bit codes need 2n bits: past SIZE_MAX / 2 the size has no count.
  TwoBitVec t = TwoBitVec::zeros(3);
  t.set(1, 2);
  // Both resize and zeros must throw std::bad_alloc here rather than let the bit count wrap.
  EXPECT_THROW(t.resize(SIZE_MAX / 2 + 1), std::bad_alloc);
  EXPECT_THROW((void)TwoBitVec::zeros(SIZE_MAX), std::bad_alloc);
  EXPECT_EQ(t.size(), 3u);  // refused before any change
  EXPECT_EQ(t.get(1), 2u);
}
