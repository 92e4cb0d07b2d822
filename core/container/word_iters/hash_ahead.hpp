#pragma once

// Hashing ahead of use, and the one product loop built on it. Adding a term
// to a large combination looks its hash up in the component map, and in a
// loop over many terms those look-ups are mostly cache misses: nothing about
// one term tells the processor where the next term's slot lies. So the terms
// are formed and hashed a fixed number of steps before they are added, and
// each one's home slot is prefetched meanwhile; by the time a term is added
// its slot is in cache. Terms are still added one at a time in the order they
// were formed, so results are those of the plain loop: only the hashing moves
// earlier. A map that grows meanwhile only makes a hint useless.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/container/cmpnt_words.hpp"
#include "core/container/map.hpp"

namespace tolvane {

// How many terms ahead of its add a term is hashed and its slot prefetched,
// in both loops below: far enough for the slot to arrive, few enough for the
// waiting hashes and items to stay in registers and L1. The gain is flat
// from 8 to 32 and falls off below (fastest of 33 interleaved runs at 8, 16
// and 32, of 15 at 1: BM_LincombMul_1000x1000_50q 138, 132, 131 ms, 153 at
// 1; BM_ScaledIadd_100k_into_100k_50q 5.27, 5.51, 5.20 ms, 6.76 at 1;
// BM_CopyTerms_100k_50q 4.04, 4.02, 4.01 ms, 4.52 at 1;
// BM_NormalProduct_TwoBody_300x300_64modes 6.50, 6.31, 6.53 ms, 6.80 at 1),
// so 16 stays, the middle of the flat range.
inline constexpr std::size_t kHashAhead = 16;

// Calls body(i, hash_of(i)) for i = 0 to n - 1 in order, each hash formed
// kHashAhead calls ahead while the map's home slot of it is prefetched.
template <class HashOf, class Body>
void for_each_hashed_ahead(const CmpntMap& map, std::size_t n, HashOf&& hash_of, Body&& body) {
  std::uint64_t hashes[kHashAhead];
  for (std::size_t i = 0; i < n + kHashAhead; ++i) {
    if (i >= kHashAhead) body(i - kHashAhead, hashes[(i - kHashAhead) % kHashAhead]);
    if (i < n) {
      hashes[i % kHashAhead] = hash_of(i);
      map.prefetch(hashes[i % kHashAhead]);
    }
  }
}

// Items to be added to a combination, each kept with its hash for
// `kHashAhead` pushes while its home slot is prefetched, for loops that form
// a varying number of items per step. Items are used one at a time, in the
// order they were pushed.
template <class Item>
class HashAheadRing {
 public:
  static constexpr std::size_t kCapacity = kHashAhead;

  // Prefetches the home slot of `hash` in `map` and keeps the item; when the
  // ring is full, the oldest item is first handed to use(item, hash).
  template <class Use>
  void push(const CmpntMap& map, std::uint64_t hash, const Item& item, Use&& use) {
    if (n_ == kHashAhead) pop(use);
    ring_[(head_ + n_++) % kHashAhead] = {hash, item};
    map.prefetch(hash);
  }

  // Hands every item still kept to `use`, oldest first.
  template <class Use>
  void drain(Use&& use) {
    while (n_ != 0) pop(use);
  }

 private:
  template <class Use>
  void pop(Use& use) {
    const Entry& e = ring_[head_];
    use(e.item, e.hash);
    head_ = (head_ + 1) % kHashAhead;
    --n_;
  }

  struct Entry {
    std::uint64_t hash;
    Item item;
  };
  Entry ring_[kHashAhead];
  std::size_t head_ = 0;
  std::size_t n_ = 0;
};

// The product loop of two combinations, lhs terms outer and rhs terms inner.
// times_row(i) is called once per lhs term i and gives the product with that
// term: times(j, emit) forms the items of the pair (i, j), none or several,
// and hands each to emit(hash, item). Every item is then added by
// add(item, hash), in the order emitted, through a HashAheadRing<Item> over
// `map`. A times that returns bool stops the loop by returning false: the
// items still waiting are then dropped, and the loop returns false. An item that refers to storage of the caller's (a scratch row) must
// stay valid for HashAheadRing<Item>::kCapacity further items.
//
// The normal product on registers of more than one word keeps a loop of its
// own, adding each component as it is expanded. Through this loop, with the
// components built in place in a ring of the expander's rows (no copy), the
// 300 x 300 two-body product on 130 modes ran 6% faster but took 5.3% more
// instructions (158.8 against 150.8 million), and copying every component
// to a scratch row instead cost 15% more: the expansion already does most of
// the work per component, so the ring's bookkeeping is not paid back in
// instructions.
//
// The loop is forced inline, and the functions given to it should be too
// (`__attribute__((always_inline))` after a lambda's parameters): left to
// itself the compiler keeps a call per pair, which costs a product of wide
// strings about a twentieth more.
template <class Item, class TimesRow, class Add>
[[gnu::always_inline]] inline bool for_each_product_hashed_ahead(const CmpntMap& map, std::size_t n_lhs,
                                                                 std::size_t n_rhs, TimesRow&& times_row,
                                                                 Add&& add) {
  HashAheadRing<Item> ahead;
  const auto emit = [&](std::uint64_t hash, const Item& item)
                        __attribute__((always_inline)) { ahead.push(map, hash, item, add); };
  for (std::size_t i = 0; i < n_lhs; ++i) {
    auto times = times_row(i);
    for (std::size_t j = 0; j < n_rhs; ++j) {
      if constexpr (std::is_void_v<decltype(times(j, emit))>) {
        times(j, emit);
      } else if (!times(j, emit)) {
        return false;
      }
    }
  }
  ahead.drain(add);
  return true;
}

// A term of a list of one word per part: the first word of each of the two
// parts of the component, and the coefficient.
template <class T>
struct OneWordTerm {
  std::uint64_t first, second;
  T c;

  // The term's hash: that of its two words as a run.
  std::uint64_t hash() const noexcept {
    const std::uint64_t words[2] = {first, second};
    return cmpnt_hash(WordSpan(words, 2));
  }
};

// Term i of a combination (a Lincomb view) of one word per part.
template <class L>
OneWordTerm<typename L::value_type> one_word_term(const L& lc, std::size_t i) {
  const CmpntWords w = lc.list().cmpnt_words(i);
  return {w.first()[0], w.second()[0], lc.coeffs().get(i)};
}

// The product loop over two combinations of one word per part, as
// for_each_product_hashed_ahead over their terms, the rhs terms read once
// into a flat array. pair(l, r, emit) forms the items of the product of
// the OneWordTerms l and r, handing each to emit(item); an item is a
// OneWordTerm<T> and is hashed by its words. A pair that returns bool stops
// the loop as a times does there.
template <class T, class L, class Pair, class Add>
[[gnu::always_inline]] inline bool for_each_one_word_product(const CmpntMap& map, const L& lhs, const L& rhs,
                                                             Pair&& pair, Add&& add) {
  const std::size_t n_rhs = rhs.n_term();
  std::vector<OneWordTerm<typename L::value_type>> r(n_rhs);
  for (std::size_t j = 0; j < n_rhs; ++j) r[j] = one_word_term(rhs, j);
  return for_each_product_hashed_ahead<OneWordTerm<T>>(
      map, lhs.n_term(), n_rhs,
      [&](std::size_t i) __attribute__((always_inline)) {
        return [&, l = one_word_term(lhs, i)](std::size_t j, auto& emit) __attribute__((always_inline)) {
          return pair(l, r[j],
               [&](const OneWordTerm<T>& item) __attribute__((always_inline)) { emit(item.hash(), item); });
        };
      },
      add);
}

}  // namespace tolvane
