#pragma once

// The Map class: a linear combination's component map as Python code holds it.

#include "binding/py/py.hpp"
#include "core/container/map.hpp"

namespace tolvane::binding {

// The component map of an array, kept by Python code beside the array and its
// coefficients; only the array and term methods change it.
struct MapClass
    : py::ClassInfo<"Map", "Map()", "A Map wrapper for Python.", py::Subclass::Allowed, CmpntMap> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
