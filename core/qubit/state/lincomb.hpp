#pragma once

// A qubit state as a linear combination of basis states: the state list, one
// coefficient per basis state (real or complex) and the list's map, as the
// generic view (`QubitStateLincomb<const CV>` reads). Its inner product and
// dense conversions are the basis-state functions `vdot`, `set_from_dense`
// and `to_dense`; registers too wide for a dense vector or for big-endian
// numbering are refused with OutOfBounds(n, 64, Element).

#include "core/container/index_error.hpp"
#include "core/container/word_iters/basis_states.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/qubit/state/cmpnt_list.hpp"

namespace tolvane::qubit {

template <class CV>
using QubitStateLincomb = Lincomb<const_like<CV, QubitStateList>, CV>;

inline BasisWidth basis_width(const QubitStateList& list) noexcept {
  return BasisWidth{list.n_qubit(), IndexKind::Element};
}

}  // namespace tolvane::qubit
