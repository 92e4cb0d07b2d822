#pragma once

// One fermionic ladder operator (LadderOp) and the two forms a product of them
// takes, a list of operators and two parallel lists, with the check of their
// modes against a register.

#include <cstdint>
#include <ranges>
#include <vector>

#include "core/fermion/errors.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

// One ladder operator: a+_mode when is_creation, else a_mode.
struct LadderOp {
  std::uint64_t mode = 0;
  bool is_creation = false;
  friend bool operator==(const LadderOp&, const LadderOp&) = default;
};

// Operators read left to right as one product.
using LadderProduct = std::vector<LadderOp>;

// One product as two parallel lists: the modes and the creation flags.
struct LadderOps {
  std::vector<std::uint64_t> mode_inds;
  std::vector<bool> adj;
  friend bool operator==(const LadderOps&, const LadderOps&) = default;
};

// The mode an entry of a product names: the entry is a mode of the
// parallel lists, or an operator.
constexpr std::uint64_t mode_of(std::uint64_t mode) noexcept { return mode; }
constexpr std::uint64_t mode_of(const LadderOp& op) noexcept { return op.mode; }

// The first mode of the modes (or of the operators) at or past the
// register's mode count. Inline: every push of a general list calls it.
template <std::ranges::input_range R>
  requires requires(std::ranges::range_reference_t<R> e) { mode_of(e); }
Status<ModeOutOfBounds> check_ladder_modes(const R& entries, std::uint64_t n_mode) {
  for (const auto& e : entries)
    if (const std::uint64_t m = mode_of(e); m >= n_mode) return err(ModeOutOfBounds{m, n_mode});
  return {};
}

}  // namespace tolvane::fermion
