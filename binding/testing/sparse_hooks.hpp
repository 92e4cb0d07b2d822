#pragma once

// Test-only access to the hand-over of sparse matrices to SciPy, which the
// Pauli array class will use for its sparse results.

#include "binding/py/py.hpp"

namespace tolvane::testing {

struct SparseHooksPayload {};

struct SparseHooksClass : py::ClassInfo<"SparseHooks", "", "Sparse matrices handed to SciPy.",
                                        py::Subclass::Refused, SparseHooksPayload> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::testing
