#pragma once

// The one-byte enumeration classes (PauliMatrix, SymplecticPart and
// CliffordGate): no constructor, the named values as class attributes made
// once when the class object is built, and int() of the code. A class lists
// its names in code order and gives its text form:
//
//   struct SymplecticPartClass : py::ClassInfo<"SymplecticPart", "", "...", py::Subclass::Refused,
//                                              std::uint8_t> {
//     static constexpr EnumForm kForm = EnumForm::Value;
//     static constexpr const char* kNames[] = {"X", "Z"};
//     static std::string text(std::uint8_t code) { return qubit::SymplecticPart::fmt(code); }
//     static const py::ClassBody& body() { return enum_body<SymplecticPartClass>(); }
//   };
//
// A value enumeration is a plain value: methods of the module return new
// objects holding a code, so its objects compare by code with ==, copy, show
// their text as str() and repr(), and the class has ALL, one list of new
// objects for every code. A kind enumeration has only its named objects:
// repr() alone, and identity for == and hash.

#include <cstdint>
#include <iterator>
#include <string>

#include "binding/container/copy_methods.hpp"
#include "binding/py/py.hpp"

namespace tolvane::binding {

enum class EnumForm { Value, Kind };

template <class Cls>
std::uint8_t enum_code(py::Ref<Cls> self) {
  return *self;
}

template <class Cls>
std::string enum_text(py::Ref<Cls> self) {
  return Cls::text(*self);
}

inline bool same_code(const std::uint8_t& a, const std::uint8_t& b) { return a == b; }

template <class Cls>
void enum_attrs(PyObject* type) {
  constexpr std::size_t n = std::size(Cls::kNames);
  for (std::size_t c = 0; c < n; ++c)
    py::set_class_attr(type, Cls::kNames[c], py::make<Cls>(static_cast<std::uint8_t>(c)).get());
  if constexpr (Cls::kForm == EnumForm::Value) {
    py::Object all = py::check(PyList_New(static_cast<Py_ssize_t>(n)));
    for (std::size_t c = 0; c < n; ++c)
      PyList_SetItem(all.get(), static_cast<Py_ssize_t>(c),
                     py::make<Cls>(static_cast<std::uint8_t>(c)).release());
    py::set_class_attr(type, "ALL", all.get());
  }
}

template <class Cls>
const py::ClassBody& enum_body() {
  if constexpr (Cls::kForm == EnumForm::Value) {
    static const PyType_Slot slots[] = {
        py::to_int<&enum_code<Cls>>(),
        py::str<&enum_text<Cls>>(),
        py::repr<&enum_text<Cls>>(),
        py::richcompare<Cls, &same_code>(),
        py::end_slots,
    };
    static const py::ClassBody body =
        py::ClassBody(slots, nullptr, nullptr, &enum_attrs<Cls>).with(copy_members<Cls>());
    return body;
  } else {
    static const PyType_Slot slots[] = {
        py::to_int<&enum_code<Cls>>(),
        py::repr<&enum_text<Cls>>(),
        py::end_slots,
    };
    static const py::ClassBody body(slots, nullptr, nullptr, &enum_attrs<Cls>);
    return body;
  }
}

}  // namespace tolvane::binding
