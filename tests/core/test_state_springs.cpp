/*
 * Tests the reading of bracketed value lists such as "[1, 0, 2]" into a StateSprings record, where
 * a string stores one element per nonzero value, with the position as mode and the value as code,
 * and max_mode reaches the last position read even when that value is zero. push_str takes the
 * largest allowed value on each call and leaves the record as it was on failure. Later tests cover
 * the 65535 position limit, writing back through fmt and fmt_cmpnt, the width of written text, the
 * "*" parts reader and copying a string into a BitMatrix row.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cmpnt/state_springs.hpp"
#include "core/container/bit_matrix.hpp"

using namespace tolvane;

namespace {

// State springs from every "*" part of a text.
Result<SpringsParts<StateSprings>, BadParse> parse_parts(std::string_view text) {
  // This reader refuses values above 1, as the "[1], [2]" case below shows.
  return parse_springs_parts<StateSprings>(text, &StateSprings::push_binary_str);
}

using Elems = std::vector<std::pair<std::uint16_t, std::uint8_t>>;

// Zero values never appear here, since they are not stored.
Elems elems(const StateSprings& s, std::size_t i) {
  Elems out;
  const auto v = s.get(i);
  for (std::size_t k = 0; k < v.size(); ++k) out.emplace_back(v.mode(k), v.code(k));
  return out;
}

struct StateCase {
  std::string text;
  std::uint8_t largest;
  Elems stored;                      // elements of the new string
  std::optional<std::uint16_t> max;  // max_mode afterwards (starting from none)
  std::string error;                 // BadParse message, or empty
};

// The piece is quoted with its outer blanks trimmed but inner blanks and stray brackets kept, as
// "1 0" and "1]" show.
std::string unparsable(const std::string& piece) {
  return "State setting \"" + piece + "\" is unparsable or out of bounds.";
}
// Reported unless the trimmed text starts with '[' and ends with ']'; a lone "[" or "]" cannot do
// both.
const std::string kBrackets = "State string should be between square brackets.";

}  // namespace

TEST(StateSprings, GrammarTable) {
  // A leading '+', leading zeros, one trailing comma and non-ASCII blanks are accepted; a second
  // empty piece, a bare sign and "-0" are not. For "[0, 2, 7]" with bound 7, position 0 is
  // skipped, leaving (1, 2) and (2, 7), and max_mode becomes 2.
  const std::vector<StateCase> cases = {
      {"[1, 0, 1]", 1, {{0, 1}, {2, 1}}, 2, ""},
      {"[0, 0, 0]", 1, {}, 2, ""},
      {"[1, 0, 1,]", 1, {{0, 1}, {2, 1}}, 2, ""},
      {"[ +1 , 01 ]", 1, {{0, 1}, {1, 1}}, 1, ""},
      {" \u00a0[\u20031\u2003]\u3000", 1, {{0, 1}}, 0, ""},
      {"[0]", 1, {}, 0, ""},
      {"[]", 1, {}, std::nullopt, ""},
      {"[ \t ]", 1, {}, std::nullopt, ""},
      {"[00000000000000000001]", 1, {{0, 1}}, 0, ""},
      {"[0, 2, 7]", 7, {{1, 2}, {2, 7}}, 2, ""},
      {"[255, 0]", 255, {{0, 255}}, 1, ""},
      // Every piece must be an unsigned byte no greater than the largest value.
      {"[1, 0, 1, ,]", 1, {}, {}, unparsable("")},
      {"[,]", 1, {}, {}, unparsable("")},
      {"[1,,1]", 1, {}, {}, unparsable("")},
      {"[1, 2]", 1, {}, {}, unparsable("2")},
      {"[8]", 7, {}, {}, unparsable("8")},
      {"[256]", 255, {}, {}, unparsable("256")},
      {"[99999999999999999999999]", 255, {}, {}, unparsable("99999999999999999999999")},
      {"[-0]", 1, {}, {}, unparsable("-0")},
      {"[+]", 1, {}, {}, unparsable("+")},
      {"[-]", 1, {}, {}, unparsable("-")},
      {"[++1]", 1, {}, {}, unparsable("++1")},
      {"[1 0]", 1, {}, {}, unparsable("1 0")},
      {"[0x1]", 1, {}, {}, unparsable("0x1")},
      {"[1, 0, x, 2]", 1, {}, {}, unparsable("x")},
      {"[[1]]", 1, {}, {}, unparsable("[1]")},
      {"[1,1]]", 1, {}, {}, unparsable("1]")},
      // The whole text must sit between square brackets.
      {"1, 0", 1, {}, {}, kBrackets},
      {"[1, 0", 1, {}, {}, kBrackets},
      {"1]", 1, {}, {}, kBrackets},
      {"[1] x", 1, {}, {}, kBrackets},
      {"", 1, {}, {}, kBrackets},
      {"  ", 1, {}, {}, kBrackets},
      {"[", 1, {}, {}, kBrackets},
      {"]", 1, {}, {}, kBrackets},
      {"(1)", 1, {}, {}, kBrackets},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE("text: " + c.text);
    // A string before shows that a failed read leaves the record as it was.
    StateSprings s;
    // The "[]" string holds no element and leaves max_mode unset, so the checks after a failure
    // show that nothing of the failed text was kept.
    ASSERT_TRUE(StateSprings::push_str(s, "[]", 1).ok());
    auto r = StateSprings::push_str(s, c.text, c.largest);
    if (!c.error.empty()) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().message, c.error);
      EXPECT_EQ(s.n_string(), 1u);
      EXPECT_EQ(s.n_elem(), 0u);
      EXPECT_FALSE(s.max_mode().has_value());
    } else {
      ASSERT_TRUE(r.ok()) << r.error().message;
      ASSERT_EQ(s.n_string(), 2u);
      EXPECT_EQ(elems(s, 1), c.stored);
      EXPECT_EQ(s.max_mode(), c.max);
      EXPECT_EQ(s.codes().size(), s.n_elem());
    }
  }
}

TEST(StateSprings, PositionsStopAt65535) {
  // 65536 values fill every 16-bit position; one more would wrap to 0.
  std::string text = "[1";
  // 65535 more values follow the leading 1, so positions run 0..65535 with a 1 only at each end.
  for (int k = 1; k < 65536; ++k) text += k == 65535 ? ", 1" : ", 0";
  StateSprings s;
  ASSERT_TRUE(StateSprings::push_binary_str(s, text + ",]").ok());
  EXPECT_EQ(s.max_mode(), 65535);
  EXPECT_EQ(elems(s, 0), (Elems{{0, 1}, {65535, 1}}));

  // A value at position 65536 is refused and named by its text "1", though the value itself is
  // valid; the record keeps its one string and two elements.
  auto r = StateSprings::push_binary_str(s, text + ", 1, 0]");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, unparsable("1"));
  EXPECT_EQ(s.n_string(), 1u);
  EXPECT_EQ(s.n_elem(), 2u);

  // The first failing piece in text order is the one reported.
  std::string early = text;
  // A 7 at position 0 is reported ahead of the later "x".
  early.replace(1, 1, "7");
  EXPECT_EQ(StateSprings::push_binary_str(s, early + ", x]").error().message, unparsable("7"));
}

TEST(StateSprings, TextReadsBackAsTheSameStates) {
  auto part = parse_state_springs_one_part("[1, 0, 1], [0, 1], [], [0, 0, 0, 0]");
  ASSERT_TRUE(part.ok() && part->has_value());
  const StateSprings& s = **part;
  EXPECT_EQ(StateSprings::fmt_cmpnt(s, 1), "[0, 1, 0, 0]");
  // fmt trims each string to its last 1 and writes "[0, 0, 0, 0]" as "[]", but pads the first
  // string, whose 1 at position 2 reaches furthest, out to max_mode 3, unlike fmt_cmpnt, which
  // writes every string at full width.
  EXPECT_EQ(StateSprings::fmt(s), "[1, 0, 1, 0], [0, 1], [], []");
  EXPECT_THROW((void)StateSprings::fmt_cmpnt(s, 4), Abort);

  StateSprings none;
  EXPECT_EQ(StateSprings::fmt(none), "");
  ASSERT_TRUE(StateSprings::push_str(none, "[]", 1).ok());
  ASSERT_TRUE(StateSprings::push_str(none, "[ ]", 1).ok());
  EXPECT_EQ(StateSprings::fmt(none), "[], []");
  // "[]" notes no position, so the two strings read back with max_mode still unset.
  auto back = parse_state_springs_one_part(StateSprings::fmt(none));
  ASSERT_TRUE(back.ok() && back->has_value());
  EXPECT_EQ((*back)->n_string(), 2u);
  EXPECT_FALSE((*back)->max_mode().has_value());

  // Random lists of states survive text and back with their elements and max_mode.
  std::mt19937 rng(7);
  // Each round builds 0 to 3 strings of 0 to 5 values in 0..3 and rebuilds them from fmt_cmpnt and
  // from the whole fmt text.
  for (int round = 0; round < 200; ++round) {
    StateSprings a;
    const int n_string = static_cast<int>(rng() % 4);
    for (int i = 0; i < n_string; ++i) {
      const int len = static_cast<int>(rng() % 6);
      std::string t = "[";
      for (int k = 0; k < len; ++k) t += (k ? ", " : "") + std::to_string(rng() % 4);
      ASSERT_TRUE(StateSprings::push_str(a, t + "]", 3).ok()) << t;
    }
    StateSprings b;
    const std::string text = StateSprings::fmt(a);
    for (std::size_t i = 0; i < a.n_string(); ++i)
      ASSERT_TRUE(StateSprings::push_str(b, StateSprings::fmt_cmpnt(a, i), 3).ok());
    ASSERT_EQ(b.n_string(), a.n_string()) << text;
    for (std::size_t i = 0; i < a.n_string(); ++i) EXPECT_EQ(elems(b, i), elems(a, i)) << text;
    EXPECT_EQ(b.max_mode(), a.max_mode()) << text;
    EXPECT_EQ(StateSprings::fmt(b), text);
    // With no strings fmt gives "", which reads back as no part.
    if (a.n_string() == 0) continue;
    auto whole = parse_springs_one_part<StateSprings>(
        text, [](StateSprings& out, std::string_view t) { return StateSprings::push_str(out, t, 3); });
    ASSERT_TRUE(whole.ok() && whole->has_value()) << text;
    for (std::size_t i = 0; i < a.n_string(); ++i) EXPECT_EQ(elems(**whole, i), elems(a, i)) << text;
    EXPECT_EQ((*whole)->max_mode(), a.max_mode()) << text;
  }
}

// In "[0, 1, 0, 0], [0, 0, 1]" max_mode is 3 and the last 1s sit at 1 and 2, so the second string
// is padded to "[0, 0, 1, 0]" and the first cut to "[0, 1]"; ties, and lists with no 1 at all,
// widen the first string.
TEST(StateSprings, TextIsNoWiderThanEachStringNeeds) {
  // (text read, text written): each string ends at its last 1, except the
  // first of those reaching furthest, which also spans the largest position.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[0, 0]", "[0, 0]"},
      {"[], [0, 0, 1, 0]", "[], [0, 0, 1, 0]"},
      {"[1], [0, 0, 0], [0, 1]", "[1], [], [0, 1, 0]"},
      {"[0, 1, 0, 0], [0, 0, 1]", "[0, 1], [0, 0, 1, 0]"},
      {"[1, 0, 0], [1]", "[1, 0, 0], [1]"},
      {"[0, 0, 0], [0]", "[0, 0, 0], []"},
  };
  for (const auto& [text, written] : cases) {
    auto part = parse_state_springs_one_part(text);
    ASSERT_TRUE(part.ok() && part->has_value()) << text;
    EXPECT_EQ(StateSprings::fmt(**part), written) << text;
  }

  // Many narrow strings beside one wide one: the text grows with the input.
  std::string text = "[";
  for (int k = 0; k < 10000; ++k) text += "0,";
  text += "1]";
  for (int i = 0; i < 2000; ++i) text += ", [1]";
  auto part = parse_state_springs_one_part(text);
  ASSERT_TRUE(part.ok() && part->has_value());
  // Padding all 2000 "[1]" strings to 10001 values would far exceed twice the input, so only one
  // string is widened.
  EXPECT_LT(StateSprings::fmt(**part).size(), 2 * text.size());
}

TEST(StateSprings, BinaryPartsReader) {
  // "[1] * [0, 1]" puts "[1]" in part 0 and "[0, 1]" in part 1; part 1's second string is padding.
  auto parts = parse_parts("[1] * [0, 1], [1, 1]");
  ASSERT_TRUE(parts.ok());
  ASSERT_EQ(parts->n_part(), 2u);
  EXPECT_EQ(elems(parts->stored(0), 1), (Elems{{0, 1}, {1, 1}}));
  EXPECT_EQ(parts->n_string(), 2u);
  EXPECT_EQ(parts->get(1, 0).size(), 1u);
  EXPECT_TRUE(parts->get(1, 1).empty());
  EXPECT_FALSE(parse_state_springs_one_part("[1] * [0, 1], [1, 1]")->has_value());

  EXPECT_EQ(parse_parts("[1], [2]").error().message, unparsable("2"));
  EXPECT_EQ(parse_state_springs_one_part("[1], [2]").error().message, unparsable("2"));
  EXPECT_EQ(parse_parts("[1], [0").error().message, "Mismatched brackets.");
  EXPECT_EQ(parse_state_springs_one_part("[1], ").value()->n_string(), 1u);
  // " , " hands the reader one empty text, which fails the bracket rule.
  EXPECT_EQ(parse_parts(" , ").error().message, kBrackets);
  EXPECT_EQ(parse_parts("").value().n_part(), 0u);
  EXPECT_FALSE(parse_state_springs_one_part("").value().has_value());
}

TEST(StateSprings, SetRowFromSpring) {
  StateSprings s;
  for (const char* text : {"[0, 0, 1, 1]", "[1, 0, 2]", "[]", "[0, 0, 0, 0, 0]"})
    ASSERT_TRUE(StateSprings::push_str(s, text, 2).ok()) << text;
  BitMatrix m = BitMatrix::zeros(2, 3);
  for (std::size_t b = 0; b < 3; ++b) ASSERT_TRUE(m.set_bit(1, b, true).ok());

  // Values other than 1 set their bit too; the row starts cleared.
  ASSERT_TRUE(set_row_from_spring(m, 1, s, 1).ok());
  EXPECT_EQ(m.row_to_string(1), "[1, 0, 1]");
  ASSERT_TRUE(set_row_from_spring(m, 1, s, 2).ok());
  EXPECT_EQ(m.row_to_string(1), "[0, 0, 0]");
  // Zero values are not stored, so positions past the bits pass unnoticed.
  ASSERT_TRUE(set_row_from_spring(m, 1, s, 3).ok());

  // A position past the bits, even after positions that fit, and a string
  // past the strings are refused before the row changes.
  ASSERT_TRUE(m.set_bit(0, 0, true).ok());
  // String 0 holds position 2, which fits, then 3, which does not; the row keeps its earlier bit.
  auto r = set_row_from_spring(m, 0, s, 0);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), (OutOfBounds{3, 3, IndexKind::Bit}));
  EXPECT_EQ(m.row_to_string(0), "[1, 0, 0]");
  r = set_row_from_spring(m, 0, s, 4);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), (OutOfBounds{4, 4, IndexKind::String}));
  EXPECT_EQ(r.error().message(), "String index 4 is out-of-bounds for string list with 4 strings.");
  EXPECT_EQ(m.row_to_string(0), "[1, 0, 0]");
  // A row past the matrix throws Abort rather than returning an error.
  EXPECT_THROW((void)set_row_from_spring(m, 2, s, 0), Abort);
}
