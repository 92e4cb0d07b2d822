#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/qubit/pauli/springs.hpp"

using namespace tolvane;

namespace {

struct Elem {
  std::uint16_t mode;
  std::uint8_t code;
  friend bool operator==(const Elem&, const Elem&) = default;
};

std::vector<Elem> elems(const PauliSprings& s, std::size_t i) {
  std::vector<Elem> out;
  const auto v = s.get(i);
  for (std::size_t k = 0; k < v.size(); ++k) out.push_back({v.mode(k), v.code(k)});
  return out;
}

std::string bad_token(const std::string& tok) {
  return "\"" + tok + "\" is not a valid Pauli matrix in a sparse string.";
}

}  // namespace

TEST(PauliSpringsText, ReadsTokens) {
  struct Case {
    std::string text;
    std::vector<Elem> want;
    std::optional<std::uint16_t> max_mode;
  };
  const Case cases[] = {
      {"X0 Y3", {{0, 1}, {3, 2}}, 3},
      {"I7", {}, 7},
      {"Z+12", {{12, 3}}, 12},
      {"X007", {{7, 1}}, 7},
      {"X65535", {{65535, 1}}, 65535},
      {"X00000000065535", {{65535, 1}}, 65535},
      {"", {}, std::nullopt},
      {" \t\n ", {}, std::nullopt},
      {"Y9 I12 X1", {{9, 2}, {1, 1}}, 12},
      {"X0 X0", {{0, 1}, {0, 1}}, 0},  // repeats stay as written
      // Unicode white space separates tokens: NO-BREAK SPACE, IDEOGRAPHIC SPACE.
      {"X1\u00A0Z2\u3000Y3", {{1, 1}, {2, 3}, {3, 2}}, 3},
  };
  for (const Case& c : cases) {
    PauliSprings s;
    ASSERT_TRUE(pauli_springs_push_str(s, c.text).ok()) << c.text;
    ASSERT_EQ(s.n_string(), 1u);
    EXPECT_EQ(elems(s, 0), c.want) << c.text;
    EXPECT_EQ(s.max_mode(), c.max_mode) << c.text;
  }
}

TEST(PauliSpringsText, RefusesBadTokensAndStoresNothing) {
  const char* bad[] = {"X65536", "X-1", "X+", "X", "x0", "XY1", "Q3", "X1a", "X+-1", "+X1", "X 1+",
                       "X99999999999", "\u00C91", "X\u00A0"};
  for (const char* text : bad) {
    PauliSprings s;
    ASSERT_TRUE(pauli_springs_push_str(s, "Z4").ok());
    const std::string full = std::string("X0 ") + text + " Y1";
    auto r = pauli_springs_push_str(s, full);
    ASSERT_FALSE(r.ok()) << full;
    // Earlier springs and max_mode untouched.
    EXPECT_EQ(s.n_string(), 1u);
    EXPECT_EQ(s.n_elem(), 1u);
    EXPECT_EQ(s.max_mode(), 4);
  }
  PauliSprings s;
  EXPECT_EQ(pauli_springs_push_str(s, "X0 bad").error(), bad_token("bad"));
  EXPECT_EQ(pauli_springs_push_str(s, "X65536 Q3").error(), bad_token("X65536"));
  EXPECT_EQ(pauli_springs_push_str(s, "X+").error(), bad_token("X+"));
  EXPECT_EQ(s.n_string(), 0u);
}

TEST(PauliSpringsText, FrameAndPrintedForm) {
  auto r = parse_pauli_springs("(0.5, X0 Y1), , Z2 * X9, I3");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->n_string(), 4u);
  EXPECT_EQ(fmt_pauli_springs(*r), "X0 Y1, , Z2, ");
  EXPECT_EQ(r->max_mode(), 3);

  auto parts = parse_pauli_springs_parts("X0 * Y1, Z2");
  ASSERT_TRUE(parts.ok());
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ(fmt_pauli_springs((*parts)[0]), "X0, Z2");
  EXPECT_EQ(fmt_pauli_springs((*parts)[1]), "Y1, ");

  auto bad = parse_pauli_springs("X0, Y1 W2");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), "Bad parse: " + bad_token("W2"));
  EXPECT_EQ(fmt_pauli_springs(PauliSprings{}), "");
}
