#pragma once

// Test-only access to how normal ordering claims room for its terms.

#include "binding/py/py.hpp"

namespace tolvane::testing {

struct OrderingHooksPayload {};

struct OrderingHooksClass : py::ClassInfo<"OrderingHooks", "", "Normal ordering with its claims of room counted.",
                                          py::Subclass::Refused, OrderingHooksPayload> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::testing
