#pragma once

// The object protocol of the component arrays: len(), == and != (no hash, so
// arrays are unhashable), `same_as`, `resize` and `append_clear`. The last two
// change the component count alone; a map or coefficient vector kept beside
// the array describes the old count until the caller updates it. One member
// block for every array class, over its traits (array_traits.hpp).

#include <cstddef>
#include <cstdint>

#include "binding/container/array_traits.hpp"
#include "binding/py/py.hpp"

namespace tolvane::binding {

namespace families {

template <class T>
std::size_t length(py::Ref<typename T::Class> self) {
  return self->len();
}

template <class T>
bool payload_eq(const typename T::List& a, const typename T::List& b) {
  return T::eq(a, b);
}

// The very object, not equal contents.
template <class T>
bool same_as(py::Ref<typename T::Class> self, py::Ref<typename T::Class> other) {
  return self.object() == other.object();
}

// A count whose storage cannot be had raises MemoryError with the array as
// it was.
template <class T>
void resize(py::RefMut<typename T::Class> self, std::uint64_t n) {
  T::resize(*self, n);
}

template <class T>
void append_clear(py::RefMut<typename T::Class> self) {
  T::append_clear(*self);
}

}  // namespace families

template <class T>
py::Members protocol_members() {
  constexpr auto kDocs = static_cast<std::size_t>(T::kDocs);
  static const PyType_Slot slots[] = {
      py::len<&families::length<T>>(),
      py::richcompare<typename T::Class, &families::payload_eq<T>, py::Borrow::Shared, py::SameObject::Equal>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<"same_as($self, other)",
                 py::pick_doc<kDocs, "Return whether the two instances are the same.",
                              "Return whether the two instances are the same.",
                              "Return whether the two instances are the same.">(),
                 &families::same_as<T>>(),
      py::method<"resize($self, n)",
                 py::pick_doc<kDocs,
                              "Set the number of Pauli strings in `self`.\n"
                              "Erases elements if the new size is less than the current size.",
                              "Set the number of computational basis strings in `self`.\n"
                              "Erases elements if the new size is less than the current size.",
                              "Set the number of occupation-number basis strings in `self`.">(),
                 &families::resize<T>>(),
      py::method<"append_clear($self)",
                 py::pick_doc<kDocs, "Append an identity string to the end of `self`", "",
                              "Append a vacuum state string to the end of `self`.">(),
                 &families::append_clear<T>>(),
      py::end_methods,
  };
  return {slots, methods};
}

}  // namespace tolvane::binding
