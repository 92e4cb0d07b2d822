#pragma once

// What the register classes (Qubits, Modes) share: no constructor (their
// objects come from static constructors and from the arrays' getters), len()
// of the number of positions, which from 2^63 on is no Python length and
// raises OverflowError, and == by the register's structural equality; no
// text form and no hash. A member block:
//
//   py::ClassBody(nullptr, methods).with(register_members<QubitsClass>())
//
// and the constructor from the dimension of the space its basis states span:
//
//   py::method<"from_hilbert_space_dim(n)", "...",
//              &register_from_dim<QubitsClass, "Hilbert space dimension must be non-zero",
//                                 &qubit::Qubits::from_hilbert_space_dim>>()

#include <cstdint>

#include "binding/py/py.hpp"

namespace tolvane::binding {

template <class Cls>
std::uint64_t register_len(py::Ref<Cls> self) {
  return self->len();
}

template <class Cls>
bool register_eq(const typename Cls::Payload& a, const typename Cls::Payload& b) {
  return a.eq(b);
}

template <class Cls>
py::Members register_members() {
  static const PyType_Slot slots[] = {
      py::len<&register_len<Cls>>(),
      py::richcompare<Cls, &register_eq<Cls>>(),
      py::end_slots,
  };
  return {slots};
}

// The fewest positions whose basis states span `n` states; a dimension of 0
// is refused with ValueError `ZeroDim`.
template <class Cls, py::Str ZeroDim, auto FromDim>
py::New<Cls> register_from_dim(std::uint64_t n) {
  if (n == 0) py::raise(PyExc_ValueError, ZeroDim.view());
  return {FromDim(n)};
}

}  // namespace tolvane::binding
