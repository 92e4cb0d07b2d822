#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/container/bit_matrix.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/index_error.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/basis_states.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/qubit/state/cmpnt_list.hpp"
#include "core/utils/csr.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// A qubit state as a linear combination of basis states: the state list, one
// coefficient per basis state (real or complex) and the list's map, borrowed
// together for one operation. Registers too wide for a dense vector or for
// big-endian numbering are refused with OutOfBounds(n, 64, Element).
template <LincombCoeffVec CV>
class QubitStateLincomb : public BasisStateLincomb<QubitStateList, CV> {
 public:
  using value_type = typename CV::value_type;

  QubitStateLincomb(QubitStateList& cmpnts, CV& coeffs, CmpntMap& map) noexcept
      : BasisStateLincomb<QubitStateList, CV>(cmpnts, coeffs, map, width(cmpnts)) {}

  static Result<std::vector<value_type>, OutOfBounds> to_dense(const QubitStateList& cmpnts, const CV& coeffs,
                                                               bool big_endian) {
    return BasisStateLincomb<QubitStateList, CV>::to_dense(cmpnts, coeffs, width(cmpnts), big_endian);
  }

 private:
  static BasisWidth width(const QubitStateList& cmpnts) noexcept {
    return BasisWidth{cmpnts.n_qubit(), IndexKind::Element};
  }
};

}  // namespace tolvane::qubit
