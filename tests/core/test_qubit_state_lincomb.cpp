/*
 * Checks QubitStateLincomb, which pairs a QubitStateList of basis states with a coefficient vector
 * and, where given, a CmpntMap keyed by state hashes. set_from_dense replaces the list, the
 * coefficients and the map with the nonzero entries of a dense amplitude vector, and to_dense goes
 * the other way. Both take a big-endian flag that reverses the basis index over the qubit count.
 * vdot sums the conjugated coefficients of this combination times the other's over the states both
 * hold. Failures come back as OutOfBounds results when a dense index cannot fit a word, and
 * mismatched lengths abort.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/qubit/state/lincomb.hpp"
#include "state_test_util.hpp"

namespace tolvane::qubit {
namespace {

using namespace tolvane::state_test;

// A state list with one row per listed basis-state number (first word only).
QubitStateList states(std::size_t n, const std::vector<std::uint64_t>& words) {
  QubitStateList l{Qubits(Qubits::Count{n})};
  l.resize(words.size());
  for (std::size_t i = 0; i < words.size(); ++i)
    if (!words.empty() && l.row(i).size() > 0) l.row_mut(i)[0] = words[i];
  return l;
}

// Rebuilds the map from scratch, keying each row's index by the hash of its words, so it matches
// the list before the combination is built over them.
void refresh(const QubitStateList& l, CmpntMap& map) {
  map.clear();
  for (std::size_t i = 0; i < l.len(); ++i) map.insert(cmpnt_hash(l.cmpnt_words(i)), i);
}

TEST(QubitStateLincomb, SetFromDense) {
  QubitStateList l = states(2, {3});  // replaced
  RealVec c(std::vector<double>{9.0});
  CmpntMap map;
  refresh(l, map);
  QubitStateLincomb<RealVec> lc(l, c, map);
  // Over 2 qubits only the first 4 amplitudes count. The nonzero ones at indices 1 and 3 become
  // states 1 and 3 with amplitudes 0.5 and -0.5, and the map is refilled to hold both.
  const std::vector<double> amps{0, 0.5, 0, -0.5, 7.0};  // the tail past 2^2 is ignored
  ASSERT_TRUE(set_from_dense(lc, amps, false).ok());
  EXPECT_EQ(first_words(l), (std::vector<std::uint64_t>{1, 3}));
  EXPECT_EQ(c.values(), (std::vector<double>{0.5, -0.5}));
  EXPECT_EQ(map.count(), 2u);

  // Big-endian reverses each index over 2 bits, so 1 becomes 2 and 3 stays 3.
  ASSERT_TRUE(set_from_dense(lc, amps, true).ok());
  EXPECT_EQ(first_words(l), (std::vector<std::uint64_t>{2, 3}));

  // Shorter input, NaN kept, -0.0 dropped.
  const std::vector<double> odd{-0.0, std::numeric_limits<double>::quiet_NaN()};
  // An amplitude equal to zero is dropped even when it is -0.0, while NaN is kept, here as state
  // 1.
  ASSERT_TRUE(set_from_dense(lc, odd, false).ok());
  EXPECT_EQ(first_words(l), (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(std::isnan(c.get(0)));
}

TEST(QubitStateLincomb, SetFromDenseZeroAndWideRegisters) {
  // With zero qubits the dense space has one entry, so only amps[0] is read, giving one row with
  // no words.
  QubitStateList zero = states(0, {});
  ComplexVec zc;
  CmpntMap zm;
  const std::vector<Complex> amps{{0, 2}, {5, 5}};
  ASSERT_TRUE(set_from_dense(QubitStateLincomb<ComplexVec>(zero, zc, zm), amps, true).ok());
  ASSERT_EQ(zero.len(), 1u);
  EXPECT_EQ(zero.row(0).size(), 0u);
  EXPECT_EQ(zc.get(0), (Complex{0, 2}));

  // 65 qubits: every amplitude is read into the first word, big-endian order refused untouched.
  QubitStateList wide = states(65, {});
  ComplexVec wc;
  CmpntMap wm;
  QubitStateLincomb<ComplexVec> wl(wide, wc, wm);
  // Little-endian indices 1 and 3 land in the first word, and the second word stays zero.
  ASSERT_TRUE(set_from_dense(wl, std::vector<Complex>{{0, 0}, {1, 0}, {0, 0}, {2, 0}}, false).ok());
  EXPECT_EQ(first_words(wide), (std::vector<std::uint64_t>{1, 3}));
  EXPECT_EQ(wide.row(1)[1], 0u);
  // Reversing over 65 bits cannot fit a 64-bit index, so the call fails with OutOfBounds{65, 64,
  // Element} and the list keeps its 2 rows.
  EXPECT_EQ(set_from_dense(wl, amps, true).error(), (OutOfBounds{65, 64, IndexKind::Element}));
  EXPECT_EQ(wide.len(), 2u);

  // 64 qubits still reverse in one word: index 1 is the top bit.
  QubitStateList w64 = states(64, {});
  ComplexVec c64;
  CmpntMap m64;
  ASSERT_TRUE(set_from_dense(QubitStateLincomb<ComplexVec>(w64, c64, m64), amps, true).ok());
  EXPECT_EQ(first_words(w64), (std::vector<std::uint64_t>{0, std::uint64_t{1} << 63}));
}

// State 1 over 3 qubits reverses to 4 (bit 0 moves to bit 2), and stays 1 little-endian.
TEST(QubitStateLincomb, ToDense) {
  QubitStateList l = states(3, {1});
  ComplexVec c(std::vector<Complex>{{2, 3}});
  auto be = to_dense(QubitStateLincomb<const ComplexVec>(l, c), true);
  ASSERT_TRUE(be.ok());
  ASSERT_EQ(be->size(), 8u);
  EXPECT_EQ((*be)[4], (Complex{2, 3}));
  EXPECT_EQ((*to_dense(QubitStateLincomb<const ComplexVec>(l, c), false))[1], (Complex{2, 3}));

  // Repeated state: the last coefficient wins.
  QubitStateList rep = states(1, {1, 1});
  RealVec rc(std::vector<double>{1, 2});
  // Coefficients 1 and 2 for the same state are not summed: entry 1 holds 2, not 3.
  EXPECT_EQ(*to_dense(QubitStateLincomb<const RealVec>(rep, rc), false), (std::vector<double>{0, 2}));

  QubitStateList zero = states(0, {0});
  RealVec zc(std::vector<double>{4});
  // A zero-qubit list gives a dense vector of length 1.
  EXPECT_EQ(*to_dense(QubitStateLincomb<const RealVec>(zero, zc), true), (std::vector<double>{4}));

  // 64 qubits would need 2^64 entries, so this is refused with a result instead of sizing the
  // vector.
  QubitStateList big = states(64, {});
  RealVec bc;
  EXPECT_EQ(to_dense(QubitStateLincomb<const RealVec>(big, bc), false).error(),
            (OutOfBounds{64, 64, IndexKind::Element}));
  // Too few coefficients aborts rather than reading past the vector.
  EXPECT_THROW((void)to_dense(QubitStateLincomb<const RealVec>(rep, RealVec(std::vector<double>{1})), false),
               Abort);
}

// Random amplitudes, about a third of them set, must come back unchanged in both bit orders, and
// the list built from them must hold no repeated state.
TEST(QubitStateLincomb, DenseRoundTrip) {
  std::mt19937_64 rng(3);
  for (std::size_t n : {1, 2, 5, 9}) {
    for (bool big_endian : {false, true}) {
      std::vector<Complex> amps(std::size_t{1} << n);
      for (Complex& a : amps)
        if (rng() % 3 == 0) a = Complex{static_cast<double>(rng() % 5), -static_cast<double>(rng() % 3)};
      QubitStateList l = states(n, {});
      ComplexVec c;
      CmpntMap m;
      ASSERT_TRUE(set_from_dense(QubitStateLincomb<ComplexVec>(l, c, m), amps, big_endian).ok());
      EXPECT_EQ(*to_dense(QubitStateLincomb<const ComplexVec>(l, c), big_endian), amps);
      EXPECT_TRUE(states_are_distinct(l));
    }
  }
}

TEST(QubitStateLincomb, Vdot) {
  QubitStateList self = states(1, {0, 1});
  ComplexVec sc(std::vector<Complex>{{1, 0}, {0, 1}});
  CmpntMap sm;
  refresh(self, sm);
  const QubitStateLincomb<const ComplexVec> lc(self, sc, sm);
  QubitStateList other = states(1, {1});
  // self is 1|0> + i|1> and other is 2|1>. Only state 1 is shared, so the result is conj(i) * 2 =
  // -2i.
  EXPECT_EQ(vdot(lc, {other, ComplexVec(std::vector<Complex>{{2, 0}})}), (Complex{0, -2}));

  QubitStateList other3 = states(2, {3});  // absent (other width too): nothing added
  EXPECT_EQ(vdot(lc, {other3, ComplexVec(std::vector<Complex>{{2, 0}})}), (Complex{0, 0}));

  QubitStateList rs = states(2, {0, 2});
  RealVec rc(std::vector<double>{1.5, -2});
  CmpntMap rm;
  refresh(rs, rm);
  const QubitStateLincomb<const RealVec> rl(rs, rc, rm);
  // An empty other gives -0.0 while an other whose states self lacks gives +0.0, so the sign bit
  // is what tells them apart.
  const double none = vdot(rl, {states(2, {}), RealVec()});
  EXPECT_EQ(none, 0.0);
  EXPECT_TRUE(std::signbit(none));
  const double absent = vdot(rl, {states(2, {1}), RealVec(std::vector<double>{3})});
  EXPECT_FALSE(std::signbit(absent));
  // States 2 and 0 are shared, giving -2 * 3 + 1.5 * 2, and state 1 is not in self.
  EXPECT_EQ(vdot(rl, {states(2, {2, 1, 0}), RealVec(std::vector<double>{3, 5, 2})}), -6.0 + 3.0);
  // Two states with one coefficient abort.
  EXPECT_THROW((void)vdot(rl, {states(2, {2, 1}), RealVec(std::vector<double>{3})}), Abort);
}

}  // namespace
}  // namespace tolvane::qubit
