#include "binding/qubit/clifford.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "binding/container/copy_methods.hpp"

namespace tolvane::binding {

namespace {

using qubit::CliffordGateOp;
using GateList = qubit::CliffordGateList;
using Self = py::Ref<CliffordGateListClass>;
using SelfMut = py::RefMut<CliffordGateListClass>;

py::PyErr distinct_pair_to_value_error(std::uint64_t position) {
  return py::PyErr(PyExc_ValueError, "Value " + std::to_string(position) +
                                         " is both elements of what is supposed to be a distinct pair.");
}

// Checked before the list changes, so a refused gate leaves it as it was.
CliffordGateOp cx_gate(std::uint64_t control, std::uint64_t target) {
  if (control == target) py::raise(distinct_pair_to_value_error(control));
  return CliffordGateOp::cx(control, target);
}

GateList construct() { return {}; }

void push_h(SelfMut self, std::uint64_t i_qubit) { self->push_back(CliffordGateOp::h(i_qubit)); }

void push_s(SelfMut self, std::uint64_t i_qubit) { self->push_back(CliffordGateOp::s(i_qubit)); }

void push_cx(SelfMut self, std::uint64_t i_control, std::uint64_t i_target) {
  self->push_back(cx_gate(i_control, i_target));
}

void pop(SelfMut self) {
  if (!self->empty()) self->pop_back();
}

std::size_t length(Self self) { return self->size(); }

std::string text(Self self) { return qubit::fmt_clifford_gates(*self); }

// ---- from_iterable --------------------------------------------------------------------------------

// Element `i` of a tuple converted, or nullopt when it does not fit the form
// being tried: a TypeError, OverflowError or ValueError of its conversion is
// dropped. Anything else (an interrupt, MemoryError, a borrow conflict)
// passes on unchanged.
template <class T>
std::optional<T> element(PyObject* tuple, Py_ssize_t i) {
  PyObject* el = PyTuple_GetItem(tuple, i);  // borrowed: a tuple's items stay while it lives
  if (el == nullptr) throw py::ErrorAlreadySet{};
  try {
    return py::convert<T>(el);
  } catch (const py::ErrorAlreadySet&) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError) && !PyErr_ExceptionMatches(PyExc_OverflowError) &&
        !PyErr_ExceptionMatches(PyExc_ValueError))
      throw;
    PyErr_Clear();
    return std::nullopt;
  }
}

// An item of the form (kind, position) or (kind, control, target).
struct GateItem {
  qubit::CliffordGate kind;
  std::uint64_t a = 0;
  std::uint64_t b = 0;
};

// The item read as a tuple of a kind and `n_position` positions (tuple
// subclasses included; a list is not a gate), or nullopt when it is not one.
std::optional<GateItem> read_item(PyObject* item, Py_ssize_t n_position) {
  if (!PyTuple_Check(item) || PyTuple_Size(item) != n_position + 1) return std::nullopt;
  const auto kind = element<py::Clone<CliffordGateClass>>(item, 0);
  if (!kind) return std::nullopt;
  GateItem out{static_cast<qubit::CliffordGate>(kind->value)};
  for (Py_ssize_t i = 0; i < n_position; ++i) {
    const auto position = element<std::uint64_t>(item, i + 1);
    if (!position) return std::nullopt;
    (i == 0 ? out.a : out.b) = *position;
  }
  return out;
}

CliffordGateOp gate_of(PyObject* item) {
  if (const auto one = read_item(item, 1)) {
    if (one->kind == qubit::CliffordGate::CX)
      py::raise(PyExc_ValueError, "CX gate requires two qubit indices (control, target), only one given.");
    return one->kind == qubit::CliffordGate::H ? CliffordGateOp::h(one->a) : CliffordGateOp::s(one->a);
  }
  if (const auto two = read_item(item, 2)) {
    if (two->kind == qubit::CliffordGate::H)
      py::raise(PyExc_ValueError, "H gate requires only one qubit index, two given.");
    if (two->kind == qubit::CliffordGate::S)
      py::raise(PyExc_ValueError, "S gate requires only one qubit index, two given.");
    return cx_gate(two->a, two->b);
  }
  py::raise(PyExc_ValueError, "Iterator item cannot be interpreted as a Clifford gate.");
}

py::New<CliffordGateListClass> from_iterable(py::Any iterable) {
  py::Object it = py::check(PyObject_GetIter(iterable.obj));
  GateList gates;
  while (PyObject* raw = PyIter_Next(it.get())) {
    const py::Object item = py::Object::steal(raw);
    gates.push_back(gate_of(item.get()));
  }
  if (PyErr_Occurred()) throw py::ErrorAlreadySet{};
  return {std::move(gates)};
}

}  // namespace

const py::ClassBody& CliffordGateListClass::body() {
  static const PyType_Slot slots[] = {
      py::init<CliffordGateListClass, &construct>(),
      py::len<&length>(),
      py::str<&text>(),
      py::repr<&text>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<"from_iterable(iterable)",
                 "Create a new list of Clifford gates from an iterator over tuples e.g.\n"
                 "`(S, 0), (H, 1), (CX, 3, 2), (S, 1)`",
                 &from_iterable>(),
      py::method<"push_h($self, i_qubit)", "Push a Hadamard gate to the end of this vector of Clifford gates.",
                 &push_h>(),
      py::method<"push_s($self, i_qubit)", "Push a phase gate to the end of this vector of Clifford gates.",
                 &push_s>(),
      py::method<"push_cx($self, i_control, i_target)",
                 "Push a CNOT gate to the end of this vector of Clifford gates.", &push_cx>(),
      py::method<"pop($self)", "Remove the last-pushed gate if this vector is non-empty.", &pop>(),
      py::end_methods,
  };
  static const py::ClassBody body = py::ClassBody(slots, methods).with(copy_members<CliffordGateListClass>());
  return body;
}

}  // namespace tolvane::binding
