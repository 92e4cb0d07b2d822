#pragma once

// A fermionic state as a linear combination of occupation-number basis
// states: the state list, one coefficient per basis state (real or complex)
// and the list's map, as the generic view (`FermionStateLincomb<const CV>`
// reads). Basis state number w has mode m occupied when bit m of w is set,
// or bit n - 1 - m in big-endian order. Its inner product and dense
// conversions are the basis-state functions `vdot`, `set_from_dense` and
// `to_dense`; registers too wide for a dense vector (64 modes and more) or
// for big-endian numbering (more than 64) are refused with
// OutOfBounds(n, 64, Mode).

#include <cstddef>

#include "core/container/index_error.hpp"
#include "core/container/word_iters/basis_states.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/fermion/state/cmpnt_list.hpp"

namespace tolvane::fermion {

template <class CV>
using FermionStateLincomb = Lincomb<const_like<CV, FermionStateList>, CV>;

inline BasisWidth basis_width(const FermionStateList& list) noexcept {
  return BasisWidth{static_cast<std::size_t>(list.n_mode()), IndexKind::Mode};
}

}  // namespace tolvane::fermion
