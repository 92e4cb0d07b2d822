#pragma once

// Occupation-number basis states of a fermionic register, one bit row each:
// bit m of a row is set when mode m is occupied. The state with occupied
// modes m1 < ... < mk is a+_{m1} ... a+_{mk} |vacuum>, lowest mode leftmost;
// every sign of operators acting on states follows from that order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/cmpnt/state_springs.hpp"
#include "core/container/bit_matrix.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/index_error.hpp"
#include "core/fermion/mode.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

class FermionStateList : public BitRowList<FermionStateList> {
 public:
  // An empty list of rows one bit per mode wide.
  explicit FermionStateList(Modes modes = Modes())
      : BitRowList(BitMatrix::zeros(0, static_cast<std::size_t>(modes.len()))), modes_(modes) {}

  // One row, every mode empty.
  static FermionStateList vacuum(Modes modes) {
    FermionStateList l(modes);
    l.resize(1);
    return l;
  }
  // No rows, the same register.
  FermionStateList new_like() const { return FermionStateList(modes_); }
  // One row per state string, in order, with the positions it stores set; the
  // first position at or past the mode count (strings in order, elements in
  // stored order) gives OutOfBounds(position, n_mode, Bit) and no list.
  static Result<FermionStateList, OutOfBounds> from_springs(Modes modes, const StateSprings& springs);
  // The same on Count(highest position the strings name + 1), Count(0) when
  // they name none; cannot fail.
  static FermionStateList from_springs_default(const StateSprings& springs);

  const Modes& modes() const noexcept { return modes_; }
  std::uint64_t n_mode() const noexcept { return modes_.len(); }

  friend bool operator==(const FermionStateList&, const FermionStateList&) = default;

 private:
  Modes modes_;
};

static_assert(CmpntArrayMut<FermionStateList>);

}  // namespace tolvane::fermion
