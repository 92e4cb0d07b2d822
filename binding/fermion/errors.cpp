/*
 * Defines the fermion and mapper converters declared in the header. Plain errors become ValueError
 * or OverflowError with their message, and the variant errors hand off to the converter of
 * whichever error they hold.
 */
#include "binding/fermion/errors.hpp"

#include <string>
#include <variant>

#include "binding/utils.hpp"

namespace tolvane::binding {

namespace {

// Both helpers accept any error with a message() method, so one definition serves every plain
// error below.
py::PyErr value_error(const auto& e) { return py::PyErr(PyExc_ValueError, e.message()); }
py::PyErr overflow_error(const auto& e) { return py::PyErr(PyExc_OverflowError, e.message()); }

}  // namespace

py::PyErr to_py_err(ByType, const fermion::DifferentSpaces& e) { return value_error(e); }
py::PyErr to_py_err(ByType, const fermion::ModeCountOverflow& e) { return overflow_error(e); }
py::PyErr to_py_err(ByType, const fermion::SizeOverflow& e) { return overflow_error(e); }
py::PyErr to_py_err(ByType, const fermion::ModeOutOfBounds& e) { return value_error(e); }
py::PyErr to_py_err(ByType, const fermion::LadderOpsError& e) { return py_err_of_held(e); }
py::PyErr to_py_err(ByType, const fermion::GeneralMulError& e) { return py_err_of_held(e); }

py::PyErr to_py_err(ByType, const mappings::ModeOrderingError& e) { return value_error(e); }
py::PyErr to_py_err(ByType, const mappings::ProductTooLong& e) { return value_error(e); }
py::PyErr to_py_err(ByType, const mappings::ModeCountMismatch& e) { return value_error(e); }
py::PyErr to_py_err(ByType, const mappings::MapProductError& e) { return py_err_of_held(e); }
// The index was given from Python, so it is told as any index Python code
// gives is.
py::PyErr to_py_err(ByType, const mappings::MapStateError& e) {
  // A held OutOfBounds goes to element_index_error, with its index as text plus the length; any
  // other held error uses its own default converter.
  if (const auto* index = std::get_if<OutOfBounds>(&e.v))
    return element_index_error(std::to_string(index->index), index->len);
  return py_err_of_held(e);
}

}  // namespace tolvane::binding
