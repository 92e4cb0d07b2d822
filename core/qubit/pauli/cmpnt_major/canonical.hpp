#pragma once

// Reduced echelon form of a Pauli list over GF(2), by multiplying strings by
// one another in place the way Gaussian elimination adds rows. Each string
// carries a phase (a power of i) that every multiplication keeps exact, so
// each resulting string with its phase is a product of the strings given; the
// multiplications made are returned in order.

#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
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

// Takes the multiplications of `records` back, last first, so the strings
// are as they were before the first; the phases are the caller's. Allocates
// nothing, so it can follow any failure.
void undo_strings(CmpntList& list, std::span<const ImulRecord> records);

namespace detail {

// The result of hand_over(records): what the caller keeps of the record.
template <class HandOver>
using HandedOver = std::invoke_result_t<HandOver&, const std::vector<ImulRecord>&>;

// Runs hand_over(records) while the strings are reduced and nothing else has
// been kept; when it throws, the strings are put back and the failure goes on.
template <class HandOver>
HandedOver<HandOver> hand_over_or_undo(CmpntList& list, const std::vector<ImulRecord>& records,
                                       HandOver& hand_over) {
  try {
    return hand_over(records);
  } catch (...) {
    undo_strings(list, records);
    throw;
  }
}

// The same for a reduction that also changed `phases`: when hand_over
// throws, the phases are put back from `before` too.
template <class HandOver>
HandedOver<HandOver> hand_over_or_undo(CmpntList& list, TwoBitVec& phases, TwoBitVec& before,
                                       const std::vector<ImulRecord>& records, HandOver& hand_over) {
  try {
    return hand_over_or_undo(list, records, hand_over);
  } catch (...) {
    phases = std::move(before);
    throw;
  }
}

}  // namespace detail

// `canonicalize` and `canonicalize_all` whose record is handed over (made
// into what the caller returns, which can fail for want of memory) before the
// call is over: when that throws, the strings and phases are put back as they
// were, so a caller that cannot deliver the record changes nothing. Errors of
// the reduction itself leave what `canonicalize` leaves.
template <class HandOver>
Result<detail::HandedOver<HandOver>, OutOfBounds> canonicalize(CmpntList& list, TwoBitVec& phases,
                                                               std::span<const ModeOrderEntry> mode_order,
                                                               std::span<const std::size_t> to_solve,
                                                               std::span<const std::size_t> additional_reduces,
                                                               HandOver&& hand_over) {
  // A copy of two bits a string is nothing beside the reduction, and puts
  // the phases back more simply than replaying each product's phase.
  TwoBitVec before = phases;
  TOLVANE_TRY_ASSIGN(const std::vector<ImulRecord> records,
                     canonicalize(list, phases, mode_order, to_solve, additional_reduces));
  return detail::hand_over_or_undo(list, phases, before, records, hand_over);
}

template <class HandOver>
detail::HandedOver<HandOver> canonicalize_all(CmpntList& list, TwoBitVec& phases, HandOver&& hand_over) {
  TwoBitVec before = phases;
  const std::vector<ImulRecord> records = canonicalize_all(list, phases);
  return detail::hand_over_or_undo(list, phases, before, records, hand_over);
}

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

// A sign canonicalisation made on the strings whose signs are not yet kept:
// the records and the signs the reduced strings carry.
struct ReducedSigns {
  std::vector<ImulRecord> records;
  SignVec signs;
};

// The reductions of `canonicalize_sign` and `canonicalize_all_sign` that
// keep nothing but the reduced strings: on an error the strings are as they
// were, and on success the signs to keep come back beside the records.
Result<ReducedSigns, CanonicalizeSignError> reduce_sign(CmpntList& list, const SignVec& signs,
                                                        std::span<const ModeOrderEntry> mode_order,
                                                        std::span<const std::size_t> to_solve,
                                                        std::span<const std::size_t> additional_reduces);
Result<ReducedSigns, Unrepresentable> reduce_all_sign(CmpntList& list, const SignVec& signs);

// The sign canonicalisations whose record is handed over (made into what the
// caller returns) before the signs change: when that throws, the strings are
// put back, so they stay all or nothing whatever fails, running out of
// memory included.
template <class HandOver>
Result<detail::HandedOver<HandOver>, CanonicalizeSignError> canonicalize_sign(
    CmpntList& list, SignVec& signs, std::span<const ModeOrderEntry> mode_order,
    std::span<const std::size_t> to_solve, std::span<const std::size_t> additional_reduces,
    HandOver&& hand_over) {
  TOLVANE_TRY_ASSIGN(ReducedSigns reduced, reduce_sign(list, signs, mode_order, to_solve, additional_reduces));
  detail::HandedOver<HandOver> out = detail::hand_over_or_undo(list, reduced.records, hand_over);
  static_assert(std::is_nothrow_move_assignable_v<SignVec>);
  signs = std::move(reduced.signs);
  return out;
}

template <class HandOver>
Result<detail::HandedOver<HandOver>, Unrepresentable> canonicalize_all_sign(CmpntList& list, SignVec& signs,
                                                                            HandOver&& hand_over) {
  TOLVANE_TRY_ASSIGN(ReducedSigns reduced, reduce_all_sign(list, signs));
  detail::HandedOver<HandOver> out = detail::hand_over_or_undo(list, reduced.records, hand_over);
  signs = std::move(reduced.signs);
  return out;
}

}  // namespace tolvane::qubit
