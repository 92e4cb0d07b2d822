#pragma once

// Word-level kernels of the symplectic Pauli encoding. A string is an X row
// and a Z row of 64-bit words; position j is bit j % 64 of word j / 64, and
// the letters I, X, Y, Z have the (x, z) bits (0,0), (1,0), (1,1), (0,1).
// A phase is a power of i, k read modulo 4.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <string_view>
#include <utility>

#include "core/utils/abort.hpp"

namespace tolvane::qubit {

// A single-qubit Pauli letter by its one-byte code.
struct PauliMatrix {
  enum Code : std::uint8_t { I = 0, X = 1, Y = 2, Z = 3 };
  // Text of a code 0 to 3 ("I" for any other value, which writes as I too).
  static std::string_view fmt(std::uint8_t code) noexcept {
    switch (code) {
      case X:
        return "X";
      case Y:
        return "Y";
      case Z:
        return "Z";
      default:
        return "I";
    }
  }
};

// Which bit matrix of a Pauli list: X = 0, Z = 1.
struct SymplecticPart {
  enum Code : std::uint8_t { X = 0, Z = 1 };
  static std::string_view fmt(std::uint8_t code) noexcept { return code == Z ? "Z" : "X"; }
};

// The (x, z) bits of a code; codes other than 1 to 3 are the identity.
constexpr std::pair<bool, bool> pauli_bits(std::uint8_t code) noexcept {
  switch (code) {
    case PauliMatrix::X:
      return {true, false};
    case PauliMatrix::Y:
      return {true, true};
    case PauliMatrix::Z:
      return {false, true};
    default:
      return {false, false};
  }
}

constexpr std::uint8_t pauli_code(bool x, bool z) noexcept {
  return static_cast<std::uint8_t>(x ? (z ? PauliMatrix::Y : PauliMatrix::X)
                                     : (z ? PauliMatrix::Z : PauliMatrix::I));
}

// Reads the letter at position j of a row pair of `n_word` words each.
inline std::uint8_t get_pauli_bits(const std::uint64_t* x, const std::uint64_t* z, std::size_t n_word,
                                   std::size_t j) {
  check(j / 64 < n_word, "Pauli position past the row's words");
  return pauli_code((x[j / 64] >> (j % 64)) & 1, (z[j / 64] >> (j % 64)) & 1);
}

// Writes the letter at position j. Callers check j against the qubit count;
// this only refuses a word past the row.
inline void set_pauli_bits(std::uint64_t* x, std::uint64_t* z, std::size_t n_word, std::size_t j,
                           std::uint8_t code) {
  check(j / 64 < n_word, "Pauli position past the row's words");
  const auto [bx, bz] = pauli_bits(code);
  const std::uint64_t mask = std::uint64_t{1} << (j % 64);
  x[j / 64] = bx ? (x[j / 64] | mask) : (x[j / 64] & ~mask);
  z[j / 64] = bz ? (z[j / 64] | mask) : (z[j / 64] & ~mask);
}

// Positions where the two letters are both non-identity and differ: exactly
// where they anticommute.
constexpr std::uint64_t pauli_anti_word(std::uint64_t x1, std::uint64_t z1, std::uint64_t x2,
                                        std::uint64_t z2) noexcept {
  return (x1 & z2) ^ (z1 & x2);
}

// Of the anticommuting positions, those whose letter product carries -i
// (YX, ZY, XZ) rather than +i (XY, YZ, ZX).
constexpr std::uint64_t pauli_neg_word(std::uint64_t x1, std::uint64_t z1, std::uint64_t x2,
                                       std::uint64_t z2) noexcept {
  return pauli_anti_word(x1, z1, x2, z2) & ((x1 & (x2 ^ z2)) ^ (z1 & z2));
}

// Phase of P1 P2 over the 64 positions of one word each: every anticommuting
// position adds +1 or -1, so k = #anti + 2 #neg (mod 4).
constexpr std::uint8_t pauli_product_phase_word(std::uint64_t x1, std::uint64_t z1, std::uint64_t x2,
                                                std::uint64_t z2) noexcept {
  return static_cast<std::uint8_t>(
      (std::popcount(pauli_anti_word(x1, z1, x2, z2)) + 2 * std::popcount(pauli_neg_word(x1, z1, x2, z2))) &
      3);
}

namespace word_kernels {

// Products and phases over rows of several words, a vector of W words at a
// time (GCC/Clang vector types: SSE2 or NEON as the target has them, AVX2 in
// the kernel chosen at run time). The anticommuting positions are counted
// modulo 4 in bit-sliced counters (ones, twos) rather than by one popcount
// per word, and only the parity of the negative ones is kept, by
// exclusive-or: the loop is then pure bitwise work, and counts are taken
// once at the end.
typedef std::uint64_t Words2 __attribute__((vector_size(16)));
typedef std::uint64_t Words4 __attribute__((vector_size(32)));

template <std::size_t W, bool kWrite>
[[gnu::always_inline]] inline std::uint8_t pauli_rows_folded(std::uint64_t* tx, std::uint64_t* tz,
                                                             const std::uint64_t* x1, const std::uint64_t* z1,
                                                             const std::uint64_t* x2, const std::uint64_t* z2,
                                                             std::size_t n) noexcept {
  static_assert(W == 2 || W == 4, "vectors of 2 or 4 words");
  using V = std::conditional_t<W == 2, Words2, Words4>;
  V ones{}, twos{}, neg{};
  std::size_t w = 0;
  for (; w + W <= n; w += W) {
    V a, b, c, d;
    std::memcpy(&a, x1 + w, sizeof a);
    std::memcpy(&b, z1 + w, sizeof b);
    std::memcpy(&c, x2 + w, sizeof c);
    std::memcpy(&d, z2 + w, sizeof d);
    const V anti = (a & d) ^ (b & c);
    neg ^= anti & ((a & (c ^ d)) ^ (b & d));
    twos ^= ones & anti;
    ones ^= anti;
    if constexpr (kWrite) {
      // Every word of this step is read before any is written, so the
      // target may be either operand.
      const V px = a ^ c, pz = b ^ d;
      std::memcpy(tx + w, &px, sizeof px);
      std::memcpy(tz + w, &pz, sizeof pz);
    }
  }
  std::uint64_t n_anti = 0, neg_word = 0;
  for (std::size_t l = 0; l < W; ++l) {
    n_anti += static_cast<std::uint64_t>(std::popcount(ones[l])) + 2 * static_cast<std::uint64_t>(std::popcount(twos[l]));
    neg_word ^= neg[l];
  }
  for (; w < n; ++w) {
    const std::uint64_t a = x1[w], b = z1[w], c = x2[w], d = z2[w];
    n_anti += static_cast<std::uint64_t>(std::popcount(pauli_anti_word(a, b, c, d)));
    neg_word ^= pauli_neg_word(a, b, c, d);
    if constexpr (kWrite) {
      tx[w] = a ^ c;
      tz[w] = b ^ d;
    }
  }
  return static_cast<std::uint8_t>((n_anti + 2 * static_cast<std::uint64_t>(std::popcount(neg_word))) & 3);
}

// Rows of three words or more, out of line so that the short paths inlined
// into every caller stay small (encoding.cpp): from kWideRow words on
// through the kernel chosen for the processor.
inline constexpr std::size_t kWideRow = 8;
std::uint8_t pauli_rows_wide(std::uint64_t* tx, std::uint64_t* tz, const std::uint64_t* x1, const std::uint64_t* z1,
                             const std::uint64_t* x2, const std::uint64_t* z2, std::size_t n) noexcept;
std::uint8_t pauli_phase_rows_wide(const std::uint64_t* x1, const std::uint64_t* z1, const std::uint64_t* x2,
                                   const std::uint64_t* z2, std::size_t n) noexcept;

}  // namespace word_kernels

// Phase of P1 P2 over rows of n words.
inline std::uint8_t pauli_product_phase_rows(const std::uint64_t* x1, const std::uint64_t* z1,
                                             const std::uint64_t* x2, const std::uint64_t* z2,
                                             std::size_t n) noexcept {
  if (n == 1) return pauli_product_phase_word(x1[0], z1[0], x2[0], z2[0]);
  if (n == 2)
    return static_cast<std::uint8_t>((pauli_product_phase_word(x1[0], z1[0], x2[0], z2[0]) +
                                      pauli_product_phase_word(x1[1], z1[1], x2[1], z2[1])) &
                                     3);
  return word_kernels::pauli_phase_rows_wide(x1, z1, x2, z2, n);
}

// Writes P1 P2 into the target rows and returns its phase. The target may be
// either operand: each word of both operands is read before it is written.
inline std::uint8_t pauli_mul_rows(std::uint64_t* tx, std::uint64_t* tz, const std::uint64_t* x1,
                                   const std::uint64_t* z1, const std::uint64_t* x2, const std::uint64_t* z2,
                                   std::size_t n) noexcept {
  if (n == 1) {
    const std::uint64_t a = x1[0], b = z1[0], c = x2[0], d = z2[0];
    tx[0] = a ^ c;
    tz[0] = b ^ d;
    return pauli_product_phase_word(a, b, c, d);
  }
  if (n == 2) {
    const std::uint64_t a0 = x1[0], b0 = z1[0], c0 = x2[0], d0 = z2[0];
    const std::uint64_t a1 = x1[1], b1 = z1[1], c1 = x2[1], d1 = z2[1];
    tx[0] = a0 ^ c0;
    tz[0] = b0 ^ d0;
    tx[1] = a1 ^ c1;
    tz[1] = b1 ^ d1;
    return static_cast<std::uint8_t>((pauli_product_phase_word(a0, b0, c0, d0) + pauli_product_phase_word(a1, b1, c1, d1)) & 3);
  }
  return word_kernels::pauli_rows_wide(tx, tz, x1, z1, x2, z2, n);
}

// True when the two strings commute: an even number of anticommuting positions.
inline bool pauli_commute_rows(const std::uint64_t* x1, const std::uint64_t* z1, const std::uint64_t* x2,
                               const std::uint64_t* z2, std::size_t n) noexcept {
  if (n == 1) return (std::popcount(pauli_anti_word(x1[0], z1[0], x2[0], z2[0])) & 1) == 0;
  // Only the parity counts: the words fold by exclusive-or, two at a time.
  word_kernels::Words2 acc{};
  std::size_t w = 0;
  for (; w + 2 <= n; w += 2) {
    word_kernels::Words2 a, b, c, d;
    std::memcpy(&a, x1 + w, sizeof a);
    std::memcpy(&b, z1 + w, sizeof b);
    std::memcpy(&c, x2 + w, sizeof c);
    std::memcpy(&d, z2 + w, sizeof d);
    acc ^= (a & d) ^ (b & c);
  }
  std::uint64_t anti = acc[0] ^ acc[1];
  for (; w < n; ++w) anti ^= pauli_anti_word(x1[w], z1[w], x2[w], z2[w]);
  return (std::popcount(anti) & 1) == 0;
}

// Phase e of P|ket> = i^e |ket ^ x> on one word: each Y adds +1 on a 0 bit and
// -1 on a 1 bit, each Z on a 1 bit adds 2. Both reduce to #Y + 2 #(z & ket).
constexpr std::uint8_t pauli_mat_elem_phase_word(std::uint64_t x, std::uint64_t z,
                                                 std::uint64_t ket) noexcept {
  return static_cast<std::uint8_t>((std::popcount(x & z) + 2 * std::popcount(z & ket)) & 3);
}

}  // namespace tolvane::qubit
