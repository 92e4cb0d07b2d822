#pragma once

// Coefficient kinds and vectors, as the generic algorithms see them.
//
// Kinds (scalar type -> vector type):
//   Unity       -> UnityVec        always 1; no payload
//   Sign        -> SignVec         +1 / -1 (`neg`); vector packed one bit each
//   ComplexSign -> ComplexSignVec  i^k (`k`, value k mod 4); vector packed as two-bit codes
//   double      -> RealVec
//   Complex     -> ComplexVec      {re, im}
//
// `Coeff<T>`, every kind:
//   coeff_from_any<T>(const AnyCoeff&) -> Result<T, Unrepresentable>   (also AnyCoeff::to_sign() etc.)
//   a * b -> T                         product (Sign: xor; ComplexSign: byte sum, not reduced)
//   coeff_text(a) -> std::string       Unity "", Sign "+1"/"-1", ComplexSign "+1"/"+i"/"-1"/"-i",
//                                      real and complex: the value texts of error messages
//   AnyCoeff{a}                        wraps any kind (and std::uint64_t) for conversion
// `AdditiveCoeff<T>` (double, Complex), the kinds summed in linear combinations:
//   a + b -> T, is_zero(a) -> bool     exact zero: -0.0 counts, NaN never does
// `ParsableCoeff<T>` (all but Unity):
//   parse_coeff<T>(text) -> Result<T, Unrepresentable>   also Sign::parse, ComplexSign::parse,
//                                                        parse_real_coeff, parse_complex_coeff
// ComplexSign also has conj() and pow(int32_t), both reduced to 0..3.
//
// `CoeffVec<V>`, every vector (element type V::value_type):
//   V::zeros(n)       n default elements: +1 for the sign kinds, 0 for real and complex
//   v.len()           element count
//   v.get(i), v.set(i, x)   i < len(), else the call aborts
//   v.push(x)
//   v.resize(n)       new places hold the default element
//   v.swap_remove(i)  the last element moves into place i; i < len(), else the call aborts
// Besides: V::parse(text) -> Result<V, Unrepresentable> for all but UnityVec; v.fmt() "[+1, -1]" for
// UnityVec, SignVec and ComplexSignVec; SignVec::to_complex_sign_vec(), ComplexSignVec::to_sign_vec().

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/complex_sign.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/coeffs/sign.hpp"
#include "core/container/coeffs/unity.hpp"
#include "core/container/coeffs/unrepresentable.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// A coefficient of any kind, or an unsigned integer, on its way into the kind of a result.
class AnyCoeff {
 public:
  // In the order of the variant's alternatives.
  enum class Kind : std::uint8_t { Unity, Sign, ComplexSign, Unsigned, Real, Complex };

  AnyCoeff(Unity u) noexcept : v_(u) {}
  AnyCoeff(Sign s) noexcept : v_(s) {}
  AnyCoeff(ComplexSign c) noexcept : v_(c) {}
  AnyCoeff(std::uint64_t n) noexcept : v_(n) {}
  AnyCoeff(double x) noexcept : v_(x) {}
  AnyCoeff(Complex z) noexcept : v_(z) {}

  Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
  // The qualified name of the held kind (see coeff_kind).
  std::string_view kind_name() const noexcept;
  // The value as error messages write it.
  std::string value_text() const;

  const std::variant<Unity, Sign, ComplexSign, std::uint64_t, double, Complex>& variant() const noexcept {
    return v_;
  }

  // Conversions by IEEE comparison (-0.0 equals 0.0, NaN equals nothing).
  Result<Unity, Unrepresentable> to_unity() const {
    if (is_value(1.0, 0.0)) return Unity{};
    return err(unrepresentable(coeff_kind::kUnity));
  }
  Result<Sign, Unrepresentable> to_sign() const {
    if (const Sign* s = std::get_if<Sign>(&v_)) return *s;
    if (is_value(1.0, 0.0)) return Sign{false};
    if (is_value(-1.0, 0.0)) return Sign{true};
    return err(unrepresentable(coeff_kind::kSign));
  }
  Result<ComplexSign, Unrepresentable> to_complex_sign() const {
    if (const ComplexSign* c = std::get_if<ComplexSign>(&v_)) return *c;  // byte kept unchanged
    if (is_value(1.0, 0.0)) return ComplexSign{0};
    if (is_value(0.0, 1.0)) return ComplexSign{1};
    if (is_value(-1.0, 0.0)) return ComplexSign{2};
    if (is_value(0.0, -1.0)) return ComplexSign{3};
    return err(unrepresentable(coeff_kind::kComplexSign));
  }
  Result<double, Unrepresentable> to_real() const {
    if (const double* x = std::get_if<double>(&v_)) return *x;
    const Complex z = as_complex();
    if (z.im == 0.0) return z.re;
    return err(unrepresentable(coeff_kind::kReal));
  }
  Result<Complex, Unrepresentable> to_complex() const { return as_complex(); }

 private:
  // The value as a complex number: the phases through the fixed tables (so -1 is (-1, -0) and -i is
  // (-0, -1)), the sign -1 as (-1, +0), other values with a +0 imaginary part.
  Complex as_complex() const noexcept {
    switch (kind()) {
      case Kind::Unity:
        return {1.0, 0.0};
      case Kind::Sign:
        return {std::get<Sign>(v_).neg ? -1.0 : 1.0, 0.0};
      case Kind::ComplexSign: {
        return kPowersOfI[std::get<ComplexSign>(v_).code()];
      }
      case Kind::Unsigned:
        return {static_cast<double>(std::get<std::uint64_t>(v_)), 0.0};
      case Kind::Real:
        return {std::get<double>(v_), 0.0};
      case Kind::Complex:
        return std::get<Complex>(v_);
    }
    return {};
  }
  // Exact value test; an unsigned integer only ever equals 1 here, compared without rounding.
  bool is_value(double re, double im) const noexcept {
    if (const std::uint64_t* n = std::get_if<std::uint64_t>(&v_)) return re == 1.0 && im == 0.0 && *n == 1;
    const Complex z = as_complex();
    return z.re == re && z.im == im;
  }
  [[gnu::cold]] Unrepresentable unrepresentable(std::string_view to_kind) const;

  std::variant<Unity, Sign, ComplexSign, std::uint64_t, double, Complex> v_;
};

template <class T>
inline constexpr bool is_coeff_kind_v =
    std::is_same_v<T, Unity> || std::is_same_v<T, Sign> || std::is_same_v<T, ComplexSign> ||
    std::is_same_v<T, double> || std::is_same_v<T, Complex>;

template <class T>
  requires is_coeff_kind_v<T>
Result<T, Unrepresentable> coeff_from_any(const AnyCoeff& a) {
  if constexpr (std::is_same_v<T, Unity>)
    return a.to_unity();
  else if constexpr (std::is_same_v<T, Sign>)
    return a.to_sign();
  else if constexpr (std::is_same_v<T, ComplexSign>)
    return a.to_complex_sign();
  else if constexpr (std::is_same_v<T, double>)
    return a.to_real();
  else
    return a.to_complex();
}

inline std::string coeff_text(Unity u) { return u.fmt(); }
inline std::string coeff_text(Sign s) { return s.fmt(); }
inline std::string coeff_text(ComplexSign c) { return c.fmt(); }
inline std::string coeff_text(double x) { return real_value_text(x); }
inline std::string coeff_text(Complex z) { return complex_value_text(z); }

template <class T>
  requires(is_coeff_kind_v<T> && !std::is_same_v<T, Unity>)
Result<T, Unrepresentable> parse_coeff(std::string_view text) {
  if constexpr (std::is_same_v<T, Sign>)
    return Sign::parse(text);
  else if constexpr (std::is_same_v<T, ComplexSign>)
    return ComplexSign::parse(text);
  else if constexpr (std::is_same_v<T, double>)
    return parse_real_coeff(text);
  else
    return parse_complex_coeff(text);
}

template <class T>
concept Coeff =
    is_coeff_kind_v<T> && std::copyable<T> && requires(const T a, const T b, const AnyCoeff& any) {
      { coeff_from_any<T>(any) } -> std::same_as<Result<T, Unrepresentable>>;
      { a * b } -> std::same_as<T>;
      { coeff_text(a) } -> std::same_as<std::string>;
      { AnyCoeff(a) };
    };

template <class T>
concept AdditiveCoeff = Coeff<T> && requires(const T a, const T b) {
  { a + b } -> std::same_as<T>;
  { is_zero(a) } -> std::same_as<bool>;
};

template <class T>
concept ParsableCoeff = Coeff<T> && requires(std::string_view text) {
  { parse_coeff<T>(text) } -> std::same_as<Result<T, Unrepresentable>>;
};

template <class V>
concept CoeffVec = std::copyable<V> && Coeff<typename V::value_type> &&
                   requires(V v, const V cv, std::size_t i, typename V::value_type x) {
                     { V::zeros(i) } -> std::same_as<V>;
                     { cv.len() } -> std::same_as<std::size_t>;
                     { cv.get(i) } -> std::same_as<typename V::value_type>;
                     v.set(i, x);
                     v.push(x);
                     v.resize(i);
                     v.swap_remove(i);
                   };

// The vector type of each kind.
template <class T>
struct coeff_vec_of;
template <>
struct coeff_vec_of<Unity> {
  using type = UnityVec;
};
template <>
struct coeff_vec_of<Sign> {
  using type = SignVec;
};
template <>
struct coeff_vec_of<ComplexSign> {
  using type = ComplexSignVec;
};
template <>
struct coeff_vec_of<double> {
  using type = RealVec;
};
template <>
struct coeff_vec_of<Complex> {
  using type = ComplexVec;
};
template <class T>
using coeff_vec_t = typename coeff_vec_of<T>::type;

static_assert(Coeff<Unity> && Coeff<Sign> && Coeff<ComplexSign> && Coeff<double> && Coeff<Complex>);
static_assert(AdditiveCoeff<double> && AdditiveCoeff<Complex> && !AdditiveCoeff<Sign>);
static_assert(ParsableCoeff<Sign> && ParsableCoeff<ComplexSign> && ParsableCoeff<double> &&
              ParsableCoeff<Complex>);
static_assert(CoeffVec<UnityVec> && CoeffVec<SignVec> && CoeffVec<ComplexSignVec> && CoeffVec<RealVec> &&
              CoeffVec<ComplexVec>);

}  // namespace tolvane
