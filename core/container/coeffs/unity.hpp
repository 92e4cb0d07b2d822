#pragma once

// The coefficient that is always 1 (Unity) and its vector UnityVec.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/utils/abort.hpp"

namespace tolvane {

// The coefficient that is always 1.
struct Unity {
  // Unity prints as nothing: a term with a unit coefficient shows only its component.
  std::string fmt() const { return {}; }
  friend Unity operator*(Unity, Unity) noexcept { return {}; }
  friend bool operator==(Unity, Unity) = default;
};

// A vector of unit coefficients: only its length.
class UnityVec {
 public:
  using value_type = Unity;

  UnityVec() = default;
  static UnityVec zeros(std::size_t n) {
    UnityVec v;
    v.n_ = n;
    return v;
  }

  std::size_t len() const noexcept { return n_; }
  Unity get(std::size_t i) const {
    check(i < n_, "UnityVec index past the end");
    return {};
  }
  void set(std::size_t i, Unity) { check(i < n_, "UnityVec index past the end"); }
  void push(Unity) {
    check(n_ != SIZE_MAX, "UnityVec length overflows");
    ++n_;
  }
  void resize(std::size_t n) noexcept { n_ = n; }
  void swap_remove(std::size_t i) {
    check(i < n_, "UnityVec index past the end");
    --n_;
  }

  // "[1, 1, 1]"; "[]" when empty.
  std::string fmt() const;

  friend bool operator==(const UnityVec&, const UnityVec&) = default;

 private:
  std::size_t n_ = 0;
};

}  // namespace tolvane
