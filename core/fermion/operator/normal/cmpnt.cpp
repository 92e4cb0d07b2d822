/*
 * Builds normal-ordered component lists on a register (empty, the identity, or one component from
 * creation and annihilation sets), prints a component as text, and takes every component's
 * Hermitian adjoint in place. Each component is a pair of bit rows, so the adjoint swaps the two
 * halves and records each component's sign flip in a BitVec.
 */
#include "core/fermion/operator/normal/cmpnt.hpp"

#include <utility>

namespace tolvane::fermion {

namespace {

// Appends "F{mode}" (and "^" for a creator) for every set bit, ascending,
// each after a blank unless it opens the text.
void append_row(std::string& out, WordSpan row, bool is_creation) {
  for (std::size_t w = 0; w < row.size(); ++w) {
    // bits &= bits - 1 clears the lowest set bit, so countr_zero gives the next mode; w * 64 adds
    // the word offset, e.g. bit 3 of word 1 is mode 67.
    for (std::uint64_t bits = row[w]; bits != 0; bits &= bits - 1) {
      if (!out.empty()) out.push_back(' ');
      out.push_back('F');
      out.append(std::to_string(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
      if (is_creation) out.push_back('^');
    }
  }
}

}  // namespace

NormalCmpntList::NormalCmpntList(Modes modes)
    : cre_{modes, BitMatrix::zeros(0, modes.len()), true},
      ann_{modes, BitMatrix::zeros(0, modes.len()), false} {}

NormalCmpntList NormalCmpntList::identity(Modes modes) {
  NormalCmpntList l(modes);
  l.resize(1);
  return l;
}

Result<NormalCmpntList, OutOfBounds> NormalCmpntList::from_sets(Modes modes, IndexSet cre, IndexSet ann) {
  // Starting from the identity gives row 0 to set; a failing creation set returns before the
  // annihilation set is written.
  NormalCmpntList l = identity(modes);
  TOLVANE_TRY(l.cre_.bits.set_row_from_set(0, std::move(cre)));
  TOLVANE_TRY(l.ann_.bits.set_row_from_set(0, std::move(ann)));
  return l;
}

NormalCmpntList NormalCmpntList::from_valid_sets(Modes modes, IndexSet cre, IndexSet ann) {
  auto r = from_sets(modes, std::move(cre), std::move(ann));
  check(r.ok(), "Mode indices are always in bounds");
  return std::move(r).value();
}

std::string NormalCmpntList::cmpnt_to_string(std::size_t i) const {
  std::string out;
  append_row(out, cre_row(i), true);
  append_row(out, ann_row(i), false);
  return out;
}

void NormalCmpntList::dagger(BitVec& signs) {
  std::swap(cre_, ann_);
  // The swap carried each part's is_creation flag with it, so both flags are set back.
  cre_.is_creation = true;
  ann_.is_creation = false;
  const std::size_t n = len();
  signs.resize(n);
  // Signs are flipped with xor_at, so bits already set in signs combine with the adjoint's signs.
  for (std::size_t i = 0; i < n; ++i)
    if (dagger_sign(row_popcount(cre_row(i)), row_popcount(ann_row(i)))) signs.xor_at(i, true);
}

BitVec NormalCmpntList::dagger_get_signs() {
  BitVec signs;
  dagger(signs);
  return signs;
}

}  // namespace tolvane::fermion
