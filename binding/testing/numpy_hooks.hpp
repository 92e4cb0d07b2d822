#pragma once

// Test-only access to what the module itself never hands to Python: the
// classes Unity and UnityVec, and NumPy arrays made by the bridge (which the
// array classes use for their dense results).

#include "binding/py/py.hpp"

namespace tolvane::testing {

struct NoPayload {};

struct NumpyHooksClass
    : py::ClassInfo<"NumpyHooks", "", "Arrays made by the NumPy bridge.", py::Subclass::Refused, NoPayload> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::testing
