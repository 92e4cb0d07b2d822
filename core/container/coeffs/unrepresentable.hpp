#pragma once

// Unrepresentable, the error of a value or text a coefficient kind cannot
// hold, and the kind names its messages use.

#include <string>
#include <string_view>

namespace tolvane {

// The kinds named by `Unrepresentable` messages, as the qualified names of the types that carry them; a
// message shows each cut to its last component (`short_type_name`). This is the one place they are chosen.
namespace coeff_kind {
inline constexpr std::string_view kUnity = "tolvane::Unity";
inline constexpr std::string_view kSign = "tolvane::Sign";
inline constexpr std::string_view kComplexSign = "tolvane::ComplexSign";
inline constexpr std::string_view kUnsigned = "std::uint64_t";
inline constexpr std::string_view kReal = "double";
inline constexpr std::string_view kComplex = "tolvane::Complex";
// Coefficient text handed to a reader.
inline constexpr std::string_view kText = "std::string_view";
}  // namespace coeff_kind

// The part after the last "::", so that messages show no namespace path.
std::string_view short_type_name(std::string_view qualified) noexcept;

// A value that the target coefficient kind cannot hold, or coefficient text that cannot be read.
struct Unrepresentable {
  std::string value;  // the value's text (for text: the piece exactly as given)
  std::string from;   // short name of the source kind
  std::string to;     // short name of the target kind

  // `from` and `to` may be qualified; they are cut by `short_type_name`.
  Unrepresentable(std::string value_text, std::string_view from_kind, std::string_view to_kind);

  // Value {value} of type "{from}" is not representable as type "{to}"
  std::string fmt() const;
  // Unrepresentable("{value}", "{from}", "{to}") with escapes, for abort messages.
  std::string debug_fmt() const;

  friend bool operator==(const Unrepresentable&, const Unrepresentable&) = default;
};

}  // namespace tolvane
