/*
 * Builds state lists from state strings, either on a given register or on the smallest one that
 * holds every position the strings name.
 */
#include "core/fermion/state/cmpnt_list.hpp"

namespace tolvane::fermion {

Result<FermionStateList, OutOfBounds> FermionStateList::from_springs(Modes modes,
                                                                     const StateSprings& springs) {
  FermionStateList l(modes);
  l.resize(springs.n_string());
  for (std::size_t i = 0; i < springs.n_string(); ++i)
    TOLVANE_TRY(set_row_from_spring(l.bits_, i, springs, i));
  return l;
}

FermionStateList FermionStateList::from_springs_default(const StateSprings& springs) {
  const auto max_mode = springs.max_mode();
  // Widened before adding 1, so the highest position cannot wrap. For example, a highest position
  // of 5 gives Count(6).
  const Modes modes = Modes::count(max_mode ? std::uint64_t{*max_mode} + 1 : 0);
  auto r = from_springs(modes, springs);
  // The register is sized from these same strings, so a failure here breaks an invariant.
  check(r.ok(), [&] { return "state strings outside their own register: " + r.error().debug(); });
  return std::move(r).value();
}

}  // namespace tolvane::fermion
