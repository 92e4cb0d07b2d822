/*
 * Each qubit-side error is turned into the Python exception raised for it: the plain kinds carry
 * their message as IndexError, OverflowError or ValueError, and the two variant errors defer to
 * py_err_of_held.
 */
#include "binding/qubit/errors.hpp"

namespace tolvane::binding {

py::PyErr to_py_err(ByType, const qubit::QubitsError& e) { return py::PyErr(PyExc_IndexError, e.message()); }

// The held alternative decides the exception, as the header lists by variant.
py::PyErr to_py_err(ByType, const qubit::PauliParseError& e) { return py_err_of_held(e); }

py::PyErr to_py_err(ByType, const qubit::LabelOverflow& e) {
  return py::PyErr(PyExc_OverflowError, e.message());
}

py::PyErr to_py_err(ByType, const qubit::DifferentQubits& e) {
  return py::PyErr(PyExc_ValueError, e.message());
}

py::PyErr to_py_err(ByType, const qubit::NonOrthogonalSubspace& e) {
  return py::PyErr(PyExc_ValueError, e.message());
}

py::PyErr to_py_err(ByType, const qubit::ProjectionError& e) { return py_err_of_held(e); }

}  // namespace tolvane::binding
