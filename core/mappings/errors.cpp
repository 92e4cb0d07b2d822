/*
 * Text forms of ModeOrderingError. message gives a sentence for users, and debug lists every
 * field.
 */
#include "core/mappings/errors.hpp"

namespace tolvane::mappings {

std::string ModeOrderingError::message() const {
  // For example, 3 entries on 4 modes reads "mode_ordering has 3 entries but the mapper has 4
  // modes". value plays no part in this case.
  if (kind == Kind::TooShort)
    return "mode_ordering has " + std::to_string(at) + " entries but the mapper has " +
           std::to_string(n_mode) + " modes";
  // Every kind other than TooShort is reported as OutOfRange.
  return "mode_ordering entry " + std::to_string(at) + " is " + std::to_string(value) +
         ", not a qubit position below " + std::to_string(n_mode);
}

std::string ModeOrderingError::debug() const {
  return std::string("ModeOrderingError { kind: ") + (kind == Kind::TooShort ? "TooShort" : "OutOfRange") +
         ", n_mode: " + std::to_string(n_mode) + ", at: " + std::to_string(at) +
         ", value: " + std::to_string(value) + " }";
}

}  // namespace tolvane::mappings
