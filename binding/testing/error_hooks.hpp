#pragma once

// Test-only access to the error converters whose classes are not exposed yet.

#include "binding/py/py.hpp"

namespace tolvane::testing {

struct ErrorHooksPayload {};

struct ErrorHooksClass : py::ClassInfo<"ErrorHooks", "", "Core errors raised through their converters.",
                                       py::Subclass::Refused, ErrorHooksPayload> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::testing
