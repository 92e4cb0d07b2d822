#pragma once

// The Qubits class: the qubit register.

#include "binding/py/py.hpp"
#include "core/qubit/mode.hpp"

namespace tolvane::binding {

// The qubit register of every qubit-based value.
struct QubitsClass
    : py::ClassInfo<"Qubits", "",
                    "Python wrapper for Qubits, which can either take the form of a vector of modes\n"
                    "or simply a number of modes",
                    py::Subclass::Refused, qubit::Qubits> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
