#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/encoding.hpp"

using namespace tolvane;
using namespace tolvane::qubit;

namespace {

// Letter product table: (letter of a * b, quarter turns), codes I X Y Z.
struct LetterProduct {
  std::uint8_t letter;
  int phase;
};
constexpr LetterProduct kTable[4][4] = {
    {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
    {{1, 0}, {0, 0}, {3, 1}, {2, 3}},
    {{2, 0}, {3, 3}, {0, 0}, {1, 1}},
    {{3, 0}, {2, 1}, {1, 3}, {0, 0}},
};

struct Rows {
  std::vector<std::uint64_t> x, z;
  explicit Rows(std::size_t n_word) : x(n_word), z(n_word) {}
  std::uint8_t at(std::size_t j) const { return get_pauli_bits(x.data(), z.data(), x.size(), j); }
};

Rows random_rows(std::mt19937_64& rng, std::size_t n_word) {
  Rows r(n_word);
  // Sparse and dense strings both: mask some words down.
  for (std::size_t w = 0; w < n_word; ++w) {
    const std::uint64_t keep = (rng() % 3 == 0) ? rng() & rng() : ~std::uint64_t{0};
    r.x[w] = rng() & keep;
    r.z[w] = rng() & keep;
  }
  return r;
}

// Per-letter reference product.
std::pair<Rows, int> reference_mul(const Rows& a, const Rows& b) {
  Rows out(a.x.size());
  int phase = 0;
  for (std::size_t j = 0; j < 64 * a.x.size(); ++j) {
    const LetterProduct p = kTable[a.at(j)][b.at(j)];
    set_pauli_bits(out.x.data(), out.z.data(), out.x.size(), j, p.letter);
    phase += p.phase;
  }
  return {out, phase % 4};
}

}  // namespace

TEST(PauliEncoding, LetterBitsRoundTripAndClearOtherCodes) {
  std::uint64_t x = ~std::uint64_t{0}, z = 0;
  for (std::uint8_t code = 0; code < 8; ++code) {
    set_pauli_bits(&x, &z, 1, 5, code);
    EXPECT_EQ(get_pauli_bits(&x, &z, 1, 5), code <= 3 ? code : 0);
    EXPECT_EQ(x | (std::uint64_t{1} << 5), ~std::uint64_t{0});  // other bits untouched
  }
  EXPECT_THROW(set_pauli_bits(&x, &z, 1, 64, 1), Abort);
  EXPECT_THROW(get_pauli_bits(&x, &z, 1, 64), Abort);
  EXPECT_EQ(PauliMatrix::fmt(PauliMatrix::Y), "Y");
  EXPECT_EQ(SymplecticPart::fmt(SymplecticPart::Z), "Z");
}

TEST(PauliEncoding, AllSixteenLetterPairs) {
  for (std::uint8_t a = 0; a < 4; ++a) {
    for (std::uint8_t b = 0; b < 4; ++b) {
      // Put the pair at a few bit places, the rest identity.
      for (unsigned bit : {0u, 17u, 63u}) {
        std::uint64_t x1 = 0, z1 = 0, x2 = 0, z2 = 0;
        set_pauli_bits(&x1, &z1, 1, bit, a);
        set_pauli_bits(&x2, &z2, 1, bit, b);
        const LetterProduct want = kTable[a][b];
        EXPECT_EQ(pauli_product_phase_word(x1, z1, x2, z2), want.phase) << int(a) << int(b);
        std::uint64_t tx = 0, tz = 0;
        EXPECT_EQ(pauli_mul_rows(&tx, &tz, &x1, &z1, &x2, &z2, 1), want.phase);
        EXPECT_EQ(get_pauli_bits(&tx, &tz, 1, bit), want.letter);
        // Letters commute when both orders give the same phase.
        const bool commute = want.phase == kTable[b][a].phase;
        EXPECT_EQ(pauli_commute_rows(&x1, &z1, &x2, &z2, 1), commute);
      }
    }
  }
}

TEST(PauliEncoding, RandomRowsMatchLetterReference) {
  std::mt19937_64 rng(8);
  // Widths on each side of the inline paths and of the wide kernel, with
  // words left over after the vector steps.
  for (std::size_t n_word : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 16u, 19u}) {
    for (int trial = 0; trial < 200; ++trial) {
      const Rows a = random_rows(rng, n_word), b = random_rows(rng, n_word);
      const auto [want, phase] = reference_mul(a, b);
      const auto [rev, rev_phase] = reference_mul(b, a);
      EXPECT_EQ(pauli_product_phase_rows(a.x.data(), a.z.data(), b.x.data(), b.z.data(), n_word), phase);
      EXPECT_EQ(pauli_commute_rows(a.x.data(), a.z.data(), b.x.data(), b.z.data(), n_word),
                phase == rev_phase);

      // Into a fresh target, then into the left operand, then into the right one.
      const auto expect_product = [&](Rows& t, const Rows& lhs, const Rows& rhs) {
        EXPECT_EQ(pauli_mul_rows(t.x.data(), t.z.data(), lhs.x.data(), lhs.z.data(), rhs.x.data(),
                                 rhs.z.data(), n_word),
                  phase);
        EXPECT_EQ(t.x, want.x);
        EXPECT_EQ(t.z, want.z);
      };
      Rows t(n_word);
      expect_product(t, a, b);
      Rows l = a;
      expect_product(l, l, b);
      Rows r = b;
      expect_product(r, a, r);

      // Both vector widths of the folded kernel, whichever the processor runs.
      Rows t2(n_word), t4(n_word);
      EXPECT_EQ((word_kernels::pauli_rows_folded<2, true>(t2.x.data(), t2.z.data(), a.x.data(), a.z.data(),
                                                          b.x.data(), b.z.data(), n_word)),
                phase);
      EXPECT_EQ((word_kernels::pauli_rows_folded<4, true>(t4.x.data(), t4.z.data(), a.x.data(), a.z.data(),
                                                          b.x.data(), b.z.data(), n_word)),
                phase);
      EXPECT_EQ(t2.x, want.x);
      EXPECT_EQ(t4.z, want.z);
    }
  }
}

TEST(PauliEncoding, SquareOfAStringIsIdentityWithPhaseZero) {
  std::mt19937_64 rng(81);
  for (std::size_t n_word : {1u, 5u}) {
    Rows a = random_rows(rng, n_word);
    EXPECT_EQ(pauli_mul_rows(a.x.data(), a.z.data(), a.x.data(), a.z.data(), a.x.data(), a.z.data(), n_word),
              0);
    for (std::size_t w = 0; w < n_word; ++w) EXPECT_EQ(a.x[w] | a.z[w], 0u);
  }
}

TEST(PauliEncoding, BasisStatePhase) {
  // Y|0> = i|1>, Y|1> = -i|0>, Z|1> = -|1>, X only flips.
  struct Case {
    std::uint8_t letter;
    std::uint64_t ket;
    std::uint8_t phase;
  };
  const Case cases[] = {{2, 0, 1}, {2, 1, 3}, {3, 1, 2}, {3, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const Case& c : cases) {
    std::uint64_t x = 0, z = 0;
    set_pauli_bits(&x, &z, 1, 0, c.letter);
    EXPECT_EQ(pauli_mat_elem_phase_word(x, z, c.ket), c.phase) << int(c.letter) << c.ket;
  }
  // X0 Z1 on |11>: X flips bit 0 with no phase, Z on the set bit 1 gives -1.
  EXPECT_EQ(pauli_mat_elem_phase_word(0b01, 0b10, 0b11), 2);
  // Random words against the per-position rule.
  std::mt19937_64 rng(3);
  for (int t = 0; t < 500; ++t) {
    const std::uint64_t x = rng(), z = rng(), ket = rng();
    int e = 0;
    for (int j = 0; j < 64; ++j) {
      const bool bx = (x >> j) & 1, bz = (z >> j) & 1, b = (ket >> j) & 1;
      if (bx && bz) e += b ? 3 : 1;
      if (!bx && bz && b) e += 2;
    }
    EXPECT_EQ(pauli_mat_elem_phase_word(x, z, ket), e % 4);
  }
}
