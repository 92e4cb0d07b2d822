/*
 * Python constructors for the Qubits register. Each turns its arguments into a core Qubits value,
 * and a core error is raised through ok_or_raise with the converters from errors.hpp. The shared
 * register members are added to the class body.
 */
#include "binding/qubit/mode.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "binding/container/register_class.hpp"
#include "binding/qubit/errors.hpp"

namespace tolvane::binding {

namespace {

using qubit::Qubits;

// Building from a count has no failure case, so no error check is made.
py::New<QubitsClass> from_count(std::uint64_t n) { return {Qubits::Count{n}}; }

// Count for offset 0, else Range; labels past 2^64 - 1 raise OverflowError.
py::New<QubitsClass> from_offset(std::uint64_t i, std::uint64_t n) {
  return {ok_or_raise(Qubits::from_offset(i, n))};
}

py::New<QubitsClass> from_inds(std::vector<std::uint64_t> inds) {
  // The labels vector is moved into the register; a failure is raised as its error type's
  // converter picks.
  return {ok_or_raise(Qubits::from_inds(std::move(inds)))};
}

}  // namespace

const py::ClassBody& QubitsClass::body() {
  static PyMethodDef methods[] = {
      py::method<"from_count(n)", "Create using the first n modes of the default register.", &from_count>(),
      py::method<"from_offset(i, n)", "Create using the modes i to i+n of the default register.",
                 &from_offset>(),
      py::method<"from_inds(inds)", "Create using the modes indexed.", &from_inds>(),
      py::method<"from_hilbert_space_dim(n)",
                 "Create by taking the ceiling of the log2 of the size of the hilbert space",
                 &register_from_dim<QubitsClass, "Hilbert space dimension must be non-zero",
                                    &Qubits::from_hilbert_space_dim>>(),
      py::end_methods,
  };
  // The body is built once and then shared by every later call.
  static const py::ClassBody body = py::ClassBody(nullptr, methods).with(register_members<QubitsClass>());
  return body;
}

}  // namespace tolvane::binding
