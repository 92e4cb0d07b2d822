#pragma once

// The phases i^k of Pauli products as complex numbers, and phase times
// coefficient for real and complex coefficients: shared by the Pauli
// algorithms and the fermion-to-qubit mappers.

#include <cstdint>

#include "core/container/coeffs/complex.hpp"

namespace tolvane::qubit {

// i^k for any byte k (read modulo 4), from the one table kPowersOfI.
inline constexpr Complex phase_complex(std::uint8_t k) noexcept { return kPowersOfI[k & 3]; }

// i^k c: a complex product, or for a real c each part of i^k times c, so the
// signed zeros of real inputs are those of the part-wise products.
inline Complex phase_times(std::uint8_t k, Complex c) noexcept { return phase_complex(k) * c; }
inline constexpr Complex phase_times(std::uint8_t k, double c) noexcept {
  return {kPowersOfI[k & 3].re * c, kPowersOfI[k & 3].im * c};
}

// (i^k a) b, multiplied in that order: complex products, or part by part for
// real a and b.
inline Complex phase_times(std::uint8_t k, Complex a, Complex b) noexcept {
  return (phase_complex(k) * a) * b;
}
inline constexpr Complex phase_times(std::uint8_t k, double a, double b) noexcept {
  return {(kPowersOfI[k & 3].re * a) * b, (kPowersOfI[k & 3].im * a) * b};
}

}  // namespace tolvane::qubit
