// One coefficient as text, read by all four readers: the value's own text
// reads back to the same value, the real reader agrees with the C library's
// correctly rounded strtod, and a real text reads as the same complex number.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/complex_sign.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/coeffs/sign.hpp"
#include "fuzz/harness.hpp"

namespace {

using namespace tolvane;
using fuzz::expect;
using fuzz::quoted;
using fuzz::same_double;

std::string complex_debug(Complex z) { return "(" + real_value_text(z.re) + ", " + real_value_text(z.im) + ")"; }

// The reader accepts exactly the decimal literals and inf, infinity and nan:
// on a text made of literal characters only (no hexadecimal, no "nan(...)"
// forms) strtod must agree with it, on acceptance and on the value.
void check_real_against_strtod(std::string_view text, const Result<double, Unrepresentable>& ours) {
  const std::string t(trim(text));
  if (t.empty() || t.find_first_not_of("0123456789+-.eE") != std::string::npos) return;
  char* end = nullptr;
  const double ref = std::strtod(t.c_str(), &end);
  const bool ref_ok = end == t.c_str() + t.size();
  expect(ours.ok() == ref_ok, "the real reader and strtod disagree on a literal",
         [&] { return quoted(text) + (ours.ok() ? " is read, strtod refuses it" : " is refused, strtod reads it"); });
  if (ref_ok)
    expect(same_double(*ours, ref), "the real reader and strtod read different values",
           [&] { return quoted(text) + ": " + real_value_text(*ours) + " and " + real_value_text(ref); });
}

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);

  if (const auto s = Sign::parse(text); s.ok()) {
    const auto back = Sign::parse(s->fmt());
    expect(back.ok() && *back == *s, "a sign's text reads back as another sign", [&] { return quoted(text); });
  }

  if (const auto c = ComplexSign::parse(text); c.ok()) {
    expect(c->k < 4, "a parsed phase is not reduced", [&] { return quoted(text); });
    const auto back = ComplexSign::parse(c->fmt());
    expect(back.ok() && back->k == c->k, "a phase's text reads back as another phase",
           [&] { return quoted(text) + " prints as " + c->fmt(); });
  }

  const auto real = parse_real_coeff(text);
  check_real_against_strtod(text, real);
  if (real.ok()) {
    const std::string printed = real_value_text(*real);
    const auto back = parse_real_coeff(printed);
    expect(back.ok() && same_double(*back, *real), "a real value's text reads back as another value",
           [&] { return quoted(text) + " prints as " + quoted(printed); });
  }

  const auto z = parse_complex_coeff(text);
  if (real.ok()) {
    expect(z.ok() && same_double(z->re, *real) && same_double(z->im, 0.0),
           "a real text reads as another complex number", [&] {
             return quoted(text) + " is " + real_value_text(*real) +
                    (z.ok() ? " and " + complex_debug(*z) : std::string(" and no complex number"));
           });
  }
  if (z.ok()) {
    const std::string printed = complex_value_text(*z);
    const auto back = parse_complex_coeff(printed);
    expect(back.ok() && same_double(back->re, z->re) && same_double(back->im, z->im),
           "a complex value's text reads back as another value", [&] {
             return quoted(text) + " is " + complex_debug(*z) + ", prints as " + quoted(printed);
           });
  }
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
