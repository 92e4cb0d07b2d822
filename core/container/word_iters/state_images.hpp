#pragma once

// An operator applied to a combination of basis states, for every kind of
// operator and state: the image of each state term under each operator term
// (operator term outer, state term inner) is added into the output with the
// add-term rule. The output's position of an image is found through a dense
// table of the register's basis states where that table is small beside the
// state and the output, else through the output's map; both give the same
// terms in the same order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/container/cmpnt_words.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/container/word_iters/term_sum.hpp"
#include "core/utils/path_choice.hpp"

namespace tolvane {

namespace state_images_detail {

// Registers this small always take the table (16 KiB at most).
inline constexpr std::size_t kDenseFloorBits = 12;

// The table holds 4 bytes per basis state of the register: it is taken when
// that is at most four entries per term of the state and of the output
// together (so no more than the 16 bytes per term that their coefficients
// alone take), or the register is tiny. `Fast` takes it whenever the
// register is narrow enough for it at all.
inline bool dense_fits(std::size_t n_bit, std::size_t n_state, std::size_t n_out, PathChoice path) {
  if (path == PathChoice::Plain || n_bit > DenseStateIndex::kMaxBits) return false;
  if (path == PathChoice::Fast || n_bit <= kDenseFloorBits) return true;
  const std::size_t n_basis = std::size_t{1} << n_bit;
  // The sum and the product cannot wrap: both counts are lengths of lists in
  // memory, and n_basis is at most 2^30.
  return n_basis / 4 <= n_state + n_out;
}

// The dense path; false, with nothing changed, when the output is not one
// the table can stand in for: its map out of step with it (counted or
// found elsewhere), a state held twice, or fewer coefficients than states.
// Otherwise the map is filed again from the list before returning, also
// when the work is cut short by an exception: its room grows with the list
// (`DenseTerms`), and the table's memory is given back first, so that even
// a call that ran out of memory leaves the map in step with the terms added.
template <class L, class V, class Image>
bool add_dense(Lincomb<L, V> out, std::size_t n_op, std::size_t n_state, std::size_t n_bit, Image& image) {
  L& list = out.list();
  CmpntMap& map = out.map();
  if (map.count() != list.len()) return false;
  DenseStateIndex index(n_bit);
  DenseTerms<L, V> terms(list, out.coeffs(), index, map);
  if (!terms.index_states()) return false;
  for (std::size_t i = 0; i < list.len(); ++i)
    if (find_cmpnt(list, map, list.cmpnt_words(i)) != i) return false;
  // The entries would go stale as terms move; only the room is kept.
  map.clear_keep_room();
  try {
    std::uint64_t word = 0;
    for (std::size_t p = 0; p < n_op; ++p)
      for (std::size_t s = 0; s < n_state; ++s)
        if (const auto c = image(p, s, &word)) add_term_into(terms, word, *c);
  } catch (...) {
    index.release();
    refile_map(map, list);
    throw;
  }
  index.release();
  refile_map(map, list);
  return true;
}

}  // namespace state_images_detail

// Adds, for every operator term p < n_op (outer) and state term s < n_state
// (inner), the image that `image(p, s, row)` writes into `row` (as many
// words as the output's rows) with the coefficient it returns (none: the
// image vanishes) into `out`, as `Lincomb::add_term` adds it. States of one
// word or none on a register of n_bit bits may take the dense path, which
// leaves `out` and its map as the hashed path does.
template <class L, class V, class Image>
void add_state_images(Lincomb<L, V> out, std::size_t n_op, std::size_t n_state, std::size_t n_bit,
                      PathChoice path, Image&& image) {
  const std::size_t n_word = out.list().bits().n_word();
  if (n_word <= 1 && state_images_detail::dense_fits(n_bit, n_state, out.list().len(), path) &&
      state_images_detail::add_dense(out, n_op, n_state, n_bit, image))
    return;
  std::vector<std::uint64_t> row(std::max<std::size_t>(n_word, 1));
  const CmpntWords key(WordSpan(row.data(), n_word));
  for (std::size_t p = 0; p < n_op; ++p)
    for (std::size_t s = 0; s < n_state; ++s)
      if (const auto c = image(p, s, row.data())) out.add_term(key, *c);
}

}  // namespace tolvane
