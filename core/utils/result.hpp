#pragma once

// Result<T, E> and Status<E>, the returned errors of the core, and TOLVANE_TRY.

#include <type_traits>
#include <utility>
#include <variant>

#include "core/utils/abort.hpp"

namespace tolvane {

// Wraps an error value so that `Result` can be built from it unambiguously.
template <class E>
struct Err {
  E error;
};
template <class E>
Err(E) -> Err<E>;

template <class E>
Err<std::decay_t<E>> err(E&& e) {
  return Err<std::decay_t<E>>{std::forward<E>(e)};
}

struct Unit {
  friend bool operator==(Unit, Unit) { return true; }
};

// The returned-error type of the core: either a value or an error.
template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result()
    requires std::is_same_v<T, Unit>
      : v_(std::in_place_index<0>, Unit{}) {}
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  template <class F>
    requires std::is_convertible_v<F, E>
  Result(Err<F> e) : v_(std::in_place_index<1>, E(std::move(e.error))) {}

  bool ok() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T& value() & {
    check(ok(), "Result::value called on an error");
    return std::get<0>(v_);
  }
  const T& value() const& {
    check(ok(), "Result::value called on an error");
    return std::get<0>(v_);
  }
  T&& value() && {
    check(ok(), "Result::value called on an error");
    return std::get<0>(std::move(v_));
  }
  E& error() & {
    check(!ok(), "Result::error called on a value");
    return std::get<1>(v_);
  }
  const E& error() const& {
    check(!ok(), "Result::error called on a value");
    return std::get<1>(v_);
  }
  E&& error() && {
    check(!ok(), "Result::error called on a value");
    return std::get<1>(std::move(v_));
  }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // Turns the error into another error type (for wider error sets).
  template <class E2>
  Result<T, E2> map_error() && {
    if (ok()) return Result<T, E2>(std::get<0>(std::move(v_)));
    return Result<T, E2>(Err<E2>{E2(std::get<1>(std::move(v_)))});
  }

 private:
  std::variant<T, E> v_;
};

template <class E>
using Status = Result<Unit, E>;

}  // namespace tolvane

// Propagates the error of an expression yielding a Result: evaluates `expr`,
// returns its error from the enclosing function (converted to that function's
// error type), otherwise continues. GNU statement expressions are avoided so
// the helper stays standard C++.
#define TOLVANE_TRY(expr)                                                               \
  do {                                                                                  \
    auto&& tolvane_try_r_ = (expr);                                                     \
    if (!tolvane_try_r_.ok()) return ::tolvane::Err{std::move(tolvane_try_r_).error()}; \
  } while (0)

// Like TOLVANE_TRY, binding the value to `decl` (e.g. `auto x`).
#define TOLVANE_TRY_ASSIGN(decl, expr)                                                 \
  auto&& TOLVANE_CONCAT_(tolvane_tmp_, __LINE__) = (expr);                             \
  if (!TOLVANE_CONCAT_(tolvane_tmp_, __LINE__).ok())                                   \
    return ::tolvane::Err{std::move(TOLVANE_CONCAT_(tolvane_tmp_, __LINE__)).error()}; \
  decl = std::move(TOLVANE_CONCAT_(tolvane_tmp_, __LINE__)).value()

#define TOLVANE_CONCAT_IMPL_(a, b) a##b
#define TOLVANE_CONCAT_(a, b) TOLVANE_CONCAT_IMPL_(a, b)
