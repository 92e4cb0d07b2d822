#include "binding/sparse.hpp"

#include <cstdint>
#include <span>
#include <utility>

#include "binding/numpy.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::binding {

namespace {

// `make` builds an array of a matrix the core already holds, so NumPy
// refusing it (even for want of memory) is not a failure the caller can act
// on: the call aborts with NumPy's message.
template <class F>
py::Object array_or_abort(F&& make) {
  try {
    return make();
  } catch (const py::ErrorAlreadySet&) {
    py::abort_on_pending_error("NumPy refused an array of a sparse matrix");
  }
}

Py_ssize_t len_of(std::size_t n) { return static_cast<Py_ssize_t>(n); }

py::Object uint64_array(std::span<const std::uint64_t> words) {
  return array_or_abort([&] {
    const Py_ssize_t shape[1] = {len_of(words.size())};
    return numpy::array_from<std::uint64_t>(numpy::DType::UInt64, shape, words);
  });
}

py::Object complex128_array(std::span<const Complex> values) {
  return array_or_abort([&] {
    const Py_ssize_t shape[1] = {len_of(values.size())};
    return numpy::array_from<Complex>(numpy::DType::Complex128, shape, values);
  });
}

}  // namespace

py::Object csr_to_scipy(CsrMatrix<Complex> matrix) {
  check(!matrix.row_ptrs.empty() && matrix.row_ptrs.front() == 0,
        "sparse matrix row pointers are empty or do not start at 0");
  // NumPy that cannot be loaded means no usable SciPy either: its import
  // error is raised, as SciPy's would be.
  numpy::array_type();
  py::Object row_ptrs = uint64_array(matrix.row_ptrs);
  py::Object cols = uint64_array(matrix.cols);
  py::Object values = complex128_array(matrix.values);
  const std::uint64_t n_row = matrix.n_row, n_col = matrix.n_col;
  // The arrays hold their own copies; freeing the core's now keeps the peak
  // memory down while SciPy converts the indices to its index type.
  matrix = CsrMatrix<Complex>{};

  py::Object module = py::check(PyImport_ImportModule("scipy.sparse"));
  py::Object ctor = py::check(PyObject_GetAttrString(module.get(), "csr_matrix"));
  py::Object parts = py::check(PyTuple_Pack(3, values.get(), cols.get(), row_ptrs.get()));
  py::Object rows_obj = py::check(PyLong_FromUnsignedLongLong(n_row));
  py::Object cols_obj = py::check(PyLong_FromUnsignedLongLong(n_col));
  py::Object shape = py::check(PyTuple_Pack(2, rows_obj.get(), cols_obj.get()));
  return py::check(PyObject_CallFunctionObjArgs(ctor.get(), parts.get(), shape.get(), nullptr));
}

}  // namespace tolvane::binding
