/*
 * Gaussian elimination over the X and Z bits of a Pauli string list: for each requested bit it
 * picks a pivot string, multiplies the other strings by it to clear that bit, and tracks each
 * string's phase as a two-bit power of i. Every multiplication is recorded as (target, source), so
 * undo_strings can restore the strings by replaying the records in reverse. canonicalize reduces a
 * phase vector in place, while reduce_sign works on a complex-sign copy of the signs and converts
 * it back, restoring the strings on any failure. The _all forms pivot on every X position, then
 * every Z position, over all strings.
 */
#include "core/qubit/pauli/cmpnt_major/canonical.hpp"

#include <numeric>
#include <optional>

#include "core/container/coeffs/complex_sign.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"

namespace tolvane::qubit {

namespace {

bool has_bit(const CmpntList& list, std::size_t i, std::size_t position, bool z_part) {
  const auto row = z_part ? list.z_part().row(i) : list.x_part().row(i);
  // Position p lies in word p / 64 at bit p % 64, so position 70 reads bit 6 of word 1.
  return (row[position / 64] >> (position % 64)) & 1;
}

// The reduction; `records` ends holding exactly the multiplications done,
// whatever stops it.
Status<OutOfBounds> reduce(CmpntList& list, TwoBitVec& phases, std::span<const ModeOrderEntry> mode_order,
                           std::span<const std::size_t> to_solve,
                           std::span<const std::size_t> additional_reduces,
                           std::vector<ImulRecord>& records) {
  const std::size_t n_cmpnt = list.len();
  const auto in_list = [&](std::size_t r) -> Status<OutOfBounds> {
    if (r >= n_cmpnt) return err(OutOfBounds{r, n_cmpnt, IndexKind::Row});
    return {};
  };
  // The record's place is reserved first and filled after the product, so a
  // record exists exactly for every multiplication made, whatever throws.
  const auto imul = [&](std::size_t c, std::size_t a) {
    if (records.size() == records.capacity()) records.reserve(2 * records.size() + 16);
    imul_tracking_phase(list, phases, c, a);
    records.emplace_back(c, a);
  };

  std::size_t n_pivot = 0;
  for (const auto& [position, z_part] : mode_order) {
    // A position past the register stops the reduction here; multiplications made for earlier
    // pivots stay applied and recorded.
    TOLVANE_TRY(list.qubits().get(position));

    bool found = false;
    std::size_t m = 0;
    // The search starts at n_pivot, so strings already chosen as pivots are never picked again.
    for (std::size_t k = n_pivot; k < to_solve.size() && !found; ++k) {
      TOLVANE_TRY(in_list(to_solve[k]));
      if (has_bit(list, to_solve[k], position, z_part)) {
        found = true;
        m = to_solve[k];
      }
    }
    if (!found) continue;

    const std::size_t g = to_solve[n_pivot];
    // Makes the pivot slot g hold the bit. With to_solve {0, 1, 2} and the bit set only in rows 1
    // and 2, this does imul(0, 1). Then imul(1, 0) and imul(2, 0) clear the bit from rows 1 and 2,
    // giving the records (0,1), (1,0), (2,0).
    if (m != g) imul(g, m);
    // Both spans are swept in full, including earlier pivots, so after this step the bit at this
    // position remains only in g.
    for (const std::span<const std::size_t> rows : {to_solve, additional_reduces}) {
      for (const std::size_t r : rows) {
        TOLVANE_TRY(in_list(r));
        if (r != g && has_bit(list, r, position, z_part)) imul(r, g);
      }
    }
    // n_pivot counts only positions that found a pivot, so the next pivot takes the next slot of
    // to_solve.
    ++n_pivot;
  }
  return {};
}

// Refused before anything moves, and before any work is sized by the list:
// a short vector would stop the reduction part-way, with some strings
// multiplied.
void require_coeffs(std::size_t n_coeff, const CmpntList& list, const char* what) {
  check(n_coeff >= list.len(), [&] {
    return std::string(what) + " vector of " + std::to_string(n_coeff) + " elements for " +
           std::to_string(list.len()) + " strings";
  });
}

std::vector<ModeOrderEntry> all_entries(std::size_t n_qubit) {
  std::vector<std::size_t> positions(n_qubit);
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  return collect_index_flag_pairs(positions, positions);
}

std::vector<std::size_t> all_strings(std::size_t n_cmpnt) {
  std::vector<std::size_t> rows(n_cmpnt);
  std::iota(rows.begin(), rows.end(), std::size_t{0});
  return rows;
}

}  // namespace

// Each exclusive-or is its own inverse, and when record k is undone every
// later one already has been, so its read string holds the words it held
// when it was made.
void undo_strings(CmpntList& list, std::span<const ImulRecord> records) {
  for (auto it = records.rbegin(); it != records.rend(); ++it) list.xor_rows(it->first, list, it->second);
}

void imul_tracking_phase(CmpntList& list, TwoBitVec& phases, std::size_t c, std::size_t a) {
  check(c < list.len() && a < list.len(), "string index past the Pauli list");
  check(c < phases.size() && a < phases.size(), "phase vector shorter than the strings it tracks");
  // For example, phases 3 and 2 with k = 1 give (3 + 2 + 1) & 3 = 2. The product overwrites string
  // c, while string a is left unchanged.
  const std::uint8_t sum = static_cast<std::uint8_t>(phases.get(c) + phases.get(a));
  const std::uint8_t k = list.cmpnt_mul_unchecked(c, list, c, list, a);
  phases.set(c, static_cast<std::uint64_t>(sum + k) & 3);
}

std::vector<ModeOrderEntry> collect_index_flag_pairs(std::span<const std::size_t> first,
                                                     std::span<const std::size_t> second) {
  std::vector<ModeOrderEntry> pairs;
  pairs.reserve(first.size() + second.size());
  // X entries (flag false) come before Z entries (flag true), so a reduction in this order pivots
  // on all X bits first.
  for (const std::size_t i : first) pairs.emplace_back(i, false);
  for (const std::size_t i : second) pairs.emplace_back(i, true);
  return pairs;
}

Result<std::vector<ImulRecord>, OutOfBounds> canonicalize(CmpntList& list, TwoBitVec& phases,
                                                          std::span<const ModeOrderEntry> mode_order,
                                                          std::span<const std::size_t> to_solve,
                                                          std::span<const std::size_t> additional_reduces) {
  require_coeffs(phases.size(), list, "phase");
  std::vector<ImulRecord> records;
  TOLVANE_TRY(reduce(list, phases, mode_order, to_solve, additional_reduces, records));
  return records;
}

std::vector<ImulRecord> canonicalize_all(CmpntList& list, TwoBitVec& phases) {
  require_coeffs(phases.size(), list, "phase");
  const std::vector<ModeOrderEntry> entries = all_entries(list.qubits().len());
  const std::vector<std::size_t> rows = all_strings(list.len());
  auto r = canonicalize(list, phases, entries, rows, {});
  // Every position lies in the register and every row in the list, so neither range check in
  // reduce can fail here.
  check(r.ok(), [&] { return "canonicalize_all met an impossible error: " + r.error().debug(); });
  return std::move(r).value();
}

std::string CanonicalizeSignError::message() const {
  if (const auto* e = std::get_if<OutOfBounds>(&v)) return e->message();
  return std::get<Unrepresentable>(v).fmt();
}

Result<ReducedSigns, CanonicalizeSignError> reduce_sign(CmpntList& list, const SignVec& signs,
                                                        std::span<const ModeOrderEntry> mode_order,
                                                        std::span<const std::size_t> to_solve,
                                                        std::span<const std::size_t> additional_reduces) {
  require_coeffs(signs.len(), list, "sign");
  // The reduction runs on this copy, so `signs` itself is never changed here, even on failure.
  ComplexSignVec codes = signs.to_complex_sign_vec();
  std::vector<ImulRecord> records;
  Status<OutOfBounds> reduced;
  std::optional<Result<SignVec, Unrepresentable>> back;
  // Only the reduction and the conversion back run under the guard, so that
  // the strings are restored exactly once whatever leaves early.
  try {
    reduced = reduce(list, codes.codes(), mode_order, to_solve, additional_reduces, records);
    // The conversion fails with Unrepresentable when a reduced code has no sign form.
    if (reduced.ok()) back.emplace(codes.to_sign_vec());
  } catch (...) {
    undo_strings(list, records);
    throw;
  }
  if (!reduced.ok()) {
    undo_strings(list, records);
    return err(CanonicalizeSignError(reduced.error()));
  }
  if (!back->ok()) {
    undo_strings(list, records);
    return err(CanonicalizeSignError(std::move(*back).error()));
  }
  return ReducedSigns{std::move(records), std::move(*back).value()};
}

Result<ReducedSigns, Unrepresentable> reduce_all_sign(CmpntList& list, const SignVec& signs) {
  require_coeffs(signs.len(), list, "sign");
  const std::vector<ModeOrderEntry> entries = all_entries(list.qubits().len());
  const std::vector<std::size_t> rows = all_strings(list.len());
  auto r = reduce_sign(list, signs, entries, rows, {});
  if (r.ok()) return std::move(r).value();
  // With every position and row in range, the only error left is the conversion back to signs.
  auto* e = std::get_if<Unrepresentable>(&r.error().v);
  check(e != nullptr, [&] { return "canonicalize_all_sign met an impossible error: " + r.error().message(); });
  return err(std::move(*e));
}

// The records are moved out only once the signs are kept, so nothing can
// fail between the two.
Result<std::vector<ImulRecord>, CanonicalizeSignError> canonicalize_sign(
    CmpntList& list, SignVec& signs, std::span<const ModeOrderEntry> mode_order,
    std::span<const std::size_t> to_solve, std::span<const std::size_t> additional_reduces) {
  TOLVANE_TRY_ASSIGN(ReducedSigns reduced, reduce_sign(list, signs, mode_order, to_solve, additional_reduces));
  // The signs are replaced only after a successful reduction. On any error they stay as given, and
  // reduce_sign has already restored the strings.
  signs = std::move(reduced.signs);
  return std::move(reduced.records);
}

Result<std::vector<ImulRecord>, Unrepresentable> canonicalize_all_sign(CmpntList& list, SignVec& signs) {
  TOLVANE_TRY_ASSIGN(ReducedSigns reduced, reduce_all_sign(list, signs));
  signs = std::move(reduced.signs);
  return std::move(reduced.records);
}

}  // namespace tolvane::qubit
