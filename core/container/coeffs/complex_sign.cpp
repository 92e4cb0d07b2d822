/*
 * Reads and writes the phase coefficient i^k and its packed vector. Parsing goes through the
 * complex reader, so any text that reads as exactly 1, i, -1 or -i is accepted, and because the
 * comparison is IEEE equality, a part written as -0 still matches. Formatting indexes one table of
 * four texts by the reduced code, and to_sign_vec uses the same table to name the first phase that
 * has no real sign.
 */
#include "core/container/coeffs/complex_sign.hpp"

#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/vec_text.hpp"
#include "core/utils/text.hpp"

namespace tolvane {

namespace {
constexpr const char* kPhaseText[] = {"+1", "+i", "-1", "-i"};
}  // namespace

Result<ComplexSign, Unrepresentable> ComplexSign::parse(std::string_view text) {
  Result<Complex, Unrepresentable> z = parse_complex_coeff(text);
  if (z.ok()) {
    const Complex v = z.value();
    if (v == Complex{1.0, 0.0}) return ComplexSign{0};
    if (v == Complex{0.0, 1.0}) return ComplexSign{1};
    if (v == Complex{-1.0, 0.0}) return ComplexSign{2};
    if (v == Complex{0.0, -1.0}) return ComplexSign{3};
  }
  return err(Unrepresentable(std::string(text), coeff_kind::kText, coeff_kind::kComplexSign));
}

std::string ComplexSign::fmt() const { return kPhaseText[code()]; }

Result<ComplexSignVec, Unrepresentable> ComplexSignVec::parse(std::string_view text) {
  return parse_coeff_vec<ComplexSignVec>(text, ComplexSign::parse);
}

std::string ComplexSignVec::fmt() const { return "[" + fmt_complex_sign_elems(codes_, ", ") + "]"; }

Result<SignVec, Unrepresentable> ComplexSignVec::to_sign_vec() const {
  const std::size_t n = len();
  SignVec out = SignVec::zeros(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t code = codes_.get(i);
    // Odd codes are +i and -i, which have no real sign, so the first one met ends the conversion;
    // code 0 leaves the place as SignVec::zeros made it.
    if (code & 1) return err(Unrepresentable(kPhaseText[code], coeff_kind::kComplexSign, coeff_kind::kSign));
    if (code == 2) out.set(i, Sign{true});
  }
  return out;
}

}  // namespace tolvane
