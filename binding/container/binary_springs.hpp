#pragma once

#include "binding/py/py.hpp"
#include "core/cmpnt/state_springs.hpp"

namespace tolvane::binding {

// Binary basis states read from text, handed to the state arrays, which take
// their rows from it.
struct BinarySpringsClass
    : py::ClassInfo<"BinarySprings", "BinarySprings(s)", "Python wrapper for binary sparse strings",
                    py::Subclass::Allowed, StateSprings> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
