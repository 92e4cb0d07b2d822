/*
 * Builds the texts of two fermion-side errors, each spelling out in decimal the counts it holds.
 */
#include "core/fermion/errors.hpp"

namespace tolvane::fermion {

std::string ModeCountOverflow::message() const {
  // The count shown is of pairs; it is the mode count, twice it, that would not fit.
  return "A register of " + std::to_string(n_pair) +
         " spin-orbital pairs has more modes than a 64-bit count can hold.";
}

std::string ModeCountOverflow::debug() const { return "ModeCountOverflow(" + std::to_string(n_pair) + ")"; }

std::string ModeOutOfBounds::debug() const {
  return "ModeOutOfBounds { mode: " + std::to_string(mode) + ", n_mode: " + std::to_string(n_mode) + " }";
}

}  // namespace tolvane::fermion
