/*
 * Checks `PauliSprings`, the sparse text form of Pauli strings held as (mode, code) elements.
 * Tests cover token and frame parsing, refusal of bad text without storing anything, and printing.
 * Springs then become `CmpntList` strings with their accumulated phase through
 * `set_cmpnt_from_spring` and `PhasedCmpntList::from_springs` / `from_springs_default`. Finally,
 * `to_dict` / `from_dict` are checked for a round trip, with the phase results compared against
 * products of dense oracle matrices.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/springs.hpp"
#include "tests/core/dense_oracle.hpp"

using namespace tolvane;
using namespace tolvane::qubit;

namespace {

// One stored element: the mode index and the letter code (1 X, 2 Y, 3 Z). Defaulted equality lets
// a whole spring be compared with `EXPECT_EQ`.
struct Elem {
  std::uint16_t mode;
  std::uint8_t code;
  friend bool operator==(const Elem&, const Elem&) = default;
};

// Copies the elements of spring i in their stored order.
std::vector<Elem> elems(const PauliSprings& s, std::size_t i) {
  std::vector<Elem> out;
  const auto v = s.get(i);
  for (std::size_t k = 0; k < v.size(); ++k) out.push_back({v.mode(k), v.code(k)});
  return out;
}

// The exact error text that `push_str` gives for a bad token.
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
    // Fresh springs per case, so `max_mode` reflects that text alone.
    PauliSprings s;
    ASSERT_TRUE(s.push_str(c.text).ok()) << c.text;
    ASSERT_EQ(s.n_string(), 1u);
    EXPECT_EQ(elems(s, 0), c.want) << c.text;
    EXPECT_EQ(s.max_mode(), c.max_mode) << c.text;
  }
}

TEST(PauliSpringsText, RefusesBadTokensAndStoresNothing) {
  // Rejected tokens include: modes past 65535 or with many digits, negative or missing numbers,
  // lower case, two letters, unknown letters, trailing characters, and a sign before the letter. A
  // non-ASCII letter fails too, and so does a letter whose number is cut off by white space.
  const char* bad[] = {"X65536", "X-1",  "X+",  "X",    "x0",           "XY1",     "Q3",
                       "X1a",    "X+-1", "+X1", "X 1+", "X99999999999", "\u00C91", "X\u00A0"};
  for (const char* text : bad) {
    PauliSprings s;
    ASSERT_TRUE(s.push_str("Z4").ok());
    // The bad token sits after a valid one, so the elements already read from "X0" must be
    // discarded.
    const std::string full = std::string("X0 ") + text + " Y1";
    auto r = s.push_str(full);
    ASSERT_FALSE(r.ok()) << full;
    // Earlier springs and max_mode untouched.
    EXPECT_EQ(s.n_string(), 1u);
    // Only the element of "Z4" remains.
    EXPECT_EQ(s.n_elem(), 1u);
    EXPECT_EQ(s.max_mode(), 4);
  }
  PauliSprings s;
  // The error names the first bad token only: in "X65536 Q3", that is X65536.
  EXPECT_EQ(s.push_str("X0 bad").error(), bad_token("bad"));
  EXPECT_EQ(s.push_str("X65536 Q3").error(), bad_token("X65536"));
  EXPECT_EQ(s.push_str("X+").error(), bad_token("X+"));
  // Failed pushes add no spring.
  EXPECT_EQ(s.n_string(), 0u);
}

TEST(PauliSpringsText, FrameAndPrintedForm) {
  // Commas separate springs. A bracketed coefficient pair contributes only its string, and an
  // empty slot gives an empty spring. The text after '*' is not part of the springs, since
  // `max_mode` is 3 (from I3), not 9.
  auto r = parse_pauli_springs("(0.5, X0 Y1), , Z2 * X9, I3");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->n_string(), 4u);
  EXPECT_EQ(r->fmt(), "X0 Y1, , Z2, ");
  EXPECT_EQ(r->max_mode(), 3);

  auto parts = parse_pauli_springs_parts("X0 * Y1, Z2");
  ASSERT_TRUE(parts.ok());
  ASSERT_EQ(parts->n_part(), 2u);
  // A '*' splits strings into parts. Each part prints its springs joined by ", " and parts are
  // joined by a space, so string 0 contributes X0 and Y1 while string 1 contributes Z2 and an
  // empty spring.
  EXPECT_EQ(fmt_pauli_springs_parts(*parts), "X0, Z2 Y1, ");
  EXPECT_EQ(fmt_pauli_springs_parts(*parse_pauli_springs_parts("")), "");
  EXPECT_EQ(fmt_pauli_springs_parts(*parse_pauli_springs_parts("X0 * * Z1")), "X0  Z1");

  auto one = parse_pauli_springs_one_part("X0 Y1, , Z2");
  ASSERT_TRUE(one.ok() && one->has_value());
  EXPECT_EQ((*one)->fmt(), "X0 Y1, , Z2");
  // `one_part` yields a value only when the text forms a single part; a trailing '*' and blank
  // text both give none here.
  EXPECT_FALSE(parse_pauli_springs_one_part("X0, Y1 *")->has_value());
  EXPECT_FALSE(parse_pauli_springs_one_part(" ")->has_value());

  auto bad = parse_pauli_springs("X0, Y1 W2");
  ASSERT_FALSE(bad.ok());
  // Parse errors carry a "Bad parse: " prefix before the token message.
  EXPECT_EQ(bad.error().text(), "Bad parse: " + bad_token("W2"));
  EXPECT_EQ(PauliSprings{}.fmt(), "");
}

namespace {

// Keeps going after a failed push, so that one bad text reports itself without stopping the test.
PauliSprings springs_of(const std::vector<std::string>& texts) {
  PauliSprings s;
  for (const auto& t : texts) EXPECT_TRUE(s.push_str(t).ok()) << t;
  return s;
}

}  // namespace

TEST(PauliFromSprings, SetStringFromSpring) {
  const PauliSprings s = springs_of({"X0 Y0", "X0 X0", "Y1 Z1", "", "X0 Z2", "Y0 X0"});
  struct Case {
    std::size_t spring;
    std::string want;
    std::uint8_t phase;
  };
  // X0 Y0 = iZ0 (phase 1), Y1 Z1 = iX1 (phase 1), Y0 X0 = -iZ0 (phase 3). Letters on different
  // qubits, as in X0 Z2, add no phase.
  const Case cases[] = {{0, "Z0", 1}, {1, "", 0}, {2, "X1", 1}, {3, "", 0}, {4, "X0 Z2", 0}, {5, "Z0", 3}};
  CmpntList l = CmpntList::identity(Qubits::Count{3});
  for (const Case& c : cases) {
    // The Y at position 2 must be gone afterwards, showing that the spring replaces the whole
    // string rather than merging into it.
    ASSERT_TRUE(l.cmpnt_set_pauli(0, 2, PauliMatrix::Y).ok());  // overwritten each time
    auto r = set_cmpnt_from_spring(l, 0, s, c.spring);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, c.phase);
    EXPECT_EQ(l.cmpnt_to_string(0), c.want);
  }
  // Outside the register: ModeBounds with the largest position, string unchanged.
  CmpntList one = CmpntList::identity(Qubits::Count{1});
  ASSERT_TRUE(one.cmpnt_set_pauli(0, 0, PauliMatrix::Z).ok());
  // Spring 2 uses mode 1, which a one-qubit list lacks; the error gives that mode and the largest
  // position reached.
  auto r = set_cmpnt_from_spring(one, 0, s, 2);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), PauliParseError(OutOfBounds{1, 1, IndexKind::Mode}));
  EXPECT_EQ(r.error().message(),
            "Mode index 1 is out-of-bounds for component list with 1 mode per component.");
  EXPECT_EQ(one.cmpnt_to_string(0), "Z0");
  // A spring index past the springs is refused, string unchanged; a string
  // past the list aborts.
  auto past = set_cmpnt_from_spring(one, 0, s, 6);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error(), PauliParseError(OutOfBounds{6, 6, IndexKind::String}));
  EXPECT_EQ(one.cmpnt_to_string(0), "Z0");
  // String index 1 is past the single string of `l`, which aborts rather than failing.
  EXPECT_THROW((void)set_cmpnt_from_spring(l, 1, s, 3), Abort);
}

TEST(PauliFromSprings, PhaseIsTheUnreducedSumOfQuarterTurns) {
  // After X, each of Y, X, Z in turn adds +i: X Y = iZ, Z X = iY, Y Z = iX.
  std::string text = "X0 ";
  // The cycle X → Z → Y → X repeats, each step adding phase 1, so 300 steps give 300.
  for (int k = 0; k < 300; ++k) text += k % 3 == 0 ? "Y0 " : k % 3 == 1 ? "X0 " : "Z0 ";
  const PauliSprings s = springs_of({text});
  CmpntList l = CmpntList::identity(Qubits::Count{1});
  auto r = set_cmpnt_from_spring(l, 0, s, 0);
  ASSERT_TRUE(r.ok());
  // 300 wraps in a byte to 44 and is not reduced to 0..3, unlike `cmpnt_mul`.
  EXPECT_EQ(*r, 300 % 256);  // wrapped in a byte, not reduced to 0-3
}

// A random spring multiplied letter by letter equals the product of the
// dense matrices of its one-letter factors.
TEST(PauliFromSprings, MatchesDenseProductOfFactors) {
  std::mt19937_64 rng(31);
  const char letters[] = {'I', 'X', 'Y', 'Z'};
  for (int t = 0; t < 200; ++t) {
    std::string text;
    // Three qubits give 8x8 matrices. The product starts from the identity, so an empty spring
    // must give the identity with phase 0.
    oracle::Dense want = oracle::Dense::identity(8);
    for (int k = 0, len = static_cast<int>(rng() % 8); k < len; ++k) {
      const std::uint8_t code = static_cast<std::uint8_t>(rng() % 4);
      const std::size_t q = rng() % 3;
      text += std::string(1, letters[code]) + std::to_string(q) + " ";
      std::vector<std::uint8_t> factor(3, 0);
      factor[q] = code;
      // Factors multiply on the right, in text order, so the order of letters on one qubit decides
      // the phase.
      want = want * oracle::pauli_dense(factor);
    }
    const PauliSprings s = springs_of({text});
    auto p = PhasedCmpntList::from_springs(Qubits::Count{3}, s);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(oracle::i_pow(p->phases.get(0)) * oracle::pauli_dense(p->cmpnts, 0), want) << text;
  }
}

TEST(PauliFromSprings, WholeLists) {
  const PauliSprings s = springs_of({"X0 Y0", "Z2", "I7"});
  // The default register has `max_mode` + 1 qubits: 8 here, because of I7.
  const PhasedCmpntList d = PhasedCmpntList::from_springs_default(s);
  EXPECT_EQ(d.cmpnts.qubits(), Qubits(Qubits::Count{8}));
  EXPECT_EQ(d.cmpnts.fmt(), "Z0, Z2, ");
  EXPECT_EQ(fmt_complex_sign_elems(d.phases, ", "), "+i, +1, +1");

  auto bad = PhasedCmpntList::from_springs(Qubits::Count{2}, s);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), PauliParseError(OutOfBounds{2, 2, IndexKind::Mode}));

  // No springs give a register of no qubits, and X65535 gives 65536 qubits.
  EXPECT_EQ(PhasedCmpntList::from_springs_default(PauliSprings{}).cmpnts.qubits(), Qubits(Qubits::Count{0}));
  const PauliSprings far = springs_of({"X65535"});
  const PhasedCmpntList big = PhasedCmpntList::from_springs_default(far);
  EXPECT_EQ(big.cmpnts.n_qubit(), 65536u);
  EXPECT_EQ(big.cmpnts.fmt(), "X65535");

  // The strings alone need every phase to be +1; the first other one is named.
  EXPECT_EQ(PhasedCmpntList::from_springs_default(springs_of({"X0 X0", "Z1"})).into_cmpnts()->fmt(), ", Z1");
  struct Case {
    std::vector<std::string> texts;
    std::string value;
  };
  // The first phase other than +1 is the one named: X0 Y0 X1 Y1 = (iZ0)(iZ1) has phase -1.
  const Case refused[] = {{{"Z0", "X0 Y0"}, "+i"}, {{"X0 Y0 X1 Y1", "Y0 X0"}, "-1"}, {{"Y0 X0"}, "-i"}};
  for (const Case& c : refused) {
    auto r = PhasedCmpntList::from_springs_default(springs_of(c.texts)).into_cmpnts();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), Unrepresentable(c.value, "ComplexSign", "Unity"));
    EXPECT_EQ(r.error().fmt(),
              "Value " + c.value + " of type \"ComplexSign\" is not representable as type \"Unity\"");
  }

  // A list of no qubits may hold more strings than any text of them can.
  CmpntList none(Qubits::Count{0});
  none.resize(SIZE_MAX);
  // `fmt` and `to_dict` throw `std::length_error` rather than build text for SIZE_MAX strings.
  EXPECT_THROW((void)none.fmt(), std::length_error);
  EXPECT_THROW((void)to_dict(none), std::length_error);
}

TEST(PauliDictForm, RoundTripAndErrors) {
  CmpntList l(Qubits::Inds{{4, 1, 9}});
  l.resize(2);
  ASSERT_TRUE(l.cmpnt_set_from_list(0, {1, 0, 3}).ok());
  const PauliListDict d = to_dict(l);
  // The qubit list keeps its given order, while the text uses positions within the register.
  EXPECT_EQ(d.qubits, (std::vector<std::uint64_t>{4, 1, 9}));
  // The last string is the identity: one more comma, so that it reads back.
  EXPECT_EQ(d.cmpnts, "X0 Z2, ,");
  auto back = from_dict(d.qubits, d.cmpnts);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, l);

  CmpntList r(Qubits::Range{3, 2});
  r.resize(1);
  ASSERT_TRUE(r.cmpnt_set_from_list(0, {2, 3}).ok());
  EXPECT_EQ(*from_dict(to_dict(r).qubits, to_dict(r).cmpnts), r);

  // Identity strings anywhere, alone, or none at all: every list reads back.
  struct Case {
    std::vector<std::string> strings;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{""}, ","},
      {{"", ""}, ", ,"},
      {{"", "Y1"}, ", Y1"},
      {{"X0", ""}, "X0, ,"},
      {{"X0", "", "Z1"}, "X0, , Z1"},
  };
  for (const Case& c : cases) {
    CmpntList list(Qubits::Count{2});
    list.resize(c.strings.size());
    for (std::size_t i = 0; i < c.strings.size(); ++i) {
      PauliSprings s;
      ASSERT_TRUE(s.push_str(c.strings[i]).ok());
      ASSERT_TRUE(set_cmpnt_from_spring(list, i, s, 0).ok());
    }
    const PauliListDict dict = to_dict(list);
    EXPECT_EQ(dict.cmpnts, c.text);
    EXPECT_EQ(*from_dict(dict.qubits, dict.cmpnts), list) << c.text;
  }

  // A register made first, then the text read onto it.
  EXPECT_EQ(from_dict(Qubits(Qubits::Range{3, 2}), "Y1")->fmt(), "Y1");
  EXPECT_EQ(from_dict(Qubits(Qubits::Count{1}), "Y1").error(),
            PauliParseError(OutOfBounds{1, 1, IndexKind::Mode}));

  auto phased = from_dict({0}, "X0 Y0");
  ASSERT_TRUE(phased.ok());
  // `from_dict` keeps the product string and drops its phase; coefficients in pairs are ignored.
  EXPECT_EQ(phased->fmt(), "Z0");
  EXPECT_EQ(from_dict({0, 1}, "(0.5, X0), (2, Z1)")->fmt(), "X0, Z1");

  auto dup = from_dict({1, 1}, "X0");
  ASSERT_FALSE(dup.ok());
  // A repeated qubit index is refused before the text is read.
  EXPECT_EQ(dup.error().message(), "Qubit mode 1 appears more than once in the new basis.");
  EXPECT_EQ(from_dict({0}, "X0 W1").error().message(),
            "Bad parse: \"W1\" is not a valid Pauli matrix in a sparse string.");
  EXPECT_EQ(from_dict({0}, "(1, X0").error().message(), "Bad parse: Mismatched brackets.");
  // Out-of-bounds errors from the text come wrapped in `PauliDictError`.
  EXPECT_EQ(from_dict({5}, "X1").error(),
            PauliDictError(PauliParseError(OutOfBounds{1, 1, IndexKind::Mode})));
}
