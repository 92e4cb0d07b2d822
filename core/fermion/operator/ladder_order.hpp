#pragma once

// Normal ordering of one product of ladder operators read left to right, as
// the operator arrays take products given from outside (as (mode,
// is_creation) pairs or as sparse strings).
//
// Most products have no annihilator left of a creator of its own mode; then
// reordering only moves operators of different modes past each other, each
// move a sign, and the product is one component (or zero, when a mode is
// created or annihilated twice) whose sign is the parity of the reordering.
// That case is read off directly. The others contract pairs, and go through
// the general normal ordering: the identity multiplied on by one operator
// at a time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/container/coeffs/real.hpp"
#include "core/fermion/errors.hpp"
#include "core/fermion/mode.hpp"
#include "core/fermion/operator/ladder_op.hpp"
#include "core/fermion/operator/normal/cmpnt.hpp"
#include "core/fermion/operator/normal/cmpnt_major/lincomb.hpp"
#include "core/fermion/operator/normal/springs.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

// Reorders products, keeping its working storage from one product to the
// next.
class LadderOrderer {
 public:
  // The normal-ordered form with real coefficients: each canonical
  // component at most once, with a nonzero coefficient; none for a product
  // that vanishes, the identity with 1 for the empty product. A mode at or
  // past the register (the first in product order) gives ModeOutOfBounds,
  // an ordering of 2^64 or more terms SizeOverflow.
  Result<OwnedNormalLincomb<RealVec>, LadderOpsError> normal_order(const Modes& modes,
                                                                    std::span<const LadderOp> ops);

  // Whether the product is exactly one component with the coefficient +1
  // (no tolerance), which is then written over component i of `out` (a list
  // on `modes`; i below its length). On false, component i is left in an
  // unspecified state; the modes are checked before anything is written.
  Result<bool, ModeOutOfBounds> set_if_single_positive(const Modes& modes, std::span<const LadderOp> ops,
                                                       NormalCmpntList& out, std::size_t i);

 private:
  // The product read without contractions, when it has none.
  struct Direct {
    bool applies = false;  // no annihilator left of a creator of its mode
    bool zero = false;     // a mode created twice or annihilated twice
    bool negative = false;
  };
  Direct read_direct(std::span<const LadderOp> ops);
  // A product with contractions collapsed to one without, into collapsed_,
  // with the sign of the collapse (true for -1); nullopt when the product is
  // not one component: it vanishes, or some mode leaves 1 - n.
  std::optional<bool> collapse_runs(std::span<const LadderOp> ops);
  // (n - cycles) mod 2 of the permutation in perm_, as a sign.
  bool perm_negative();

  std::vector<std::pair<std::uint64_t, std::size_t>> keys_;  // (key, position)
  std::vector<std::size_t> perm_;
  std::vector<bool> seen_;
  LadderProduct collapsed_;
};

// String i of the springs as ladder operators, over what `out` held.
void read_spring(const FermionSprings& springs, std::size_t i, LadderProduct& out);

// LadderOrderer().normal_order(modes, ops), for a single product.
Result<OwnedNormalLincomb<RealVec>, LadderOpsError> normal_order_ladder_product(
    const Modes& modes, std::span<const LadderOp> ops);

}  // namespace tolvane::fermion
