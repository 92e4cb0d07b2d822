#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/container/coeffs/unrepresentable.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// Real coefficients are plain doubles.

// -0.0 is zero, NaN never is.
inline bool is_zero(double x) noexcept { return x == 0.0; }

// The shortest digits that read back to `x`, written positionally (1e20 is "100000000000000000000",
// 1e-7 "0.0000001", integral values without a point), "-0" for negative zero, "NaN", "inf", "-inf".
std::string real_value_text(double x);
void append_real_value_text(std::string& out, double x);

// A whole decimal literal, no blanks: [+-] then digits with an optional point (at least one digit) and
// optional exponent, or inf / infinity / nan in any case. Rounds to nearest; a magnitude out of range
// gives an infinity or a zero. Independent of the locale.
std::optional<double> read_real_literal(std::string_view s);

// `read_real_literal` on the text with blanks around it removed; the error keeps `text` as given.
Result<double, Unrepresentable> parse_real_coeff(std::string_view text);

class RealVec {
 public:
  using value_type = double;

  RealVec() = default;
  explicit RealVec(std::vector<double> values) : v_(std::move(values)) {}
  static RealVec zeros(std::size_t n) {
    RealVec v;
    v.resize(n);
    return v;
  }

  std::size_t len() const noexcept { return v_.size(); }
  double get(std::size_t i) const {
    check(i < v_.size(), "RealVec index past the end");
    return v_[i];
  }
  void set(std::size_t i, double x) {
    check(i < v_.size(), "RealVec index past the end");
    v_[i] = x;
  }
  void push(double x) { v_.push_back(x); }
  void resize(std::size_t n) {
    check(n <= v_.max_size(), "RealVec size overflows");
    v_.resize(n, 0.0);
  }
  void swap_remove(std::size_t i) {
    check(i < v_.size(), "RealVec index past the end");
    v_[i] = v_.back();
    v_.pop_back();
  }

  const std::vector<double>& values() const noexcept { return v_; }
  std::vector<double>& values() noexcept { return v_; }

  // Comma list or tuple coefficient column of real literals; see coeff_vec_pieces.
  static Result<RealVec, Unrepresentable> parse(std::string_view text);

  // Element-wise IEEE comparison.
  friend bool operator==(const RealVec&, const RealVec&) = default;

 private:
  std::vector<double> v_;
};

}  // namespace tolvane
