#pragma once

// The FermionStateArray class: occupation-number basis states.

#include "binding/py/py.hpp"
#include "core/fermion/state/cmpnt_list.hpp"

namespace tolvane::binding {

// An ordered array of occupation-number basis states on one fermionic mode
// register: the component array of every fermionic state kept by Python code.
struct FermionStateArrayClass
    : py::ClassInfo<"FermionStateArray", "FermionStateArray(modes=None, springs=None)",
                    "A list of fermionic occupation-number basis state strings.", py::Subclass::Allowed,
                    fermion::FermionStateList> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
