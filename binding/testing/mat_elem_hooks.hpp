#pragma once

// Test-only access to the matrix elements and subspace projections with the
// path forced ("plain", "fast", or "auto" for the module's own choice), so
// that tests can compare the connected-pairs walk with the plain pair loop
// bit for bit. Operators and states come as plain words, one per row
// (registers of at most 64 qubits or modes).

#include "binding/py/py.hpp"

namespace tolvane::testing {

struct MatElemHooksPayload {};

struct MatElemHooksClass : py::ClassInfo<"MatElemHooks", "", "Matrix elements by a forced path.",
                                         py::Subclass::Refused, MatElemHooksPayload> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::testing
