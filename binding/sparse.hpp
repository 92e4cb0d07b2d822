#pragma once

// Hands a compressed-sparse-row matrix of the core to SciPy as
// scipy.sparse.csr_matrix. SciPy is imported by each hand-over, never when the
// module is imported.

#include <cstdint>
#include <span>
#include <utility>

#include "binding/numpy.hpp"
#include "binding/py/py.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/csr.hpp"

namespace tolvane::binding {

namespace sparse_detail {

// A uint64 array holding `data`. The bridge makes arrays of its own element
// types only, so the words are stored in a float64 array of the same size and
// the result is that array viewed as uint64 (no value is converted).
inline py::Object uint64_array(std::span<const std::uint64_t> data) {
  const Py_ssize_t shape[1] = {static_cast<Py_ssize_t>(data.size())};
  py::Object words = numpy::array_from<std::uint64_t>(numpy::DType::Float64, shape, data);
  return py::check(PyObject_CallMethod(words.get(), "view", "s", "uint64"));
}

}  // namespace sparse_detail

// scipy.sparse.csr_matrix((values, column indices, row pointers), shape=(rows,
// columns)) with complex128 values and uint64 indices, exactly as built: no
// sorting, summing or narrowing here. The matrix is consumed. A missing SciPy,
// or SciPy's own refusal, is raised as the Python exception it gives.
inline py::Object csr_to_scipy(CsrMatrix<Complex> m) {
  check(!m.row_ptrs.empty() && m.row_ptrs.front() == 0, "sparse matrix row pointers do not start at 0");
  static_assert(sizeof(Complex) == 16);
  const Py_ssize_t n_value[1] = {static_cast<Py_ssize_t>(m.values.size())};
  py::Object row_ptrs = sparse_detail::uint64_array(m.row_ptrs);
  py::Object cols = sparse_detail::uint64_array(m.cols);
  py::Object values =
      numpy::array_from<Complex>(numpy::DType::Complex128, n_value, std::span<const Complex>(m.values));
  const std::uint64_t n_row = m.n_row, n_col = m.n_col;
  m = CsrMatrix<Complex>{};

  py::Object module = py::check(PyImport_ImportModule("scipy.sparse"));
  py::Object ctor = py::check(PyObject_GetAttrString(module.get(), "csr_matrix"));
  py::Object parts = py::check(PyTuple_Pack(3, values.get(), cols.get(), row_ptrs.get()));
  py::Object rows_obj = py::check(PyLong_FromUnsignedLongLong(n_row));
  py::Object cols_obj = py::check(PyLong_FromUnsignedLongLong(n_col));
  py::Object shape = py::check(PyTuple_Pack(2, rows_obj.get(), cols_obj.get()));
  return py::check(PyObject_CallFunctionObjArgs(ctor.get(), parts.get(), shape.get(), nullptr));
}

}  // namespace tolvane::binding
