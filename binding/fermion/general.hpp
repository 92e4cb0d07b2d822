#pragma once

// The GeneralFermionOperatorArray class: ladder-operator products as written.

#include "binding/py/py.hpp"
#include "core/fermion/operator/general/cmpnt_list.hpp"

namespace tolvane::binding {

// Ladder-operator products kept as written, on one mode register: what Python
// code writes products down in before normal-ordering them.
struct GeneralFermionOperatorArrayClass
    : py::ClassInfo<"GeneralFermionOperatorArray",
                    "GeneralFermionOperatorArray(modes=None, max_string_len=None, springs=None)",
                    "A list of raw, non-normal-ordered fermion ladder-operator products.", py::Subclass::Allowed,
                    fermion::GeneralCmpntList> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
