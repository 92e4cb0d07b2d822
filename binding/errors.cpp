/*
 * Defines the default converters declared in errors.hpp: an index past its container becomes
 * IndexError, and the other four errors become ValueError with the error's own text.
 */
#include "binding/errors.hpp"

namespace tolvane::binding {

py::PyErr to_py_err(ByType, const OutOfBounds& e) { return py::PyErr(PyExc_IndexError, e.message()); }

py::PyErr to_py_err(ByType, const BadParse& e) { return py::PyErr(PyExc_ValueError, e.text()); }

py::PyErr to_py_err(ByType, const Unrepresentable& e) { return py::PyErr(PyExc_ValueError, e.fmt()); }

py::PyErr to_py_err(ByType, const MapOutOfStep& e) { return py::PyErr(PyExc_ValueError, e.message()); }

py::PyErr to_py_err(ByType, const TermsError& e) { return py::PyErr(PyExc_ValueError, e.message()); }

}  // namespace tolvane::binding
