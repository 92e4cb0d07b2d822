/*
 * Tests the list of normal-ordered components, each held as a creation row and an annihilation row
 * of mode bits, and the sparse ladder-string parser. The cases cover text output and its read-back
 * through the parser, the bounds errors raised while building rows, and the dagger that swaps both
 * rows and reports a sign per component. They also cover hashing and lookup of whole components,
 * moves and edits of rows, and how the parser treats tokens, commas, stars and bad input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/container/map.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/fermion/operator/normal/cmpnt.hpp"
#include "core/fermion/operator/normal/springs.hpp"
#include "fermion_test_util.hpp"

using namespace tolvane;
using namespace tolvane::fermion;
using tolvane::fermion_test::parse_fermion_springs;
using tolvane::fermion_test::parse_fermion_springs_parts;

namespace {

// Builds a one-component list on a count register and records a failure when from_sets refuses the
// sets.
NormalCmpntList single(std::uint64_t n_mode, IndexSet cre, IndexSet ann) {
  auto r = NormalCmpntList::from_sets(Modes::count(n_mode), std::move(cre), std::move(ann));
  EXPECT_TRUE(r.ok());
  return std::move(r).value();
}

// Appends component 0 of `one` to `list`.
void push(NormalCmpntList& list, const NormalCmpntList& one) {
  // The list grows by one empty component first, so the copy has a slot at the new last index.
  list.resize(list.len() + 1);
  list.cmpnt_copy(list.len() - 1, one, 0);
}

}  // namespace

TEST(NormalCmpntList, TextAndCounts) {
  struct Case {
    std::uint64_t n_mode;
    IndexSet cre, ann;
    std::string text;
    std::uint64_t n_body;
    std::int64_t change;
  };
  // n_body is the operator count halved and rounded down, and the change is creators minus
  // annihilators: "F0 F4" has 2 operators, so n_body 1 and change -2; "F5^" has 1, so n_body 0 and
  // change +1.
  const Case cases[] = {
      {0, {}, {}, "", 0, 0},
      {4, {}, {}, "", 0, 0},
      {4, {0, 2}, {1, 3}, "F0^ F2^ F1 F3", 2, 0},
      {6, {5}, {}, "F5^", 0, 1},
      {5, {}, {0, 4}, "F0 F4", 1, -2},
      {4, {0, 1, 2}, {3}, "F0^ F1^ F2^ F3", 2, 2},
      {3, {}, {0, 1, 2}, "F0 F1 F2", 1, -3},
      {4, {0}, {0}, "F0^ F0", 1, 0},
      // Rows of three words: modes are read across word boundaries.
      {130, {129, 0, 64}, {128, 1, 63}, "F0^ F64^ F129^ F1 F63 F128", 3, 0},
  };
  for (const Case& c : cases) {
    const NormalCmpntList l = single(c.n_mode, c.cre, c.ann);
    EXPECT_EQ(l.cmpnt_to_string(0), c.text);
    EXPECT_EQ(l.cmpnt_count_n_body(0), c.n_body) << c.text;
    EXPECT_EQ(l.cmpnt_particle_number_change(0), c.change) << c.text;
    EXPECT_EQ(l.row_set_bits(true, 0), c.cre);
    EXPECT_EQ(l.row_set_bits(false, 0), c.ann);
    // The text reads back as the same operator: creators ascending, then annihilators.
    auto springs = parse_fermion_springs(c.text);
    ASSERT_TRUE(springs.ok()) << c.text;
    if (c.text.empty()) continue;  // no component at all, rather than the empty one
    IndexSet cre, ann;
    // Each parsed (mode, is_creation) pair goes into the creator or annihilator set, so only
    // membership is compared, not the order in the text.
    for (const auto& [mode, is_cre] : springs->cmpnt_pairs(0)) (is_cre ? cre : ann).insert(mode);
    EXPECT_EQ(cre, c.cre);
    EXPECT_EQ(ann, c.ann);
  }
}

TEST(NormalCmpntList, FromSetsChecksCreatorsFirst) {
  struct Case {
    IndexSet cre, ann;
    OutOfBounds want;
  };
  // With creators {0, 5} and annihilator 7 on four modes, the error names 5, not 7, because
  // creators are checked first; each error carries the index, the bound and its kind.
  const Case cases[] = {
      {{0, 5}, {7}, {5, 4, IndexKind::Bit}},
      {{0}, {4}, {4, 4, IndexKind::Bit}},
      {{4}, {}, {4, 4, IndexKind::Bit}},
  };
  for (const Case& c : cases) {
    const auto r = NormalCmpntList::from_sets(Modes::count(4), c.cre, c.ann);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.want);
  }
  // No mode fits on an empty register.
  EXPECT_FALSE(NormalCmpntList::from_sets(Modes(), {0}, {}).ok());
  // from_valid_sets takes the sets as already valid and throws Abort instead of returning an
  // error.
  EXPECT_THROW(NormalCmpntList::from_valid_sets(Modes::count(2), {}, {2}), Abort);
}

TEST(NormalCmpntList, DaggerSwapsRowsWithTheReversalSign) {
  NormalCmpntList l(Modes::count(3));
  push(l, single(3, {0, 1}, {}));
  push(l, single(3, {}, {0, 1}));
  push(l, single(3, {0}, {0}));
  push(l, single(3, {}, {}));
  push(l, single(3, {0, 1}, {2}));
  push(l, single(3, {0, 1}, {0, 1}));
  const NormalCmpntList before = l.clone();
  const BitVec signs = l.dagger_get_signs();
  const std::vector<std::string> texts = {"F0 F1", "F0^ F1^", "F0^ F0", "", "F2^ F0 F1", "F0^ F1^ F0 F1"};
  // A bit is set where the dagger sign is odd: two creators and no annihilators give 2*1/2 = 1,
  // odd; two of each give 1 + 1 = 2, even; one of each gives 0.
  const std::vector<bool> want = {true, true, false, false, true, false};
  ASSERT_EQ(signs.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(l.cmpnt_to_string(i), texts[i]);
    EXPECT_EQ(signs.get(i), want[i]) << i;
  }
  // The row accessors keep their kinds after the swap.
  EXPECT_TRUE(l.cre().is_creation);
  EXPECT_FALSE(l.ann().is_creation);
  // Twice is the identity, with the same signs.
  EXPECT_EQ(l.dagger_get_signs(), signs);
  EXPECT_EQ(l, before);
  // A sign vector passed in is resized and flipped, not overwritten.
  BitVec given = BitVec::zeros(9);
  for (std::size_t i = 0; i < 9; ++i) given.set(i, true);
  l.dagger(given);
  ASSERT_EQ(given.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(given.get(i), !want[i]);
}

TEST(NormalCmpntList, DaggerSignIsTheParityOfReversingBothRuns) {
  for (std::uint64_t k = 0; k < 9; ++k)
    for (std::uint64_t l = 0; l < 9; ++l)
      EXPECT_EQ(dagger_sign(k, l), (k * (k - 1) / 2 + l * (l - 1) / 2) % 2 == 1) << k << " " << l;
}

TEST(NormalCmpntList, ComponentRowsAreHashedAndMovedTogether) {
  NormalCmpntList l(Modes::count(70));
  push(l, single(70, {1}, {69}));
  push(l, single(70, {69}, {1}));
  push(l, single(70, {}, {}));
  // The creation row alone does not make the component: both rows are its words.
  EXPECT_FALSE(l.cmpnt_eq(0, l, 1));
  // 70 modes need two 64-bit words per row, and a component holds both rows: 2 * 2 = 4 words.
  EXPECT_EQ(l.cmpnt_words(0).size(), 4u);
  CmpntMap map;
  CmpntSet<NormalCmpntList> set(l, map);
  // The map is refreshed from the list's current components before any lookup.
  set.refresh_map();
  EXPECT_EQ(set.lookup(single(70, {69}, {1}).cmpnt_words(0)), std::optional<std::size_t>(1));
  // This matches component 0's creators and component 1's annihilators but no whole component, so
  // nothing is found.
  EXPECT_EQ(set.lookup(single(70, {1}, {1}).cmpnt_words(0)), std::nullopt);
  // The last component, the empty one, moves into slot 0, so slot 1 still holds "F69^ F1".
  l.swap_remove(0);
  EXPECT_EQ(l.len(), 2u);
  EXPECT_EQ(l.cmpnt_to_string(0), "");
  EXPECT_EQ(l.cmpnt_to_string(1), "F69^ F1");
  // Copies both rows of one component over the other, so the two compare equal.
  l.copy_row(0, 1);
  EXPECT_TRUE(l.cmpnt_eq(0, l, 1));
  // Components added by resize start empty.
  l.resize(4);
  EXPECT_EQ(l.cmpnt_to_string(3), "");
  EXPECT_TRUE(l.set_bit(false, 3, 5, true).ok());
  EXPECT_EQ(l.cmpnt_to_string(3), "F5");
  // Mode 70 on a 70-mode register is out of range as a bit; component 4 in a list of four is out
  // of range as a row.
  EXPECT_EQ(l.set_bit(true, 3, 70, true).error(), (OutOfBounds{70, 70, IndexKind::Bit}));
  EXPECT_EQ(l.set_bit(true, 4, 0, true).error(), (OutOfBounds{4, 4, IndexKind::Row}));
  EXPECT_EQ(*l.get_bit(false, 3, 5), true);
  // The creation row is set from one bool per mode, so {false, true} gives F1^; the annihilator F5
  // is left as it was.
  EXPECT_TRUE(l.set_row_from_bools(true, 3, {false, true}).ok());
  EXPECT_EQ(l.cmpnt_to_string(3), "F1^ F5");
  l.cmpnt_clear(3);
  EXPECT_EQ(l.cmpnt_to_string(3), "");
}

TEST(FermionSprings, ReadsAndPrintsLadderTokens) {
  struct Case {
    std::string text;
    std::vector<std::vector<std::pair<std::size_t, bool>>> strings;
    std::string printed;
    std::optional<std::uint16_t> max_mode;
  };
  // Leading zeros are dropped when printing ("F007" prints "F7"), commas separate strings and an
  // empty piece between commas is an empty string, a "(coefficient, ...)" wrapper is dropped, and
  // max_mode is the largest mode over all strings, absent when there are none.
  const Case cases[] = {
      {"F0^ F2 F1^", {{{0, true}, {2, false}, {1, true}}}, "F0^ F2 F1^", 2},
      {"F007", {{{7, false}}}, "F7", 7},
      {"F0^ F3, F1", {{{0, true}, {3, false}}, {{1, false}}}, "F0^ F3, F1", 3},
      {", F1", {{}, {{1, false}}}, ", F1", 1},
      {"F0, , F1", {{{0, false}}, {}, {{1, false}}}, "F0, , F1", 1},
      {"(0.5, F2^ F0)", {{{2, true}, {0, false}}}, "F2^ F0", 2},
      {"F65535^", {{{65535, true}}}, "F65535^", 65535},
      // Any Unicode white space separates tokens (here an em space).
      {"F1\u2003 F2^\t", {{{1, false}, {2, true}}}, "F1 F2^", 2},
      {"", {}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = parse_fermion_springs(c.text);
    ASSERT_TRUE(r.ok()) << c.text;
    ASSERT_EQ(r->n_string(), c.strings.size()) << c.text;
    for (std::size_t s = 0; s < c.strings.size(); ++s) EXPECT_EQ(r->cmpnt_pairs(s), c.strings[s]) << c.text;
    EXPECT_EQ(r->fmt(), c.printed);
    EXPECT_EQ(r->max_mode(), c.max_mode) << c.text;
  }
}

TEST(FermionSprings, RefusesBadTokensBeforeStoringAny) {
  // Each bad token sits between good ones; F65536 is one past the largest mode a 16-bit max_mode
  // can hold.
  const char* bad[] = {"X3",
                       "F",
                       "F^",
                       "f3",
                       "F+3",
                       "F-1",
                       "F3^^",
                       "^",
                       "F70000",
                       "F65536",
                       "F99999999999999999999",
                       "F1^2",
                       "F\xd9\xa3" /* an Arabic-Indic digit three */,
                       "FF1"};
  for (const char* tok : bad) {
    FermionSprings s;
    ASSERT_TRUE(s.push_str("F0^").ok());
    const std::string text = std::string("F1 ") + tok + " F2";
    const auto r = s.push_str(text);
    ASSERT_FALSE(r.ok()) << tok;
    EXPECT_EQ(r.error().message,
              std::string("\"") + tok + "\" is not a valid fermionic ladder operator in a sparse string.");
    // The whole text is checked before anything is stored, so after a refusal the springs still
    // hold only the earlier "F0^".
    EXPECT_EQ(s.n_string(), 1u);
    EXPECT_EQ(s.n_elem(), 1u);
    EXPECT_EQ(s.max_mode(), std::optional<std::uint16_t>(0));
  }
  const auto r = parse_fermion_springs("F1 X2");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(),
            "Bad parse: \"X2\" is not a valid fermionic ladder operator in a sparse string.");

  // Exactly one part, or none: no component, or a "*" in some body.
  const auto one = parse_fermion_springs_one_part("F0^ F3, , F1");
  ASSERT_TRUE(one.ok() && one->has_value());
  EXPECT_EQ((*one)->n_string(), 3u);
  EXPECT_FALSE(parse_fermion_springs_one_part("F0 * F1")->has_value());
  EXPECT_FALSE(parse_fermion_springs_one_part(" ")->has_value());
  const auto parts = parse_fermion_springs_parts("F0 * F1^, F2");
  // Commas split strings and a star splits parts: the second part holds F1^ for the first string
  // and nothing for the second string, which has no star.
  ASSERT_TRUE(parts.ok());
  EXPECT_EQ(parts->n_part(), 2u);
  EXPECT_EQ(parts->get(1, 0).size(), 1u);
  EXPECT_TRUE(parts->get(1, 1).empty());
}
