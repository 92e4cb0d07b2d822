#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cmpnt/springs.hpp"
#include "core/utils/text.hpp"

using namespace tolvane;

namespace {

// A small grammar in the shape of the real ones: white-space separated tokens,
// a letter and a decimal index; A/B/C store codes 1..3, N stores nothing but
// raises max_mode. Its errors are bare messages, as some kinds report them.
struct TestSprings : Springs<TwoBitVec> {};

struct TestReader {
  std::vector<std::string>* seen = nullptr;  // the texts handed to the reader

  Status<std::string> operator()(TestSprings& s, std::string_view text) const {
    if (seen) seen->emplace_back(text);
    const std::vector<std::string_view> tokens = split_white_space(text);
    std::vector<std::pair<char, std::uint16_t>> elems;
    for (std::string_view tok : tokens) {
      const char letter = tok.front();
      const std::string_view digits = tok.substr(1);
      bool ok = (letter == 'A' || letter == 'B' || letter == 'C' || letter == 'N') && !digits.empty() &&
                digits.size() <= 5;
      unsigned long v = 0;
      for (char ch : digits) {
        ok = ok && ch >= '0' && ch <= '9';
        v = v * 10 + static_cast<unsigned long>(ch - '0');
      }
      if (!ok || v > 65535) return err("\"" + std::string(tok) + "\" is not a test token.");
      elems.emplace_back(letter, static_cast<std::uint16_t>(v));
    }
    for (auto [letter, mode] : elems) {
      if (letter == 'N')
        s.note_mode(mode);
      else
        s.push_elem(mode, static_cast<std::uint8_t>(letter - 'A' + 1));
    }
    s.end_string();
    return {};
  }
};

std::string fmt_string(const TestSprings& s, std::size_t i) {
  const auto v = s.get(i);
  return join_n(v.size(), " ", [&](std::string& out, std::size_t k) {
    out += static_cast<char>('A' + v.code(k) - 1);
    out += std::to_string(v.mode(k));
  });
}

std::vector<std::string> fmt_part(const TestSprings& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.n_string(); ++i) out.push_back(fmt_string(s, i));
  return out;
}

using Parts = std::vector<std::vector<std::string>>;

Parts fmt_parts(const SpringsParts<TestSprings>& parts) {
  Parts out(parts.n_part());
  for (std::size_t k = 0; k < parts.n_part(); ++k) {
    for (std::size_t i = 0; i < parts.n_string(); ++i) {
      const auto v = parts.get(k, i);
      out[k].push_back(join_n(v.size(), " ", [&](std::string& o, std::size_t e) {
        o += static_cast<char>('A' + v.code(e) - 1);
        o += std::to_string(v.mode(e));
      }));
    }
  }
  return out;
}

struct FrameCase {
  std::string text;
  Parts parts;                        // expected parts when the read succeeds
  std::string error;                  // expected BadParse message, or empty
  std::vector<std::string> bodies{};  // when given: the exact texts handed to the reader
};

}  // namespace

TEST(SpringsFrame, CasesTable) {
  const std::vector<FrameCase> cases = {
      // Components: empty text, blanks, lone and trailing commas.
      {"", {}, ""},
      {" \t\n ", {}, ""},
      {" , ", {{""}}, ""},
      {",", {{""}}, ""},
      {",,", {{"", ""}}, ""},
      {"A0, , B1", {{"A0", "", "B1"}}, ""},
      {"A0,", {{"A0"}}, ""},
      {"A0 ,,B1", {{"A0", "", "B1"}}, ""},
      {"\u00a0A0,\u2003", {{"A0"}}, ""},
      // Commas inside any bracket kind do not split; the reader sees them.
      {"{A0, B1}", {}, "\"{A0,\" is not a test token.", {"{A0, B1}"}},
      // Tuples: the coefficient is skipped, the body keeps its leading blank.
      {"(0.5, A0 B1), (1, C2)", {{"A0 B1", "C2"}}, "", {" A0 B1", " C2"}},
      {"((2, A0))", {{"A0"}}, "", {" A0"}},
      // Only parentheses at the very ends are stripped, not through blanks.
      {"( (2, A0) )", {}, "\"A0)\" is not a test token.", {" A0) "}},
      {"(1+2i,A0 ) ", {{"A0"}}, "", {"A0 "}},
      {"(1, 2, A0)", {}, "\"2,\" is not a test token.", {" 2, A0"}},
      {"(A0)", {}, "\"(A0)\" is ill-formed"},
      {"()", {}, "\"()\" is ill-formed"},
      {"A0,   (A0)  , B1", {}, "\"(A0)\" is ill-formed"},
      // Brackets are checked over the whole text before any component is read.
      {"(1, A0", {}, "Mismatched brackets."},
      {"A0)", {}, "Mismatched brackets."},
      {"(1, [A0)]", {}, "Mismatched brackets."},
      {")(", {}, "Mismatched brackets."},
      {"(A0), (1, A0", {}, "Mismatched brackets."},
      {"Q0, B1 ]", {}, "Mismatched brackets."},
      {"{[()]}, }", {}, "Mismatched brackets."},
      // "*" parts: new parts start with empty strings, all are padded at the end.
      {"A0 * B1, C2", {{"A0", "C2"}, {"B1", ""}}, ""},
      {"C2, A0 * B1", {{"C2", "A0"}, {"", "B1"}}, ""},
      {"A0 * B1, C2, C3 * A4", {{"A0", "C2", "C3"}, {"B1", "", "A4"}}, ""},
      {"A0 * * B2", {{"A0"}, {""}, {"B2"}}, ""},
      {"*", {{""}, {""}}, ""},
      {"(1, A0 * B1)", {{"A0"}, {"B1"}}, ""},
      // Element errors of any part end the read with the reader's message.
      {"A0, Q1", {}, "\"Q1\" is not a test token."},
      {"A0 * B1 Q1", {}, "\"Q1\" is not a test token."},
      {"A70000", {}, "\"A70000\" is not a test token."},
      // Indices and codes go through to the record unchanged.
      {"A65535 N7 C0", {{"A65535 C0"}}, ""},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE("text: " + c.text);
    std::vector<std::string> seen;
    auto r = parse_springs_parts<TestSprings>(c.text, TestReader{&seen});
    if (!c.error.empty()) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().message, c.error);
    } else {
      ASSERT_TRUE(r.ok()) << r.error().message;
      EXPECT_EQ(fmt_parts(*r), c.parts);
    }
    if (!c.bodies.empty()) {
      EXPECT_EQ(seen, c.bodies);
    }

    // The one-part read: the same part when the text has exactly one, else
    // nothing; the same error when the text fails before any "*".
    auto one = parse_springs_one_part<TestSprings>(c.text, TestReader{});
    const bool before_star = c.text.find('*') == std::string::npos;
    if (!c.error.empty() && before_star) {
      ASSERT_FALSE(one.ok());
      EXPECT_EQ(one.error().message, c.error);
    } else if (c.error.empty()) {
      ASSERT_TRUE(one.ok());
      EXPECT_EQ(one->has_value(), c.parts.size() == 1);
      if (one->has_value()) {
        EXPECT_EQ(fmt_part(**one), c.parts[0]);
      }
    }
  }
}

TEST(SpringsFrame, OnePartStopsAtTheFirstStar) {
  // Refused at the "*" after the piece before it is read: errors earlier in
  // the text come first, later ones are never reached.
  struct Case {
    std::string text;
    std::string error;  // empty: refused as not one part
    std::vector<std::string> bodies;
  };
  const Case cases[] = {
      {"A0 * Q1", "", {"A0 "}},
      {"A0, B1 * C2, Q3", "", {"A0", "B1 "}},
      {"Q0 * A1", "\"Q0\" is not a test token.", {"Q0 "}},
      {"A0, Q1, B2 * C3", "\"Q1\" is not a test token.", {"A0", "Q1"}},
      {"A0 *", "", {"A0 "}},
      // Brackets are still checked over the whole text first.
      {"A0 * B1, (C2", "Mismatched brackets.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text: " + c.text);
    std::vector<std::string> seen;
    auto r = parse_springs_one_part<TestSprings>(c.text, TestReader{&seen});
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok());
      EXPECT_FALSE(r->has_value());
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().message, c.error);
    }
    EXPECT_EQ(seen, c.bodies);
  }
}

TEST(SpringsFrame, PaddingIsImplicit) {
  // One component of many "*" pieces and many empty components: every part
  // holds a string per component, but stores only the pieces of the text.
  const std::size_t n_star = 3000, n_comma = 3000;
  std::string text = "A1";
  for (std::size_t k = 0; k < n_star; ++k) text += " * B2";
  text += std::string(n_comma, ',') + "C3 * A4";
  auto r = parse_springs_parts<TestSprings>(text, TestReader{});
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->n_part(), n_star + 1);
  ASSERT_EQ(r->n_string(), n_comma + 1);
  std::size_t stored = 0;
  for (std::size_t k = 0; k < r->n_part(); ++k) stored += r->stored(k).n_string();
  EXPECT_EQ(stored, (n_star + 1) + (n_comma - 1) + 2);
  EXPECT_EQ(fmt_string(r->stored(0), 0), "A1");
  const auto view = [&](std::size_t k, std::size_t i) {
    const auto v = r->get(k, i);
    return v.empty() ? std::string()
                     : std::string(1, static_cast<char>('A' + v.code(0) - 1)) + std::to_string(v.mode(0));
  };
  EXPECT_EQ(view(0, 0), "A1");
  EXPECT_EQ(view(n_star, 0), "B2");
  EXPECT_EQ(view(n_star, 1), "");
  EXPECT_EQ(view(0, n_comma), "C3");
  EXPECT_EQ(view(1, n_comma), "A4");
  EXPECT_EQ(view(2, n_comma), "");
  EXPECT_EQ(view(n_star, n_comma), "");
  EXPECT_EQ(r->stored(1).max_mode(), 4);
  EXPECT_THROW((void)r->get(n_star + 1, 0), Abort);
  EXPECT_THROW((void)r->get(0, n_comma + 1), Abort);
}

TEST(SpringsFrame, SinglePartReadsOnlyBeforeTheFirstStar) {
  auto r = parse_springs<TestSprings>("A0 * B1, (2, C2 * A3), , B4", TestReader{});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(fmt_part(*r), (std::vector<std::string>{"A0", "C2", "", "B4"}));
  EXPECT_EQ(r->max_mode(), 4);

  auto empty = parse_springs<TestSprings>("  ", TestReader{});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->n_string(), 0u);
  EXPECT_FALSE(empty->max_mode().has_value());

  // Errors of the frame, and of the part read (the ignored parts are not read).
  EXPECT_EQ(parse_springs<TestSprings>("(A0)", TestReader{}).error().message, "\"(A0)\" is ill-formed");
  EXPECT_EQ(parse_springs<TestSprings>("A0 * [", TestReader{}).error().message, "Mismatched brackets.");
  EXPECT_TRUE(parse_springs<TestSprings>("A0 * Q1", TestReader{}).ok());
  EXPECT_EQ(parse_springs<TestSprings>("Q1 * A0", TestReader{}).error(),
            BadParse("\"Q1\" is not a test token."));
}

TEST(SpringsFrame, ReaderMustAppendExactlyOneString) {
  const auto lazy = [](TestSprings&, std::string_view) -> Status<BadParse> { return {}; };
  EXPECT_THROW((void)parse_springs_parts<TestSprings>("A0", lazy), Abort);
  EXPECT_THROW((void)parse_springs_one_part<TestSprings>("A0", lazy), Abort);
  // No component, no call.
  EXPECT_TRUE(parse_springs_parts<TestSprings>("", lazy).ok());
  EXPECT_TRUE(parse_springs_one_part<TestSprings>("", lazy).ok());
}

TEST(SpringsFrame, DeepNestingNeedsNoRecursion) {
  const std::string deep = "(1, " + std::string(200000, '[') + std::string(200000, ']') + ")";
  auto r = parse_springs_parts<TestSprings>(deep, TestReader{});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message.substr(0, 3), "\"[[");
  EXPECT_EQ(parse_springs_parts<TestSprings>(std::string(200000, '('), TestReader{}).error().message,
            "Mismatched brackets.");
}

TEST(Springs, RecordAndAccessors) {
  Springs<BitVec> s;
  EXPECT_EQ(s.n_string(), 0u);
  EXPECT_THROW((void)s.get(0), Abort);
  s.push_elem(3, 1);
  s.push_elem(0, 0);
  s.end_string();
  s.end_string();  // an empty string repeats the offset
  s.note_mode(9);
  s.push_elem(5, 1);
  s.end_string();

  EXPECT_EQ(s.ends(), (std::vector<std::size_t>{2, 2, 3}));
  EXPECT_EQ(s.max_mode(), 9);
  EXPECT_EQ(s.get(1).size(), 0u);
  const auto v = s.get(2);
  EXPECT_EQ(v.begin, 2u);
  EXPECT_EQ(v.mode(0), 5);
  EXPECT_THROW((void)v.mode(1), Abort);
  try {
    (void)s.get(3);
    FAIL();
  } catch (const Abort& e) {
    EXPECT_EQ(e.message(), "Index out of bounds");
  }

  EXPECT_EQ(s.cmpnt_pairs(0), (std::vector<std::pair<std::size_t, bool>>{{3, true}, {0, false}}));
  EXPECT_TRUE(s.cmpnt_pairs(1).empty());
  auto [modes, flags] = s.cmpnt_unzip(0);
  EXPECT_EQ(modes, (std::vector<std::size_t>{3, 0}));
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));
  s.cmpnt_unzip_into(2, modes, flags);
  EXPECT_EQ(modes, (std::vector<std::size_t>{3, 0, 5}));
  EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
  EXPECT_THROW((void)s.cmpnt_unzip(3), Abort);
}

TEST(BadParse, TextForms) {
  const BadParse e("\"x\" is ill-formed");
  EXPECT_EQ(e.text(), "Bad parse: \"x\" is ill-formed");
  // The message is quoted with escapes, so its own quotes do not close it.
  EXPECT_EQ(e.debug(), R"(BadParse { message: "\"x\" is ill-formed" })");
  EXPECT_EQ(BadParse("a\\b\n").debug(), R"(BadParse { message: "a\\b\n" })");
}
