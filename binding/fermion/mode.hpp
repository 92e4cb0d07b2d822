#pragma once

// The Modes class: the fermionic mode register.

#include "binding/py/py.hpp"
#include "core/fermion/mode.hpp"

namespace tolvane::binding {

// The fermionic mode register of every fermionic array.
struct ModesClass : py::ClassInfo<"Modes", "", "Python wrapper for fermionic mode spaces.",
                                  py::Subclass::Refused, fermion::Modes> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
