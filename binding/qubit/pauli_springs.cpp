/*
 * Registers the Python class bodies for Pauli strings written as text. PauliSprings takes the
 * shared springs body built from its class info, while ManyPartPauliSprings gets its own body:
 * construction from text, len and str slots, and the shared copy members.
 */
#include "binding/qubit/pauli_springs.hpp"

#include <cstddef>
#include <optional>
#include <string>

#include "binding/container/copy_methods.hpp"
#include "binding/container/springs_class.hpp"
#include "binding/errors.hpp"

namespace tolvane::binding {

const py::ClassBody& PauliSpringsClass::body() { return springs_body<PauliSpringsClass>(); }

namespace {

using Parts = SpringsParts<qubit::PauliSprings>;

// Every part of the text, however many; none for an empty text.
Parts parts_from_text(std::optional<std::string> s) {
  // None is read as the empty string, and a parse failure is raised as a Python exception by
  // ok_or_raise.
  return ok_or_raise(qubit::parse_pauli_springs_parts(s.value_or("")));
}

std::size_t parts_len(py::Ref<ManyPartPauliSpringsClass> self) { return self->n_string(); }

std::string parts_text(py::Ref<ManyPartPauliSpringsClass> self) {
  return qubit::fmt_pauli_springs_parts(*self);
}

}  // namespace

const py::ClassBody& ManyPartPauliSpringsClass::body() {
  static const PyType_Slot slots[] = {
      py::init<ManyPartPauliSpringsClass, &parts_from_text>(),
      py::len<&parts_len>(),
      py::str<&parts_text>(),
      py::end_slots,
  };
  // Both statics are initialised on the first call and returned unchanged after that.
  static const py::ClassBody body = py::ClassBody(slots).with(copy_members<ManyPartPauliSpringsClass>());
  return body;
}

}  // namespace tolvane::binding
