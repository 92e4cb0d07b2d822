#pragma once

// Real coefficients (double): their text forms and RealVec.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/container/coeffs/dense_vec.hpp"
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

using RealVec = DenseCoeffVec<double>;
template <>
Result<RealVec, Unrepresentable> RealVec::parse(std::string_view text);

}  // namespace tolvane
