#pragma once

// An operator applied to a combination of basis states, for every kind of
// operator and state: the image of each state term under each operator term
// (operator term outer, state term inner) is added into the output with the
// add-term rule. The output's position of an image is found through a dense
// table of the register's basis states where that table is small beside the
// state and the output, else through the output's map (one-word images
// hashed ahead of their add); both give the same terms in the same order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/container/cmpnt_words.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/hash_ahead.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/container/word_iters/term_sum.hpp"
#include "core/utils/path_choice.hpp"

namespace tolvane {

namespace state_images_detail {

// Registers this small always take the table (16 KiB at most): it is the
// faster look-up there from a handful of states on
// (BM_ApplyToState_PauliPath plain and fast, 12/8/20: 15.5 against 11.3 us).
inline constexpr std::size_t kDenseFloorBits = 12;

// The table holds 4 bytes per basis state of the register: wider registers
// take it when that is at most this many entries per term of the state and
// of the output together, so no more than the 16 bytes per term that their
// coefficients alone take. At that size the table is the faster look-up
// too (BM_ApplyToState_PauliPath plain and fast: 16/16384/20 3.3 times,
// 20/262144/8 1.25 times faster).
inline constexpr std::size_t kDenseEntriesPerTerm = 4;

// Whether the table is taken: always on a register of kDenseFloorBits bits
// or fewer, else at kDenseEntriesPerTerm entries a term or fewer. `Fast`
// takes it whenever the register is narrow enough for it at all.
inline bool dense_fits(std::size_t n_bit, std::size_t n_state, std::size_t n_out, PathChoice path) {
  if (path == PathChoice::Plain || n_bit > DenseStateIndex::kMaxBits) return false;
  if (path == PathChoice::Fast || n_bit <= kDenseFloorBits) return true;
  const std::size_t n_basis = std::size_t{1} << n_bit;
  // The sum and the product cannot wrap: both counts are lengths of lists in
  // memory, and n_basis is at most 2^30.
  return n_basis / kDenseEntriesPerTerm <= n_state + n_out;
}

// The dense path; false, with nothing changed, when the output is not one
// the table can stand in for: its map out of step with it (counted or
// found elsewhere), a state held twice, or fewer coefficients than states.
// Otherwise the map is filed again from the list before returning, also
// when the work is cut short by an exception: its capacity grows with the
// list (`DenseTerms`), and the table's memory is given back first, so that even
// a call that ran out of memory leaves the map in step with the terms added.
// The refill (`refill_map_in_place`) can fail only where two states share a
// hash and need a list of their own, and no two states the table holds do:
// hashed one by one, the words below 2^30 give 2^30 distinct hashes (the
// count is CmpntHash.DISABLED_NoTwoWordsOfTheDenseTableShareAHash, run by
// `TOLVANE_HASH_PROOF=1 scripts/test`; see `cmpnt_hash`).
static_assert(DenseStateIndex::kMaxBits <= 30, "wider dense states need the shared-hash count again");
template <class L, class V, class ImagesOf>
bool add_dense(Lincomb<L, V> out, std::size_t n_op, std::size_t n_state, std::size_t n_bit,
               ImagesOf& images_of) {
  L& list = out.list();
  CmpntMap& map = out.map();
  if (map.count() != list.len()) return false;
  DenseStateIndex index(n_bit);
  DenseTerms<L, V> terms(list, out.coeffs(), index, map);
  if (!terms.index_states()) return false;
  for (std::size_t i = 0; i < list.len(); ++i)
    if (find_cmpnt(list, map, list.cmpnt_words(i)) != i) return false;
  // The entries would go stale as terms move; only the slots are kept.
  map.clear_keep_capacity();
  try {
    std::uint64_t word = 0;
    for (std::size_t p = 0; p < n_op; ++p) {
      const auto image = images_of(p);
      for (std::size_t s = 0; s < n_state; ++s)
        if (const auto c = image(s, &word)) add_term_into(terms, word, *c);
    }
  } catch (...) {
    index.release();
    refill_map_in_place(map, list);
    throw;
  }
  index.release();
  refill_map_in_place(map, list);
  return true;
}

// A one-word basis state (no word on a register of no bits) as the
// add-term step finds and appends it: compared and appended as a bare word,
// where a view of words (`WordsKey`) copies it through a span per new term.
struct StateWordKey {
  std::uint64_t word;

  template <class L>
  [[gnu::always_inline]] bool matches(const L& list, std::size_t i) const {
    return list.first_word(i) == word;
  }
  // A row of no words takes nothing from `word`.
  template <class L>
  void append_to(L& list) const {
    list.bits().push_row(&word);
  }
  // Images lie on the output's register, so the word is the row as stored.
  template <class L>
  bool stored_as_is(const L&, std::size_t) const noexcept {
    return true;
  }
};

// An image waiting in the hash-ahead ring.
template <class T>
struct WordImage {
  std::uint64_t word;
  T c;
};

// The hashed path for states of one word or none: images are formed and
// hashed ahead of their add (hash_ahead.hpp), so the map's slot of each is
// fetched while earlier ones are added; the adds keep the plain loop's order.
template <class L, class V, class ImagesOf>
void add_word_images(Lincomb<L, V> out, std::size_t n_op, std::size_t n_state, ImagesOf& images_of) {
  using T = typename V::value_type;
  const bool has_word = out.list().bits().n_word() != 0;
  MappedTerms<L, V> terms(out.list(), out.coeffs(), out.map());
  for_each_product_hashed_ahead<WordImage<T>>(
      out.map(), n_op, n_state,
      [&](std::size_t p) __attribute__((always_inline)) {
        return [&, image = images_of(p)](std::size_t s, auto& emit) __attribute__((always_inline)) {
          std::uint64_t word = 0;
          if (const auto c = image(s, &word))
            emit(cmpnt_hash(has_word ? std::optional<std::uint64_t>(word) : std::nullopt),
                 WordImage<T>{word, *c});
        };
      },
      [&](const WordImage<T>& item, std::uint64_t hash) __attribute__((always_inline)) {
        add_term_into(terms, HashedKey<StateWordKey>{{item.word}, hash}, item.c);
      });
}

}  // namespace state_images_detail

// Adds, for every operator term p < n_op (outer) and state term s < n_state
// (inner), the image that `images_of(p)(s, row)` writes into `row` (as many
// words as the output's rows) with the coefficient it returns (none: the
// image vanishes) into `out`, as `Lincomb::add_term` adds it. `images_of(p)`
// is called once per operator term, so that what the term's images share
// is read once, into the returned function's own copy. States of one word
// or none on a register of n_bit bits may take the dense path, which leaves
// `out` and its map as the hashed path does.
template <class L, class V, class ImagesOf>
void add_state_images(Lincomb<L, V> out, std::size_t n_op, std::size_t n_state, std::size_t n_bit,
                      PathChoice path, ImagesOf&& images_of) {
  const std::size_t n_word = out.list().bits().n_word();
  if (n_word <= 1) {
    if (!state_images_detail::dense_fits(n_bit, n_state, out.list().len(), path) ||
        !state_images_detail::add_dense(out, n_op, n_state, n_bit, images_of))
      state_images_detail::add_word_images(out, n_op, n_state, images_of);
    return;
  }
  std::vector<std::uint64_t> row(n_word);
  const CmpntWords key(WordSpan(row.data(), n_word));
  for (std::size_t p = 0; p < n_op; ++p) {
    const auto image = images_of(p);
    for (std::size_t s = 0; s < n_state; ++s)
      if (const auto c = image(s, row.data())) out.add_term(key, *c);
  }
}

}  // namespace tolvane
