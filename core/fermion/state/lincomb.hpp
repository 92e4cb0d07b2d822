#pragma once

// A fermionic state as a linear combination of occupation-number basis
// states: the state list, one coefficient per basis state (real or complex)
// and the list's map, borrowed together for one operation. Basis state
// number w has mode m occupied when bit m of w is set, or bit n - 1 - m in
// big-endian order. Registers too wide for a dense vector (64 modes and
// more) or for big-endian numbering (more than 64) are refused with
// OutOfBounds(n, 64, Mode).

#include <cstddef>
#include <vector>

#include "core/container/index_error.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/basis_states.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/fermion/state/cmpnt_list.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

template <LincombCoeffVec CV>
class FermionStateLincomb : public BasisStateLincomb<FermionStateList, CV> {
 public:
  using value_type = typename CV::value_type;

  FermionStateLincomb(FermionStateList& cmpnts, CV& coeffs, CmpntMap& map) noexcept
      : BasisStateLincomb<FermionStateList, CV>(cmpnts, coeffs, map, width(cmpnts)) {}

  static Result<std::vector<value_type>, OutOfBounds> to_dense(const FermionStateList& cmpnts,
                                                               const CV& coeffs, bool big_endian) {
    return BasisStateLincomb<FermionStateList, CV>::to_dense(cmpnts, coeffs, width(cmpnts), big_endian);
  }

 private:
  static BasisWidth width(const FermionStateList& cmpnts) noexcept {
    return BasisWidth{static_cast<std::size_t>(cmpnts.n_mode()), IndexKind::Mode};
  }
};

}  // namespace tolvane::fermion
