/*
 * Builds lists of basis states from state springs, copies them onto a count register, and tests
 * them for repeated rows. from_springs sets one bit for each stored position whose code is
 * nonzero. from_springs_default sizes the register to the largest position named. standardized
 * moves each bit to the position of its label. states_are_distinct looks up each row's words in a
 * hash map.
 */
#include "core/qubit/state/cmpnt_list.hpp"

#include <bit>
#include <variant>

#include "core/container/map.hpp"
#include "core/container/word_iters/set.hpp"

namespace tolvane::qubit {

Result<QubitStateList, OutOfBounds> QubitStateList::from_springs(Qubits qubits, const StateSprings& springs) {
  QubitStateList l(std::move(qubits));
  const std::size_t n = l.n_qubit();
  // Rows are all zero after resize. The first position that is out of range returns an error and
  // discards the list.
  l.resize(springs.n_string());
  for (std::size_t i = 0; i < springs.n_string(); ++i) {
    const auto s = springs.get(i);
    const auto row = l.bits_.row_mut(i);
    for (std::size_t k = 0; k < s.size(); ++k) {
      const std::size_t p = s.mode(k);
      if (p >= n) return err(OutOfBounds{p, n, IndexKind::Bit});
      // An element with code 0 leaves its bit clear, just as a position the string never names
      // does.
      if (s.code(k) != 0) row[p / 64] |= std::uint64_t{1} << (p % 64);
    }
  }
  return l;
}

QubitStateList QubitStateList::from_springs_default(const StateSprings& springs) {
  const auto max_mode = springs.max_mode();
  const std::size_t n = max_mode ? std::size_t{*max_mode} + 1 : 0;
  auto r = from_springs(Qubits(Qubits::Count{n}), springs);
  check(r.ok(), [&] { return "state strings outside their own register: " + r.error().debug(); });
  return std::move(r).value();
}

Result<QubitStateList, OutOfBounds> QubitStateList::standardized(std::size_t n_new) const {
  // A count register needs no relabelling. The copy is resized only when its width changes.
  if (const auto* c = std::get_if<Qubits::Count>(&qubits_.variant())) {
    QubitStateList out = *this;
    if (c->n != n_new) {
      out.bits_.resize_bits(n_new);
      out.qubits_ = Qubits(Qubits::Count{n_new});
    }
    return out;
  }
  std::uint64_t max_label = 0;
  // The largest label is checked before any row is written, so an error never returns a partial
  // copy.
  if (qubits_.max_label(max_label) && max_label >= n_new)
    return err(OutOfBounds{static_cast<std::size_t>(max_label), n_new, IndexKind::Mode});
  QubitStateList out(Qubits(Qubits::Count{n_new}));
  out.resize(len());
  for (std::size_t i = 0; i < len(); ++i) {
    const auto src = bits_.row(i);
    const auto dst = out.bits_.row_mut(i);
    for (std::size_t w = 0; w < src.size(); ++w) {
      // The loop clears the lowest set bit each time, and countr_zero finds it. For word 0b1010 in
      // word 0, bits 1 and 3 move to label(1) and label(3).
      for (std::uint64_t word = src[w]; word != 0; word &= word - 1) {
        const std::size_t label = static_cast<std::size_t>(qubits_.label(w * 64 + std::countr_zero(word)));
        dst[label / 64] |= std::uint64_t{1} << (label % 64);
      }
    }
  }
  return out;
}

bool states_are_distinct(const QubitStateList& states) {
  // The first repeat settles the answer; the rows after it are not read.
  CmpntMap map;
  for (std::size_t i = 0; i < states.len(); ++i) {
    const CmpntWords key = states.cmpnt_words(i);
    const std::uint64_t h = cmpnt_hash(key);
    // Each row is looked up among the rows inserted before it and only then inserted itself, so no
    // row ever matches itself.
    if (find_cmpnt(states, map, key, h)) return false;
    map.insert(h, i);
  }
  return true;
}

}  // namespace tolvane::qubit
