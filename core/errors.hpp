#pragma once

// The error values that every domain shares, kept apart from the algorithms
// so that any module, and the binding's converters, can name them without
// pulling in lists or products: an index past its container (OutOfBounds), a
// value or text that a coefficient kind cannot hold (Unrepresentable), bad
// text (BadParse), a component map that cannot describe its list
// (MapOutOfStep) and the refusals of the term functions (TermsError). Each
// domain keeps its own errors the same way, in core/<domain>/errors.hpp.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/container/coeffs/unrepresentable.hpp"  // IWYU pragma: export
#include "core/container/index_error.hpp"             // IWYU pragma: export

namespace tolvane {

// The error of bad text.
struct BadParse {
  std::string message;

  explicit BadParse(std::string msg) : message(std::move(msg)) {}

  // "Bad parse: {message}", the text the binding raises.
  std::string text() const;
  std::string debug() const;

  friend bool operator==(const BadParse&, const BadParse&) = default;
};

// An error that is one of several kinds: its texts are those of the kind
// held, and an error of any of the kinds converts to it (so TOLVANE_TRY can
// pass a narrower error on).
template <class... E>
struct ErrorVariant {
  std::variant<E...> v;

  template <class X>
    requires(std::is_same_v<std::decay_t<X>, E> || ...)
  ErrorVariant(X&& e) : v(std::forward<X>(e)) {}

  std::string message() const {
    return std::visit([](const auto& e) { return e.message(); }, v);
  }
  std::string debug() const {
    return std::visit([](const auto& e) { return e.debug(); }, v);
  }
  friend bool operator==(const ErrorVariant&, const ErrorVariant&) = default;
};

// A component map whose count differs from its list's length: it cannot be
// in step with the list, and reading or extending the two together would give
// wrong indices or duplicate rows.
struct MapOutOfStep {
  std::string message() const { return "Map is not in step with the component array."; }
  std::string debug() const { return "MapOutOfStep"; }
  friend bool operator==(MapOutOfStep, MapOutOfStep) { return true; }
};

// Why a term function (core/container/word_iters/terms.hpp) refused its
// operands. Every check runs before anything changes, so a refusal leaves
// each operand as it was.
struct TermsError {
  enum class Kind : std::uint8_t { MapOutOfStep, CountMismatch, IncompatibleSpaces, DoesNotFit };

  Kind kind = Kind::CountMismatch;
  // DoesNotFit: the list kind's own account of the component it cannot hold.
  std::string detail;

  TermsError(MapOutOfStep) : kind(Kind::MapOutOfStep) {}
  static TermsError count_mismatch() { return TermsError(Kind::CountMismatch); }
  static TermsError incompatible_spaces() { return TermsError(Kind::IncompatibleSpaces); }
  static TermsError does_not_fit(std::string why) {
    TermsError e(Kind::DoesNotFit);
    e.detail = std::move(why);
    return e;
  }

  std::string message() const {
    switch (kind) {
      case Kind::MapOutOfStep:
        return MapOutOfStep{}.message();
      case Kind::CountMismatch:
        return "Component and coefficient counts must match.";
      case Kind::IncompatibleSpaces:
        return "Incompatible component spaces.";
      case Kind::DoesNotFit:
        return detail;
    }
    return {};
  }
  friend bool operator==(const TermsError&, const TermsError&) = default;

 private:
  explicit TermsError(Kind k) : kind(k) {}
};

}  // namespace tolvane
