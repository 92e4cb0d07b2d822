/*
 * Checks how Qubits, a mode register held as one of three variants (Count, Range or Inds), is
 * built from label lists, offsets and Hilbert-space dimensions, and how it reports failures.
 * from_inds and from_offset return result objects whose error side carries DuplicateMode or
 * LabelOverflow values with fixed messages, while building a variant directly with a broken
 * invariant throws Abort. Equality compares the variant as well as the labels. Of the register
 * checks, same_qubits and same_qubits3 need equal registers, while check_relabel compares mode
 * counts alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/qubit/mode.hpp"

using namespace tolvane;
using namespace tolvane::qubit;

namespace {
// The largest label, used to probe wrap-around at the top of the 64-bit range.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
using Labels = std::vector<std::uint64_t>;
}  // namespace

// from_inds picks Count when the labels are exactly 0..n-1, Range for any other ascending run in
// steps of one, and Inds otherwise, and the empty list becomes Count{0}. For example, {5, 6}
// starts at 5 and gives Range{5, 2}, while {0, 2} skips a label and stays Inds.
TEST(Qubits, FromIndsNormalisesRuns) {
  struct Case {
    Labels in;
    Qubits want;
  };
  const Case cases[] = {
      {{}, Qubits::Count{0}},
      {{0}, Qubits::Count{1}},
      {{0, 1, 2}, Qubits::Count{3}},
      {{7}, Qubits::Range{7, 1}},
      {{5, 6}, Qubits::Range{5, 2}},
      {{1, 0}, Qubits::Inds{{1, 0}}},
      {{2, 0, 1}, Qubits::Inds{{2, 0, 1}}},
      {{0, 2}, Qubits::Inds{{0, 2}}},
      // A run ending at the largest label is a range like any other, the one
      // from_offset gives for the same labels.
      {{kMax}, Qubits::Range{kMax, 1}},
      {{kMax - 1, kMax}, Qubits::Range{kMax - 1, 2}},
      {{kMax, 0}, Qubits::Inds{{kMax, 0}}},
      {{kMax - 1, kMax, 0}, Qubits::Inds{{kMax - 1, kMax, 0}}},
  };
  for (const Case& c : cases) {
    auto r = Qubits::from_inds(c.in);
    ASSERT_TRUE(r.ok());
    // Whichever variant is chosen, the length and label order survive, so to_vec gives back the
    // input.
    EXPECT_EQ(*r, c.want) << c.in.size();
    EXPECT_EQ(r->len(), c.in.size());
    EXPECT_EQ(r->to_vec(), c.in);
  }
}

// The reported label is the one whose second appearance comes first when scanning left to right.
// In {9, 1, 2, 1, 9}, label 1 recurs at position 3, before 9 does at position 4.
TEST(Qubits, FromIndsNamesFirstRepeatInWalkOrder) {
  struct Case {
    Labels in;
    std::uint64_t label;
  };
  const Case cases[] = {
      {{3, 3}, 3},
      {{4, 1, 4, 1}, 4},
      {{1, 4, 4, 1}, 4},  // 4 repeats (at position 2) before 1 does (position 3)
      {{9, 1, 2, 1, 9}, 1},
      {{0, 1, 2, 0}, 0},  // starts like a run
      {{kMax, 0, kMax}, kMax},
  };
  for (const Case& c : cases) {
    auto r = Qubits::from_inds(c.in);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), QubitsError(QubitsError::DuplicateMode{c.label}));
  }
  EXPECT_EQ(Qubits::from_inds({3, 3}).error().message(),
            "Qubit mode 3 appears more than once in the new basis.");
}

TEST(Qubits, FromOffsetAndEquality) {
  EXPECT_EQ(*Qubits::from_offset(0, 4), Qubits(Qubits::Count{4}));
  // With length 0, from_offset keeps its offset as an empty Range. That Range is unequal to the
  // empty Count{0}, because equality compares the variant and its fields, not only the labels.
  const Qubits empty_range = *Qubits::from_offset(2, 0);
  EXPECT_EQ(empty_range, Qubits(Qubits::Range{2, 0}));
  EXPECT_EQ(empty_range.len(), 0u);
  EXPECT_NE(empty_range, Qubits(Qubits::Count{0}));
  // Same labels, different variants: unequal.
  EXPECT_NE(Qubits(Qubits::Count{3}), Qubits(Qubits::Inds{{0, 1, 2}}));
  EXPECT_NE(Qubits(Qubits::Range{1, 3}), Qubits(Qubits::Range{1, 2}));
  EXPECT_NE(Qubits(Qubits::Inds{{2, 1}}), Qubits(Qubits::Inds{{1, 2}}));
}

// from_offset accepts a range only when its last label, offset + len - 1, fits in 64 bits. (kMax,
// 2) would need kMax + 1, and so would (2, kMax), while an empty range at kMax has no last label
// at all.
TEST(Qubits, FromOffsetRefusesWrappingLabels) {
  EXPECT_EQ(*Qubits::from_offset(kMax, 1), Qubits(Qubits::Range{kMax, 1}));
  EXPECT_EQ(*Qubits::from_offset(kMax - 2, 3), Qubits(Qubits::Range{kMax - 2, 3}));
  EXPECT_EQ(*Qubits::from_offset(kMax, 0), Qubits(Qubits::Range{kMax, 0}));
  EXPECT_FALSE(Qubits::from_offset(kMax, 2).ok());
  EXPECT_TRUE(Qubits::from_offset(1, kMax).ok());  // last label is exactly 2^64 - 1
  EXPECT_FALSE(Qubits::from_offset(2, kMax).ok());
  EXPECT_TRUE(Qubits::from_offset(0, kMax).ok());
  // The error carries the rejected offset and length.
  EXPECT_EQ(Qubits::from_offset(kMax, 2).error(), (LabelOverflow{kMax, 2}));
  // Building such a range directly is a broken invariant.
  EXPECT_THROW(Qubits(Qubits::Range{kMax - 1, 3}), Abort);
}

// get returns a result and reports OutOfBounds{index, length, Mode} past the end, while label
// aborts there instead. collect_range takes positions [start, end) and gives nothing when end is
// below start. max_label writes the largest label, not the last one, and returns false for an
// empty register.
TEST(Qubits, GetAndLabels) {
  const Qubits range = Qubits::Range{10, 4};
  EXPECT_EQ(*range.get(3), 13u);
  ASSERT_FALSE(range.get(4).ok());
  EXPECT_EQ(range.get(4).error(), (OutOfBounds{4, 4, IndexKind::Mode}));
  EXPECT_EQ(range.get(4).error().message(),
            "Mode index 4 is out-of-bounds for component list with 4 modes per component.");
  const Qubits inds = Qubits::Inds{{9, 2, 5}};
  EXPECT_EQ(*inds.get(1), 2u);
  EXPECT_EQ(inds.to_vec(), (Labels{9, 2, 5}));
  EXPECT_EQ(inds.collect_range(1, 3), (Labels{2, 5}));
  EXPECT_TRUE(inds.collect_range(2, 1).empty());
  EXPECT_EQ(range.to_vec(), (Labels{10, 11, 12, 13}));
  EXPECT_EQ(Qubits(Qubits::Count{3}).to_vec(), (Labels{0, 1, 2}));
  EXPECT_THROW(inds.label(3), Abort);
  std::uint64_t m = 0;
  EXPECT_TRUE(inds.max_label(m));
  EXPECT_EQ(m, 9u);
  EXPECT_TRUE(range.max_label(m));
  EXPECT_EQ(m, 13u);
  EXPECT_FALSE(Qubits(Qubits::Count{0}).max_label(m));
}

// from_hilbert_space_dim gives the fewest qubits whose 2^n reaches dim, with 0 and 1 both giving
// none. For example, 5 needs 3 qubits since 4 < 5 <= 8, and kMax needs all 64.
TEST(Qubits, FromHilbertSpaceDim) {
  const std::pair<std::uint64_t, std::size_t> cases[] = {
      {0, 0},     {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {std::uint64_t{1} << 63, 63},
      {kMax, 64},
  };
  for (auto [dim, n] : cases) EXPECT_EQ(Qubits::from_hilbert_space_dim(dim), Qubits(Qubits::Count{n})) << dim;
}

// Count{3} and Range{1, 3} have the same length but different labels, so same_qubits rejects the
// pair, and so does same_qubits3 whichever position holds the odd one.
TEST(Qubits, SameRegisterChecksAndMessages) {
  const Qubits a = Qubits::Count{3}, b = Qubits::Count{3}, c = Qubits::Range{1, 3};
  EXPECT_TRUE(same_qubits(a, b).ok());
  EXPECT_FALSE(same_qubits(a, c).ok());
  EXPECT_TRUE(same_qubits3(a, b, a).ok());
  EXPECT_FALSE(same_qubits3(c, a, a).ok());
  EXPECT_FALSE(same_qubits3(a, c, a).ok());
  EXPECT_FALSE(same_qubits3(a, a, c).ok());
  EXPECT_EQ(DifferentQubits{}.message(), "Qubits-based objects are based on different qubit spaces.");
  EXPECT_EQ(DifferentQubits{}.debug(), "DifferentQubits");

  // check_relabel compares only mode counts, so it accepts Range{1, 3} for Count{3}. Its message
  // names the new count first.
  auto r = check_relabel(a, Qubits::Count{2});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "Mode counts 2 and 3 differ.");
  EXPECT_TRUE(check_relabel(a, c).ok());
  // A QubitsError gives the message of the error it wraps.
  EXPECT_EQ(QubitsError(OutOfBounds{5, 3, IndexKind::Mode}).message(),
            OutOfBounds({5, 3, IndexKind::Mode}).message());
}
