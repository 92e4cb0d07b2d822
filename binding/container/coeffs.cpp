/*
 * Defines the Python class bodies of the coefficient types Unity, Sign, ComplexSign and UnityVec.
 * These cover construction, multiplication, str and repr through the payload's fmt, and equality.
 * Each body also gets the members of copy_members. Every body() builds its slot and method tables
 * once, as function statics, and returns the same ClassBody on every call. new_complex_sign_object
 * wraps a raw phase byte as a Python ComplexSign.
 */
#include "binding/container/coeffs.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "binding/container/copy_methods.hpp"

namespace tolvane::binding {

namespace {

// The borrow mode passed to every richcompare below.
constexpr py::Borrow kExclusive = py::Borrow::Exclusive;

// The payload text; str and repr are the same function.
template <class Cls>
std::string text(py::Ref<Cls> self) {
  // Shared by str and repr, so both show the same text.
  return self->fmt();
}

}  // namespace

// Multiplying two Unity values gives Unity, in-place multiplication changes nothing, and any two
// Unity values compare equal.
const py::ClassBody& UnityClass::body() {
  // Static, so the table is built at the first call and stays valid behind the returned body.
  static const PyType_Slot slots[] = {
      py::init<UnityClass, [] { return Unity{}; }>(),
      py::binary<Py_nb_multiply, UnityClass, [](const Unity& a, const Unity& b) { return a * b; }>(),
      py::inplace<Py_nb_inplace_multiply, UnityClass, [](Unity&, const Unity&) {}>(),
      py::str<&text<UnityClass>>(),
      py::repr<&text<UnityClass>>(),
      py::richcompare<UnityClass, [](const Unity&, const Unity&) { return true; }, kExclusive>(),
      py::end_slots,
  };
  static const py::ClassBody body = py::ClassBody(slots).with(copy_members<UnityClass>());
  return body;
}

// Built from a bool; equality compares the neg flag alone.
const py::ClassBody& SignClass::body() {
  static const PyType_Slot slots[] = {
      py::init<SignClass, [](bool is_minus_one) { return Sign{is_minus_one}; }>(),
      py::binary<Py_nb_multiply, SignClass, [](const Sign& a, const Sign& b) { return a * b; }>(),
      py::inplace<Py_nb_inplace_multiply, SignClass, [](Sign& a, const Sign& b) { a = a * b; }>(),
      py::str<&text<SignClass>>(),
      py::repr<&text<SignClass>>(),
      py::richcompare<SignClass, [](const Sign& a, const Sign& b) { return a.neg == b.neg; }, kExclusive>(),
      py::end_slots,
  };
  // Returns the stored neg flag as is.
  static PyMethodDef methods[] = {
      py::method<"to_phase($self)", "Get the raw phase bool.",
                 [](py::Ref<SignClass> self) { return self->neg; }>(),
      py::end_methods,
  };
  static const py::ClassBody body = py::ClassBody(slots, methods).with(copy_members<SignClass>());
  return body;
}

// Built from the power of i as a byte, stored without reduction.
const py::ClassBody& ComplexSignClass::body() {
  static const PyType_Slot slots[] = {
      py::init<ComplexSignClass, [](std::uint8_t power_of_i) { return ComplexSign{power_of_i}; }>(),
      // The byte sum, wrapping at 256 and not reduced.
      py::binary<Py_nb_multiply, ComplexSignClass,
                 [](const ComplexSign& a, const ComplexSign& b) { return a * b; }>(),
      py::inplace<Py_nb_inplace_multiply, ComplexSignClass,
                  [](ComplexSign& a, const ComplexSign& b) { a = a * b; }>(),
      // The modulus is checked like the exponent and not used; the result is
      // reduced to 0..3.
      py::power<ComplexSignClass, [](const ComplexSign& a, std::int32_t exp,
                                     std::optional<std::int32_t>) { return a.pow(exp); }>(),
      py::str<&text<ComplexSignClass>>(),
      py::repr<&text<ComplexSignClass>>(),
      // The stored bytes, not their values: 4 and 0 both print "+1" but differ.
      py::richcompare<ComplexSignClass, [](const ComplexSign& a, const ComplexSign& b) { return a.k == b.k; },
                      kExclusive>(),
      py::end_slots,
  };
  // The byte as stored, not reduced, so a sign made from 4 gives 4.
  static PyMethodDef methods[] = {
      py::method<"to_phase($self)", "Get the raw phase byte.",
                 [](py::Ref<ComplexSignClass> self) { return self->k; }>(),
      py::end_methods,
  };
  static const py::ClassBody body = py::ClassBody(slots, methods).with(copy_members<ComplexSignClass>());
  return body;
}

// With no argument the vector is empty (value_or(0)); with n it holds n elements from zeros. It
// has no multiply or comparison slot.
const py::ClassBody& UnityVecClass::body() {
  static const PyType_Slot slots[] = {
      py::init<UnityVecClass, [](std::optional<std::uint64_t>
                                     n_element) { return UnityVec::zeros(n_element.value_or(0)); }>(),
      py::str<&text<UnityVecClass>>(),
      py::repr<&text<UnityVecClass>>(),
      py::end_slots,
  };
  static const py::ClassBody body = py::ClassBody(slots).with(copy_members<UnityVecClass>());
  return body;
}

// k is stored as given, so objects made from 5 and from 1 compare unequal under the byte equality
// above.
py::Object new_complex_sign_object(std::uint8_t k) { return py::make<ComplexSignClass>(ComplexSign{k}); }

}  // namespace tolvane::binding
