/*
 * Tests the fermion state list, whose rows are occupation bit strings over a Modes register, and
 * the linear combination built on it. A FermionStateLincomb ties together a list, a coefficient
 * vector and a CmpntMap from a row's hash to its index. The tests check building rows from strings
 * and editing them, conversion to and from dense amplitude vectors in both mode orders, and vdot.
 * Where a list is built directly, the test inserts each row's hash into the map itself before
 * anything looks states up by value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/fermion/state/cmpnt_list.hpp"
#include "core/fermion/state/lincomb.hpp"
#include "state_test_util.hpp"

using namespace tolvane;
using namespace tolvane::fermion;
using namespace tolvane::state_test;

// The default register takes the longest string's length, 3 here, and the shorter "[0, 1]" is
// padded with a zero.
TEST(FermionStateList, FromSprings) {
  const FermionStateList d = FermionStateList::from_springs_default(springs_of({"[1, 0, 1]", "[0, 1]"}));
  EXPECT_EQ(d.modes(), Modes::count(3));
  EXPECT_EQ(rows_text(d), (std::vector<std::string>{"[1, 0, 1]", "[0, 1, 0]"}));
  // Position k is bit k, so "[1, 0, 1]" sets bits 0 and 2, giving 0b101.
  EXPECT_EQ(d.first_word(0), 0b101u);

  // Zeros count toward the default register; no position at all gives 0 modes.
  EXPECT_EQ(FermionStateList::from_springs_default(springs_of({"[0, 0, 0]"})).modes(), Modes::count(3));
  const FermionStateList none = FermionStateList::from_springs_default(springs_of({"[]"}));
  EXPECT_EQ(none.modes(), Modes::count(0));
  EXPECT_EQ(none.len(), 1u);
  EXPECT_EQ(none.first_word(0), 0u);
  EXPECT_EQ(none.cmpnt_to_string(0), "[]");

  // A pair register of as many modes reads the same rows.
  const Modes pairs = Modes::spin_minor_pairs(2).value();
  const auto p = FermionStateList::from_springs(pairs, springs_of({"[0, 0, 0, 1]"}));
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->modes(), pairs);
  EXPECT_EQ(rows_text(*p), (std::vector<std::string>{"[0, 0, 0, 1]"}));

  // The first occupied position past the register, strings in order.
  const auto bad =
      FermionStateList::from_springs(Modes::count(2), springs_of({"[1]", "[0, 0, 0, 1]", "[0, 0, 1]"}));
  ASSERT_FALSE(bad.ok());
  // The second string's position 3 is reported, not the third string's 2: strings are checked in
  // order, not by smallest index.
  EXPECT_EQ(bad.error(), (OutOfBounds{3, 2, IndexKind::Bit}));
  EXPECT_EQ(bad.error().message(), "Bit index 3 is out-of-bounds for bit matrix with 2 bits per row.");
}

TEST(FermionStateList, VacuumAndRows) {
  // 70 modes need two 64-bit words per row, and the vacuum is a single all-zero row.
  const FermionStateList v = FermionStateList::vacuum(Modes::count(70));
  EXPECT_EQ(v.len(), 1u);
  EXPECT_EQ(v.row(0).size(), 2u);
  EXPECT_EQ(v.first_word(0), 0u);

  FermionStateList l = v.new_like();
  EXPECT_EQ(l.len(), 0u);
  EXPECT_EQ(l.modes(), Modes::count(70));
  l.resize(2);
  // Mode 69 lies in word 1 at bit 69 - 64 = 5, which the check after the copy reads back.
  ASSERT_TRUE(l.bits().set_bit(1, 69, true).ok());
  EXPECT_FALSE(l.cmpnt_eq(0, l, 1));
  // Row 1 is copied into row 0, so row 0 gains mode 69 while row 1 keeps it.
  l.cmpnt_copy(0, l, 1);
  EXPECT_TRUE(l.cmpnt_eq(0, l, 1));
  l.cmpnt_clear(1);
  EXPECT_TRUE(l.cmpnt_eq(1, v, 0));
  // Removing the last row just drops it, leaving row 0 with bit 5 in word 1.
  l.swap_remove(1);
  EXPECT_EQ(l.len(), 1u);
  EXPECT_EQ(l.row(0)[1], std::uint64_t{1} << 5);

  const FermionStateList empty = FermionStateList::vacuum(Modes::count(0));
  // With zero modes a row holds no words at all.
  EXPECT_EQ(empty.row(0).size(), 0u);
  EXPECT_EQ(empty.cmpnt_words(0).size(), 0u);
}

TEST(FermionStateLincomb, FromDense) {
  // The vacuum with coefficient 9 and an empty map are overwritten by each set_from_dense call.
  FermionStateList l = FermionStateList::vacuum(Modes::count(2));  // replaced
  RealVec c(std::vector<double>{9.0});
  CmpntMap map;
  FermionStateLincomb<RealVec> lc(l, c, map);
  // Only the first 2^2 values are read; index 1 is mode 0 occupied, or in
  // big-endian order mode 1.
  const std::vector<double> amps{0, 1, 2, 3, 4};
  // Little-endian: the value at index i becomes the state whose word is i. Index 0 holds 0, so it
  // is skipped, giving rows 1, 2, 3 with coefficients 1, 2, 3.
  ASSERT_TRUE(set_from_dense(lc, amps, false).ok());
  EXPECT_EQ(first_words(l), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(c.values(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(map.count(), 3u);
  // Big-endian reverses the index over 2 modes: index 1 (01) becomes word 2 (10), index 2 becomes
  // word 1, and index 3 stays 3.
  ASSERT_TRUE(set_from_dense(lc, amps, true).ok());
  EXPECT_EQ(first_words(l), (std::vector<std::uint64_t>{2, 1, 3}));
  EXPECT_EQ(l.cmpnt_to_string(0), "[0, 1]");

  // Exact zeros of either sign leave no term; NaN stays.
  FermionStateList z(Modes::count(1));
  ComplexVec zc;
  CmpntMap zm;
  const std::vector<Complex> camps{{-0.0, 0.0}, {0.0, 1.0}};
  ASSERT_TRUE(set_from_dense(FermionStateLincomb<ComplexVec>(z, zc, zm), camps, false).ok());
  // -0.0 + 0i counts as zero, so only index 1 leaves a row.
  EXPECT_EQ(first_words(z), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(zc.get(0), (Complex{0.0, 1.0}));
  const std::vector<double> nan{std::numeric_limits<double>::quiet_NaN()};
  ASSERT_TRUE(set_from_dense(lc, nan, true).ok());
  // The NaN at index 0 is kept as the vacuum row.
  EXPECT_EQ(l.len(), 1u);

  // 0 modes: one value, the vacuum, in both orders.
  FermionStateList none(Modes::count(0));
  RealVec nc;
  CmpntMap nm;
  const std::vector<double> two{7, 8};
  // Zero modes read 2^0 = 1 value, so the 8 is ignored.
  ASSERT_TRUE(set_from_dense(FermionStateLincomb<RealVec>(none, nc, nm), two, true).ok());
  EXPECT_EQ(none.len(), 1u);
  EXPECT_EQ(nc.values(), (std::vector<double>{7}));
}

// Big-endian numbering reverses a number over the mode count, so it stops at
// 64 modes: refused above, before anything is cleared; exactly 64 is valid.
TEST(FermionStateLincomb, FromDenseOnWideRegisters) {
  const std::vector<double> amps{0, 0, 5};
  FermionStateList w65 = FermionStateList::vacuum(Modes::count(65));
  RealVec c65(std::vector<double>{1});
  CmpntMap m65;
  // The vacuum's hash is entered so the test can see that the refused call leaves the map intact.
  m65.insert(cmpnt_hash(w65.cmpnt_words(0)), 0);
  FermionStateLincomb<RealVec> lc65(w65, c65, m65);
  const auto r = set_from_dense(lc65, amps, true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), (OutOfBounds{65, 64, IndexKind::Mode}));
  EXPECT_EQ(r.error().message(),
            "Mode index 65 is out-of-bounds for component list with 64 modes per component.");
  EXPECT_EQ(w65.len(), 1u);
  EXPECT_EQ(m65.count(), 1u);
  // Little-endian order reads every value there.
  ASSERT_TRUE(set_from_dense(lc65, amps, false).ok());
  EXPECT_EQ(w65.len(), 1u);
  // Index 2 is mode 1 occupied: word 0 is 2 and word 1 is 0.
  EXPECT_EQ(w65.row(0)[0], 2u);
  EXPECT_EQ(w65.row(0)[1], 0u);

  FermionStateList w64(Modes::count(64));
  RealVec c64;
  CmpntMap m64;
  ASSERT_TRUE(set_from_dense(FermionStateLincomb<RealVec>(w64, c64, m64), amps, true).ok());
  // Index 2 is bit 1, which reversed over 64 modes becomes bit 62.
  EXPECT_EQ(first_words(w64), (std::vector<std::uint64_t>{std::uint64_t{1} << 62}));
}

TEST(FermionStateLincomb, ToDense) {
  FermionStateList l = FermionStateList::from_springs_default(springs_of({"[0, 1]", "[1, 1]"}));
  const ComplexVec c(std::vector<Complex>{{2, 3}, {4, 0}});
  const auto le = to_dense(FermionStateLincomb<const ComplexVec>(l, c), false);
  ASSERT_TRUE(le.ok());
  // "[0, 1]" is word 2 and "[1, 1]" is word 3, so their coefficients land at indices 2 and 3.
  EXPECT_EQ(*le, (std::vector<Complex>{{0, 0}, {0, 0}, {2, 3}, {4, 0}}));
  // In big-endian order word 2 reverses to index 1.
  EXPECT_EQ((*to_dense(FermionStateLincomb<const ComplexVec>(l, c), true))[1], (Complex{2, 3}));

  const FermionStateList none = FermionStateList::vacuum(Modes::count(0));
  const RealVec three(std::vector<double>{3});
  EXPECT_EQ(*to_dense(FermionStateLincomb<const RealVec>(none, three), true), (std::vector<double>{3}));
  EXPECT_EQ(*to_dense(FermionStateLincomb<const RealVec>(none, three), false), (std::vector<double>{3}));

  // The refusal names the mode count; a pair register counts its modes.
  const FermionStateList wide(Modes::spin_major_pairs(32).value());
  const auto e = to_dense(FermionStateLincomb<const RealVec>(wide, RealVec()), false);
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.error(), (OutOfBounds{64, 64, IndexKind::Mode}));
  EXPECT_EQ(e.error().message(),
            "Mode index 64 is out-of-bounds for component list with 64 modes per component.");
}

TEST(FermionStateLincomb, Vdot) {
  FermionStateList self = FermionStateList::from_springs_default(springs_of({"[1]", "[0, 1]"}));
  CmpntMap map;
  // from_springs_default fills no map, so each row's hash is mapped to its index here.
  for (std::size_t i = 0; i < self.len(); ++i) map.insert(cmpnt_hash(self.cmpnt_words(i)), i);
  RealVec rc(std::vector<double>{2, 3});
  ComplexVec cc(std::vector<Complex>{{0, 1}, {1, 0}});

  // The other combination's states are looked up by value, in its own order.
  const FermionStateList other =
      FermionStateList::from_springs_default(springs_of({"[0, 1]", "[1, 1]", "[1]"}));
  // Self holds [1, 0] with 2 and [0, 1] with 3. Other's [0, 1] with 5 and [1] with 11 match these,
  // while [1, 1] has no partner: 3*5 + 2*11 = 37.
  EXPECT_EQ(vdot(FermionStateLincomb<const RealVec>(self, rc, map),
                 {other, RealVec(std::vector<double>{5, 7, 11})}),
            3.0 * 5 + 2.0 * 11);
  const Complex z = vdot(FermionStateLincomb<const ComplexVec>(self, cc, map),
                         {other, ComplexVec(std::vector<Complex>{{0, 1}, {1, 1}, {1, 0}})});
  // Self's coefficient is the conjugated one: conj(1)*i = i for [0, 1], and conj(i)*1 = -i for [1,
  // 0].
  EXPECT_EQ(z, (Complex{0, 1} + Complex{0, -1}));

  // Nothing found gives +0.0 (each absent state adds +0.0); nothing to read
  // gives -0.0 for real sums and 0+0i for complex ones.
  const FermionStateList absent = FermionStateList::from_springs_default(springs_of({"[1, 1]"}));
  const double r0 =
      vdot(FermionStateLincomb<const RealVec>(self, rc, map), {absent, RealVec(std::vector<double>{1})});
  // The one absent state adds +0.0, so the sum is +0.0.
  EXPECT_EQ(r0, 0.0);
  EXPECT_FALSE(std::signbit(r0));
  const FermionStateList empty(Modes::count(2));
  const double e = vdot(FermionStateLincomb<const RealVec>(self, rc, map), {empty, RealVec()});
  // With no terms to read, the real sum keeps its starting value of -0.0.
  EXPECT_TRUE(std::signbit(e));
  const Complex ez = vdot(FermionStateLincomb<const ComplexVec>(self, cc, map), {empty, ComplexVec()});
  EXPECT_FALSE(std::signbit(ez.re));
  EXPECT_FALSE(std::signbit(ez.im));
}
