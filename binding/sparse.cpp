#include "binding/sparse.hpp"

#include <cstdint>
#include <limits>
#include <type_traits>

#include "binding/errors.hpp"
#include "binding/numpy.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::binding {

namespace {

template <class I>
constexpr numpy::DType index_dtype() {
  if constexpr (std::is_same_v<I, std::int32_t>)
    return numpy::DType::Int32;
  else if constexpr (std::is_same_v<I, std::int64_t>)
    return numpy::DType::Int64;
  else
    return numpy::DType::UInt64;
}

// The arrays are made of memory the core already holds, so NumPy refusing one
// (even for want of memory) is not a failure the caller can act on: the call
// aborts with NumPy's message.
template <class T>
py::Object take_or_abort(numpy::DType dtype, RawArray<T>& from) {
  const auto n = static_cast<Py_ssize_t>(from.size());
  void* data = from.release();
  try {
    return numpy::array_taking(dtype, data, n);
  } catch (const py::ErrorAlreadySet&) {
    py::abort_on_pending_error("NumPy refused an array of a sparse matrix");
  }
}

}  // namespace

template <class I>
py::Object csr_to_scipy(CsrMatrix<Complex, I> matrix) {
  static_assert(sizeof(Complex) == 16, "complex128 elements are two doubles");
  check(!matrix.row_ptrs.empty() && matrix.row_ptrs.front() == 0,
        "sparse matrix row pointers are empty or do not start at 0");
  // NumPy that cannot be loaded means no usable SciPy either: its import
  // error is raised, as SciPy's would be.
  numpy::array_type();
  py::Object row_ptrs = take_or_abort(index_dtype<I>(), matrix.row_ptrs);
  py::Object cols = take_or_abort(index_dtype<I>(), matrix.cols);
  py::Object values = take_or_abort(numpy::DType::Complex128, matrix.values);

  py::Object module = py::check(PyImport_ImportModule("scipy.sparse"));
  py::Object ctor = py::check(PyObject_GetAttrString(module.get(), "csr_matrix"));
  py::Object parts = py::check(PyTuple_Pack(3, values.get(), cols.get(), row_ptrs.get()));
  py::Object rows_obj = py::check(PyLong_FromUnsignedLongLong(matrix.n_row));
  py::Object cols_obj = py::check(PyLong_FromUnsignedLongLong(matrix.n_col));
  py::Object shape = py::check(PyTuple_Pack(2, rows_obj.get(), cols_obj.get()));
  return py::check(PyObject_CallFunctionObjArgs(ctor.get(), parts.get(), shape.get(), nullptr));
}

template py::Object csr_to_scipy(CsrMatrix<Complex, std::uint64_t>);
template py::Object csr_to_scipy(CsrMatrix<Complex, std::int64_t>);
template py::Object csr_to_scipy(CsrMatrix<Complex, std::int32_t>);

namespace {

// Whether SciPy keeps int32 indices for a matrix of 2^n rows holding at most
// `per_row` entries in each: it does when both dimensions and every index
// fit them.
bool int32_fits(std::size_t n_qubit, std::size_t per_row) {
  constexpr std::uint64_t kMax32 = std::numeric_limits<std::int32_t>::max();
  std::uint64_t bound = 0;
  return n_qubit <= 30 && !__builtin_mul_overflow(std::uint64_t{1} << n_qubit, per_row, &bound) &&
         bound <= kMax32;
}

}  // namespace

template <qubit::PauliCoeffVec CV>
py::Object lincomb_to_scipy(qubit::PauliLincomb<const CV> lc, bool big_endian) {
  // At most one entry per term and row.
  if (int32_fits(lc.list().n_qubit(), lc.n_term()))
    return csr_to_scipy(ok_or_raise(qubit::to_sparse<CV, std::int32_t>(lc, big_endian)));
  return csr_to_scipy(ok_or_raise(qubit::to_sparse<CV, std::int64_t>(lc, big_endian)));
}

py::Object cmpnt_to_scipy(const qubit::CmpntList& list, std::size_t i, bool big_endian) {
  // From 64 qubits on the core's OutOfBounds is raised whatever the type.
  if (int32_fits(list.n_qubit(), 1))
    return csr_to_scipy(ok_or_raise(qubit::cmpnt_to_sparse<std::int32_t>(list, i, big_endian)));
  return csr_to_scipy(ok_or_raise(qubit::cmpnt_to_sparse<std::int64_t>(list, i, big_endian)));
}

template py::Object lincomb_to_scipy<RealVec>(qubit::PauliLincomb<const RealVec>, bool);
template py::Object lincomb_to_scipy<ComplexVec>(qubit::PauliLincomb<const ComplexVec>, bool);

}  // namespace tolvane::binding
