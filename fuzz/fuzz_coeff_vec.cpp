// Coefficient-vector texts (a comma list, or the coefficient column of
// "(coefficient, string)" tuples), read by all four vector readers: the
// elements' own texts joined with ", " read back to the same vector, and the
// readers agree where their element grammars nest (every sign text is a real
// text, every real text a complex one).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/complex_sign.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/coeffs/sign.hpp"
#include "core/container/coeffs/traits.hpp"
#include "fuzz/harness.hpp"

namespace {

using namespace tolvane;
using fuzz::expect;
using fuzz::quoted;
using fuzz::same_double;

bool same_value(Sign a, Sign b) { return a == b; }
bool same_value(ComplexSign a, ComplexSign b) { return a.k == b.k; }
bool same_value(double a, double b) { return same_double(a, b); }
bool same_value(Complex a, Complex b) { return same_double(a.re, b.re) && same_double(a.im, b.im); }

template <class V>
bool same_vec(const V& a, const V& b) {
  if (a.len() != b.len()) return false;
  for (std::size_t i = 0; i < a.len(); ++i)
    if (!same_value(a.get(i), b.get(i))) return false;
  return true;
}

template <class V>
std::string elems_text(const V& v) {
  return join_n(v.len(), ", ", [&](std::string& out, std::size_t i) { out += coeff_text(v.get(i)); });
}

// The vector's elements printed one by one and joined read back as the vector.
template <class V>
void check_round_trip(std::string_view text, const Result<V, Unrepresentable>& v) {
  if (!v.ok()) return;
  const std::string printed = elems_text(*v);
  const auto back = V::parse(printed);
  expect(back.ok() && same_vec(*back, *v), "a vector's element texts read back as another vector",
         [&] { return quoted(text) + " prints as " + quoted(printed); });
}

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const auto signs = SignVec::parse(text);
  const auto phases = ComplexSignVec::parse(text);
  const auto reals = RealVec::parse(text);
  const auto complexes = ComplexVec::parse(text);
  check_round_trip(text, signs);
  check_round_trip(text, phases);
  check_round_trip(text, reals);
  check_round_trip(text, complexes);

  if (signs.ok()) {
    expect(reals.ok() && reals->len() == signs->len(), "a sign vector text is no real vector text",
           [&] { return quoted(text); });
    for (std::size_t i = 0; i < signs->len(); ++i)
      expect(reals->get(i) == (signs->get(i).neg ? -1.0 : 1.0), "a sign reads as another real",
             [&] { return quoted(text) + " element " + std::to_string(i); });
  }
  if (reals.ok()) {
    expect(complexes.ok() && complexes->len() == reals->len(), "a real vector text is no complex vector text",
           [&] { return quoted(text); });
    for (std::size_t i = 0; i < reals->len(); ++i)
      expect(same_value(complexes->get(i), Complex{reals->get(i), 0.0}), "a real reads as another complex number",
             [&] { return quoted(text) + " element " + std::to_string(i); });
  }
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
