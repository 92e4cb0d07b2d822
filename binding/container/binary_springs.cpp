#include "binding/container/binary_springs.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "binding/container/copy_methods.hpp"
#include "binding/utils.hpp"

namespace tolvane::binding {

namespace {

// None reads as the empty text, which holds no part and so is refused like
// a text with "*" parts.
StateSprings construct(std::optional<std::string> s) {
  std::optional<StateSprings> part = ok_or_raise(parse_state_springs_one_part(s.value_or("")));
  if (!part) py::raise(PyExc_ValueError, "Binary springs object does not have exactly one part");
  return std::move(*part);
}

std::size_t length(py::Ref<BinarySpringsClass> self) { return self->n_string(); }

// Positions holding 0 count: the register must reach every position named.
std::uint64_t default_n_qubit(py::Ref<BinarySpringsClass> self) {
  const std::optional<std::uint16_t> max_mode = self->max_mode();
  return max_mode ? std::uint64_t{*max_mode} + 1 : 0;
}

std::string text(py::Ref<BinarySpringsClass> self) { return StateSprings::fmt(*self); }

}  // namespace

const py::ClassBody& BinarySpringsClass::body() {
  static const PyType_Slot slots[] = {
      py::init<BinarySpringsClass, &construct>(),
      py::len<&length>(),
      py::str<&text>(),
      py::repr<&text>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<"default_n_qubit($self)",
                 "Number of modes required in the smallest space that can contain this spring.",
                 &default_n_qubit>(),
      py::end_methods,
  };
  static const py::ClassBody body = py::ClassBody(slots, methods).with(copy_members<BinarySpringsClass>());
  return body;
}

}  // namespace tolvane::binding
