#pragma once

// The coefficient i^k (ComplexSign) and its packed vector ComplexSignVec.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/container/coeffs/sign.hpp"
#include "core/container/coeffs/unrepresentable.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// The coefficient i^k. Every reader takes k modulo 4 (0: +1, 1: +i, 2: -1, 3: -i). The core's own
// algorithms keep k in 0..3; only the product can leave a larger byte, which the Python class keeps as
// constructed, so `k` itself is the raw byte and `code()` the value.
struct ComplexSign {
  std::uint8_t k = 0;

  std::uint8_t code() const noexcept { return k & 3; }

  // Read as a complex number, which must be exactly 1, i, -1 or -i; the error keeps `text` as given.
  static Result<ComplexSign, Unrepresentable> parse(std::string_view text);

  // "+1", "+i", "-1" or "-i".
  std::string fmt() const;

  // The conjugate, in 0..3.
  ComplexSign conj() const noexcept { return ComplexSign{static_cast<std::uint8_t>((4 - code()) & 3)}; }
  // (i^k)^n = i^(k n), in 0..3, for negative n too (n mod 4 taken in two's complement).
  ComplexSign pow(std::int32_t n) const noexcept {
    const std::uint32_t n4 = static_cast<std::uint32_t>(n) & 3;
    return ComplexSign{static_cast<std::uint8_t>((code() * n4) & 3)};
  }

  // Byte addition, wrapping at 256 (right modulo 4), not reduced.
  friend ComplexSign operator*(ComplexSign a, ComplexSign b) noexcept {
    return ComplexSign{static_cast<std::uint8_t>(a.k + b.k)};
  }
  // Compares values (codes), not raw bytes.
  friend bool operator==(ComplexSign a, ComplexSign b) noexcept { return a.code() == b.code(); }
};

// Phases packed as two-bit codes; new places hold code 0 (+1).
class ComplexSignVec {
 public:
  using value_type = ComplexSign;

  ComplexSignVec() = default;
  explicit ComplexSignVec(TwoBitVec codes) : codes_(std::move(codes)) {}
  static ComplexSignVec zeros(std::size_t n) { return ComplexSignVec(TwoBitVec::zeros(n)); }

  std::size_t len() const noexcept { return codes_.size(); }
  ComplexSign get(std::size_t i) const {
    check(i < len(), "ComplexSignVec index past the end");
    return ComplexSign{codes_.get(i)};
  }
  // Stores the code (k modulo 4).
  void set(std::size_t i, ComplexSign c) {
    check(i < len(), "ComplexSignVec index past the end");
    codes_.set(i, c.code());
  }
  void push(ComplexSign c) { codes_.push(c.code()); }
  void resize(std::size_t n) { codes_.resize(n); }
  void swap_remove(std::size_t i) {
    const std::size_t n = len();
    check(i < n, "ComplexSignVec index past the end");
    if (i != n - 1) codes_.set(i, codes_.get(n - 1));
    codes_.resize(n - 1);
  }

  const TwoBitVec& codes() const noexcept { return codes_; }
  TwoBitVec& codes() noexcept { return codes_; }

  // Comma list or tuple coefficient column of phase texts; see coeff_vec_pieces.
  static Result<ComplexSignVec, Unrepresentable> parse(std::string_view text);
  // "[+1, +i, -1, -i]"; "[]" when empty.
  std::string fmt() const;
  // Code 0 becomes +1, code 2 -1; the first code 1 or 3 fails ("+i"/"-i", ComplexSign to Sign).
  Result<SignVec, Unrepresentable> to_sign_vec() const;

  friend bool operator==(const ComplexSignVec&, const ComplexSignVec&) = default;

 private:
  TwoBitVec codes_;
};

}  // namespace tolvane
