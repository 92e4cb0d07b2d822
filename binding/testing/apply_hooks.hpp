#pragma once

// Test-only access to the application of operators to states with the
// output's look-up forced (the map or the dense table of basis states), on
// plain data: one word per row.

#include "binding/py/py.hpp"

namespace tolvane::testing {

struct ApplyHooksPayload {};

struct ApplyHooksClass : py::ClassInfo<"ApplyHooks", "", "Operators applied to states on a forced path.",
                                       py::Subclass::Refused, ApplyHooksPayload> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::testing
