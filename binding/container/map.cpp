/*
 * Builds the Python class body for the component map: a no-argument constructor giving an empty
 * map, and len() returning its count.
 */
#include "binding/container/map.hpp"

namespace tolvane::binding {

const py::ClassBody& MapClass::body() {
  static const PyType_Slot slots[] = {
      py::init<MapClass, [] { return CmpntMap(); }>(),
      py::len<[](py::Ref<MapClass> self) { return self->count(); }>(),
      py::end_slots,
  };
  static const py::ClassBody body{slots};
  return body;
}

}  // namespace tolvane::binding
