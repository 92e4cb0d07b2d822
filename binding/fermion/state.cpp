/*
 * Assembles the FermionStateArray class body from an init slot, a modes getter and five member
 * blocks: state, selection, map, protocol and term. The init slot builds the state list against a
 * ModesClass register. Two trait types drive the blocks. FermionStateTraits serves the state
 * methods, and a row-array trait serves the rest. Both tie each array to its mode register, so
 * that arrays on different registers are reported through DifferentSpaces.
 */
#include "binding/fermion/state.hpp"

#include "binding/container/array_protocol.hpp"
#include "binding/container/array_traits.hpp"
#include "binding/container/binary_springs.hpp"
#include "binding/container/cmpnt_selection.hpp"
#include "binding/container/map_methods.hpp"
#include "binding/container/state_methods.hpp"
#include "binding/container/term_methods.hpp"
#include "binding/fermion/errors.hpp"
#include "binding/fermion/mode.hpp"
#include "core/fermion/state/lincomb.hpp"

namespace tolvane::binding {

namespace {

using fermion::FermionStateList;

struct FermionStateTraits {
  using Class = FermionStateArrayClass;
  using List = FermionStateList;
  static constexpr StateDocs kDocs = StateDocs::FermionStates;
  static constexpr py::Str kPosition = "i_mode";
  // Two lists share a space when their mode registers compare equal through eq.
  static bool same_space(const List& a, const List& b) { return a.modes().eq(b.modes()); }
  static py::PyErr different_spaces() { return py_err_of(fermion::DifferentSpaces{}); }
};

// Each access wraps the array's register in a new Python ModesClass object.
py::New<ModesClass> get_modes(py::Ref<FermionStateArrayClass> self) { return {self->modes()}; }

}  // namespace

using FermionStateArrayTraits =
    RowArrayTraits<FermionStateArrayClass, RowTermKind<FermionStateList, &FermionStateList::modes>,
                   fermion::DifferentSpaces, ArrayDocs::FermionStates>;

// The static locals are built on the first call, and every later call shares them.
const py::ClassBody& FermionStateArrayClass::body() {
  static const PyType_Slot slots[] = {
      py::init<FermionStateArrayClass, &state_methods::construct<FermionStateList, ModesClass>>(),
      py::end_slots,
  };
  static PyGetSetDef getset[] = {
      py::getter<"modes", &get_modes, "Get the mode space on which this array is based.">(),
      py::end_getset,
  };
  static const py::ClassBody body = py::ClassBody(slots, nullptr, getset)
                                        .with(state_members<FermionStateTraits>())
                                        .with(selection_members<FermionStateArrayTraits>())
                                        .with(map_members<FermionStateArrayTraits>())
                                        .with(protocol_members<FermionStateArrayTraits>())
                                        .with(term_members<FermionStateArrayTraits>());
  return body;
}

}  // namespace tolvane::binding
