/*
 * Checks the scalar coefficient kinds: Unity, Sign, ComplexSign, double, uint64_t and Complex,
 * plus the AnyCoeff wrapper that holds any one of them. The tests cover conversion between kinds,
 * the Unrepresentable error and its message text, phase and complex arithmetic, complex closeness,
 * and the text writers and readers for reals, complex values and phases. Most tests build a table
 * of cases and loop over it with gtest checks. Values are compared with same(), so signed zeros
 * and NaN are checked exactly. A refused conversion must carry the source's own value text, its
 * kind name and the target kind.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/container/coeffs/traits.hpp"

using namespace tolvane;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bit-exact, except that any NaN matches any NaN.
bool same(double a, double b) {
  // NaNs are handled first because two NaNs can differ in sign or payload bits. -kNaN and kNaN
  // would fail the bit compare even though both should match.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // Comparing bit patterns makes -0.0 and 0.0 count as different, which == on doubles would not.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
// Each part is compared on its own, so a NaN in one part matches only a NaN in the same part.
bool same(Complex a, Complex b) { return same(a.re, b.re) && same(a.im, b.im); }

// Used only in failure messages, so a mismatch prints both parts with the library's own real
// formatting.
std::string show(Complex z) { return "(" + real_value_text(z.re) + ", " + real_value_text(z.im) + ")"; }

// One row of the conversion table; nullopt means the conversion fails.
struct ConvRow {
  const char* name;
  AnyCoeff src;
  bool to_unity;
  std::optional<bool> sign_neg;
  std::optional<int> phase;
  std::optional<double> real;
  // Every row sets this field: the loop expects to_complex to succeed for every source in the
  // table.
  std::optional<Complex> complex;
};

// The ASSERT only leaves this helper, so the caller goes on to the other conversions of the same
// row. error() is never read from a successful result.
template <class T>
void expect_refused(const Result<T, Unrepresentable>& r, const AnyCoeff& src, std::string_view to,
                    const char* row) {
  ASSERT_FALSE(r.ok()) << row << " to " << to;
  // The expected error is built from the source's own value_text() and kind_name(). This checks
  // that the refusal carries those pieces, whatever the message format.
  EXPECT_EQ(r.error(), Unrepresentable(src.value_text(), src.kind_name(), to)) << row;
}

}  // namespace

TEST(AnyCoeff, ConversionTable) {
  // 2^53 + 1 is the first integer a double cannot hold. It rounds to even, giving
  // 9007199254740992, as the row below expects.
  const std::uint64_t big = (std::uint64_t{1} << 53) + 1;
  // UINT64_MAX rounds up to 2^64 = 18446744073709551616.0 when converted to double. Rows such as
  // -0 and 0.5+0.5i show that only exact unit values convert to Sign or ComplexSign.
  const ConvRow rows[] = {
      {"Unity", Unity{}, true, false, 0, 1.0, Complex{1.0, 0.0}},
      {"Sign +1", Sign{false}, true, false, 0, 1.0, Complex{1.0, 0.0}},
      {"Sign -1", Sign{true}, false, true, 2, -1.0, Complex{-1.0, 0.0}},
      {"Phase 0", ComplexSign{0}, true, false, 0, 1.0, Complex{1.0, 0.0}},
      {"Phase 1", ComplexSign{1}, false, {}, 1, {}, Complex{0.0, 1.0}},
      {"Phase 2", ComplexSign{2}, false, true, 2, -1.0, Complex{-1.0, -0.0}},
      {"Phase 3", ComplexSign{3}, false, {}, 3, {}, Complex{-0.0, -1.0}},
      // Bytes past 3 read modulo 4, and a phase converted to a phase keeps its byte.
      {"Phase 6", ComplexSign{6}, false, true, 6, -1.0, Complex{-1.0, -0.0}},
      {"Phase 255", ComplexSign{255}, false, {}, 255, {}, Complex{-0.0, -1.0}},
      {"Unsigned 1", std::uint64_t{1}, true, false, 0, 1.0, Complex{1.0, 0.0}},
      {"Unsigned 0", std::uint64_t{0}, false, {}, {}, 0.0, Complex{0.0, 0.0}},
      {"Unsigned 2^53+1", big, false, {}, {}, 9007199254740992.0, Complex{9007199254740992.0, 0.0}},
      {"Unsigned max",
       UINT64_MAX,
       false,
       {},
       {},
       18446744073709551616.0,
       Complex{18446744073709551616.0, 0.0}},
      {"Real 1", 1.0, true, false, 0, 1.0, Complex{1.0, 0.0}},
      {"Real -1", -1.0, false, true, 2, -1.0, Complex{-1.0, 0.0}},
      {"Real -0", -0.0, false, {}, {}, -0.0, Complex{-0.0, 0.0}},
      {"Real 2.5", 2.5, false, {}, {}, 2.5, Complex{2.5, 0.0}},
      {"Real NaN", kNaN, false, {}, {}, kNaN, Complex{kNaN, 0.0}},
      {"Real -inf", -kInf, false, {}, {}, -kInf, Complex{-kInf, 0.0}},
      {"Complex 1", Complex{1.0, 0.0}, true, false, 0, 1.0, Complex{1.0, 0.0}},
      {"Complex 1-0i", Complex{1.0, -0.0}, true, false, 0, 1.0, Complex{1.0, -0.0}},
      {"Complex -1", Complex{-1.0, 0.0}, false, true, 2, -1.0, Complex{-1.0, 0.0}},
      {"Complex i", Complex{0.0, 1.0}, false, {}, 1, {}, Complex{0.0, 1.0}},
      {"Complex -0-i", Complex{-0.0, -1.0}, false, {}, 3, {}, Complex{-0.0, -1.0}},
      {"Complex NaN", Complex{kNaN, 0.0}, false, {}, {}, kNaN, Complex{kNaN, 0.0}},
      {"Complex 1+NaNi", Complex{1.0, kNaN}, false, {}, {}, {}, Complex{1.0, kNaN}},
      {"Complex -0+0i", Complex{-0.0, 0.0}, false, {}, {}, -0.0, Complex{-0.0, 0.0}},
      {"Complex 0.5+0.5i", Complex{0.5, 0.5}, false, {}, {}, {}, Complex{0.5, 0.5}},
  };
  for (const ConvRow& row : rows) {
    const AnyCoeff& a = row.src;
    if (row.to_unity)
      EXPECT_TRUE(a.to_unity().ok()) << row.name;
    else
      expect_refused(a.to_unity(), a, "Unity", row.name);

    // A nullopt here means the conversion must be refused; otherwise the neg flag must match.
    if (row.sign_neg) {
      ASSERT_TRUE(a.to_sign().ok()) << row.name;
      EXPECT_EQ(a.to_sign()->neg, *row.sign_neg) << row.name;
    } else {
      expect_refused(a.to_sign(), a, "Sign", row.name);
    }

    if (row.phase) {
      ASSERT_TRUE(a.to_complex_sign().ok()) << row.name;
      EXPECT_EQ(a.to_complex_sign()->k, *row.phase) << row.name;
    } else {
      expect_refused(a.to_complex_sign(), a, "ComplexSign", row.name);
    }

    // same() makes the real check tell -0 from +0 and accept NaN only where NaN is expected.
    if (row.real) {
      ASSERT_TRUE(a.to_real().ok()) << row.name;
      EXPECT_TRUE(same(*a.to_real(), *row.real)) << row.name << ": " << real_value_text(*a.to_real());
    } else {
      expect_refused(a.to_real(), a, "double", row.name);
    }

    // to_complex succeeds for every kind here, uint64_t and NaN included, so it is asserted rather
    // than looked up in the row.
    ASSERT_TRUE(a.to_complex().ok()) << row.name;
    EXPECT_TRUE(same(*a.to_complex(), *row.complex)) << row.name << ": " << show(*a.to_complex());

    // The generic entry point agrees with the named conversions.
    EXPECT_EQ(coeff_from_any<Sign>(a).ok(), a.to_sign().ok());
    // Only Sign and double are cross-checked, and only for success or failure, not for the value.
    EXPECT_EQ(coeff_from_any<double>(a).ok(), a.to_real().ok());
  }
}

TEST(AnyCoeff, ErrorMessagesNameValueAndKinds) {
  // ComplexSign{7} reads as 7 mod 4 = 3, so its value prints as -i. The last case shows that large
  // and small parts are written without an exponent.
  const struct {
    AnyCoeff src;
    std::string message;
  } cases[] = {
      {ComplexSign{1}, "Value +i of type \"ComplexSign\" is not representable as type \"Sign\""},
      {ComplexSign{7}, "Value -i of type \"ComplexSign\" is not representable as type \"Sign\""},
      {-0.0, "Value -0 of type \"double\" is not representable as type \"Sign\""},
      {kNaN, "Value NaN of type \"double\" is not representable as type \"Sign\""},
      {std::uint64_t{2}, "Value 2 of type \"uint64_t\" is not representable as type \"Sign\""},
      {Complex{0.5, -1.0}, "Value 0.5-1i of type \"Complex\" is not representable as type \"Sign\""},
      {Complex{1e20, 1e-7},
       "Value 100000000000000000000+0.0000001i of type \"Complex\" is not representable as type \"Sign\""},
  };
  for (const auto& c : cases) {
    const auto r = c.src.to_sign();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().fmt(), c.message);
  }
  // Complex == follows IEEE rules, so a NaN part makes a value unequal to itself. The next check
  // therefore compares message text rather than values.
  EXPECT_FALSE((Complex{1.0, kNaN} == Complex{1.0, kNaN}));
  EXPECT_EQ(AnyCoeff(Complex{1.0, kNaN}).to_real().error().fmt(),
            "Value 1+NaNi of type \"Complex\" is not representable as type \"double\"");
  // debug_fmt escapes the quote, the backslash and the newline in the value text. The kind name
  // "x::y" is reduced to "y".
  EXPECT_EQ(Unrepresentable("a\"b\\\n", "x::y", "z").debug_fmt(),
            "Unrepresentable(\"a\\\"b\\\\\\n\", \"y\", \"z\")");
  // Only the part after the last "::" is kept; a name without "::" passes through unchanged.
  EXPECT_EQ(short_type_name("a::b::C"), "C");
  EXPECT_EQ(short_type_name("double"), "double");
}

TEST(CoeffArithmetic, PhaseKinds) {
  // Unity prints as an empty string, while Sign and ComplexSign always print an explicit sign.
  EXPECT_EQ(Unity{}.fmt(), "");
  EXPECT_EQ(Sign{true}.fmt(), "-1");
  EXPECT_EQ(Sign{false}.fmt(), "+1");
  const char* phase_text[] = {"+1", "+i", "-1", "-i"};
  // All 256 byte values print by k % 4; for example, 7 prints as phase_text[3], "-i".
  for (int k = 0; k < 256; ++k) EXPECT_EQ(ComplexSign{std::uint8_t(k)}.fmt(), phase_text[k % 4]);

  // The product is negative exactly when the two signs differ.
  for (bool a : {false, true})
    for (bool b : {false, true}) EXPECT_EQ((Sign{a} * Sign{b}).neg, a != b);

  // The product keeps the byte sum (wrapping at 256), which stays right modulo 4.
  EXPECT_EQ((ComplexSign{3} * ComplexSign{3}).k, 6);
  // 255 + 2 = 257 wraps to 1. Because 256 is a multiple of 4, the wrapped code still gives the
  // right phase.
  EXPECT_EQ((ComplexSign{255} * ComplexSign{2}).k, 1);

  // conj and pow against i^k arithmetic done in wide integers.
  const std::int32_t exps[] = {0, 1, 2, 3, 5, -1, -2, -3, -5, 1000001, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  for (int k = 0; k < 256; ++k) {
    const ComplexSign c{std::uint8_t(k)};
    // Unlike the product, conj returns a reduced code in 0..3. For k = 5: 5 % 4 = 1, and the
    // conjugate is 3.
    EXPECT_EQ(c.conj().k, (4 - k % 4) % 4) << k;
    for (std::int32_t n : exps) {
      // C++ % keeps the dividend's sign, so 4 is added before reducing again. For k = 1, n = -1:
      // -1 % 4 = -1, then -1 + 4 = 3, giving -i.
      const std::int64_t want = ((std::int64_t{k} * n) % 4 + 4) % 4;
      EXPECT_EQ(c.pow(n).k, want) << k << "^" << n;
    }
  }
}

TEST(CoeffArithmetic, ComplexUsesPlainFormulas) {
  // Signed zeros travel through products: i * -i = (1, -0).
  EXPECT_TRUE(same(Complex{0.0, 1.0} * Complex{-0.0, -1.0}, Complex{1.0, -0.0}));
  // (-1, -0)^2: re = 1 - (-0 * -0) = 1, and im = (-1)(-0) + (-0)(-1) = 0 + 0 = +0.
  EXPECT_TRUE(same(Complex{-1.0, -0.0} * Complex{-1.0, -0.0}, Complex{1.0, 0.0}));
  // No recovery of infinities: inf * 1 has a NaN imaginary part from inf * 0.
  EXPECT_TRUE(same(Complex{kInf, 0.0} * Complex{1.0, 0.0}, Complex{kInf, kNaN}));
  // (1+2i)(3+4i) = (3 - 8) + (4 + 6)i = -5 + 10i.
  EXPECT_TRUE(same(Complex{1.0, 2.0} * Complex{3.0, 4.0}, Complex{-5.0, 10.0}));
  // Addition is per part: 1 + -0 = 1, and -0 + -0 = -0.
  EXPECT_TRUE(same(Complex{1.0, -0.0} + Complex{-0.0, -0.0}, Complex{1.0, -0.0}));

  // is_zero is exact with no tolerance: both zeros count, but NaN and the smallest subnormal
  // 5e-324 do not. For Complex, both parts must be zero.
  EXPECT_TRUE(is_zero(-0.0));
  EXPECT_FALSE(is_zero(kNaN));
  EXPECT_FALSE(is_zero(5e-324));
  EXPECT_TRUE(is_zero(Complex{-0.0, 0.0}));
  EXPECT_FALSE(is_zero(Complex{0.0, kNaN}));
  EXPECT_FALSE(is_zero(Complex{0.0, 5e-324}));
}

// The cases fit a test of |a - b| against atol + rtol * |b|, using moduli. For example, |1.1 -
// 1.0| is 0.10000000000000009, which is just over 0.1 * 1. Any NaN, or any inf - inf difference,
// gives false.
TEST(CoeffArithmetic, ComplexIsClose) {
  const struct {
    Complex a, b;
    double rtol, atol;
    bool close;
  } cases[] = {
      {{1.5, -2.0}, {1.5, -2.0}, 0.0, 0.0, true},
      {{1.0, 0.0}, {1.0, 1e-12}, 0.0, 0.0, false},
      {{0.5, 0.0}, {0.0, 0.0}, 0.9, 0.4, false},  // reference 0: only atol counts
      {{0.5, 0.0}, {0.0, 0.0}, 0.9, 0.5, true},
      {{3.0, 4.0}, {0.0, 0.0}, 0.0, 5.0, true},
      {{1.1, 0.0}, {1.0, 0.0}, 0.1, 0.0, false},  // 0.1 (rounded) just misses
      {{1.1, 0.0}, {1.0, 0.0}, 0.11, 0.0, true},
      // Moduli do not overflow: |(1e300, 1e300)| is 1.41e300.
      {{1e300, 1e300}, {0.0, 0.0}, 0.0, 2e300, true},
      {{kInf, 0.0}, {kInf, 0.0}, 1.0, 1.0, false},   // inf - inf
      {{kInf, kInf}, {kInf, 0.0}, 1.0, 0.0, false},  // hypot(NaN, inf) would be inf
      {{kNaN, 0.0}, {0.0, 0.0}, 0.0, kInf, false},
      {{0.0, kNaN}, {0.0, 0.0}, 0.0, kInf, false},
      {{0.0, 0.0}, {kNaN, 0.0}, 0.0, kInf, false},
      {{0.0, 0.0}, {0.0, kNaN}, 0.0, kInf, false},
      {{kInf, 0.0}, {kInf, kNaN}, kInf, kInf, false},
      {{0.0, 0.0}, {0.0, 0.0}, kNaN, 1.0, false},
      {{0.0, 0.0}, {0.0, 0.0}, 1.0, kNaN, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(complex_is_close(c.a, c.b, c.rtol, c.atol), c.close)
        << show(c.a) << " " << show(c.b) << " " << c.rtol << " " << c.atol;
}

// Reals are written in plain positional notation, never with an exponent, using the shortest
// digits that read back exactly. 1e23 prints as 1 followed by 23 zeros. NaN drops its sign.
TEST(RealText, Table) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {-1.0, "-1"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {100.0, "100"},
      {1e20, "100000000000000000000"},
      {1e23, "100000000000000000000000"},
      {1e-7, "0.0000001"},
      {123.456, "123.456"},
      {1.0 / 3.0, "0.3333333333333333"},
      {9007199254740993.0, "9007199254740992"},
      {kNaN, "NaN"},
      {-kNaN, "NaN"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(real_value_text(c.x), c.text);
  // The smallest subnormal gives 323 zeros after the point and then a 5.
  EXPECT_EQ(real_value_text(5e-324), "0." + std::string(323, '0') + "5");
  // DBL_MAX has 17 significant digits followed by 292 zeros, 309 digits in all.
  EXPECT_EQ(real_value_text(std::numeric_limits<double>::max()), "17976931348623157" + std::string(292, '0'));
  // The smallest normal double, negated: 307 zeros after the point, then its 17 significant
  // digits.
  EXPECT_EQ(real_value_text(-2.2250738585072014e-308), "-0." + std::string(307, '0') + "22250738585072014");
}

TEST(RealText, RoundTripsRandomDoubles) {
  // The fixed seed makes every run test the same values.
  std::mt19937_64 rng(20261214);
  std::vector<double> values = {1e23,
                                5e-324,
                                0.1,
                                -0.0,
                                0.0,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                4.35e-311,
                                1e22,
                                123456789012345678.0};
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach every exponent, subnormals included. Infinities and NaNs are
    // skipped.
    double x = std::bit_cast<double>(rng());
    if (!std::isfinite(x)) continue;
    values.push_back(x);
    // Also values of everyday size, where the point falls inside the digits.
    values.push_back(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 100));
  }
  for (double x : values) {
    const std::string text = real_value_text(x);
    // Even the extreme exponents must come out without an exponent marker.
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    const std::optional<double> back = read_real_literal(text);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_TRUE(same(*back, x)) << text;
    // As short as the shortest scientific form: the same significant digits.
    char buf[64];
    // to_chars in scientific form with no precision gives the shortest digits that read back
    // exactly. Its digits before the 'e', with trailing zeros removed, are the reference.
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci_digits;
    for (const char* p = buf; p != res.ptr && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') sci_digits += *p;
    while (sci_digits.size() > 1 && sci_digits.back() == '0') sci_digits.pop_back();
    std::string digits;
    for (char c : text)
      if (c >= '0' && c <= '9') digits += c;
    // In the positional text, leading and trailing zeros are padding, so only the middle run is
    // compared.
    const std::size_t first = digits.find_first_not_of('0');
    const std::size_t last = digits.find_last_not_of('0');
    // Zero is skipped: its digits are all '0', so find_first_not_of returns npos.
    if (x != 0.0) {
      ASSERT_EQ(digits.substr(first, last - first + 1), sci_digits) << text;
    }
  }
}

// The bare grammar is: an optional sign, digits with an optional point, and an optional signed
// exponent, or inf, infinity or nan in any case. There are no blanks, hex, separators or NaN
// payloads. Overflow gives ±inf, and underflow gives a zero that keeps its sign. Exponent digits
// of any length are accepted.
TEST(RealReader, Grammar) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"1", 1.0},
      {"+1", 1.0},
      {"-1", -1.0},
      {"1.", 1.0},
      {".5", 0.5},
      {"-.5e1", -5.0},
      {"1E+05", 1e5},
      {"1e-3", 0.001},
      {"007", 7.0},
      {"-0", -0.0},
      {"-0.0e-5", -0.0},
      {"inf", kInf},
      {"-Infinity", -kInf},
      {"+INF", kInf},
      {"nan", kNaN},
      {"-NaN", kNaN},
      {"9007199254740993", 9007199254740992.0},  // tie to even
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1.8e308", kInf},
      {"-1e400", -kInf},
      {"1e99999999999999999999999", kInf},
      {"2.5e-324", 5e-324},
      {"2e-324", 0.0},
      {"-1e-400", -0.0},
      {"0e999999999999999999999", 0.0},
      {"0.0000000000000000000000000000000000000000000000000000000000000000000000000001e76", 1.0},
      {"", {}},
      {"+", {}},
      {"-", {}},
      {".", {}},
      {"-.e1", {}},
      {"e5", {}},
      {"1e", {}},
      {"1e+", {}},
      {"1e5.5", {}},
      {"1.5.2", {}},
      {"1 000", {}},
      {"1_000", {}},
      {"1,5", {}},
      {"0x1p3", {}},
      {"(1)", {}},
      {"--1", {}},
      {"+-1", {}},
      {"infin", {}},
      {"infinityy", {}},
      {"nan(1)", {}},
      {"i", {}},
      {" 1", {}},  // the bare grammar has no blanks; parse_real_coeff trims first
  };
  for (const auto& c : cases) {
    const std::optional<double> got = read_real_literal(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << "\"" << c.text << "\"";
    if (got) {
      EXPECT_TRUE(same(*got, *c.value)) << c.text << " -> " << real_value_text(*got);
    }
  }
}

// Both ASCII and Unicode blanks (no-break space, ideographic space) are trimmed. A failure still
// reports the untrimmed text, hence the two spaces in "Value  x".
TEST(RealReader, TrimsUnicodeBlanksAndKeepsTheUntrimmedText) {
  ASSERT_TRUE(parse_real_coeff(" \t2.5\n").ok());
  EXPECT_EQ(*parse_real_coeff("\u00a0-2.5\u3000"), -2.5);
  const auto r = parse_real_coeff(" x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Unrepresentable(" x", coeff_kind::kText, coeff_kind::kReal));
  EXPECT_EQ(r.error().fmt(), "Value  x of type \"string_view\" is not representable as type \"double\"");
}

// A complex value is written as the real part, a '+' unless the imaginary text starts with '-',
// the imaginary part, and then 'i'. An imaginary -0 therefore gives "+-0i".
TEST(ComplexText, Table) {
  const struct {
    Complex z;
    const char* text;
  } cases[] = {
      {{1.0, 2.0}, "1+2i"},        {{0.5, -1.0}, "0.5-1i"},
      {{1.0, -0.0}, "1+-0i"},      {{-0.0, -1.0}, "-0-1i"},
      {{0.0, 0.0}, "0+0i"},        {{kNaN, kNaN}, "NaN+NaNi"},
      {{kInf, -kInf}, "inf-infi"}, {{1e-7, 1e20}, "0.0000001+100000000000000000000i"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(complex_value_text(c.z), c.text);
    // The value texts read back to the same value (signed zeros included).
    const auto back = parse_complex_coeff(c.text);
    ASSERT_TRUE(back.ok()) << c.text;
    EXPECT_TRUE(same(*back, c.z)) << c.text << " -> " << show(*back);
  }
}

TEST(ComplexReader, Forms) {
  // Accepted forms: a real alone, an imaginary part alone, a bare i or j, or both parts in either
  // order, with blanks around the operator but not between a number and its i. On refusal, the
  // error carries the whole untrimmed input.
  const struct {
    const char* text;
    std::optional<Complex> value;
  } cases[] = {
      {"1", Complex{1.0, 0.0}},
      {"i", Complex{0.0, 1.0}},
      {"+i", Complex{0.0, 1.0}},
      {"-i", Complex{0.0, -1.0}},
      {"j", Complex{0.0, 1.0}},
      {"1+2i", Complex{1.0, 2.0}},
      {" 1 + 2i ", Complex{1.0, 2.0}},
      {"2i+1", Complex{1.0, 2.0}},
      {"2i-1", Complex{-1.0, 2.0}},
      {"-1-i", Complex{-1.0, -1.0}},
      {"1-+2i", Complex{1.0, -2.0}},
      {"1+-2i", Complex{1.0, -2.0}},
      {"1e-3", Complex{0.001, 0.0}},
      {"1e+2+3i", Complex{100.0, 3.0}},
      {"1E-2-1E-2i", Complex{0.01, -0.01}},
      {"1.5j", Complex{0.0, 1.5}},
      {"3j", Complex{0.0, 3.0}},
      {"1+2j", Complex{1.0, 2.0}},
      {"0-1i", Complex{0.0, -1.0}},
      {"-0-0i", Complex{-0.0, 0.0}},  // subtraction from zero: the negated 0 stays +0
      {"0-0i", Complex{0.0, 0.0}},
      {"1-0i", Complex{1.0, 0.0}},
      {"2i-0", Complex{0.0, 2.0}},
      {"2i-1e-400", Complex{0.0, 2.0}},
      {"inf-nanj", Complex{kInf, kNaN}},
      {"\u00a01+i\u2003", Complex{1.0, 1.0}},
      {"", {}},
      {"1+", {}},
      {"1--2i", {}},
      {"(1+2i)", {}},
      {"1j+2i", {}},
      {"2 i", {}},
      {"1+2", {}},
      {"i+i", {}},
      {"1+2ii", {}},
      {"1j2", {}},
      {"x", {}},
      {"++i", {}},
  };
  for (const auto& c : cases) {
    const auto got = parse_complex_coeff(c.text);
    ASSERT_EQ(got.ok(), c.value.has_value()) << "\"" << c.text << "\"";
    if (got.ok())
      EXPECT_TRUE(same(*got, *c.value)) << c.text << " -> " << show(*got);
    else
      EXPECT_EQ(got.error(), Unrepresentable(c.text, coeff_kind::kText, coeff_kind::kComplex));
  }
}

// Sign::parse accepts only the integers +1 and -1, with any number of leading zeros and
// surrounding blanks. "1.0" is refused, and a long run of digits is refused rather than wrapped.
TEST(PhaseReaders, SignAndComplexSign) {
  const struct {
    const char* text;
    std::optional<bool> neg;
  } signs[] = {
      {"1", false},
      {"+1", false},
      {"01", false},
      {" -1 ", true},
      {"-001", true},
      {"-0001", true},
      {"", {}},
      {"+", {}},
      {"-", {}},
      {"1.0", {}},
      {"2", {}},
      {"+-1", {}},
      {"0", {}},
      {"-0", {}},
      {"128", {}},
      {"-0000000000000000000000000001", true},
      {"100000000000000000000000000001", {}},
      {"257", {}},
      {"1 1", {}},
      {"i", {}},
  };
  for (const auto& c : signs) {
    const auto got = Sign::parse(c.text);
    ASSERT_EQ(got.ok(), c.neg.has_value()) << "\"" << c.text << "\"";
    if (got.ok())
      EXPECT_EQ(got->neg, *c.neg) << c.text;
    else
      EXPECT_EQ(got.error(), Unrepresentable(c.text, coeff_kind::kText, coeff_kind::kSign));
  }

  // ComplexSign::parse reads a complex value and accepts only the four units exactly, so "1.0",
  // "-1+0i" and "1-0i" pass.
  const struct {
    const char* text;
    std::optional<int> k;
  } phases[] = {
      {"1", 0},         {"+1", 0},   {"1.0", 0},  {"i", 1},     {"j", 1},    {"-1", 2},
      {"-1+0i", 2},     {"-i", 3},   {"0-1i", 3}, {"-0-1i", 3}, {"1-0i", 0}, {"2", {}},
      {"0.5+0.5i", {}}, {"nan", {}}, {"", {}},    {"1+", {}},   {"0", {}},
  };
  for (const auto& c : phases) {
    const auto got = ComplexSign::parse(c.text);
    ASSERT_EQ(got.ok(), c.k.has_value()) << "\"" << c.text << "\"";
    if (got.ok())
      EXPECT_EQ(got->k, *c.k) << c.text;
    else
      EXPECT_EQ(got.error(), Unrepresentable(c.text, coeff_kind::kText, coeff_kind::kComplexSign));
  }
  // The generic parse_coeff entry point reports the same error text as ComplexSign::parse.
  EXPECT_EQ(parse_coeff<ComplexSign>("2").error().fmt(),
            "Value 2 of type \"string_view\" is not representable as type \"ComplexSign\"");
}
