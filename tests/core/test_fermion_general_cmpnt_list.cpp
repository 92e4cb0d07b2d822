#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/fermion/operator/general/cmpnt_list.hpp"
#include "core/utils/abort.hpp"
#include "counting_new.hpp"
#include "fermion_test_util.hpp"

using namespace tolvane;
using namespace tolvane::fermion;
using tolvane::fermion_test::product_of;

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

GeneralCmpntList list_of(Modes modes, std::uint64_t max_len) {
  auto r = GeneralCmpntList::make(max_len, modes);
  EXPECT_TRUE(r.ok());
  return std::move(r).value();
}

void push_ok(GeneralCmpntList& l, std::vector<std::uint64_t> modes, std::vector<bool> adj) {
  const auto r = l.push(modes, adj);
  ASSERT_TRUE(r.ok()) << r.error().debug();
}

// The map of every component of the list, as the linear combinations keep it.
CmpntMap map_of(const GeneralCmpntList& l) {
  CmpntMap map;
  for (std::size_t i = 0; i < l.len(); ++i) map.insert(general_cmpnt_hash(l.cmpnt_words(i)), i);
  return map;
}

}  // namespace

// Where element k of a row lives: word k / m at bit offset b (k mod m), with
// b the width of one index and m = floor(64 / b) indices per word.
TEST(GeneralCmpntList, PackingOfModeIndices) {
  struct Case {
    std::uint64_t n_mode;
    std::uint64_t bits;
    std::size_t word20, bit20, word21, bit21;
  };
  const Case cases[] = {
      {1, 1, 0, 20, 0, 21}, {2, 1, 0, 20, 0, 21}, {6, 3, 0, 60, 1, 0},
      {8, 3, 0, 60, 1, 0},  {9, 4, 1, 16, 1, 20}, {100, 7, 2, 14, 2, 21},
  };
  for (const Case& c : cases) {
    GeneralCmpntList l(Modes::count(c.n_mode));
    EXPECT_EQ(l.mode_table().n_bit_per_mode(), c.bits) << c.n_mode;
    // Elements 20 and 21 hold the largest mode, every other element mode 0.
    std::vector<std::uint64_t> modes(22, 0);
    modes[20] = modes[21] = c.n_mode - 1;
    push_ok(l, modes, std::vector<bool>(22, false));
    const auto row = l.mode_table().row(0);
    const std::uint64_t mask = (std::uint64_t{1} << c.bits) - 1;
    EXPECT_EQ((row[c.word20] >> c.bit20) & mask, c.n_mode - 1) << c.n_mode;
    EXPECT_EQ((row[c.word21] >> c.bit21) & mask, c.n_mode - 1) << c.n_mode;
    EXPECT_EQ(l.get(0).mode_inds, modes);
    // The top 64 - m b bits of every word stay clear.
    const std::uint64_t used = (64 / c.bits) * c.bits;
    if (used < 64) {
      for (const std::uint64_t w : row) EXPECT_EQ(w >> used, 0u) << c.n_mode;
    }
  }
}

// The widest packing: registers past 2^63 modes store whole words.
TEST(GeneralCmpntList, SixtyFourBitModes) {
  GeneralCmpntList l(Modes::count(kMax));
  EXPECT_EQ(l.mode_table().n_bit_per_mode(), 64u);
  push_ok(l, {kMax - 1, 0, std::uint64_t{1} << 63}, {true, false, true});
  EXPECT_EQ(l.get(0), (LadderOps{{kMax - 1, 0, std::uint64_t{1} << 63}, {true, false, true}}));
  EXPECT_EQ(l.cmpnt_to_string(0), "F18446744073709551614^ F0 F9223372036854775808^");
}

TEST(GeneralCmpntList, WidensToExactlyTheLengthAsked) {
  GeneralCmpntList l = list_of(Modes::count(4), 0);
  EXPECT_EQ(l.mode_table().n_word(), 0u);
  EXPECT_EQ(l.adj().n_word(), 0u);
  push_ok(l, {}, {});  // the empty product needs no width
  EXPECT_EQ(l.max_string_len(), 0u);
  EXPECT_EQ(l.cmpnt_words(0).size(), 1u);  // the operator count alone

  push_ok(l, {3, 1, 3}, {true, false, true});
  EXPECT_EQ(l.max_string_len(), 3u);
  push_ok(l, {0, 1, 2, 3, 0}, {false, false, false, false, true});
  EXPECT_EQ(l.max_string_len(), 5u);
  EXPECT_EQ(l.len(), 3u);
  EXPECT_EQ(l.cmpnt_to_string(0), "");
  EXPECT_EQ(l.cmpnt_to_string(1), "F3^ F1 F3^");
  EXPECT_EQ(l.cmpnt_to_string(2), "F0 F1 F2 F3 F0^");
  EXPECT_EQ(product_of(l, 1), (LadderProduct{{3, true}, {1, false}, {3, true}}));

  // A shorter product, a direct reservation below the length: no change.
  push_ok(l, {2}, {true});
  ASSERT_TRUE(l.ensure_max_len(4).ok());
  EXPECT_EQ(l.max_string_len(), 5u);
  EXPECT_EQ(l.cmpnt_to_string(3), "F2^");
  ASSERT_TRUE(l.ensure_max_len(130).ok());
  EXPECT_EQ(l.adj().n_word(), 3u);
  EXPECT_EQ(l.cmpnt_to_string(2), "F0 F1 F2 F3 F0^");

  // new_like keeps the widths; resize adds empty products and drops the tail.
  GeneralCmpntList like = l.new_like();
  EXPECT_EQ(like.max_string_len(), 130u);
  EXPECT_EQ(like.len(), 0u);
  l.resize(5);
  EXPECT_EQ(l.cmpnt_len(4), 0u);
  l.resize(2);
  EXPECT_EQ(l.cmpnt_to_string(1), "F3^ F1 F3^");
}

// Components of every length up to max_len on the register: the empty
// product, a full one, and lengths between, modes and flags varied.
GeneralCmpntList filled(Modes modes, std::uint64_t max_len) {
  GeneralCmpntList l = list_of(modes, max_len);
  const std::uint64_t n_mode = modes.len();
  for (std::uint64_t len = 0; len <= max_len; len += 1 + max_len / 4) {
    std::vector<std::uint64_t> m;
    std::vector<bool> adj;
    for (std::uint64_t k = 0; k < len; ++k) {
      m.push_back((k * 7 + len) % n_mode);
      adj.push_back((k + len) % 3 != 0);
    }
    push_ok(l, m, adj);
  }
  push_ok(l, std::vector<std::uint64_t>(max_len, n_mode - 1), std::vector<bool>(max_len, true));
  return l;
}

// The widened copy holds every component with its operators, flags and
// length, in rows as wide as the length asked for (never narrower) whose
// words are the old ones followed by zeros; pushing as many products of that
// length as it has capacity for allocates nothing. The list copied is left
// as it was.
TEST(GeneralCmpntList, WidenedCopyKeepsEveryComponentWithCapacityForMore) {
  struct Case {
    std::uint64_t n_mode, from, to;
    std::size_t n_extra;
  };
  const Case cases[] = {
      {4, 3, 5, 1},      // 2-bit places, 32 to a word: no row gains a word
      {100, 9, 10, 1},   // 7-bit places, 9 to a word: a second mode word
      {4, 64, 65, 3},    // a second flag word
      {kMax, 2, 3, 2},   // 64-bit places: a word per operator
      {100, 12, 4, 1},   // a shorter length keeps the width
      {8, 5, 30, 0},     // no capacity beyond the components held
  };
  for (const Case& c : cases) {
    const Modes modes = Modes::count(c.n_mode);
    const GeneralCmpntList l = filled(modes, c.from);
    const GeneralCmpntList before = l;
    auto r = l.widened(c.to, c.n_extra);
    ASSERT_TRUE(r.ok()) << c.n_mode << " " << c.to;
    GeneralCmpntList w = std::move(r).value();
    EXPECT_EQ(l, before);

    const std::uint64_t width = std::max(c.from, c.to);
    const GeneralCmpntList::Widths ws = GeneralCmpntList::widths(width, modes).value();
    EXPECT_EQ(w.max_string_len(), width);
    EXPECT_EQ(w.mode_table().n_word(), ws.n_word_modes);
    EXPECT_EQ(w.adj().n_word(), ws.n_word_adj);
    EXPECT_EQ(w.adj().n_bit(), width);
    ASSERT_EQ(w.len(), l.len());
    std::vector<std::uint64_t> buf;
    for (std::size_t i = 0; i < l.len(); ++i) {
      EXPECT_EQ(w.get(i), l.get(i)) << c.n_mode << " " << i;
      EXPECT_EQ(w.cmpnt_len(i), l.cmpnt_len(i));
      EXPECT_EQ(w.cmpnt_words(i), general_cmpnt_key(l, i, ws, buf)) << c.n_mode << " " << i;
    }

    const std::vector<std::uint64_t> longest(width, c.n_mode - 1);
    const std::vector<bool> flags(width, true);
    const std::size_t allocations = g_allocations;
    bool pushed = true;
    for (std::size_t k = 0; k < c.n_extra; ++k) pushed = pushed && w.push(longest, flags).ok();
    EXPECT_EQ(g_allocations, allocations) << c.n_mode << " " << c.to;
    EXPECT_TRUE(pushed);
    EXPECT_EQ(w.len(), l.len() + c.n_extra);
  }
}

// Sizes that would wrap are refused with an error, before any storage is
// asked for (which would throw): rows times words, the component count with
// the extra capacity, the row width.
TEST(GeneralCmpntList, WidenedCopyRefusesSizesThatWrap) {
  const GeneralCmpntList l = filled(Modes::count(kMax), 3);  // 5 components, a word per operator
  const struct {
    std::uint64_t n;
    std::size_t n_extra;
    const char* message;
  } too_large[] = {
      {std::uint64_t{1} << 62, 0, "A table of 5 rows of 4611686018427387904 words does not fit in 64 bits."},
      {4, std::numeric_limits<std::size_t>::max(),
       "A list of 5 + 18446744073709551615 components does not fit in 64 bits."},
      {kMax, 1, "The row width of a product of 18446744073709551615 ladder operators does not fit in 64 bits."},
  };
  for (const auto& c : too_large) {
    Result<GeneralCmpntList, SizeOverflow> r = GeneralCmpntList();
    ASSERT_NO_THROW(r = l.widened(c.n, c.n_extra)) << c.n << " " << c.n_extra;
    ASSERT_FALSE(r.ok()) << c.n << " " << c.n_extra;
    EXPECT_EQ(r.error().message(), c.message);
  }
}

// A longer product widens the list, with the map in step: filed again when
// the rows gain words, kept when they gain none (nor do the stored words
// change). An allocation that fails at any step, or a mode past the
// register, leaves the list, its width and its map as they were.
TEST(GeneralCmpntList, PushWideningIsAllOrNothing) {
  // 7-bit places, 9 to a word. Twelve components fill the map's first 16
  // slots to their load limit, so that one more entry needs new slots.
  GeneralCmpntList base = filled(Modes::count(100), 3);
  for (std::uint64_t k = 0; base.len() < 12; ++k) push_ok(base, {k, 99}, {false, true});
  const auto expect_as_base = [&](const GeneralCmpntList& l, const CmpntMap& m, std::size_t step) {
    EXPECT_EQ(l, base) << step;
    EXPECT_EQ(l.max_string_len(), base.max_string_len()) << step;
    EXPECT_EQ(m.count(), base.len()) << step;
    for (std::size_t i = 0; i < base.len(); ++i) EXPECT_EQ(l.find(m, base.cmpnt_words(i)), i) << step;
  };

  {
    GeneralCmpntList l = base;
    CmpntMap m = map_of(base);
    EXPECT_EQ(m.capacity(), 12u);
    const std::vector<std::uint64_t> past{1, 2, 3, 100};
    const std::vector<bool> past_flags(past.size(), true);
    const std::size_t allocations = g_allocations;
    const auto refused = push_widening(l, m, past, past_flags);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), LadderOpsError(ModeOutOfBounds{100, 100}));
    EXPECT_EQ(g_allocations, allocations);  // refused before anything was copied
    expect_as_base(l, m, 0);
  }

  for (const std::uint64_t len : {12, 8}) {  // a second mode word; none
    std::vector<std::uint64_t> longer;
    for (std::uint64_t k = 0; k < len; ++k) longer.push_back(k + 1);
    const std::vector<bool> flags(len, true);
    const bool gains_words = len > 9;
    for (std::size_t fail = 1;; ++fail) {
      // Copies hold no spare capacity, so that the list's growth allocates.
      GeneralCmpntList l = base;
      CmpntMap m = map_of(base);
      g_fail_at = g_allocations + fail;
      bool ran_short = false;
      Status<LadderOpsError> r;
      try {
        r = push_widening(l, m, longer, flags);
      } catch (const std::bad_alloc&) {
        ran_short = true;
      }
      g_fail_at = 0;
      if (ran_short) {
        expect_as_base(l, m, fail);
        continue;
      }
      ASSERT_TRUE(r.ok()) << len;
      EXPECT_GT(fail, 4u) << len;  // the table, flags, lengths and map storage each failed once
      ASSERT_EQ(l.len(), base.len() + 1);
      EXPECT_EQ(l.max_string_len(), len);
      EXPECT_EQ(l.get(base.len()), (LadderOps{longer, flags}));
      EXPECT_EQ(m.count(), l.len());
      for (std::size_t i = 0; i < l.len(); ++i) {
        if (i < base.len()) {
          EXPECT_EQ(l.get(i), base.get(i)) << len;
          EXPECT_EQ(l.cmpnt_words(i) == base.cmpnt_words(i), !gains_words) << len << " " << i;
        }
        EXPECT_EQ(l.find(m, l.cmpnt_words(i)), i) << len;
      }
      break;
    }
  }
}

TEST(GeneralCmpntList, SetClearsTheFormerProduct) {
  GeneralCmpntList l(Modes::count(3));
  push_ok(l, {2, 2, 2}, {true, true, true});
  push_ok(l, {1}, {false});
  ASSERT_TRUE(l.set(0, std::vector<std::uint64_t>{0}, {false}).ok());
  EXPECT_EQ(l.cmpnt_to_string(0), "F0");
  // Equal to a pushed F0: no trace of the longer product in the words.
  push_ok(l, {0}, {false});
  EXPECT_EQ(l.cmpnt_words(0), l.cmpnt_words(2));
  ASSERT_TRUE(l.set(1, std::vector<std::uint64_t>{0, 1, 2, 0}, {true, true, true, false}).ok());
  EXPECT_EQ(l.max_string_len(), 4u);
  EXPECT_EQ(l.cmpnt_to_string(1), "F0^ F1^ F2^ F0");

  l.swap_remove(0);
  EXPECT_EQ(l.len(), 2u);
  EXPECT_EQ(l.cmpnt_to_string(0), "F0");
  EXPECT_EQ(l.cmpnt_to_string(1), "F0^ F1^ F2^ F0");
}

TEST(GeneralCmpntList, ProductOfTwoSides) {
  GeneralCmpntList l(Modes::count(70));
  const std::vector<std::uint64_t> lhs{69, 3}, rhs{3, 0, 68};
  ASSERT_TRUE(l.push_from_lhs_rhs(lhs, {true, false}, rhs, {true, true, false}).ok());
  EXPECT_EQ(l.max_string_len(), 5u);
  EXPECT_EQ(l.cmpnt_to_string(0), "F69^ F3 F3^ F0^ F68");
  ASSERT_TRUE(l.push_from_lhs_rhs({}, {}, {}, {}).ok());
  EXPECT_EQ(l.cmpnt_to_string(1), "");
}

// A mode past the register is refused before the list changes (it would
// spill into the neighbouring places); so is a width that does not fit.
TEST(GeneralCmpntList, RefusesModesPastTheRegisterAndWrappingWidths) {
  GeneralCmpntList l(Modes::count(4));
  push_ok(l, {1}, {true});
  const GeneralCmpntList before = l;

  const auto p = l.push(std::vector<std::uint64_t>{0, 4, 1}, {true, true, true});
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error(), LadderOpsError(ModeOutOfBounds{4, 4}));
  EXPECT_EQ(p.error().message(), "mode index out of bounds");
  EXPECT_EQ(l, before);  // neither widened nor appended

  const auto s = l.set(0, std::vector<std::uint64_t>{5}, {false});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), LadderOpsError(ModeOutOfBounds{5, 4}));
  const std::vector<std::uint64_t> good{0, 1}, bad{9};
  const auto b = l.push_from_lhs_rhs(good, {true, false}, bad, {true});
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.error(), LadderOpsError(ModeOutOfBounds{9, 4}));
  EXPECT_EQ(l, before);

  // No operator fits a register of no modes.
  GeneralCmpntList empty(Modes::count(0));
  EXPECT_FALSE(empty.push(std::vector<std::uint64_t>{0}, {false}).ok());
  push_ok(empty, {}, {});

  // 64-bit places: a row of 2^64 - 1 places, its flag words and its count
  // do not fit in a size.
  GeneralCmpntList wide(Modes::count(kMax));
  const auto w = wide.ensure_max_len(kMax);
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.error().message(),
            "The row width of a product of 18446744073709551615 ladder operators does not fit in 64 bits.");
  EXPECT_EQ(wide.max_string_len(), 0u);
  EXPECT_FALSE(GeneralCmpntList::make(kMax, Modes::count(kMax)).ok());
  // Narrow places: the widths are computed without a rounding wrap.
  const auto narrow = GeneralCmpntList::widths(kMax, Modes::count(2));
  ASSERT_TRUE(narrow.ok());
  EXPECT_EQ(narrow->n_word_modes, std::size_t{1} << 58);
  EXPECT_EQ(narrow->n_word_adj, std::size_t{1} << 58);
}

TEST(GeneralCmpntList, BrokenPreconditionsAbort) {
  GeneralCmpntList l(Modes::count(4));
  push_ok(l, {1}, {true});
  const std::vector<std::uint64_t> two{0, 1};
  EXPECT_THROW((void)l.push(two, {true}), Abort);
  EXPECT_THROW((void)l.set(0, two, {true}), Abort);
  EXPECT_THROW((void)l.set(1, two, {true, true}), Abort);
  EXPECT_THROW((void)l.push_from_lhs_rhs(two, {true}, two, {true, true}), Abort);
  EXPECT_THROW((void)l.push_from_lhs_rhs(two, {true, true}, two, {true}), Abort);
  EXPECT_THROW((void)l.get(1), Abort);
  EXPECT_THROW(l.swap_remove(1), Abort);
  try {
    (void)l.push(two, {true});
  } catch (const Abort& e) {
    EXPECT_EQ(e.message(), "modes and adj must have the same length");
  }
}

TEST(GeneralCmpntList, ComponentsCompareByOperatorsAcrossWidths) {
  // Equal products at different max_string_len find each other both ways.
  GeneralCmpntList narrow = list_of(Modes::count(3), 2);
  GeneralCmpntList wide = list_of(Modes::count(3), 40);
  push_ok(narrow, {1}, {true});
  push_ok(narrow, {2, 0}, {false, true});
  push_ok(wide, {0, 0, 0}, {true, false, true});
  push_ok(wide, {2, 0}, {false, true});
  const CmpntMap narrow_map = map_of(narrow);
  const CmpntMap wide_map = map_of(wide);
  EXPECT_EQ(wide.mapped_lookup(wide_map, narrow, 1), std::optional<std::size_t>(1));
  EXPECT_EQ(narrow.mapped_lookup(narrow_map, wide, 1), std::optional<std::size_t>(1));
  EXPECT_EQ(wide.mapped_lookup(wide_map, narrow, 0), std::nullopt);
  EXPECT_EQ(narrow.mapped_lookup(narrow_map, narrow, 0), std::optional<std::size_t>(0));

  // Too long for the narrow list: none, without consulting the map (a map
  // naming a component past the list would abort if it were read).
  CmpntMap stale;
  std::vector<std::uint64_t> buf;
  const GeneralCmpntList::Widths nw{narrow.mode_table().n_word(), narrow.adj().n_word()};
  stale.insert(general_cmpnt_hash(general_cmpnt_key(wide, 0, nw, buf)), 99);
  EXPECT_EQ(narrow.mapped_lookup(stale, wide, 0), std::nullopt);
  EXPECT_THROW((void)narrow.mapped_lookup(narrow_map, wide, 2), Abort);

  // The count and the order are part of a component.
  GeneralCmpntList l(Modes::count(2));
  push_ok(l, {0, 0}, {false, false});
  push_ok(l, {0}, {false});
  push_ok(l, {0, 1}, {true, false});
  push_ok(l, {1, 0}, {false, true});
  for (std::size_t i = 0; i < l.len(); ++i)
    for (std::size_t j = 0; j < l.len(); ++j)
      EXPECT_EQ(l.cmpnt_words(i) == l.cmpnt_words(j), i == j) << i << " " << j;
  // Widening changes the words (and so the hashes) of stored components.
  const std::uint64_t h = general_cmpnt_hash(l.cmpnt_words(1));
  ASSERT_TRUE(l.ensure_max_len(100).ok());
  EXPECT_NE(general_cmpnt_hash(l.cmpnt_words(1)), h);
  const CmpntMap fresh = map_of(l);
  for (std::size_t i = 0; i < l.len(); ++i) EXPECT_EQ(l.find(fresh, l.cmpnt_words(i)), i);
}

TEST(GeneralCmpntList, EqualityOfProductsIgnoresTheStorageWidth) {
  GeneralCmpntList narrow = list_of(Modes::count(5), 2);
  GeneralCmpntList wide = list_of(Modes::count(5), 70);
  for (GeneralCmpntList* l : {&narrow, &wide}) {
    push_ok(*l, {4, 0}, {true, false});
    push_ok(*l, {}, {});
  }
  push_ok(wide, {0, 4}, {false, true});
  push_ok(wide, {4, 0, 0}, {true, false, false});
  // Same widths compare words; other widths operator by operator.
  const std::pair<std::size_t, bool> against_narrow_0[] = {{0, true}, {1, false}, {2, false}, {3, false}};
  for (const auto& [j, want] : against_narrow_0) {
    EXPECT_EQ(same_general_cmpnt(narrow, 0, wide, j), want) << j;
    EXPECT_EQ(same_general_cmpnt(wide, j, narrow, 0), want) << j;
    EXPECT_EQ(same_general_cmpnt(wide, 0, wide, j), j == 0) << j;
  }
  EXPECT_TRUE(same_general_cmpnt(narrow, 1, wide, 1));

  GeneralCmpntList first_two = wide;
  first_two.resize(2);
  EXPECT_TRUE(same_general_cmpnts(narrow, first_two));
  EXPECT_FALSE(same_general_cmpnts(narrow, wide));
  // Registers of as many modes but another kind hold no equal lists.
  GeneralCmpntList pairs = list_of(Modes::count(4), 2);
  GeneralCmpntList spin = list_of(Modes::spin_major_pairs(2).value(), 2);
  EXPECT_TRUE(same_general_cmpnts(pairs, pairs));
  EXPECT_FALSE(same_general_cmpnts(pairs, spin));
}

TEST(GeneralCmpntList, Text) {
  GeneralCmpntList l(Modes::count(13));
  push_ok(l, {}, {});
  push_ok(l, {12}, {true});
  push_ok(l, {3, 1, 0}, {true, false, true});
  EXPECT_EQ(l.cmpnt_to_string(0), "");
  EXPECT_EQ(l.cmpnt_to_string(1), "F12^");
  EXPECT_EQ(l.cmpnt_to_string(2), "F3^ F1 F0^");
}
