#pragma once

// The complex coefficient Complex, its text forms, and ComplexVec.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/container/coeffs/dense_vec.hpp"
#include "core/container/coeffs/unrepresentable.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// A complex coefficient: real part, then imaginary part (the memory layout of Python's and NumPy's
// complex numbers). Arithmetic uses the plain formulas with no special handling of inf or NaN.
struct Complex {
  double re = 0.0;
  double im = 0.0;

  friend Complex operator+(Complex a, Complex b) noexcept { return {a.re + b.re, a.im + b.im}; }
  friend Complex operator-(Complex a, Complex b) noexcept { return {a.re - b.re, a.im - b.im}; }
  friend Complex operator*(Complex a, Complex b) noexcept {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
  }
  // IEEE comparison of both parts.
  friend bool operator==(Complex a, Complex b) noexcept { return a.re == b.re && a.im == b.im; }
};
static_assert(sizeof(Complex) == 16 && alignof(Complex) == alignof(double));
static_assert(std::is_standard_layout_v<Complex> && std::is_trivially_copyable_v<Complex>);

// i^k as a complex number, k = 0..3; -1 and -i carry a negative zero in their
// other part, which then travels into every product made from them.
inline constexpr Complex kPowersOfI[4] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, -0.0}, {-0.0, -1.0}};

// The complex conjugate; on a real coefficient the identity, so that generic
// code conjugates either kind.
inline constexpr Complex conj(Complex z) noexcept { return {z.re, -z.im}; }
inline constexpr double conj(double x) noexcept { return x; }

// Both parts negated, on either kind. A sign is flipped this way, not by
// multiplying by (-1, 0): that would turn a +0.0 part into -0.0 and back
// differently, and an infinite part would make a NaN of the other.
inline constexpr Complex negated(Complex z) noexcept { return {-z.re, -z.im}; }
inline constexpr double negated(double x) noexcept { return -x; }

// Zero when both parts equal 0.0 (-0.0 counts, NaN does not).
inline bool is_zero(Complex z) noexcept { return z.re == 0.0 && z.im == 0.0; }

// Real part, then "-" and the negated imaginary part when it is below zero, else "+" and the imaginary
// part, then "i": "1+2i", "0.5-1i", "1+-0i".
std::string complex_value_text(Complex z);

// Reads forms such as "1", "i", "-i", "1+2i", "1 + 2i", "2i+1", "1.5j", "-1-i" (unit "j" when the text
// holds a "j" anywhere, else "i"); blanks around are ignored. The error keeps `text` as given.
Result<Complex, Unrepresentable> parse_complex_coeff(std::string_view text);

// |a - b| <= |b| rtol + atol with overflow-safe moduli. False whenever a NaN takes part: in a, b, a
// tolerance, or a difference (inf - inf).
bool complex_is_close(Complex a, Complex b, double rtol, double atol) noexcept;

using ComplexVec = DenseCoeffVec<Complex>;
template <>
Result<ComplexVec, Unrepresentable> ComplexVec::parse(std::string_view text);

}  // namespace tolvane
