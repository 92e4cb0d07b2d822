/*
 * Tests the mode register: how a plain count and the two orders of spin-orbital pairs report their
 * mode count and debug text, and how equality compares kind and count. It also checks that pair
 * counts whose mode count, twice the pair count, no longer fits in 64 bits are refused. Other
 * cases map a Fock space dimension to the fewest modes whose 2^n states hold it, and check that
 * two or three registers are the same.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/fermion/errors.hpp"
#include "core/fermion/mode.hpp"

using namespace tolvane;
using namespace tolvane::fermion;

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
// 2^63 pairs is the first pair count whose mode count, 2^64, is one past kMax.
constexpr std::uint64_t kTwo63 = std::uint64_t{1} << 63;

// Builds a pair register, records a test failure when make refuses n, and falls back to the empty
// count register so the case table can still be built.
Modes pairs(ModesKind kind, std::uint64_t n) {
  auto r = Modes::make(kind, n);
  EXPECT_TRUE(r.ok()) << n;
  return r.ok() ? *r : Modes();
}

}  // namespace

TEST(FermionModes, CountAndText) {
  struct Case {
    Modes modes;
    std::uint64_t len;
    std::string debug;
  };
  // Pair registers hold two modes per pair: 2 major pairs give 4, 3 minor pairs give 6, and
  // kMaxPairs = 2^63 - 1 pairs give 2^64 - 2 = kMax - 1.
  const Case cases[] = {
      {Modes(), 0, "Modes(Count(0))"},
      {Modes::count(4), 4, "Modes(Count(4))"},
      {pairs(ModesKind::SpinMajorPairs, 2), 4, "Modes(SpinMajorPairs(2))"},
      {pairs(ModesKind::SpinMinorPairs, 3), 6, "Modes(SpinMinorPairs(3))"},
      {pairs(ModesKind::SpinMajorPairs, 0), 0, "Modes(SpinMajorPairs(0))"},
      {Modes::count(kMax), kMax, "Modes(Count(18446744073709551615))"},
      // The largest pair counts: their mode counts still fit in 64 bits.
      {pairs(ModesKind::SpinMinorPairs, kTwo63 / 2), kTwo63, "Modes(SpinMinorPairs(4611686018427387904))"},
      {pairs(ModesKind::SpinMajorPairs, Modes::kMaxPairs), kMax - 1,
       "Modes(SpinMajorPairs(9223372036854775807))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.modes.len(), c.len) << c.debug;
    EXPECT_EQ(c.modes.debug(), c.debug);
  }
}

TEST(FermionModes, EqualityComparesKindAndCount) {
  // Each kind appears at zero and at a nonzero count, so only the diagonal compares equal; zero
  // modes of different kinds still differ.
  const std::vector<Modes> all = {
      Modes::count(0),
      Modes::count(4),
      pairs(ModesKind::SpinMajorPairs, 0),
      pairs(ModesKind::SpinMajorPairs, 2),
      pairs(ModesKind::SpinMinorPairs, 0),
      pairs(ModesKind::SpinMinorPairs, 2),
  };
  for (std::size_t a = 0; a < all.size(); ++a)
    for (std::size_t b = 0; b < all.size(); ++b) {
      EXPECT_EQ(all[a].eq(all[b]), a == b) << all[a].debug() << " " << all[b].debug();
      EXPECT_EQ(all[a] == all[b], a == b);
    }
  // Four modes each, still different registers.
  EXPECT_EQ(Modes::count(4).len(), all[3].len());
}

TEST(FermionModes, PairCountsWhoseModeCountOverflowsAreRefused) {
  for (const ModesKind kind : {ModesKind::SpinMajorPairs, ModesKind::SpinMinorPairs}) {
    // 2^63 pairs would need 2^64 modes; the error carries the pair count that was asked for, not a
    // mode count.
    for (const std::uint64_t n : {kTwo63, kTwo63 + 1, kMax}) {
      const auto r = Modes::make(kind, n);
      ASSERT_FALSE(r.ok()) << n;
      EXPECT_EQ(r.error(), ModeCountOverflow{n});
    }
  }
  EXPECT_FALSE(Modes::spin_major_pairs(kTwo63).ok());
  EXPECT_FALSE(Modes::spin_minor_pairs(kMax).ok());
  EXPECT_EQ(Modes::spin_minor_pairs(Modes::kMaxPairs)->len(), kMax - 1);
  // A count register takes every 64-bit count.
  EXPECT_EQ(Modes::make(ModesKind::Count, kMax)->len(), kMax);
  const ModeCountOverflow e{kTwo63};
  EXPECT_EQ(
      e.message(),
      "A register of 9223372036854775808 spin-orbital pairs has more modes than a 64-bit count can hold.");
  EXPECT_EQ(e.debug(), "ModeCountOverflow(9223372036854775808)");
}

TEST(FermionModes, FockSpaceDimension) {
  struct Case {
    std::uint64_t dim;
    std::uint64_t n_mode;
  };
  // ceil_log2 gives the fewest modes whose 2^n states hold dim: 5 needs 3 (8 states), 2^63 + 1
  // needs 64, and dimensions 0 and 1 both need none.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1},       {3, 2},           {4, 2},    {5, 3},
                        {8, 3}, {9, 4}, {kTwo63, 63}, {kTwo63 + 1, 64}, {kMax, 64}};
  for (const Case& c : cases) {
    EXPECT_EQ(ceil_log2(c.dim), c.n_mode) << c.dim;
    EXPECT_EQ(Modes::from_fock_space_dim(c.dim), Modes::count(c.n_mode)) << c.dim;
  }
}

TEST(FermionModes, RegisterChecks) {
  const Modes four = Modes::count(4);
  const Modes major = *Modes::spin_major_pairs(2);
  EXPECT_TRUE(same_modes(four, Modes::count(4)).ok());
  // The registers are compared as a whole, so four counted modes and two major pairs are refused
  // although both have four modes; the error text speaks of qubit spaces.
  const auto r = same_modes(four, major);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "Qubits-based objects are based on different qubit spaces.");
  EXPECT_EQ(r.error().debug(), "DifferentSpaces");
  EXPECT_TRUE(same_modes3(four, four, four).ok());
  // same_modes3 fails whichever of its three registers differs.
  EXPECT_FALSE(same_modes3(major, four, four).ok());
  EXPECT_FALSE(same_modes3(four, major, four).ok());
  EXPECT_FALSE(same_modes3(four, four, major).ok());
}
