#include "binding/qubit/pauli.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "binding/container/array_protocol.hpp"
#include "binding/container/array_traits.hpp"
#include "binding/container/cmpnt_selection.hpp"
#include "binding/container/coeffs.hpp"
#include "binding/container/map_methods.hpp"
#include "binding/container/term_methods.hpp"
#include "binding/qubit/errors.hpp"
#include "binding/qubit/mode.hpp"
#include "binding/qubit/pauli_clifford.hpp"
#include "binding/qubit/pauli_cmpnt.hpp"
#include "binding/qubit/pauli_lincomb.hpp"
#include "binding/qubit/pauli_springs.hpp"
#include "core/qubit/pauli/cmpnt_major/file.hpp"

namespace tolvane::binding {

namespace {

using qubit::CmpntList;
using qubit::PhasedCmpntList;
using Self = py::Ref<QubitPauliArrayClass>;
using SelfMut = py::RefMut<QubitPauliArrayClass>;
using NewArray = py::New<QubitPauliArrayClass>;

// One string per spring with its phase. Sparse strings never change once
// made, so they are read in place under the shared borrow rather than copied.
PhasedCmpntList build(std::optional<py::Clone<QubitsClass>> qubits,
                      std::optional<py::Ref<PauliSpringsClass>> springs) {
  static const qubit::PauliSprings kNone;
  const qubit::PauliSprings& s = springs ? **springs : kNone;
  if (!qubits) return PhasedCmpntList::from_springs_default(s);
  return ok_or_raise(PhasedCmpntList::from_springs(std::move(qubits->value), s));
}

// Every phase must be +1.
CmpntList construct(std::optional<py::Clone<QubitsClass>> qubits,
                    std::optional<py::Ref<PauliSpringsClass>> springs) {
  return ok_or_raise(std::move(build(std::move(qubits), std::move(springs))).into_cmpnts());
}

std::tuple<NewArray, py::New<ComplexSignVecClass>> with_phases(
    std::optional<py::Clone<QubitsClass>> qubits, std::optional<py::Ref<PauliSpringsClass>> springs) {
  PhasedCmpntList list = build(std::move(qubits), std::move(springs));
  return std::make_tuple(NewArray{std::move(list.cmpnts)},
                         py::New<ComplexSignVecClass>{ComplexSignVec(std::move(list.phases))});
}

py::New<QubitsClass> get_qubits(Self self) { return {self->qubits()}; }

// Storing into a dict just made does not fail but for memory; if it does,
// the call ends as an abort.
void store(PyObject* dict, const char* key, py::Object value) {
  if (PyDict_SetItemString(dict, key, value.get()) < 0) py::abort_on_pending_error("to_dict");
}

py::Object to_dict(Self self) {
  qubit::PauliListDict d = qubit::to_dict(*self);
  py::Object out = py::check(PyDict_New());
  store(out.get(), "qubits", py::Object::steal(py::to_py(std::move(d.qubits))));
  store(out.get(), "cmpnts", py::Object::steal(py::to_py(std::move(d.cmpnts))));
  return out;
}

// The value of `key` (an exact str key), or ValueError "missing '<key>' key".
// The value is held while it is read: reading it may run Python code that
// changes the dict.
py::Object dict_item(PyObject* dict, const char* key) {
  const py::Object name = py::check(PyUnicode_FromString(key));
  PyObject* item = PyDict_GetItemWithError(dict, name.get());
  if (item == nullptr) {
    if (PyErr_Occurred()) throw py::ErrorAlreadySet{};
    py::raise(PyExc_ValueError, std::string("missing '") + key + "' key");
  }
  return py::Object::borrow(item);
}

NewArray from_dict(py::Dict dict) {
  py::Object labels = dict_item(dict.obj, "qubits");
  qubit::Qubits qubits =
      ok_or_raise(qubit::Qubits::from_inds(py::convert<std::vector<std::uint64_t>>(labels.get())));
  py::Object text = dict_item(dict.obj, "cmpnts");
  return {ok_or_raise(qubit::from_dict(std::move(qubits), py::convert<std::string>(text.get())))};
}

// The strings stay; position j now stands for the new register's j-th label.
void relabel(SelfMut self, py::Clone<QubitsClass> qubits) {
  ok_or_raise(self->relabel(std::move(qubits.value)));
}

// A label at or past n_qubit has no place on the new register: IndexError,
// with nothing changed.
void standardize(SelfMut self, std::uint64_t n_qubit) { ok_or_raise(self->standardize(n_qubit)); }

NewArray standardized(Self self, std::uint64_t n_qubit) { return {ok_or_raise(self->standardized(n_qubit))}; }

// A file that cannot be written or read ends the call as an abort naming the
// path and the reason.
void save_to_file(Self self, py::FsPath path) {
  const Status<qubit::FileError> saved = qubit::save_to_file(*self, path.bytes);
  if (!saved.ok()) abort_call(saved.error().message);
}

NewArray load_from_file(py::FsPath path) {
  Result<CmpntList, qubit::FileError> loaded = qubit::load_from_file(path.bytes);
  if (!loaded.ok()) abort_call(loaded.error().message);
  return {std::move(loaded).value()};
}

constexpr py::Str kStandardizeDoc =
    "Physically reorder contents so that the qubits on which `self` is based are a simple count "
    "from 0 in the standard register.";

}  // namespace

// What the shared method families need of the class.
using PauliArrayTraits =
    RowArrayTraits<QubitPauliArrayClass, RowTermKind<qubit::CmpntList, &qubit::CmpntList::qubits>,
                   qubit::DifferentQubits, ArrayDocs::PauliStrings>;

const py::ClassBody& QubitPauliArrayClass::body() {
  static const PyType_Slot slots[] = {
      py::init<QubitPauliArrayClass, &construct>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<
          "with_phases(qubits, springs)",
          "Get a new instance and the phases associated with coincidentally-indexed Paulis in the input "
          "springs.",
          &with_phases>(),
      py::method<"from_dict(dict)", "", &from_dict>(),
      py::method<"to_dict($self)", "", &to_dict>(),
      py::method<"relabel($self, qubits)", "Redefine the virtual register on which `self` is based.",
                 &relabel>(),
      py::method<"standardize($self, n_qubit)", kStandardizeDoc, &standardize>(),
      py::method<"standardized($self, n_qubit)", kStandardizeDoc, &standardized>(),
      py::method<"save_to_file($self, path)", "Save in binary format", &save_to_file>(),
      py::method<"load_from_file(path)", "Load from binary format file", &load_from_file>(),
      py::end_methods,
  };
  static PyGetSetDef getset[] = {
      py::getter<"qubits", &get_qubits, "Get the qubit space on which this term is based.">(),
      py::end_getset,
  };
  static const py::ClassBody body = py::ClassBody(slots, methods, getset)
                                        .with(pauli_cmpnt_members())
                                        .with(pauli_clifford_members())
                                        .with(pauli_lincomb_members())
                                        .with(selection_members<PauliArrayTraits>())
                                        .with(map_members<PauliArrayTraits>())
                                        .with(protocol_members<PauliArrayTraits>())
                                        .with(term_members<PauliArrayTraits>());
  return body;
}

}  // namespace tolvane::binding
