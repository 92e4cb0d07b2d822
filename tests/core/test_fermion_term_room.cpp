// How the room for a product's terms grows when memory runs short: the
// doubling may fail, but the terms must never be moved over and over, which
// turns a product near the limit from a moment into minutes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/fermion/operator/normal/cmpnt_major/lincomb.hpp"

using namespace tolvane;
using namespace tolvane::fermion;

// Refuses any one allocation larger than g_max_bytes (0: none), as memory
// that runs short refuses the largest blocks first, and records the largest
// asked for. Kept out of line so the compiler does not pair the inlined
// malloc and free against the new-expressions it sees.
static std::size_t g_max_bytes = 0;
static std::size_t g_largest = 0;
[[gnu::noinline]] void* operator new(std::size_t n) {
  if (g_max_bytes != 0 && n > g_max_bytes) throw std::bad_alloc();
  g_largest = std::max(g_largest, n);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// a_S for every subset S of the first k modes, or a+_S: the product of the
// two expands each pair into 2^|S & T| terms, claiming room pair by pair.
OwnedNormalLincomb<RealVec> subsets(const Modes& modes, std::size_t k, bool is_creation) {
  OwnedNormalLincomb<RealVec> out{NormalCmpntList(modes)};
  out.cmpnts.resize(std::size_t{1} << k);
  out.coeffs.resize(std::size_t{1} << k);
  for (std::size_t mask = 0; mask < (std::size_t{1} << k); ++mask) {
    for (std::size_t m = 0; m < k; ++m) {
      if ((mask >> m) & 1) {
        EXPECT_TRUE(out.cmpnts.set_bit(is_creation, mask, m, true).ok());
      }
    }
    out.coeffs.set(mask, 1.0);
  }
  return out;
}

std::uint64_t growths() { return TermRoom::n_growth.load(std::memory_order_relaxed); }

}  // namespace

TEST(TermRoom, AProductNearTheLimitComputesOrRefusesWithoutMovingItsTermsOverAndOver) {
  const Modes modes = Modes::count(1024);
  const auto lhs = subsets(modes, 8, false), rhs = subsets(modes, 8, true);
  g_largest = 0;
  const std::uint64_t before = growths();
  const auto full = mul<RealVec>(lhs.view(), rhs.view()).value();
  const std::uint64_t unlimited = growths() - before;
  const std::size_t largest = g_largest;
  ASSERT_GT(full.cmpnts.len(), 10000u);

  int refused = 0;
  // Caps from a quarter of the largest block to just under it: the last
  // doublings fail while smaller blocks may still be had. Moving the terms
  // on every claim shows as a growth a claim, whether the product ends
  // computed or refused.
  for (std::size_t cap = largest / 4; cap < largest; cap += largest / 64) {
    const std::uint64_t at = growths();
    g_max_bytes = cap;
    try {
      auto product = mul<RealVec>(lhs.view(), rhs.view());
      g_max_bytes = 0;
      ASSERT_TRUE(product.ok());
      EXPECT_EQ(product.value().cmpnts, full.cmpnts) << cap;
      EXPECT_EQ(product.value().coeffs, full.coeffs) << cap;
    } catch (const std::bad_alloc&) {
      g_max_bytes = 0;
      ++refused;
    }
    EXPECT_LE(growths() - at, unlimited) << cap;
  }
  EXPECT_GT(refused, 0);
}
