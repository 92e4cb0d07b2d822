/*
 * Checks the text and utility helpers. These are splitting and trimming on Unicode white space in
 * UTF-8 text, joining items with separators, passing errors through Result and its try macros, and
 * the wording of out-of-bounds messages. A sweep of every scalar value, encoded by a local UTF-8
 * helper, pins white space to the listed code points. The join tests also check that a separator
 * length no string can hold is refused before any item is written.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/container/index_error.hpp"
#include "core/utils/result.hpp"
#include "core/utils/text.hpp"

using namespace tolvane;

TEST(Text, SplitsAtUnicodeWhiteSpaceOnly) {
  // U+00A0, U+2003, U+3000 separate tokens; U+200B (zero width space) is not white space.
  const std::string text =
      "\t a\xC2\xA0"
      "b\xE2\x80\x83"
      "c\xE3\x80\x80"
      "d\xE2\x80\x8B"
      "e \x0B";
  const std::vector<std::string_view> want{"a", "b", "c",
                                           "d\xE2\x80\x8B"
                                           "e"};
  // The tokens are views into the text. The zero width space stays inside the fourth token, and
  // the trailing space and vertical tab add no empty token.
  EXPECT_EQ(split_white_space(text), want);
  // A text made only of white space yields no tokens.
  EXPECT_TRUE(split_white_space(" \xE2\x80\xA8\xC2\x85 ").empty());
}

TEST(Text, TrimsBothEnds) {
  // White space inside the text is kept, and only the runs at each end are removed.
  EXPECT_EQ(trim("\xE2\x80\x81 x y\xE2\x80\xAF\n"), "x y");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("\xC2\xA0"), "");
  // A lone continuation byte or a truncated sequence is not white space.
  EXPECT_EQ(trim("\x80 "), "\x80");
  EXPECT_EQ(trim(" \xE2\x80"), "\xE2\x80");
  // Overlong encodings of U+0020 and U+00A0 are not white space.
  EXPECT_EQ(trim("\xC0\xA0x\xE0\x82\xA0"), "\xC0\xA0x\xE0\x82\xA0");
}

namespace {
std::string utf8(char32_t cp) {
  std::string s;
  // Each branch picks the shortest UTF-8 form of one to four bytes; for U+3000 this gives 0xE0 |
  // 3, 0x80 | 0, 0x80 | 0, which is E3 80 80.
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}
}  // namespace

// Every scalar value against the White_Space list, at both ends of a text.
TEST(Text, WhiteSpaceIsExactlyTheUnicodeList) {
  const std::set<char32_t> listed = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                     0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                     0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  std::size_t found = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates are not scalar values and have no well-formed UTF-8 form, so they are skipped.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string c = utf8(cp);
    const bool ws = listed.count(cp) != 0;
    found += ws;
    // white_space_len must give the full byte length of a listed character and 0 for every other
    // one, and on failure the message prints the code point in hex.
    ASSERT_EQ(white_space_len(c, 0), ws ? c.size() : 0) << std::hex << static_cast<unsigned>(cp);
    const std::string text = c + "x" + c;
    ASSERT_EQ(trim(text), ws ? std::string_view("x") : std::string_view(text))
        << std::hex << static_cast<unsigned>(cp);
  }
  // A total equal to the set's size shows that the loop reached every listed code point.
  EXPECT_EQ(found, listed.size());
}

TEST(Text, JoinWritesSeparatorsBetweenItems) {
  std::vector<int> v{1, 2, 3};
  auto fmt = [](std::string& out, int x) { out += std::to_string(x); };
  EXPECT_EQ(join(v, ", ", fmt), "1, 2, 3");
  EXPECT_EQ(join(std::vector<int>{}, ", ", fmt), "");

  const auto index = [](std::string& out, std::size_t i) { out += std::to_string(i); };
  EXPECT_EQ(join_n(3, ", ", index), "0, 1, 2");
  EXPECT_EQ(join_n(1, ", ", index), "0");
  EXPECT_EQ(join_n(0, ", ", index), "");
  // Separators no string can hold fail before any item is written.
  std::size_t written = 0;
  const auto counted = [&](std::string&, std::size_t) { ++written; };
  EXPECT_THROW((void)join_n(SIZE_MAX, ", ", counted), std::length_error);
  // SIZE_MAX / 2 + 2 items need SIZE_MAX / 2 + 1 two-byte separators, one byte more than SIZE_MAX,
  // so the call must throw std::length_error.
  EXPECT_THROW((void)join_n(SIZE_MAX / 2 + 2, ", ", counted), std::length_error);
  EXPECT_EQ(written, 0u);
}

namespace {
Result<int, std::string> half(int x) {
  if (x % 2) return err(std::string("odd"));
  return x / 2;
}
Result<int, std::string> quarter(int x) {
  // TOLVANE_TRY_ASSIGN binds h or returns the error from quarter, and TOLVANE_TRY only checks
  // half(h) and drops its value.
  TOLVANE_TRY_ASSIGN(int h, half(x));
  TOLVANE_TRY(half(h));
  return h / 2;
}
}  // namespace

TEST(ResultType, PropagatesErrors) {
  EXPECT_EQ(quarter(8).value(), 2);
  // 6 halves to 3 and half(3) fails, so the odd error from the second step comes back unchanged.
  EXPECT_EQ(quarter(6).error(), "odd");
  // Reading the value of an error result throws Abort.
  EXPECT_THROW((void)quarter(6).value(), Abort);
}

TEST(OutOfBoundsMessages, CountsWithSingularAndPlural) {
  struct Case {
    OutOfBounds e;
    const char* text;
  } cases[] = {
      {{7, 2, IndexKind::Row}, "Row index 7 is out-of-bounds for bit matrix with 2 rows."},
      {{3, 1, IndexKind::Bit}, "Bit index 3 is out-of-bounds for bit matrix with 1 bit per row."},
      {{0, 0, IndexKind::Mode},
       "Mode index 0 is out-of-bounds for component list with 0 modes per component."},
      {{70, 64, IndexKind::Element}, "Element index 70 is out-of-bounds for a container with 64 elements."},
      {{4, 1, IndexKind::Cmpnt}, "Component index 4 is out-of-bounds for component list with 1 component."},
      {{2, 2, IndexKind::String}, "String index 2 is out-of-bounds for string list with 2 strings."},
      {{1, 1, IndexKind::Element}, "Element index 1 is out-of-bounds for a container with 1 element."},
      {{5, 0, IndexKind::Row}, "Row index 5 is out-of-bounds for bit matrix with 0 rows."},
  };
  // A count of one takes the singular noun, while zero and larger counts take the plural.
  for (const auto& c : cases) EXPECT_EQ(c.e.message(), c.text);
  EXPECT_EQ((OutOfBounds{7, 2, IndexKind::Row}).debug(), "OutOfBounds { index: 7, len: 2, kind: Row }");
}

TEST(OutOfBoundsMessages, UnknownKindAbortsInsteadOfReadingPastTheNouns) {
  const OutOfBounds e{1, 2, static_cast<IndexKind>(6)};
  EXPECT_THROW((void)e.message(), Abort);
  EXPECT_THROW((void)OutOfBounds({1, 2, static_cast<IndexKind>(255)}).message(), Abort);
}
