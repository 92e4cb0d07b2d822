#pragma once

// What the sparse-string classes share (Pauli strings, fermionic ladder
// strings, binary basis states): the constructor from a text that must hold
// exactly one part, len() of the strings, the text form as str() and repr(),
// the smallest register that holds every index the text named, and the
// copies. A class names its reader, its refusal text, its text form and its
// register-size method:
//
//   struct PauliSpringsClass : py::ClassInfo<"PauliSprings", "PauliSprings(s)", "...",
//                                            py::Subclass::Allowed, qubit::PauliSprings> {
//     static constexpr const char* kNotOnePart = "Springs object does not have exactly one part";
//     static constexpr py::Str kDefaultN = "default_n_qubit($self)";
//     static constexpr py::Str kDefaultNDoc = "...";
//     static auto parse(std::string_view text) { return qubit::parse_pauli_springs_one_part(text); }
//     static std::string fmt(const qubit::PauliSprings& s) { return s.fmt(); }
//     static const py::ClassBody& body() { return springs_body<PauliSpringsClass>(); }
//   };
//
// A class with members of its own joins the blocks itself:
//
//   py::ClassBody(nullptr, own_methods).with(springs_members<Cls>()).with(copy_members<Cls>())

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "binding/container/copy_methods.hpp"
#include "binding/errors.hpp"
#include "binding/py/py.hpp"

namespace tolvane::binding {

// None reads as the empty text, which holds no part and so is refused like a
// text with "*" parts.
template <class Cls>
typename Cls::Payload springs_from_text(std::optional<std::string> s) {
  std::optional<typename Cls::Payload> part = ok_or_raise(Cls::parse(s.value_or("")));
  if (!part) py::raise(PyExc_ValueError, Cls::kNotOnePart);
  return std::move(*part);
}

template <class Cls>
std::size_t springs_len(py::Ref<Cls> self) {
  return self->n_string();
}

template <class Cls>
std::string springs_text(py::Ref<Cls> self) {
  return Cls::fmt(*self);
}

// The highest index the text named plus one; 0 when it named none.
template <class Cls>
std::uint64_t springs_default_n(py::Ref<Cls> self) {
  const std::optional<std::uint16_t> max_mode = self->max_mode();
  return max_mode ? std::uint64_t{*max_mode} + 1 : 0;
}

template <class Cls>
py::Members springs_members() {
  static const PyType_Slot slots[] = {
      py::init<Cls, &springs_from_text<Cls>>(),
      py::len<&springs_len<Cls>>(),
      py::str<&springs_text<Cls>>(),
      py::repr<&springs_text<Cls>>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<Cls::kDefaultN, Cls::kDefaultNDoc, &springs_default_n<Cls>>(),
      py::end_methods,
  };
  return {slots, methods};
}

// The whole body of a sparse-string class with no members of its own.
template <class Cls>
const py::ClassBody& springs_body() {
  static const py::ClassBody body =
      py::ClassBody(nullptr).with(springs_members<Cls>()).with(copy_members<Cls>());
  return body;
}

}  // namespace tolvane::binding
