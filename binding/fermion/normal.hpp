#pragma once

// The NormalFermionOperatorArray class and the pieces its member blocks share.

#include <cstddef>

#include "binding/py/py.hpp"
#include "core/fermion/operator/ladder_order.hpp"
#include "core/fermion/operator/normal/cmpnt.hpp"

namespace tolvane::binding {

// An ordered array of normal-ordered ladder-operator products on one mode
// register: the component array of every normal-ordered fermionic linear
// combination kept by Python code.
struct NormalFermionOperatorArrayClass
    : py::ClassInfo<"NormalFermionOperatorArray", "NormalFermionOperatorArray(modes=None, springs=None)",
                    "A list of normal-ordered fermion ladder-operator products.", py::Subclass::Allowed,
                    fermion::NormalCmpntList> {
  static const py::ClassBody& body();
};

// Component i of `list` becomes the product `ops` when that product orders to
// one canonical component with the sign +1; otherwise ValueError (a mode past
// the register, checked first, has its own), with the component in an
// unspecified state.
void set_single_positive(fermion::LadderOrderer& orderer, const fermion::LadderProduct& ops,
                         fermion::NormalCmpntList& list, std::size_t i);

// The methods that work on single components: set, read, copy, compare,
// count, print, multiply and take the adjoint. A member block of the class.
py::Members normal_cmpnt_members();

}  // namespace tolvane::binding
