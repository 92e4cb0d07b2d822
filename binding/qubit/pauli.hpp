#pragma once

// The QubitPauliArray class; its methods are split over pauli_cmpnt,
// pauli_lincomb and pauli_clifford.

#include "binding/py/py.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"

namespace tolvane::binding {

// An ordered array of Pauli strings on one qubit register: the component
// array of every Pauli linear combination kept by Python code.
struct QubitPauliArrayClass
    : py::ClassInfo<"QubitPauliArray", "QubitPauliArray(qubits=None, springs=None)",
                    "A list of Pauli strings", py::Subclass::Allowed, qubit::CmpntList> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
