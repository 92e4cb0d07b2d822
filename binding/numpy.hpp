#pragma once

// The bridge to NumPy. NumPy is imported on the first call that reads or
// makes an array; its C-API table is reached through the `_ARRAY_API` capsule
// and only the few entries below are used, by their fixed table positions.
// Element data always goes through the buffer protocol, so nothing depends on
// the layout of NumPy's own structs.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "binding/py/py.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::binding::numpy {

// The element types that cross the boundary, by NumPy type number.
// int32 is NumPy's `int`; int64 and uint64 are its `long` and `unsigned long`
// where those types have 64 bits, else its `long long` ones.
enum class DType : int {
  Bool = 0,
  UInt8 = 2,
  Int32 = 5,
  Int64 = sizeof(long) == 8 ? 7 : 9,
  UInt64 = sizeof(unsigned long) == 8 ? 8 : 10,
  Float64 = 12,
  Complex128 = 15
};

// The C++ element type that each dtype is read as.
template <DType D>
struct ElemOf;
template <>
struct ElemOf<DType::Bool> {
  using type = bool;
};
template <>
struct ElemOf<DType::UInt8> {
  using type = std::uint8_t;
};
template <>
struct ElemOf<DType::Int32> {
  using type = std::int32_t;
};
template <>
struct ElemOf<DType::Int64> {
  using type = std::int64_t;
};
template <>
struct ElemOf<DType::UInt64> {
  using type = std::uint64_t;
};
template <>
struct ElemOf<DType::Float64> {
  using type = double;
};
template <>
struct ElemOf<DType::Complex128> {
  using type = std::complex<double>;
};

// numpy.ndarray; NumPy is imported on first use. Throws with a Python error
// set when NumPy cannot be imported.
PyTypeObject* array_type();

// An owned buffer view of a Python object, released with the object.
class BufferView {
 public:
  BufferView() noexcept = default;
  // Throws with the interpreter's error when `obj` does not export a buffer
  // with the requested `flags`.
  BufferView(PyObject* obj, int flags);
  BufferView(BufferView&& o) noexcept;
  BufferView& operator=(BufferView&&) = delete;
  BufferView(const BufferView&) = delete;
  ~BufferView();

  const Py_buffer& get() const noexcept { return view_; }

 private:
  Py_buffer view_{};
  bool held_ = false;
};

// A one-dimensional NumPy array of dtype D, borrowed read-only for the call.
// Element i lies at byte offset i times the stride from the data pointer, so
// strided and reversed views read in their logical order.
template <DType D>
class Array1D {
 public:
  using value_type = typename ElemOf<D>::type;

  explicit Array1D(BufferView view) noexcept : view_(std::move(view)) {}

  std::size_t size() const noexcept { return static_cast<std::size_t>(view_.get().shape[0]); }
  value_type operator[](std::size_t i) const noexcept {
    const auto* base = static_cast<const unsigned char*>(view_.get().buf);
    const Py_ssize_t offset = static_cast<Py_ssize_t>(i) * view_.get().strides[0];
    if constexpr (std::is_same_v<value_type, bool>) {
      // A NumPy bool is one byte; any non-zero byte reads as true.
      return base[offset] != 0;
    } else {
      value_type v;
      std::memcpy(&v, base + offset, sizeof v);
      return v;
    }
  }

 private:
  BufferView view_;
};

// Checks that `obj` is a NumPy array (or an instance of a subclass) with one
// dimension and a dtype equivalent to `dtype` (so byte-swapped arrays are
// refused), and exports its buffer read-only. A wrong object raises
// TypeError, which an argument conversion names the parameter in.
BufferView borrow_1d(PyObject* obj, DType dtype);

// A new C-contiguous array of the given shape that owns its (uninitialised)
// data; its elements are written through `writable`.
py::Object new_array(DType dtype, std::span<const Py_ssize_t> shape);
// The writable contiguous data of an array made by `new_array`.
BufferView writable(PyObject* array);

// A new one-dimensional array of `n` elements over `data`, memory from
// std::malloc that the array takes over: it is freed with the array, or at
// once when the array cannot be made (the call then throws with the error
// set). Large results are handed to NumPy this way without a copy.
py::Object array_taking(DType dtype, void* data, Py_ssize_t n);

// A new array holding a copy of `data` in row-major order; `data` must hold
// exactly the array's bytes (for bool arrays, one byte 0 or 1 per element),
// else the call aborts.
template <class T>
py::Object array_from(DType dtype, std::span<const Py_ssize_t> shape, std::span<const T> data) {
  py::Object arr = new_array(dtype, shape);
  BufferView view = writable(arr.get());
  tolvane::check(static_cast<std::size_t>(view.get().len) == data.size_bytes(),
                 "array data does not match its shape");
  if (!data.empty()) std::memcpy(view.get().buf, data.data(), data.size_bytes());
  return arr;
}

}  // namespace tolvane::binding::numpy

namespace tolvane::py {

// A one-dimensional NumPy array argument of a fixed dtype.
template <binding::numpy::DType D>
struct From<binding::numpy::Array1D<D>> {
  static binding::numpy::Array1D<D> convert(PyObject* obj) {
    return binding::numpy::Array1D<D>(binding::numpy::borrow_1d(obj, D));
  }
};

}  // namespace tolvane::py
