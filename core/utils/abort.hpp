#pragma once

// Abort and check: the one way the core reports a broken invariant.

#include <stdexcept>
#include <string>

namespace tolvane {

// Thrown only when an internal invariant is broken; the binding turns it into
// the module's abort exception. Ordinary failures are returned as values.
class Abort : public std::exception {
 public:
  explicit Abort(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

[[noreturn]] void abort_call(std::string message);
// Out of line, so that a check built on it stays a compare and a call, which
// the compiler inlines into hot loops of any translation unit.
[[noreturn]] void abort_call(const char* message);

// `check(cond, msg)` aborts the call when `cond` is false. The message is only
// built on failure when passed as a callable.
inline void check(bool cond, const char* message) {
  if (!cond) [[unlikely]]
    abort_call(message);
}

template <class F>
  requires requires(F f) { std::string(f()); }
inline void check(bool cond, F&& make_message) {
  if (!cond) [[unlikely]]
    abort_call(std::string(make_message()));
}

}  // namespace tolvane
