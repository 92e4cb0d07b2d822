#pragma once

// DenseCoeffVec, the vector of coefficients stored as they are (RealVec,
// ComplexVec).

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "core/container/coeffs/unrepresentable.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// A coefficient vector that stores its elements as they are (RealVec and
// ComplexVec); new places hold T{}, the zero of the kind.
template <class T>
class DenseCoeffVec {
 public:
  using value_type = T;

  DenseCoeffVec() = default;
  explicit DenseCoeffVec(std::vector<T> values) : v_(std::move(values)) {}
  static DenseCoeffVec zeros(std::size_t n) {
    DenseCoeffVec v;
    v.resize(n);
    return v;
  }

  std::size_t len() const noexcept { return v_.size(); }
  T get(std::size_t i) const {
    check(i < v_.size(), "coefficient vector index past the end");
    return v_[i];
  }
  void set(std::size_t i, T x) {
    check(i < v_.size(), "coefficient vector index past the end");
    v_[i] = x;
  }
  void push(T x) { v_.push_back(x); }
  // Capacity for n elements, so that pushes up to n allocate nothing.
  void reserve(std::size_t n) { v_.reserve(n); }
  void resize(std::size_t n) {
    check(n <= v_.max_size(), "coefficient vector size overflows");
    v_.resize(n, T{});
  }
  void swap_remove(std::size_t i) {
    check(i < v_.size(), "coefficient vector index past the end");
    v_[i] = v_.back();
    v_.pop_back();
  }

  const std::vector<T>& values() const noexcept { return v_; }
  std::vector<T>& values() noexcept { return v_; }

  // Comma list or tuple coefficient column of the kind's texts; see coeff_vec_pieces. Defined with each
  // kind's reader.
  static Result<DenseCoeffVec, Unrepresentable> parse(std::string_view text);

  // Element-wise IEEE comparison.
  friend bool operator==(const DenseCoeffVec&, const DenseCoeffVec&) = default;

 private:
  std::vector<T> v_;
};

}  // namespace tolvane
