#pragma once

// Reduced echelon form of a Pauli list over GF(2), by multiplying strings by
// one another in place the way Gaussian elimination adds rows. Each string
// carries a phase (a power of i) that every multiplication keeps exact, so
// each resulting string with its phase is a product of the strings given; the
// multiplications made are returned in order.

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/container/coeffs/sign.hpp"
#include "core/container/coeffs/unrepresentable.hpp"
#include "core/container/index_error.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// (lhs_written, rhs_read): string lhs_written became itself times string
// rhs_read, in that order.
using ImulRecord = std::pair<std::size_t, std::size_t>;

// (position, part): one bit column of the symplectic form; the flag is false
// for the X part and true for the Z part.
using ModeOrderEntry = std::pair<std::size_t, bool>;

// i^phases[c] P_c  <-  (i^phases[c] P_c) (i^phases[a] P_a). Aborts when c or a
// is past the strings or the phases.
void imul_tracking_phase(CmpntList& list, TwoBitVec& phases, std::size_t c, std::size_t a);

// (index, false) for every index of `first`, then (index, true) for every
// index of `second`.
std::vector<ModeOrderEntry> collect_index_flag_pairs(std::span<const std::size_t> first,
                                                     std::span<const std::size_t> second);

// For each entry in order, a pivot is sought among to_solve[i..] (i pivots
// found so far) and the entry's bit is cleared from every other string of
// `to_solve` and `additional_reduces`. A position outside the register gives
// OutOfBounds(position, n, Mode), a string index past the list
// OutOfBounds(index, len, Row), each when met: the multiplications made before
// it stay made (strings and phases together) and the records are dropped.
// A phase vector shorter than the list aborts the call before anything moves.
Result<std::vector<ImulRecord>, OutOfBounds> canonicalize(CmpntList& list, TwoBitVec& phases,
                                                          std::span<const ModeOrderEntry> mode_order,
                                                          std::span<const std::size_t> to_solve,
                                                          std::span<const std::size_t> additional_reduces);

// X bits of positions 0..n-1, then Z bits, over all strings in order.
std::vector<ImulRecord> canonicalize_all(CmpntList& list, TwoBitVec& phases);

// Why a canonicalisation with sign coefficients was refused.
struct CanonicalizeSignError {
  std::variant<OutOfBounds, Unrepresentable> v;

  CanonicalizeSignError(OutOfBounds e) : v(std::move(e)) {}
  CanonicalizeSignError(Unrepresentable e) : v(std::move(e)) {}

  std::string message() const;
  friend bool operator==(const CanonicalizeSignError&, const CanonicalizeSignError&) = default;
};

// `canonicalize` with signs as coefficients, all or nothing: when an index is
// out of range, or a string would end with the coefficient +i or -i (which a
// sign cannot hold), the strings and the signs are left exactly as they were.
// A sign vector shorter than the list aborts the call before anything moves.
Result<std::vector<ImulRecord>, CanonicalizeSignError> canonicalize_sign(
    CmpntList& list, SignVec& signs, std::span<const ModeOrderEntry> mode_order,
    std::span<const std::size_t> to_solve, std::span<const std::size_t> additional_reduces);

// `canonicalize_all` with signs, all or nothing as `canonicalize_sign`.
Result<std::vector<ImulRecord>, Unrepresentable> canonicalize_all_sign(CmpntList& list, SignVec& signs);

}  // namespace tolvane::qubit
