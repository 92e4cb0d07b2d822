#pragma once

// The QubitStateArray class: computational basis states.

#include "binding/py/py.hpp"
#include "core/qubit/state/cmpnt_list.hpp"

namespace tolvane::binding {

// An ordered array of computational basis states on one qubit register: the
// component array of every qubit state kept by Python code.
struct QubitStateArrayClass : py::ClassInfo<"QubitStateArray", "QubitStateArray(qubits=None, springs=None)",
                                            "A list of computational basis state strings",
                                            py::Subclass::Allowed, qubit::QubitStateList> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
