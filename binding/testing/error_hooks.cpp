#include "binding/testing/error_hooks.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "binding/qubit/errors.hpp"
#include "core/qubit/mode.hpp"

namespace tolvane::testing {

namespace {

using qubit::PauliParseError;
using qubit::Qubits;

// Each hook reaches its error through the core operation that gives it, so
// the test sees the real error value, not one built by hand.
void qubits_from_inds(std::vector<std::uint64_t> labels) {
  (void)binding::ok_or_raise(Qubits::from_inds(std::move(labels)));
}

void qubits_relabel(std::uint64_t current, std::uint64_t next) {
  binding::ok_or_raise(qubit::check_relabel(Qubits(Qubits::Count{current}), Qubits(Qubits::Count{next})));
}

void pauli_parse(std::string kind, std::string text) {
  if (kind == "bad_parse") {
    binding::ok_or_raise(Result<Unit, PauliParseError>(err(PauliParseError(BadParse(text)))));
  } else if (kind == "mode_bounds") {
    binding::ok_or_raise(
        Result<Unit, PauliParseError>(err(PauliParseError(OutOfBounds{text.size(), 2, IndexKind::Mode}))));
  } else {
    binding::ok_or_raise(
        Result<Unit, PauliParseError>(err(PauliParseError(Unrepresentable(text, "string_view", "Sign")))));
  }
}

void different_qubits() {
  binding::ok_or_raise(qubit::same_qubits(Qubits(Qubits::Count{2}), Qubits(Qubits::Count{3})));
}

void non_orthogonal() {
  binding::ok_or_raise(Result<Unit, qubit::NonOrthogonalSubspace>(err(qubit::NonOrthogonalSubspace{})));
}

// A converter named at the call replaces the default one of the error's type.
void index_as_value_error() {
  binding::ok_or_raise(Result<Unit, OutOfBounds>(err(OutOfBounds{7, 3, IndexKind::Cmpnt})),
                       [](const OutOfBounds& e) { return py::PyErr(PyExc_ValueError, e.message()); });
}

}  // namespace

const py::ClassBody& ErrorHooksClass::body() {
  static PyMethodDef methods[] = {
      py::method<"qubits_from_inds(labels)", "", &qubits_from_inds>(),
      py::method<"qubits_relabel(current, next)", "", &qubits_relabel>(),
      py::method<"pauli_parse(kind, text)", "", &pauli_parse>(),
      py::method<"different_qubits()", "", &different_qubits>(),
      py::method<"non_orthogonal()", "", &non_orthogonal>(),
      py::method<"index_as_value_error()", "", &index_as_value_error>(),
      py::end_methods,
  };
  static const py::ClassBody body{nullptr, methods};
  return body;
}

}  // namespace tolvane::testing
