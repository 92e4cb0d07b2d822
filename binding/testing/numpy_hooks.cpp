/*
 * Builds NumPy arrays through the bridge for tests, one method per element type: each converts the
 * 64-bit shape into Py_ssize_t dimensions and hands the values to array_from as a span, tagged
 * with the matching DType.
 */
#include "binding/testing/numpy_hooks.hpp"

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "binding/numpy.hpp"

namespace tolvane::testing {

namespace {

using binding::numpy::DType;

// Copies each extent into Py_ssize_t, the dimension type that array_from takes.
std::vector<Py_ssize_t> dims(const std::vector<std::int64_t>& shape) {
  return std::vector<Py_ssize_t>(shape.begin(), shape.end());
}

// D picks the NumPy dtype and T the C++ element type. "bool" pairs DType::Bool with one uint8_t
// per element.
template <DType D, class T>
py::Object make(std::vector<std::int64_t> shape, std::vector<T> values) {
  const std::vector<Py_ssize_t> d = dims(shape);
  return binding::numpy::array_from<T>(D, d, std::span<const T>(values));
}

}  // namespace

const py::ClassBody& NumpyHooksClass::body() {
  // A static table, built on the first call and shared by every later one. The class has no slots.
  static PyMethodDef methods[] = {
      py::method<"float64(shape, values)", "", &make<DType::Float64, double>>(),
      py::method<"complex128(shape, values)", "", &make<DType::Complex128, std::complex<double>>>(),
      py::method<"uint8(shape, values)", "", &make<DType::UInt8, std::uint8_t>>(),
      py::method<"bool(shape, values)", "", &make<DType::Bool, std::uint8_t>>(),
      py::end_methods,
  };
  static const py::ClassBody body{nullptr, methods};
  return body;
}

}  // namespace tolvane::testing
