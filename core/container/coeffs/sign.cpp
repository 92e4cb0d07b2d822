/*
 * Reads one sign from text, reads a sign vector piece by piece through the shared vector reader,
 * prints the packed bits with fmt_sign_elems, and turns the packed signs into two-bit phase codes.
 */
#include "core/container/coeffs/sign.hpp"

#include "core/container/coeffs/complex_sign.hpp"
#include "core/container/coeffs/vec_text.hpp"
#include "core/utils/text.hpp"

namespace tolvane {

Result<Sign, Unrepresentable> Sign::parse(std::string_view text) {
  std::string_view s = trim(text);
  bool minus = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    minus = s.front() == '-';
    s.remove_prefix(1);
  }
  // The digits are read as an 8-bit integer: stop once the magnitude leaves that range.
  int magnitude = 0;
  // An empty digit run, as in "" or "-", fails without entering the loop.
  bool ok = !s.empty();
  for (char c : s) {
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    magnitude = magnitude * 10 + (c - '0');
    // Stopping past 128 keeps the int from overflowing on long digit runs: "99999" stops at 999.
    // Leading zeros are still read, so "+001" gives +1.
    if (magnitude > 128) {
      ok = false;
      break;
    }
  }
  if (ok && magnitude == 1) return Sign{minus};
  return err(Unrepresentable(std::string(text), coeff_kind::kText, coeff_kind::kSign));
}

Result<SignVec, Unrepresentable> SignVec::parse(std::string_view text) {
  return parse_coeff_vec<SignVec>(text, Sign::parse);
}

std::string SignVec::fmt() const { return "[" + fmt_sign_elems(bits_, ", ") + "]"; }

ComplexSignVec SignVec::to_complex_sign_vec() const {
  const std::size_t n = len();
  // zeros starts every place at code 0 (+1), so only the set bits need writing.
  ComplexSignVec out = ComplexSignVec::zeros(n);
  for (std::size_t i = 0; i < n; ++i)
    if (bits_.get(i)) out.set(i, ComplexSign{2});
  return out;
}

}  // namespace tolvane
