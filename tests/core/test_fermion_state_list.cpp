#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/fermion/state/cmpnt_list.hpp"

using namespace tolvane;
using namespace tolvane::fermion;

namespace {

StateSprings springs_of(const std::vector<std::string>& texts) {
  StateSprings s;
  for (const std::string& t : texts) EXPECT_TRUE(StateSprings::push_binary_str(s, t).ok()) << t;
  return s;
}

std::vector<std::string> texts_of(const FermionStateList& l) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < l.len(); ++i) out.push_back(l.cmpnt_to_string(i));
  return out;
}

}  // namespace

TEST(FermionStateList, FromSprings) {
  const FermionStateList d = FermionStateList::from_springs_default(springs_of({"[1, 0, 1]", "[0, 1]"}));
  EXPECT_EQ(d.modes(), Modes::count(3));
  EXPECT_EQ(texts_of(d), (std::vector<std::string>{"[1, 0, 1]", "[0, 1, 0]"}));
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
  EXPECT_EQ(texts_of(*p), (std::vector<std::string>{"[0, 0, 0, 1]"}));

  // The first occupied position past the register, strings in order.
  const auto bad =
      FermionStateList::from_springs(Modes::count(2), springs_of({"[1]", "[0, 0, 0, 1]", "[0, 0, 1]"}));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), (OutOfBounds{3, 2, IndexKind::Bit}));
  EXPECT_EQ(bad.error().message(), "Bit index 3 is out-of-bounds for bit matrix with 2 bits per row.");
}

TEST(FermionStateList, VacuumAndRows) {
  const FermionStateList v = FermionStateList::vacuum(Modes::count(70));
  EXPECT_EQ(v.len(), 1u);
  EXPECT_EQ(v.row(0).size(), 2u);
  EXPECT_EQ(v.first_word(0), 0u);

  FermionStateList l = FermionStateList::new_like(v);
  EXPECT_EQ(l.len(), 0u);
  EXPECT_EQ(l.modes(), Modes::count(70));
  l.resize(2);
  ASSERT_TRUE(l.bits().set_bit(1, 69, true).ok());
  EXPECT_FALSE(l.cmpnt_eq(0, l, 1));
  l.cmpnt_copy(0, l, 1);
  EXPECT_TRUE(l.cmpnt_eq(0, l, 1));
  l.cmpnt_clear(1);
  EXPECT_TRUE(l.cmpnt_eq(1, v, 0));
  l.swap_remove(1);
  EXPECT_EQ(l.len(), 1u);
  EXPECT_EQ(l.row(0)[1], std::uint64_t{1} << 5);

  const FermionStateList empty = FermionStateList::vacuum(Modes::count(0));
  EXPECT_EQ(empty.row(0).size(), 0u);
  EXPECT_EQ(empty.cmpnt_words(0).size(), 0u);
}
