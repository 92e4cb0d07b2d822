#pragma once

// The error values of the fermion-to-qubit mappers, kept apart from the
// mappers so that the binding's converters can name them without pulling in
// the Pauli and fermion algebra. From Python: a bad mode ordering, a ladder
// mode past the register, a product too long to expand and a state on
// another mode count are ValueError; a state index past the states is
// IndexError.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/errors.hpp"
#include "core/fermion/errors.hpp"

namespace tolvane::mappings {

using fermion::ModeOutOfBounds;

// A mode ordering that does not give a position below the mode count for
// every mode: too few entries, or an entry at or past the count.
struct ModeOrderingError {
  enum class Kind : std::uint8_t { TooShort, OutOfRange };
  Kind kind = Kind::TooShort;
  std::size_t n_mode = 0;
  // TooShort: the number of entries; OutOfRange: the entry's index.
  std::size_t at = 0;
  // OutOfRange: the entry itself.
  std::uint64_t value = 0;

  std::string message() const;
  std::string debug() const;
  friend bool operator==(const ModeOrderingError&, const ModeOrderingError&) = default;
};

// A product too long to expand: 2^k strings with k of 32 or more, whose
// scale 1 / 2^k the 32-bit string count cannot give.
struct ProductTooLong {
  std::size_t n_op = 0;

  std::string message() const;
  std::string debug() const { return "ProductTooLong(" + std::to_string(n_op) + ")"; }
  friend bool operator==(const ProductTooLong&, const ProductTooLong&) = default;
};

// Why a ladder product was not mapped. Modes are checked before the length.
using MapProductError = ErrorVariant<ModeOutOfBounds, ProductTooLong>;

// A state on a register of another mode count than the mapper's qubit count.
struct ModeCountMismatch {
  std::uint64_t n_mode = 0;
  std::size_t n_qubit = 0;

  std::string message() const { return "Fermion mode count must equal qubit count"; }
  std::string debug() const;
  friend bool operator==(const ModeCountMismatch&, const ModeCountMismatch&) = default;
};

// Why a state was not mapped: its mode count (checked first), or its index
// (OutOfBounds(index, number of states, Element)).
using MapStateError = ErrorVariant<ModeCountMismatch, OutOfBounds>;

}  // namespace tolvane::mappings
