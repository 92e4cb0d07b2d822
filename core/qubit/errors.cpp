/*
 * Builds the user-facing and debug text of the qubit error variants. Each method tests the
 * alternatives in declaration order with get_if and reads the last one with std::get once the
 * others are ruled out, so a new alternative needs a new branch before that final read. For
 * example, CountMismatch{3, 5} reads "Mode counts 3 and 5 differ."
 */
#include "core/qubit/errors.hpp"

namespace tolvane::qubit {

std::string QubitsError::message() const {
  if (const auto* e = std::get_if<OutOfBounds>(&v)) return e->message();
  if (const auto* e = std::get_if<CountMismatch>(&v))
    return "Mode counts " + std::to_string(e->new_count) + " and " + std::to_string(e->old_count) +
           " differ.";
  const auto& d = std::get<DuplicateMode>(v);
  return "Qubit mode " + std::to_string(d.label) + " appears more than once in the new basis.";
}

std::string QubitsError::debug() const {
  if (const auto* e = std::get_if<OutOfBounds>(&v)) return "OutOfBounds(" + e->debug() + ")";
  if (const auto* e = std::get_if<CountMismatch>(&v))
    return "CountMismatch(" + std::to_string(e->new_count) + ", " + std::to_string(e->old_count) + ")";
  return "DuplicateMode(" + std::to_string(std::get<DuplicateMode>(v).label) + ")";
}

// Only the offset and count are kept, not the overflowing last label; for example, offset 2^64 - 1
// with n = 2 would need label 2^64.
std::string LabelOverflow::message() const {
  return "Qubit labels from " + std::to_string(offset) + " for " + std::to_string(n) +
         " qubits do not fit in 64 bits.";
}

std::string PauliParseError::message() const {
  if (const BadParse* e = bad_parse()) return e->text();
  if (const OutOfBounds* e = mode_bounds()) return e->message();
  return std::get<Unrepresentable>(v).fmt();
}

std::string PauliParseError::debug() const {
  if (const BadParse* e = bad_parse()) return "BadParse(" + e->debug() + ")";
  if (const OutOfBounds* e = mode_bounds()) return "ModeBounds(" + e->debug() + ")";
  // The tag names the variant kind (CoeffUnrepresentable), not the stored type, matching
  // PauliParseError::Kind.
  return "CoeffUnrepresentable(" + std::get<Unrepresentable>(v).debug_fmt() + ")";
}

std::string PauliDictError::message() const {
  if (const auto* e = std::get_if<QubitsError>(&v)) return e->message();
  return std::get<PauliParseError>(v).message();
}

}  // namespace tolvane::qubit
