/*
 * Binds NormalFermionOperatorArray. It provides a constructor from an optional register and
 * springs, a static `from_ladder_product` that normal-orders one arbitrary product, and a `modes`
 * getter. It also attaches the component block from normal_cmpnt.cpp, the linear-combination block
 * from normal_lincomb.cpp and the shared container families, all joined into one static class
 * body. `set_single_positive`, defined here, is the check that both the constructor and the spring
 * setter in normal_cmpnt.cpp go through.
 */
#include "binding/fermion/normal.hpp"

#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>

#include "binding/container/array_protocol.hpp"
#include "binding/container/array_traits.hpp"
#include "binding/container/cmpnt_selection.hpp"
#include "binding/container/coeffs.hpp"
#include "binding/container/map_methods.hpp"
#include "binding/container/term_methods.hpp"
#include "binding/fermion/errors.hpp"
#include "binding/fermion/ladder_ops.hpp"
#include "binding/fermion/mode.hpp"
#include "binding/fermion/normal_lincomb.hpp"
#include "binding/fermion/springs.hpp"
#include "core/fermion/operator/ladder_order.hpp"

namespace tolvane::binding {

void set_single_positive(fermion::LadderOrderer& orderer, const fermion::LadderProduct& ops,
                         fermion::NormalCmpntList& list, std::size_t i) {
  // ok_or_raise raises first, for a mode past the register. A false result means the product
  // ordered to zero, several components or a negative sign, and all three share this ValueError.
  if (!ok_or_raise(orderer.set_if_single_positive(list.modes(), ops, list, i)))
    py::raise(PyExc_ValueError, "Fermion string does not normal-order to exactly one positive component");
}

namespace {

using fermion::Modes;
using fermion::NormalCmpntList;
using NewArray = py::New<NormalFermionOperatorArrayClass>;

// One component per string, each string required to be one canonical
// product with the sign +1 once ordered. Sparse strings never change once
// made, so they are read in place under the shared borrow.
NormalCmpntList construct(std::optional<py::Clone<ModesClass>> modes,
                          std::optional<py::Ref<FermionSpringsClass>> springs) {
  // A shared default springs object stands in when no springs are passed, so the rest of the
  // constructor reads one object either way.
  static const fermion::FermionSprings kNone;
  const fermion::FermionSprings& s = springs ? **springs : kNone;
  // The register is the `modes` argument when given; otherwise modes_or_default falls back on `s`.
  const Modes register_ = modes_or_default(std::move(modes), s);
  NormalCmpntList list(register_);
  fermion::LadderOrderer orderer;
  fermion::LadderProduct ops;
  for (std::size_t i = 0; i < s.n_string(); ++i) {
    fermion::read_spring(s, i, ops);
    // The list grows by one before each string so that component i exists when it is filled. The
    // orderer and `ops` are reused for every string instead of being rebuilt. A failing string
    // raises, and the partly filled list is dropped with it.
    list.resize(i + 1);
    set_single_positive(orderer, ops, list, i);
  }
  return list;
}

// Every sign and every number of components is returned, none for a product
// that vanishes.
std::tuple<NewArray, py::New<RealVecClass>> from_ladder_product(py::Clone<ModesClass> modes,
                                                                fermion::LadderProduct ops) {
  // Unlike the constructor, no single-positive rule applies here. Every component the ordering
  // yields is returned, with its sign carried as a real coefficient.
  auto ordered = ok_or_raise(fermion::normal_order_ladder_product(modes.value, ops));
  return std::make_tuple(NewArray{std::move(ordered.cmpnts)},
                         py::New<RealVecClass>{std::move(ordered.coeffs)});
}

// The register is read through a shared borrow of the array.
py::New<ModesClass> get_modes(py::Ref<NormalFermionOperatorArrayClass> self) { return {self->modes()}; }

}  // namespace

// What the shared method families need of the class.
using NormalArrayTraits =
    RowArrayTraits<NormalFermionOperatorArrayClass, RowTermKind<NormalCmpntList, &NormalCmpntList::modes>,
                   fermion::DifferentSpaces, ArrayDocs::SignatureOnly>;

const py::ClassBody& NormalFermionOperatorArrayClass::body() {
  static const PyType_Slot slots[] = {
      py::init<NormalFermionOperatorArrayClass, &construct>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<"from_ladder_product(modes, ops)",
                 "Create from a single arbitrary ladder-operator product, returning normal-ordered terms.",
                 &from_ladder_product>(),
      py::end_methods,
  };
  static PyGetSetDef getset[] = {
      py::getter<"modes", &get_modes>(),
      py::end_getset,
  };
  // Each `.with` adds one member block; the traits above tell the shared selection, map, protocol
  // and term families which class and register accessor to use.
  static const py::ClassBody body = py::ClassBody(slots, methods, getset)
                                        .with(normal_cmpnt_members())
                                        .with(normal_lincomb_members())
                                        .with(selection_members<NormalArrayTraits>())
                                        .with(map_members<NormalArrayTraits>())
                                        .with(protocol_members<NormalArrayTraits>())
                                        .with(term_members<NormalArrayTraits>());
  return body;
}

}  // namespace tolvane::binding
