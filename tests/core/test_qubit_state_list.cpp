/*
 * Checks QubitStateList, a table holding one row of 64-bit words per basis state, where position p
 * of a register sits in word p / 64 at bit p % 64. Lists come from StateSprings, as a zero state,
 * as empty copies with new_like, or re-based onto a Count register with standardized, and relabel
 * swaps the register when the mode counts agree. Pauli strings from a CmpntList act on a row,
 * either in place or into another list, and return their phase as a power of i.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/mat_elem.hpp"
#include "core/qubit/state/cmpnt_list.hpp"
#include "state_test_util.hpp"

namespace tolvane::qubit {
namespace {

using namespace tolvane::state_test;

TEST(QubitStateList, FromSprings) {
  const StateSprings s = springs_of({"[1, 0, 1]", "[0, 1]"});
  // from_springs_default sizes the register to the longest string, 3, and pads the shorter row
  // with zeros.
  const QubitStateList d = QubitStateList::from_springs_default(s);
  EXPECT_EQ(d.qubits(), Qubits(Qubits::Count{3}));
  EXPECT_EQ(rows_text(d), (std::vector<std::string>{"[1, 0, 1]", "[0, 1, 0]"}));

  // A fixed 2-qubit register refuses position 2 with OutOfBounds{2, 2, Bit}.
  const auto r = QubitStateList::from_springs(Qubits(Qubits::Count{2}), s);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), (OutOfBounds{2, 2, IndexKind::Bit}));

  // A position past the first word lands in the second.
  StateSprings far;
  far.push_elem(69, 1);
  far.end_string();
  const QubitStateList f = QubitStateList::from_springs_default(far);
  EXPECT_EQ(f.n_qubit(), 70u);
  // Position 69 is 64 + 5, so it becomes bit 5 of word 1.
  EXPECT_EQ(f.row(0)[1], std::uint64_t{1} << 5);
  EXPECT_EQ(f.row(0)[0], 0u);

  // "[]" gives a zero-qubit register whose single row has no words.
  const QubitStateList e = QubitStateList::from_springs_default(springs_of({"[]"}));
  EXPECT_EQ(e.qubits(), Qubits(Qubits::Count{0}));
  EXPECT_EQ(e.len(), 1u);
  EXPECT_EQ(e.cmpnt_words(0).size(), 0u);
}

TEST(QubitStateList, ZeroStateAndNewLike) {
  // 65 qubits need two words per row, and the zero state is one row with both words clear.
  const QubitStateList z = QubitStateList::zero_state(Qubits(Qubits::Range{4, 65}));
  ASSERT_EQ(z.len(), 1u);
  EXPECT_EQ(z.row(0).size(), 2u);
  EXPECT_EQ(z.row(0)[0] | z.row(0)[1], 0u);
  // new_like copies the register and the row width but holds no rows.
  const QubitStateList n = z.new_like();
  EXPECT_EQ(n.len(), 0u);
  EXPECT_EQ(n.qubits(), z.qubits());
  EXPECT_EQ(n.bits().n_bit(), 65u);
}

// standardized(n) moves each mode's bit to the position of its label in a Count{n} register. Here
// mode 0 of Range{2, 2} is set, so a 1 lands at label 2.
TEST(QubitStateList, Standardized) {
  QubitStateList r(Qubits(Qubits::Range{2, 2}));
  r.resize(1);
  ASSERT_TRUE(r.bits().set_bit(0, 0, true).ok());
  const auto r4 = r.standardized(4);
  ASSERT_TRUE(r4.ok());
  EXPECT_EQ(r4->qubits(), Qubits(Qubits::Count{4}));
  EXPECT_EQ(r4->cmpnt_to_string(0), "[0, 0, 1, 0]");

  QubitStateList inds(Qubits(Qubits::Inds{{3, 0}}));
  inds.resize(1);
  ASSERT_TRUE(inds.bits().set_bit(0, 0, true).ok());
  ASSERT_TRUE(inds.bits().set_bit(0, 1, true).ok());
  // Modes 0 and 1 of Inds{3, 0} carry labels 3 and 0, so both ends are set.
  EXPECT_EQ(inds.standardized(4)->cmpnt_to_string(0), "[1, 0, 0, 1]");
  // Label 3 has no bit among 3 qubits, nor label 100 among 70: refused.
  EXPECT_EQ(inds.standardized(3).error(), (OutOfBounds{3, 3, IndexKind::Mode}));
  QubitStateList high(Qubits(Qubits::Inds{{1, 100}}));
  high.resize(2);
  // The label check does not depend on the rows: high has no bit set and is still refused.
  EXPECT_EQ(high.standardized(70).error(), (OutOfBounds{100, 70, IndexKind::Mode}));
  const auto h = high.standardized(101);
  ASSERT_TRUE(h.ok());
  // 101 qubits need two words per row.
  EXPECT_EQ(h->row(0).size(), 2u);

  QubitStateList c(Qubits(Qubits::Count{5}));
  c.resize(1);
  for (std::size_t b : {0, 3, 4}) ASSERT_TRUE(c.bits().set_bit(0, b, true).ok());
  // A Count register can narrow without error, dropping the bits at 3 and 4. Widening pads with
  // zeros, and the same width gives an equal list.
  EXPECT_EQ(c.standardized(3)->cmpnt_to_string(0), "[1, 0, 0]");
  EXPECT_EQ(*c.standardized(5), c);
  EXPECT_EQ(c.standardized(7)->cmpnt_to_string(0), "[1, 0, 0, 1, 1, 0, 0]");
}

TEST(QubitStateList, Relabel) {
  QubitStateList l(Qubits(Qubits::Count{2}));
  // relabel needs the same mode count and then takes the new register as given.
  EXPECT_FALSE(l.relabel(Qubits(Qubits::Count{3})).ok());
  EXPECT_TRUE(l.relabel(Qubits(Qubits::Range{5, 2})).ok());
  EXPECT_EQ(l.qubits(), Qubits(Qubits::Range{5, 2}));
}

TEST(QubitStateList, StatesAreDistinct) {
  EXPECT_TRUE(states_are_distinct(QubitStateList::from_springs_default(springs_of({"[0]", "[1]"}))));
  EXPECT_FALSE(states_are_distinct(QubitStateList::from_springs_default(springs_of({"[0]", "[1]", "[0]"}))));
  // A list with no rows counts as distinct.
  EXPECT_TRUE(states_are_distinct(QubitStateList(Qubits(Qubits::Count{3}))));
  // The first repeat settles it: the 2^62 rows of no qubits after it are
  // never read.
  QubitStateList empty_rows(Qubits(Qubits::Count{0}));
  empty_rows.resize(std::size_t{1} << 62);
  EXPECT_FALSE(states_are_distinct(empty_rows));
}

TEST(QubitStateList, OrthogonalProjectionHasItsResultBeforeTheRepeatScan) {
  // 2^62 rows repeat at once, but their 2^62 x 2^62 result cannot be held:
  // that is found first.
  QubitStateList empty_rows(Qubits(Qubits::Count{0}));
  empty_rows.resize(std::size_t{1} << 62);
  CmpntList op(empty_rows.qubits());
  op.resize(1);
  const RealVec one(std::vector<double>{1.0});
  EXPECT_THROW((void)project_into_ortho_subspace<RealVec>({op, one}, empty_rows), std::bad_alloc);
  // With two identical zero-qubit rows the result fits, and the repeat is reported as
  // NonOrthogonalSubspace.
  empty_rows.resize(2);
  EXPECT_EQ(project_into_ortho_subspace<RealVec>({op, one}, empty_rows).error(),
            ProjectionError(NonOrthogonalSubspace{}));
}

TEST(QubitStateList, PauliStringOnState) {
  // The returned phase k stands for a factor i^k. Y|0> = i|1> gives 1, Y|1> = -i|0> gives 3, Z on
  // a set bit gives 2, and X0 Z1 on state 3 flips bit 0 while Z sees bit 1 set.
  constexpr std::uint8_t X = 1, Y = 2, Z = 3;
  CmpntList paulis(Qubits(Qubits::Count{2}));
  paulis.resize(3);
  paulis.set_pauli(0, 0, Y);
  paulis.set_pauli(1, 0, Z);
  paulis.set_pauli(2, 0, X);
  paulis.set_pauli(2, 1, Z);
  struct Case {
    std::size_t string;
    std::uint64_t state, image;
    std::uint8_t phase;
  };
  for (const Case& c :
       std::vector<Case>{{0, 0, 1, 1}, {0, 1, 0, 3}, {1, 1, 1, 2}, {1, 2, 2, 0}, {2, 3, 2, 2}}) {
    QubitStateList s(Qubits(Qubits::Count{2}));
    s.resize(1);
    s.row_mut(0)[0] = c.state;
    EXPECT_EQ(s.cmpnt_pauli_string_imul(0, paulis, c.string), c.phase) << c.string << " " << c.state;
    EXPECT_EQ(s.row(0)[0], c.image);
  }

  // Across words: Y at 3 and Z at 66 on a state with bit 66 set.
  CmpntList wide(Qubits(Qubits::Count{70}));
  wide.resize(1);
  wide.set_pauli(0, 3, Y);
  wide.set_pauli(0, 66, Z);
  QubitStateList source(Qubits(Qubits::Count{70}));
  source.resize(1);
  // Qubit 66 is bit 2 of word 1.
  source.row_mut(0)[1] = std::uint64_t{1} << 2;
  QubitStateList target = QubitStateList::zero_state(source.qubits());
  EXPECT_EQ(QubitStateList::apply_pauli_into(target, 0, wide, 0, source, 0), 3);  // i from Y, -1 from Z
  EXPECT_EQ(target.row(0)[0], std::uint64_t{1} << 3);
  EXPECT_EQ(target.row(0)[1], std::uint64_t{1} << 2);
  // The source row is left as it was; only the target row receives the image.
  EXPECT_EQ(source.row(0)[0], 0u);
}

}  // namespace
}  // namespace tolvane::qubit
