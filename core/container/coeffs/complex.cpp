#include "core/container/coeffs/complex.hpp"

#include <cmath>
#include <optional>

#include "core/container/coeffs/real.hpp"
#include "core/container/coeffs/vec_text.hpp"
#include "core/utils/text.hpp"

namespace tolvane {

namespace {

bool ends_with(std::string_view s, char c) noexcept { return !s.empty() && s.back() == c; }

// `s` is already trimmed.
std::optional<Complex> read_complex(std::string_view s) {
  const char unit = s.find('j') != std::string_view::npos ? 'j' : 'i';

  // The first sign past the start that is not an exponent's sign splits the two parts.
  std::size_t split = std::string_view::npos;
  for (std::size_t p = 1; p < s.size(); ++p) {
    if ((s[p] == '+' || s[p] == '-') && s[p - 1] != 'e' && s[p - 1] != 'E') {
      split = p;
      break;
    }
  }
  std::string_view left;
  std::string_view right;
  bool minus = false;
  if (split != std::string_view::npos) {
    left = trim_end(s.substr(0, split));
    right = trim_start(s.substr(split + 1));
    minus = s[split] == '-';
    if (right.empty() || (minus && right.front() == '-')) return std::nullopt;
  } else {
    left = s;
    // A lone number gets a zero partner; the partner's letter is always "i", so a text in "j" whose
    // only part does not end in "j" finds no imaginary part and fails.
    right = ends_with(left, unit) ? std::string_view("0") : std::string_view("0i");
  }

  std::string_view re_text;
  std::string_view im_text;
  bool minus_re = false;
  bool minus_im = false;
  if (ends_with(left, unit)) {
    im_text = left;
    re_text = right;
    minus_re = minus;
  } else if (ends_with(right, unit)) {
    re_text = left;
    im_text = right;
    minus_im = minus;
  } else {
    return std::nullopt;
  }

  std::optional<double> re = read_real_literal(re_text);
  if (!re) return std::nullopt;
  im_text.remove_suffix(1);
  std::optional<double> im;
  if (im_text.empty() || im_text == "+")
    im = 1.0;
  else if (im_text == "-")
    im = -1.0;
  else
    im = read_real_literal(im_text);
  if (!im) return std::nullopt;
  // Subtraction from zero, not negation: a negated +0.0 part stays +0.0.
  if (minus_re) *re = 0.0 - *re;
  if (minus_im) *im = 0.0 - *im;
  return Complex{*re, *im};
}

}  // namespace

std::string complex_value_text(Complex z) {
  std::string out;
  append_real_value_text(out, z.re);
  if (z.im < 0.0) {
    out += '-';
    append_real_value_text(out, -z.im);
  } else {
    out += '+';
    append_real_value_text(out, z.im);
  }
  out += 'i';
  return out;
}

Result<Complex, Unrepresentable> parse_complex_coeff(std::string_view text) {
  if (const std::optional<Complex> z = read_complex(trim(text))) return *z;
  return err(Unrepresentable(std::string(text), coeff_kind::kText, coeff_kind::kComplex));
}

bool complex_is_close(Complex a, Complex b, double rtol, double atol) noexcept {
  const Complex d = a - b;
  // hypot(inf, NaN) is inf, so NaN has to be ruled out before the moduli are taken.
  for (double x : {a.re, a.im, b.re, b.im, rtol, atol, d.re, d.im})
    if (std::isnan(x)) return false;
  return std::hypot(d.re, d.im) <= std::hypot(b.re, b.im) * rtol + atol;
}

template <>
Result<ComplexVec, Unrepresentable> ComplexVec::parse(std::string_view text) {
  return parse_coeff_vec<ComplexVec>(text, parse_complex_coeff);
}

}  // namespace tolvane
