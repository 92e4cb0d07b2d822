#pragma once

// The error values of the fermion side, kept apart from the algorithms so
// that every fermionic module (and the binding's converters) can name them
// without pulling in lists or products.

#include <cstdint>
#include <string>

#include "core/errors.hpp"

namespace tolvane::fermion {

// Two values that must share one mode register do not. Registers are equal
// only when their kinds and counts both are, so a count register and a pair
// register of as many modes still differ. The words are those of the qubit
// side's register mismatch: Python code sees one message for both.
struct DifferentSpaces {
  std::string message() const { return "Qubits-based objects are based on different qubit spaces."; }
  std::string debug() const { return "DifferentSpaces"; }
  friend bool operator==(DifferentSpaces, DifferentSpaces) { return true; }
};

// A register of spin-orbital pairs whose mode count (twice the pair count)
// would not fit in 64 bits. Refused rather than wrapped, since a wrapped
// count would give every row of the register the wrong width.
struct ModeCountOverflow {
  std::uint64_t n_pair = 0;

  std::string message() const;
  std::string debug() const;
  friend bool operator==(const ModeCountOverflow&, const ModeCountOverflow&) = default;
};

// A size of the general ladder-operator lists (a row width, a sum of
// operator counts, twice a mode count) that does not fit in 64 bits. Refused
// rather than wrapped: a wrapped width would lay every row out too narrow.
// OverflowError from Python.
struct SizeOverflow {
  std::string what;

  std::string message() const { return what + " does not fit in 64 bits."; }
  std::string debug() const { return "SizeOverflow(" + what + ")"; }
  friend bool operator==(const SizeOverflow&, const SizeOverflow&) = default;
};

// A ladder operator on a mode at or past the register's mode count. Packed
// mode indices share their words, so such an index would spill into its
// neighbours; it is refused before anything is written. ValueError "mode
// index out of bounds" from Python.
struct ModeOutOfBounds {
  std::uint64_t mode = 0;
  std::uint64_t n_mode = 0;

  std::string message() const { return "mode index out of bounds"; }
  std::string debug() const;
  friend bool operator==(const ModeOutOfBounds&, const ModeOutOfBounds&) = default;
};

// Why a ladder-operator product could not be stored.
using LadderOpsError = ErrorVariant<ModeOutOfBounds, SizeOverflow>;

// Why a product of general combinations was refused: operands on different
// registers, or a max_string_len sum that does not fit (each raised as its
// kind is).
using GeneralMulError = ErrorVariant<DifferentSpaces, SizeOverflow>;

// Why a product of normal-ordered combinations was refused: operands on
// different registers, or a pair of components with 64 or more free common
// modes, whose 2^k terms have no 64-bit count.
using NormalMulError = ErrorVariant<DifferentSpaces, SizeOverflow>;

}  // namespace tolvane::fermion
