#pragma once

// Core errors raised as Python exceptions.
//
// Every core error type has one default converter, an overload
//   py::PyErr to_py_err(ByType, const E& e);
// in namespace tolvane::binding, declared by the error's domain beside the
// classes that raise it:
//   binding/errors.hpp        OutOfBounds, BadParse, Unrepresentable, MapOutOfStep,
//                             TermsError (core/errors.hpp)
//   binding/qubit/errors.hpp  the qubit errors (core/qubit/errors.hpp)
//   binding/fermion/errors.hpp the fermion and mapper errors (core/fermion/errors.hpp,
//                             core/mappings/errors.hpp)
// `ok_or_raise(result)` raises the error of a failed result through the
// overload of its type, so a call site names no converter:
//   list.cmpnt_set_pauli(i, j, code) fails with OutOfBounds -> IndexError:
//   ok_or_raise(self->cmpnt_set_pauli(i, j, code));
// A call that must raise another exception than its error's default names
// its converter, any callable from the error to a py::PyErr:
//   ok_or_raise(r, [](const OutOfBounds& e) { return py::PyErr(PyExc_ValueError, e.message()); });
//
// A new domain adds binding/<domain>/errors.hpp declaring its overloads (and
// a .cpp defining them); the file that raises its errors includes it. The
// `ByType` tag lets argument-dependent lookup find overloads declared after
// `ok_or_raise` itself; a missing overload is a compile error at the call.

#include <utility>
#include <variant>

#include "binding/py/base.hpp"
#include "core/errors.hpp"
#include "core/utils/result.hpp"

namespace tolvane::binding {

// Selects the default converters; see above.
struct ByType {};

// An index past its container: IndexError.
py::PyErr to_py_err(ByType, const OutOfBounds& e);
// Bad text: ValueError "Bad parse: ...".
py::PyErr to_py_err(ByType, const BadParse& e);
// A value a coefficient kind cannot hold: ValueError.
py::PyErr to_py_err(ByType, const Unrepresentable& e);
// A map that cannot be in step with its array: ValueError.
py::PyErr to_py_err(ByType, const MapOutOfStep& e);
// Operands the term functions refuse: ValueError.
py::PyErr to_py_err(ByType, const TermsError& e);

// The exception that `e` raises by default.
template <class E>
py::PyErr py_err_of(const E& e) {
  return to_py_err(ByType{}, e);
}

// The exception of the error that a variant of errors (a type with the
// std::variant `v`) holds, by that error's default converter.
template <class V>
py::PyErr py_err_of_held(const V& e) {
  return std::visit([](const auto& held) { return py_err_of(held); }, e.v);
}

// The value of `r`, or its error raised: a Python exception as it is, a core
// error through the default converter of its type or through `convert`.
template <class T>
T ok_or_raise(Result<T, py::PyErr>&& r) {
  if (!r.ok()) py::raise(r.error());
  return std::move(r).value();
}
template <class T, class E>
T ok_or_raise(Result<T, E>&& r) {
  if (!r.ok()) py::raise(py_err_of(r.error()));
  return std::move(r).value();
}
template <class T, class E, class Convert>
T ok_or_raise(Result<T, E>&& r, Convert&& convert) {
  if (!r.ok()) py::raise(convert(r.error()));
  return std::move(r).value();
}

}  // namespace tolvane::binding
