#pragma once

// The error values of the fermion side, kept apart from the algorithms so
// that every fermionic module (and the binding's converters) can name them
// without pulling in lists or products.

#include <cstdint>
#include <string>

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

}  // namespace tolvane::fermion
