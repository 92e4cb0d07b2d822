#pragma once

// `__copy__` and `__deepcopy__` of the classes whose payload is a plain value:
// both give a new instance holding a copy of the payload, as nothing inside it
// is shared. A member block: `py::ClassBody(...).with(copy_members<Cls>())`.

#include "binding/py/py.hpp"

namespace tolvane::binding {

template <class Cls>
py::New<Cls> copy(py::Ref<Cls> self) {
  return {*self};
}

template <class Cls>
py::New<Cls> deep_copy(py::Ref<Cls> self, py::Any) {
  return {*self};
}

template <class Cls>
py::Members copy_members() {
  static PyMethodDef methods[] = {
      py::method<"__copy__($self)", "Return shallow copy.", &copy<Cls>>(),
      py::method<"__deepcopy__($self, _memo)", "Return deep copy.", &deep_copy<Cls>>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
