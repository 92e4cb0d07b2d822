/*
 * Maps the alternative an AnyCoeff holds to the kind name and value text that Unrepresentable
 * messages carry, and builds that error when a conversion to another kind fails.
 */
#include "core/container/coeffs/traits.hpp"

namespace tolvane {

std::string_view AnyCoeff::kind_name() const noexcept {
  switch (kind()) {
    case Kind::Unity:
      return coeff_kind::kUnity;
    case Kind::Sign:
      return coeff_kind::kSign;
    case Kind::ComplexSign:
      return coeff_kind::kComplexSign;
    case Kind::Unsigned:
      return coeff_kind::kUnsigned;
    case Kind::Real:
      return coeff_kind::kReal;
    case Kind::Complex:
      return coeff_kind::kComplex;
  }
  // kind() casts a variant index 0 to 5, and each of those values has a case above.
  return {};
}

std::string AnyCoeff::value_text() const {
  switch (kind()) {
    case Kind::Unity:
      return std::get<Unity>(v_).fmt();
    case Kind::Sign:
      return std::get<Sign>(v_).fmt();
    case Kind::ComplexSign:
      return std::get<ComplexSign>(v_).fmt();
    case Kind::Unsigned:
      // An unsigned integer prints as plain decimal digits, not through the real formatting.
      return std::to_string(std::get<std::uint64_t>(v_));
    case Kind::Real:
      return real_value_text(std::get<double>(v_));
    case Kind::Complex:
      return complex_value_text(std::get<Complex>(v_));
  }
  return {};
}

// The held value and kind become the source. For example, a real 0.5 converted to Sign gives value
// "0.5", from "double" and to "Sign".
Unrepresentable AnyCoeff::unrepresentable(std::string_view to_kind) const {
  return Unrepresentable(value_text(), kind_name(), to_kind);
}

}  // namespace tolvane
