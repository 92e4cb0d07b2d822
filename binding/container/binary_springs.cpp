/*
 * Gives BinarySprings its class body, the shared springs body built for this class.
 */
#include "binding/container/binary_springs.hpp"

#include "binding/container/springs_class.hpp"

namespace tolvane::binding {

const py::ClassBody& BinarySpringsClass::body() { return springs_body<BinarySpringsClass>(); }

}  // namespace tolvane::binding
