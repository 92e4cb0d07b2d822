#pragma once

// The coefficient +1 or -1 (Sign) and its packed vector SignVec.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/container/coeffs/unrepresentable.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// The coefficient +1 (`neg` clear) or -1 (`neg` set).
struct Sign {
  bool neg = false;

  // Optional "+"/"-" and decimal digits, read as a signed 8-bit integer that must be 1 or -1; blanks
  // around are ignored. The error keeps `text` as given.
  static Result<Sign, Unrepresentable> parse(std::string_view text);

  // "+1" or "-1".
  std::string fmt() const { return neg ? "-1" : "+1"; }

  friend Sign operator*(Sign a, Sign b) noexcept { return Sign{a.neg != b.neg}; }
  friend bool operator==(Sign, Sign) = default;
};

class ComplexSignVec;

// Signs packed one bit each: bit set means -1, so new places (bits clear) are +1.
class SignVec {
 public:
  using value_type = Sign;

  SignVec() = default;
  explicit SignVec(BitVec bits) : bits_(std::move(bits)) {}
  static SignVec zeros(std::size_t n) { return SignVec(BitVec::zeros(n)); }

  std::size_t len() const noexcept { return bits_.n_bit(); }
  Sign get(std::size_t i) const {
    check(i < len(), "SignVec index past the end");
    return Sign{bits_.get(i)};
  }
  void set(std::size_t i, Sign s) {
    check(i < len(), "SignVec index past the end");
    bits_.set(i, s.neg);
  }
  void push(Sign s) { bits_.push(s.neg); }
  void resize(std::size_t n) { bits_.resize(n); }
  void swap_remove(std::size_t i) {
    const std::size_t n = len();
    check(i < n, "SignVec index past the end");
    if (i != n - 1) bits_.set(i, bits_.get(n - 1));
    bits_.resize(n - 1);
  }

  const BitVec& bits() const noexcept { return bits_; }
  BitVec& bits() noexcept { return bits_; }

  // Comma list or tuple coefficient column of sign texts; see coeff_vec_pieces.
  static Result<SignVec, Unrepresentable> parse(std::string_view text);
  // "[-1, +1]"; "[]" when empty.
  std::string fmt() const;
  // +1 becomes code 0, -1 code 2.
  ComplexSignVec to_complex_sign_vec() const;

  friend bool operator==(const SignVec&, const SignVec&) = default;

 private:
  BitVec bits_;
};

}  // namespace tolvane
