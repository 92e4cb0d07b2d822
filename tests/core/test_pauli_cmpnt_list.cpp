/*
 * Tests CmpntList, which keeps each Pauli string as one row of an X bit matrix and one row of a Z
 * bit matrix, split into 64-bit words. The tests cover sizing and removal, letter access checked
 * against the register, building strings from letter lists and dicts, counting, standardizing and
 * relabelling registers, per-string operations and rebuilding from parts. Checked calls report a
 * bad qubit position as an OutOfBounds error, while a bad row index throws Abort. Many cases
 * compare the list with a copy taken before the call, to show that a refused call changes nothing.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/traits.hpp"
#include "tests/core/pauli_test_util.hpp"

using namespace tolvane;
using namespace tolvane::qubit;
using namespace pauli_test;

namespace {

// Bits past the register stay clear in every row.
void expect_clean_tails(const CmpntList& l) {
  const std::size_t n = l.n_qubit();
  // A register that fills its last word leaves no tail to check. For 70 qubits, n % 64 is 6, so
  // bits 6 and up of the last word must be zero.
  if (n % 64 == 0) return;
  for (std::size_t i = 0; i < l.len(); ++i) {
    EXPECT_EQ(l.x_part().row(i).back() >> (n % 64), 0u);
    EXPECT_EQ(l.z_part().row(i).back() >> (n % 64), 0u);
  }
}

}  // namespace

TEST(PauliCmpntList, ShapeResizeAndRemoval) {
  CmpntList l(Qubits::Count{70});
  EXPECT_EQ(l.len(), 0u);
  // 70 qubits need one full word plus 6 bits, so two words for each part.
  EXPECT_EQ(l.n_word(), 2u);
  l.resize(3);
  ASSERT_TRUE(l.cmpnt_set_pauli(0, 69, PauliMatrix::Y).ok());
  ASSERT_TRUE(l.cmpnt_set_pauli(2, 1, PauliMatrix::X).ok());
  l.swap_remove(0);  // the last string moves into place 0
  EXPECT_EQ(l.len(), 2u);
  // String 0 held Y69 and is gone; the identity that was string 1 stays in place 1.
  EXPECT_EQ(l.cmpnt_to_string(0), "X1");
  EXPECT_EQ(l.cmpnt_to_string(1), "");
  l.copy_row(1, 0);
  EXPECT_TRUE(l.cmpnt_eq(0, l, 1));
  l.resize(0);
  // Emptying the list keeps its register.
  EXPECT_EQ(l.qubits(), Qubits(Qubits::Count{70}));
  l.resize(2);
  // Each identity prints as an empty text, and strings are joined by ", ".
  EXPECT_EQ(l.fmt(), ", ");
  // Index 2 equals the length, so every row operation here aborts.
  EXPECT_THROW(l.swap_remove(2), Abort);
  EXPECT_THROW(l.copy_row(0, 2), Abort);
  EXPECT_THROW((void)l.cmpnt_words(2), Abort);

  // new_like takes the register and word count but none of the strings.
  const CmpntList like = CmpntList::new_like(l);
  EXPECT_EQ(like.len(), 0u);
  EXPECT_EQ(like.n_word(), 2u);
  // identity makes a list of one string with no letters.
  EXPECT_EQ(CmpntList::identity(Qubits::Count{3}).fmt(), "");
  EXPECT_EQ(CmpntList::identity(Qubits::Count{3}).len(), 1u);

  // Strings on no qubits take no words, so the count can reach its largest
  // value; one more must not wrap to an empty list.
  const std::size_t most = std::numeric_limits<std::size_t>::max();
  CmpntList full(Qubits::Count{0});
  full.resize(most);
  EXPECT_THROW(full.push_identity(), Abort);
  EXPECT_EQ(full.len(), most);
}

TEST(PauliCmpntList, LettersAreCheckedAgainstTheRegister) {
  CmpntList l = CmpntList::identity(Qubits::Count{3});
  EXPECT_EQ(l.cmpnt_set_pauli(0, 3, PauliMatrix::X).error(), (OutOfBounds{3, 3, IndexKind::Mode}));
  EXPECT_EQ(l.cmpnt_get_pauli(0, 3).error(), (OutOfBounds{3, 3, IndexKind::Mode}));
  // The unchecked forms still never write past the register.
  EXPECT_THROW(l.set_pauli(0, 3, PauliMatrix::X), Abort);
  // Only the qubit position is reported as an error; row 1 of a one-row list aborts even in the
  // checked getter.
  EXPECT_THROW((void)l.cmpnt_get_pauli(1, 0), Abort);
  // Codes above 3 are stored as the identity, so 9 reads back as 0.
  for (std::uint8_t code : Codes{1, 2, 3, 0, 9}) {
    ASSERT_TRUE(l.cmpnt_set_pauli(0, 2, code).ok());
    EXPECT_EQ(*l.cmpnt_get_pauli(0, 2), code <= 3 ? code : 0);
  }
  expect_clean_tails(l);
}

TEST(PauliCmpntList, SetFromListAndDict) {
  CmpntList l = CmpntList::identity(Qubits::Count{3});
  ASSERT_TRUE(l.cmpnt_set_pauli(0, 2, PauliMatrix::Z).ok());
  // A list shorter than the register still replaces the whole string, which is why position 2 is
  // cleared.
  ASSERT_TRUE(l.cmpnt_set_from_list(0, {PauliMatrix::X, PauliMatrix::Z}).ok());
  EXPECT_EQ(l.cmpnt_to_string(0), "X0 Z1");  // position 2 cleared
  // Too long, even when the extra letter is I: refused, string unchanged.
  auto r = l.cmpnt_set_from_list(0, {1, 2, 3, 0});
  EXPECT_EQ(r.error(), (OutOfBounds{3, 3, IndexKind::Mode}));
  EXPECT_EQ(l.cmpnt_to_string(0), "X0 Z1");

  // Position 5 is refused before anything is written.
  EXPECT_EQ(l.cmpnt_set_from_dict(0, {{5, PauliMatrix::Y}}).error(), (OutOfBounds{5, 3, IndexKind::Mode}));
  EXPECT_EQ(l.cmpnt_to_string(0), "X0 Z1");
  // Dict order does not matter. get_list gives every position, including identities, while
  // get_dict gives only the positions that hold a letter.
  ASSERT_TRUE(l.cmpnt_set_from_dict(0, {{2, PauliMatrix::Y}, {0, PauliMatrix::X}}).ok());
  EXPECT_EQ(l.cmpnt_to_string(0), "X0 Y2");
  EXPECT_EQ(l.cmpnt_get_list(0), (Codes{1, 0, 2}));
  EXPECT_EQ(l.cmpnt_get_dict(0), (PauliDict{{0, 1}, {2, 2}}));
  ASSERT_TRUE(l.cmpnt_set_from_dict(0, {}).ok());
  EXPECT_EQ(l.cmpnt_to_string(0), "");

  // On a zero-qubit register, empty inputs succeed, but any letter, even I, has no position to go
  // to.
  CmpntList empty = CmpntList::identity(Qubits::Count{0});
  EXPECT_TRUE(empty.cmpnt_set_from_list(0, {}).ok());
  EXPECT_TRUE(empty.cmpnt_set_from_dict(0, {}).ok());
  EXPECT_EQ(empty.cmpnt_set_from_list(0, {0}).error(), (OutOfBounds{0, 0, IndexKind::Mode}));

  auto single = CmpntList::single_from_dict(Qubits::Count{4}, {{3, PauliMatrix::Z}});
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(single->fmt(), "Z3");
  EXPECT_FALSE(CmpntList::single_from_dict(Qubits::Count{4}, {{4, PauliMatrix::Z}}).ok());
}

TEST(PauliCmpntList, DictAndTextAcrossWords) {
  CmpntList l = CmpntList::identity(Qubits::Count{130});
  // 130 qubits span three words; positions 63 and 64 sit on either side of a word boundary.
  ASSERT_TRUE(l.cmpnt_set_from_dict(0, {{129, 3}, {0, 2}, {64, 1}, {63, 3}}).ok());
  EXPECT_EQ(l.cmpnt_to_string(0), "Y0 Z63 X64 Z129");
  EXPECT_EQ(l.cmpnt_get_dict(0), (PauliDict{{0, 2}, {63, 3}, {64, 1}, {129, 3}}));
  expect_clean_tails(l);
}

TEST(PauliCmpntList, CountLetters) {
  // The codes 1, 0, 3 give X0 Z2.
  const CmpntList l = list_of(3, {{1, 0, 3}});
  EXPECT_EQ(l.cmpnt_count(0, PauliMatrix::X), 1u);
  EXPECT_EQ(l.cmpnt_count(0, PauliMatrix::Y), 0u);
  EXPECT_EQ(l.cmpnt_count(0, PauliMatrix::Z), 1u);
  EXPECT_EQ(l.cmpnt_count(0, PauliMatrix::I), 1u);
  EXPECT_EQ(l.cmpnt_count(0, 7), 1u);  // counts as X
  // The sizes 64, 65 and 128 check that unused tail bits are never counted as identity letters.
  for (std::size_t n : {0u, 1u, 64u, 65u, 128u}) {
    const CmpntList id = CmpntList::identity(Qubits::Count{n});
    EXPECT_EQ(id.cmpnt_count(0, PauliMatrix::I), n);
  }
  // Random strings against the letter list.
  std::mt19937_64 rng(5);
  const CmpntList r = random_list(rng, 100, 5);
  for (std::size_t i = 0; i < r.len(); ++i) {
    const Codes c = r.cmpnt_get_list(i);
    for (std::uint8_t code = 0; code < 4; ++code)
      EXPECT_EQ(r.cmpnt_count(i, code), static_cast<std::size_t>(std::count(c.begin(), c.end(), code)));
  }
}

TEST(PauliCmpntList, StandardizeAndRelabel) {
  // Each case gives the source register, the strings as letter lists by position, the target qubit
  // count and the expected text.
  struct Case {
    Qubits from;
    std::vector<Codes> strings;
    std::size_t n_qubit;
    std::string want;
  };
  // For Inds{{5, 0}}, position 0 carries label 5 and position 1 carries label 0, so X at position
  // 0 and Z at position 1 become "Z0 X5".
  const Case cases[] = {
      {Qubits::Inds{{7, 2}}, {{1, 0}}, 8, "X7"},   {Qubits::Range{1, 2}, {{2, 3}}, 3, "Y1 Z2"},
      {Qubits::Count{3}, {{1, 0, 3}}, 2, "X0"},    {Qubits::Count{3}, {{1, 0, 3}}, 5, "X0 Z2"},
      {Qubits::Count{3}, {{1, 0, 3}}, 3, "X0 Z2"}, {Qubits::Inds{{5, 0}}, {{1, 3}, {0, 2}}, 6, "Z0 X5, Y0"},
      {Qubits::Count{70}, {{}}, 64, ""},
  };
  for (const Case& c : cases) {
    CmpntList l(c.from);
    l.resize(c.strings.size());
    for (std::size_t i = 0; i < c.strings.size(); ++i)
      ASSERT_TRUE(l.cmpnt_set_from_list(i, c.strings[i]).ok());
    const CmpntList before = l;
    // standardized returns a new list and leaves l alone; standardize must then give the same list
    // in place.
    auto r = l.standardized(c.n_qubit);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->fmt(), c.want);
    EXPECT_EQ(r->qubits(), Qubits(Qubits::Count{c.n_qubit}));
    EXPECT_EQ(r->n_word(), words_for_bits(c.n_qubit));
    expect_clean_tails(*r);
    EXPECT_EQ(l, before);
    ASSERT_TRUE(l.standardize(c.n_qubit).ok());
    EXPECT_EQ(l, *r);
  }
  // A label with no place on the new register is refused; nothing changes.
  CmpntList l(Qubits::Inds{{4, 9, 1}});
  l.resize(1);
  ASSERT_TRUE(l.cmpnt_set_from_list(0, {1, 2, 3}).ok());
  const CmpntList before = l;
  // Label 9 needs a register of at least 10 qubits; the error gives the label and the requested
  // count.
  EXPECT_EQ(l.standardize(9).error(), (OutOfBounds{9, 9, IndexKind::Mode}));
  EXPECT_EQ(l, before);
  EXPECT_EQ(l.standardized(8).error(), (OutOfBounds{9, 8, IndexKind::Mode}));
  CmpntList range(Qubits::Range{3, 2});
  // Range{3, 2} holds labels 3 and 4, so 4 qubits are too few even with no strings.
  EXPECT_EQ(range.standardized(4).error(), (OutOfBounds{4, 4, IndexKind::Mode}));
  EXPECT_TRUE(range.standardized(5).ok());
  // No strings on a register of 2^62 qubits: nothing as long as the register is built.
  const std::size_t huge = std::size_t{1} << 62;
  auto wide = CmpntList(Qubits::Range{1, huge}).standardized(huge + 1);
  ASSERT_TRUE(wide.ok());
  EXPECT_EQ(wide->qubits(), Qubits(Qubits::Count{huge + 1}));
  EXPECT_EQ(wide->len(), 0u);

  CmpntList three = list_of(3, {{1, 2, 3}});
  auto bad = three.relabel(Qubits::Count{2});
  // relabel keeps positions and only swaps the labels, so the label counts must match.
  EXPECT_EQ(bad.error().message(), "Mode counts 2 and 3 differ.");
  EXPECT_EQ(three.qubits(), Qubits(Qubits::Count{3}));
  ASSERT_TRUE(three.relabel(Qubits::Inds{{9, 2, 5}}).ok());
  EXPECT_EQ(three.qubits(), Qubits(Qubits::Inds{{9, 2, 5}}));
  EXPECT_EQ(three.fmt(), "X0 Y1 Z2");  // positions, never labels
}

TEST(PauliCmpntList, ComponentOperations) {
  // a holds "X0, Z1" and b holds "Z1, " on 66 qubits.
  CmpntList a = list_of(66, {{1}, {0, 3}});
  CmpntList b = list_of(66, {{0, 3}, {}});
  EXPECT_TRUE(a.cmpnt_eq(1, b, 0));
  EXPECT_FALSE(a.cmpnt_eq(0, b, 0));
  const CmpntWords w = a.cmpnt_words(1);
  ASSERT_EQ(w.size(), 4u);  // X words then Z words
  // With 66 qubits, w[0] and w[1] are the X words and w[2] is the first Z word, where Z1 sets bit
  // 1, giving the value 2.
  EXPECT_EQ(w[2], 2u);
  // Equal strings taken from different lists hash the same.
  EXPECT_EQ(cmpnt_hash(w), cmpnt_hash(b.cmpnt_words(0)));
  // b becomes "Z1, X0", and the swap then gives "X0, Z1".
  b.cmpnt_copy(1, a, 0);
  EXPECT_TRUE(b.cmpnt_eq(1, a, 0));
  b.cmpnt_swap(0, 1);
  EXPECT_EQ(b.fmt(), "X0, Z1");
  b.cmpnt_swap(0, 5);  // nothing
  b.cmpnt_swap(1, 1);
  EXPECT_EQ(b.fmt(), "X0, Z1");
  b.cmpnt_clear(0);
  EXPECT_EQ(b.fmt(), ", Z1");
  static_assert(CmpntArrayMut<CmpntList>);
  static_assert(QubitBased<CmpntList>);
}

TEST(PauliCmpntList, FromPartsChecksConsistency) {
  const CmpntList l = list_of(3, {{1, 2, 3}});
  // from_parts rebuilds a list from its two matrices; the register must fit their width and the
  // two parts must have the same shape.
  auto ok = CmpntList::from_parts(l.x_part(), l.z_part(), l.qubits());
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, l);
  EXPECT_FALSE(CmpntList::from_parts(l.x_part(), l.z_part(), Qubits::Count{4}).ok());
  EXPECT_FALSE(CmpntList::from_parts(l.x_part(), BitMatrix::zeros(2, 3), l.qubits()).ok());
}
