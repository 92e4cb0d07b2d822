/*
 * Builds the Python class body of QubitStateArray. The qubit-specific methods defined here
 * (relabel, standardize and in-place Pauli multiplication) and the qubits getter are joined with
 * shared method families for states, component selection, maps, the array protocol and terms.
 * QubitStateTraits feeds the state family, and StateArrayTraits feeds the other four. Each traits
 * type tells its families how registers are compared and which error to raise when they differ.
 */
#include "binding/qubit/state.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "binding/container/array_protocol.hpp"
#include "binding/container/array_traits.hpp"
#include "binding/container/binary_springs.hpp"
#include "binding/container/cmpnt_selection.hpp"
#include "binding/container/coeffs.hpp"
#include "binding/container/map_methods.hpp"
#include "binding/container/state_methods.hpp"
#include "binding/container/term_methods.hpp"
#include "binding/qubit/errors.hpp"
#include "binding/qubit/mode.hpp"
#include "binding/qubit/pauli.hpp"
#include "core/qubit/state/lincomb.hpp"

namespace tolvane::binding {

namespace {

using qubit::QubitStateList;
using SelfMut = py::RefMut<QubitStateArrayClass>;

struct QubitStateTraits {
  using Class = QubitStateArrayClass;
  using List = QubitStateList;
  static constexpr StateDocs kDocs = StateDocs::QubitStates;
  static constexpr py::Str kPosition = "i_qubit";
  // Two arrays share a space only when their qubit registers compare equal. On a mismatch the
  // families raise the Python error converted from DifferentQubits.
  static bool same_space(const List& a, const List& b) { return a.qubits().eq(b.qubits()); }
  static py::PyErr different_spaces() { return py_err_of(qubit::DifferentQubits{}); }
};

// The getter wraps the array's register in a new Qubits object.
py::New<QubitsClass> get_qubits(py::Ref<QubitStateArrayClass> self) { return {self->qubits()}; }

// The rows stay; position j now stands for the new register's j-th label.
void relabel(SelfMut self, py::Clone<QubitsClass> qubits) {
  // The register is moved into the core call, and a refused relabel is raised as a Python
  // exception.
  ok_or_raise(self->relabel(std::move(qubits.value)));
}

// A label at or past n_qubit has no place on the new register: IndexError,
// with nothing changed.
void standardize(SelfMut self, std::uint64_t n_qubit) { *self = ok_or_raise(self->standardized(n_qubit)); }

// P|b> = i^k |b ^ x>: the state becomes b ^ x and i^k comes back. Both
// indices are looked at before the registers.
py::New<ComplexSignClass> cmpnt_pauli_string_imul(SelfMut self, std::int64_t index,
                                                  py::Ref<QubitPauliArrayClass> paulis,
                                                  std::int64_t i_pauli) {
  const std::size_t s = at(index, self->len());
  const std::size_t p = at(i_pauli, paulis->len());
  // The multiplication runs only once both arrays sit on one register. Otherwise DifferentQubits
  // is raised before the state is touched.
  ok_or_raise(qubit::same_qubits(*self, *paulis));
  // The phase the core returns is wrapped as a new ComplexSign object.
  return {ComplexSign{self->cmpnt_pauli_string_imul(s, *paulis, p)}};
}

constexpr py::Str kStandardizeDoc =
    "Physically reorder contents so that the qubits on which `self` is based are a simple count "
    "from 0 in the standard register.";

}  // namespace

// What the shared method families need of the class.
using StateArrayTraits =
    RowArrayTraits<QubitStateArrayClass, RowTermKind<QubitStateList, &QubitStateList::qubits>,
                   qubit::DifferentQubits, ArrayDocs::QubitStates>;

// Built once. Each with() call adds one shared family's members to the slots, methods and getter
// listed here.
const py::ClassBody& QubitStateArrayClass::body() {
  static const PyType_Slot slots[] = {
      py::init<QubitStateArrayClass, &state_methods::construct<QubitStateList, QubitsClass>>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<"relabel($self, qubits)", "Redefine the virtual register on which `self` is based.",
                 &relabel>(),
      py::method<"standardize($self, n_qubit)", kStandardizeDoc, &standardize>(),
      py::method<"cmpnt_pauli_string_imul($self, index, paulis, i_pauli)",
                 "Multiply in-place by a Pauli string and return the associated ComplexSign phase.",
                 &cmpnt_pauli_string_imul>(),
      py::end_methods,
  };
  static PyGetSetDef getset[] = {
      py::getter<"qubits", &get_qubits, "Get the qubit space on which this term is based.">(),
      py::end_getset,
  };
  static const py::ClassBody body = py::ClassBody(slots, methods, getset)
                                        .with(state_members<QubitStateTraits>())
                                        .with(selection_members<StateArrayTraits>())
                                        .with(map_members<StateArrayTraits>())
                                        .with(protocol_members<StateArrayTraits>())
                                        .with(term_members<StateArrayTraits>());
  return body;
}

}  // namespace tolvane::binding
