/*
 * Reads real coefficients from text and writes them back as plain decimals with no exponent.
 * read_real_literal takes an optional sign, then inf, infinity or nan in any case, or an unsigned
 * decimal. decimal_shape checks that decimal's form first and finds the power of ten of its
 * leading non-zero digit, which later turns an out-of-range result from from_chars into infinity
 * or zero. append_real_value_text prints the shortest round-trip digits, and the parse functions
 * add trimming and the Unrepresentable error.
 */
#include "core/container/coeffs/real.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/container/coeffs/vec_text.hpp"
#include "core/utils/text.hpp"

namespace tolvane {

namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

bool equals_ignore_case(std::string_view s, std::string_view lower) noexcept {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// The shape of an unsigned decimal literal, or nothing when the text is not one.
struct DecimalShape {
  bool has_nonzero_digit = false;
  // Decimal exponent of the first non-zero digit (its power of ten), saturated far outside the range of
  // doubles; only its sign is needed to tell overflow from underflow.
  long long lead_exponent = 0;
};

// Accepts digits, an optional point and digits, then an optional e with an optional sign and at
// least one digit, with at least one digit around the point: "5.", ".5" and "1e3" pass, while "."
// and "1e" fail.
std::optional<DecimalShape> decimal_shape(std::string_view s) {
  DecimalShape shape;
  std::size_t i = 0;
  std::size_t n_int = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++n_int;
  std::size_t n_frac = 0;
  const std::size_t frac_start = i + 1;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++n_frac;
  }
  if (n_int + n_frac == 0) return std::nullopt;

  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i == s.size() || !is_digit(s[i])) return std::nullopt;
    constexpr long long kCap = 1'000'000'000;
    // Clamping at a billion keeps a long exponent from overflowing while staying far past any
    // double's range.
    for (; i < s.size() && is_digit(s[i]); ++i) exponent = std::min(kCap, exponent * 10 + (s[i] - '0'));
    if (neg) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;

  for (std::size_t k = 0; k < n_int; ++k) {
    if (s[k] != '0') {
      shape.has_nonzero_digit = true;
      // For "120e2" the digit 1 has n_int - k - 1 = 2 digits after it, so lead_exponent is 2 + 2 =
      // 4.
      shape.lead_exponent = exponent + static_cast<long long>(n_int - k - 1);
      return shape;
    }
  }
  for (std::size_t k = 0; k < n_frac; ++k) {
    if (s[frac_start + k] != '0') {
      shape.has_nonzero_digit = true;
      // For "0.05" the first non-zero fraction digit is at k = 1, giving 0 - 2 = -2.
      shape.lead_exponent = exponent - static_cast<long long>(k + 1);
      return shape;
    }
  }
  return shape;
}

}  // namespace

void append_real_value_text(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  // The sign is written apart from the digits and before the inf test, so -0.0 prints as "-0" and
  // -inf as "-inf".
  if (std::signbit(x)) out += '-';
  if (std::isinf(x)) {
    out += "inf";
    return;
  }
  if (x == 0.0) {
    out += '0';
    return;
  }
  // Scientific form carries the shortest round-trip digits without the padding that the fixed form
  // invents for large values (1e23 prints as 99999999999999991611392 there).
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  check(res.ec == std::errc(), "real value text does not fit");
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e_pos = sci.find('e');
  check(e_pos != std::string_view::npos, "real value text without exponent");
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  const std::string_view exp_text = sci.substr(e_pos + 1);
  // to_chars writes the exponent with a sign, as in "e+05"; the plus is skipped because from_chars
  // on an integer accepts only a minus.
  const char* first = exp_text.data() + (exp_text.front() == '+' ? 1 : 0);
  std::from_chars(first, exp_text.data() + exp_text.size(), exponent);

  // Number of digits before the point.
  const long point = static_cast<long>(exponent) + 1;
  const long n = static_cast<long>(digits.size());
  // With digits "15": exponent -3 gives point -2 and "0.0015"; exponent 4 gives point 5 and
  // "15000"; exponent 0 gives point 1 and "1.5".
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  }
}

std::string real_value_text(double x) {
  std::string out;
  append_real_value_text(out, x);
  return out;
}

std::optional<double> read_real_literal(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  const auto with_sign = [neg](double v) { return neg ? -v : v; };
  if (equals_ignore_case(s, "inf") || equals_ignore_case(s, "infinity"))
    return with_sign(std::numeric_limits<double>::infinity());
  if (equals_ignore_case(s, "nan")) return with_sign(std::numeric_limits<double>::quiet_NaN());

  const std::optional<DecimalShape> shape = decimal_shape(s);
  if (!shape) return std::nullopt;
  // Digits that are all zero, such as "0.000e999", read as a signed zero without calling
  // from_chars.
  if (!shape->has_nonzero_digit) return with_sign(0.0);
  double value = 0.0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // from_chars leaves value unchanged on this error, so the sign of lead_exponent decides: "1e400"
  // becomes inf and "1e-400" becomes 0.
  if (res.ec == std::errc::result_out_of_range) {
    // Past the largest double, or below half the smallest subnormal.
    value = shape->lead_exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
    return std::nullopt;
  }
  return with_sign(value);
}

Result<double, Unrepresentable> parse_real_coeff(std::string_view text) {
  // The text is trimmed before reading, but the error keeps it as given.
  if (const std::optional<double> v = read_real_literal(trim(text))) return *v;
  return err(Unrepresentable(std::string(text), coeff_kind::kText, coeff_kind::kReal));
}

template <>
Result<RealVec, Unrepresentable> RealVec::parse(std::string_view text) {
  return parse_coeff_vec<RealVec>(text, parse_real_coeff);
}

}  // namespace tolvane
