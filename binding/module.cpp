/*
 * Defines the entry point of the _tolvane extension module. The first import creates the module,
 * sets each class of kClasses on it as an attribute and lists each name in __all__, in table
 * order. The module is kept in a static, and later imports in the same interpreter get it back
 * with a new reference. Imports from any other interpreter raise ImportError. A Python error
 * thrown while building passes through the guard, whose fallback return is null.
 */
#include <cstdint>

#include "binding/container/binary_springs.hpp"
#include "binding/container/coeffs.hpp"
#include "binding/container/map.hpp"
#include "binding/fermion/general.hpp"
#include "binding/fermion/mapper.hpp"
#include "binding/fermion/mode.hpp"
#include "binding/fermion/normal.hpp"
#include "binding/fermion/springs.hpp"
#include "binding/fermion/state.hpp"
#include "binding/py/py.hpp"
#include "binding/qubit/clifford.hpp"
#include "binding/qubit/mode.hpp"
#include "binding/qubit/pauli.hpp"
#include "binding/qubit/pauli_encoding.hpp"
#include "binding/qubit/pauli_springs.hpp"
#include "binding/qubit/state.hpp"

namespace tolvane::binding {

namespace {

// The classes of the module in the order of `__all__`.
constexpr py::ModuleClass kClasses[] = {
    py::module_class<SignClass>(),
    py::module_class<SignVecClass>(),
    py::module_class<ComplexSignClass>(),
    py::module_class<ComplexSignVecClass>(),
    py::module_class<RealVecClass>(),
    py::module_class<ComplexVecClass>(),
    py::module_class<MapClass>(),
    py::module_class<QubitPauliArrayClass>(),
    py::module_class<QubitStateArrayClass>(),
    py::module_class<JordanWignerMapperClass>(),
    py::module_class<BravyiKitaevMapperClass>(),
    py::module_class<ParityMapperClass>(),
    py::module_class<ParaparticularMapperClass>(),
    py::module_class<ModesClass>(),
    py::module_class<FermionSpringsClass>(),
    py::module_class<FermionStateArrayClass>(),
    py::module_class<NormalFermionOperatorArrayClass>(),
    py::module_class<GeneralFermionOperatorArrayClass>(),
    py::module_class<BinarySpringsClass>(),
    py::module_class<CliffordGateListClass>(),
    py::module_class<CliffordGateClass>(),
    py::module_class<PauliSpringsClass>(),
    py::module_class<QubitsClass>(),
    py::module_class<PauliMatrixClass>(),
    py::module_class<SymplecticPartClass>(),
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_tolvane",
    "The Python bindings to Tolvane.",
    0,  // no per-module state
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Appends `name` to `__all__` (created on first use) and sets the attribute.
void add_class(PyObject* module, const char* name, PyTypeObject* type) {
  py::Object py_name = py::check(PyUnicode_FromString(name));
  // A missing __all__ shows up as a null result with AttributeError set. That error is cleared so
  // the list can be created, and any other error is passed on.
  py::Object all = py::Object::steal(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::ErrorAlreadySet{};
    PyErr_Clear();
    all = py::check(PyList_New(0));
    if (PyObject_SetAttrString(module, "__all__", all.get()) < 0) throw py::ErrorAlreadySet{};
  }
  if (!PyList_Check(all.get())) py::raise(PyExc_TypeError, "the module's __all__ is not a list");
  if (PyList_Append(all.get(), py_name.get()) < 0) py::abort_on_pending_error("appending to __all__");
  if (PyObject_SetAttr(module, py_name.get(), reinterpret_cast<PyObject*>(type)) < 0)
    throw py::ErrorAlreadySet{};
}

// Adds the classes in table order; the first failure stops and is raised.
void module_body(PyObject* module) {
  for (const py::ModuleClass& c : kClasses) {
    PyTypeObject* type = c.type();
    // A null type means the type could not be built and a Python error is set. That error is
    // rethrown, and no later class is added.
    if (type == nullptr) throw py::ErrorAlreadySet{};
    add_class(module, c.name, type);
  }
}

PyObject* init_module() {
  // The module keeps process-wide state (types, the module itself), so it
  // serves only the interpreter that imported it first.
  static std::int64_t owner = -1;
  static PyObject* module = nullptr;
  PyInterpreterState* interp = PyInterpreterState_Get();
  const std::int64_t id = PyInterpreterState_GetID(interp);
  if (id < 0) throw py::ErrorAlreadySet{};
  // The first interpreter to import claims ownership. The owner stays set even if that first build
  // fails, so other interpreters are still refused afterwards.
  if (owner < 0) owner = id;
  if (owner != id) py::raise(PyExc_ImportError, "_tolvane does not support sub-interpreters");
  if (module != nullptr) return Py_NewRef(module);
  py::Object m = py::check(PyModule_Create(&module_def));
  module_body(m.get());
  // The static holds its own reference, so the module outlives the caller's. It is stored only
  // after every class was added, so a failed build is tried again on the next import.
  module = Py_NewRef(m.get());
  return m.release();
}

}  // namespace

}  // namespace tolvane::binding

PyMODINIT_FUNC PyInit__tolvane(void) {
  return tolvane::py::guard<PyObject*>(nullptr, [] { return tolvane::binding::init_module(); });
}
