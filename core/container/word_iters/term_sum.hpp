#pragma once

// The one rule by which a term joins a sum of terms, and the places a sum
// keeps its terms. The rule: a term equal to one held is added into it, a new
// one is appended; a coefficient that comes to exactly zero (either sign;
// never NaN) leaves at once, the last term taking its place. Every operation
// that adds terms goes through `add_term_into`; what differs between them is
// only how an equal term is found:
//   - `MappedTerms`: a list, its coefficients and its component map (any
//     list kind, any width; the general step, `Lincomb::add_term`);
//   - `ShortTerms`: a few terms in an array of the caller's (on the stack),
//     found by comparing with each in turn;
//   - `DenseTerms`: basis states of a small register, found through a dense
//     table from state to position.
// A place provides `find_or_append(key, c)` (a new term is appended with
// coefficient c), `get`, `set` and `remove(index, hash)`; a place whose
// terms carry their own coefficient (`ShortTerms`) takes the term alone,
// `find_or_append(term)`, and is added to with `add_term_into(place, term)`.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/container/cmpnt_words.hpp"
#include "core/container/coeffs/traits.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/utils/abort.hpp"

namespace tolvane {

// Where a term was found or placed. `hash` is the component's hash for the
// places that keep a map, unused by the others.
struct TermSlot {
  std::size_t index;
  bool is_new;
  std::uint64_t hash = 0;
};

namespace term_sum_detail {

// The place's look-up: a place whose terms carry their coefficient takes
// the term alone.
template <class Place, class Key>
[[gnu::always_inline]] inline TermSlot find_or_append(Place& place, const Key& key, typename Place::value_type c) {
  if constexpr (requires { place.find_or_append(key); })
    return place.find_or_append(key);
  else
    return place.find_or_append(key, c);
}

}  // namespace term_sum_detail

// Forced inline: products and applications run it once per term, and the
// place's steps must fold into the caller's loop.
template <class Place, class Key>
[[gnu::always_inline]] inline void add_term_into(Place& place, const Key& key, typename Place::value_type c) {
  const TermSlot s = term_sum_detail::find_or_append(place, key, c);
  // A new term holds c as it was given (no sum with zero, which would turn
  // -0 into +0). Each branch tests its own value, so neither waits on the
  // other's registers.
  if (s.is_new) {
    if (is_zero(c)) place.remove(s.index, s.hash);
    return;
  }
  const typename Place::value_type now = place.get(s.index) + c;
  place.set(s.index, now);
  if (is_zero(now)) place.remove(s.index, s.hash);
}

// The same for a place whose terms carry their coefficient (member `c`):
// the term is its own key.
template <class Place>
[[gnu::always_inline]] inline void add_term_into(Place& place, const typename Place::term_type& term) {
  add_term_into(place, term, term.c);
}

// A key and its hash, formed ahead by the caller.
template <class Key>
struct HashedKey {
  Key key;
  std::uint64_t hash;
};

// A list with its coefficient vector and its map. A new term goes in whole
// or not at all, by the rule of core/README.md ("Adding a term whole"): row,
// map entry, coefficient, each step completing or changing nothing, and a
// failed step taking the earlier ones back by shrinking, which allocates
// nothing. So a failure leaves the three in step with the terms added
// before it. A map out of step keeps its own bookkeeping (see
// `CmpntSet::append_keyed`), and a term the map cannot remove stays with
// its zero.
template <CmpntArray A, class V>
class MappedTerms {
 public:
  using value_type = typename V::value_type;

  MappedTerms(A& list, V& coeffs, CmpntMap& map) noexcept : list_(list), coeffs_(coeffs), map_(map) {}

  template <class Key>
  [[gnu::always_inline]] TermSlot find_or_append(const HashedKey<Key>& k, value_type c) {
    if (const std::size_t hit = find_keyed(list_, map_, k.key, k.hash); hit != kNotFound) return {hit, false, k.hash};
    return append_new(k, c);
  }

  // Appends a term known to be absent, whole: the one place that writes the
  // rule for a list with a map and coefficients. The row and its entry are
  // one step (`CmpntSet::append_keyed`, shared with the lists that keep no
  // coefficients), and the coefficient comes last: a coefficient that
  // cannot be had takes the row and its entry out again.
  template <class Key>
  [[gnu::always_inline]] TermSlot append_new(const HashedKey<Key>& k, value_type c) {
    const std::size_t n = list_.len();
    const auto r = CmpntSet<A>(list_, map_).append_keyed(k.key, k.hash);
    // In step, the new term is the last one of both the list and the vector.
    if (r.index == n && coeffs_.len() == n) [[likely]] {
      try {
        coeffs_.push(c);
      } catch (...) {
        take_back(r.hash, n);
        throw;
      }
    } else {
      coeffs_.resize(list_.len());
      coeffs_.set(r.index, c);
    }
    return {r.index, true, r.hash};
  }
  value_type get(std::size_t i) const { return coeffs_.get(i); }
  void set(std::size_t i, value_type v) { coeffs_.set(i, v); }
  // The hash of the component is known from the insertion, so the removal
  // needs no second pass over its words.
  void remove(std::size_t i, std::uint64_t hash) {
    if (CmpntSet<A>(list_, map_).remove_hashed(i, hash)) coeffs_.swap_remove(i);
  }

 private:
  // The row just appended at n and its entry, taken out again.
  [[gnu::noinline, gnu::cold]] void take_back(std::uint64_t hash, std::size_t n) {
    map_.remove_new(hash, n);
    list_.resize(n);
  }

  A& list_;
  V& coeffs_;
  CmpntMap& map_;
};

// Terms in an array the caller owns, of `capacity` terms; the caller makes
// sure of the free slots (`free_slots()`) before it adds, so that the step
// itself stays free of checks. A term is its own key: `eq(held, term)` tells
// whether a held term has the new term's component; each term's coefficient
// is its member `c`.
template <class Term, class Eq>
class ShortTerms {
 public:
  using term_type = Term;
  using value_type = decltype(Term::c);

  ShortTerms(Term* at, std::size_t capacity, Eq eq) noexcept : at_(at), capacity_(capacity), eq_(eq) {}

  std::size_t len() const noexcept { return n_; }
  std::size_t free_slots() const noexcept { return capacity_ - n_; }

  [[gnu::always_inline]] TermSlot find_or_append(const Term& t) {
    std::size_t j = 0;
    while (j < n_ && !eq_(at_[j], t)) ++j;
    if (j != n_) return {j, false};
    at_[n_++] = t;
    return {j, true};
  }
  value_type get(std::size_t i) const { return at_[i].c; }
  void set(std::size_t i, value_type v) { at_[i].c = v; }
  void remove(std::size_t i, std::uint64_t) { at_[i] = at_[--n_]; }

 private:
  Term* at_;
  std::size_t capacity_;
  Eq eq_;
  std::size_t n_ = 0;
};

// The position of every basis state of a register of at most kMaxBits bits
// in a list of states, or none: a state is its own index into the table.
class DenseStateIndex {
 public:
  // Registers of at most 30 bits (inclusive, as WordIndex::kDenseMaxBits).
  // A cap of memory, set by no timing: the table of 30 bits holds 2^30
  // entries of 4 bytes, 4 GiB, and the entries-per-term rule of state
  // application (kDenseEntriesPerTerm) takes it there only for 2^28 terms of
  // the state and the output together, whose complex coefficients alone
  // take as much (16 bytes a term). Past 20 bits BM_ApplyToState_PauliPath
  // (20/1048576/8) still finds it the faster.
  static constexpr std::size_t kMaxBits = 30;
  static constexpr std::uint32_t kNone = UINT32_MAX;

  explicit DenseStateIndex(std::size_t n_bit)
      : at_((check(n_bit <= kMaxBits, "dense state index on too wide a register"), std::size_t{1} << n_bit),
            kNone) {}

  std::size_t size() const noexcept { return at_.size(); }
  // Gives the table's memory back; the index then holds no state.
  void release() noexcept { std::vector<std::uint32_t>().swap(at_); }
  // The table reads states of the register only; a wider state aborts.
  std::uint32_t& at(std::uint64_t state) {
    check(state < at_.size(), "state past the dense index");
    return at_[state];
  }

 private:
  std::vector<std::uint32_t> at_;
};

// One-word basis states of a list (`L`: rows of `n_word` words, 0 or 1, the
// missing word reading as 0) with their coefficients (a vector of stored
// values, `values()`), positions kept in a dense index. The index must hold
// exactly the list's states at their positions, as `index_states` leaves it.
// The list's map is not kept: the caller files the terms again at the end
// (`refill_map_in_place`), and so that this needs no memory the map's
// capacity is grown with the list's. Room for the three is claimed ahead,
// doubling, before a term is appended, so an append that fails changes
// nothing and the others cannot fail.
template <class L, class V>
class DenseTerms {
 public:
  using value_type = typename V::value_type;

  DenseTerms(L& list, V& coeffs, DenseStateIndex& index, CmpntMap& map) noexcept
      : list_(list), coeffs_(coeffs), index_(index), map_(map), n_word_(list.bits().n_word()) {}

  // False, with the index left partly filled, when the list holds a state
  // twice or one past the index, or its coefficients are not one per state.
  bool index_states() {
    const std::size_t n = list_.len();
    if (coeffs_.len() != n || n >= DenseStateIndex::kNone) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t s = list_.first_word(i);
      if (s >= index_.size() || index_.at(s) != DenseStateIndex::kNone) return false;
      index_.at(s) = static_cast<std::uint32_t>(i);
    }
    return true;
  }

  [[gnu::always_inline]] TermSlot find_or_append(std::uint64_t state, value_type c) {
    std::uint32_t& at = index_.at(state);
    if (at != DenseStateIndex::kNone) return {at, false};
    const std::size_t n = list_.len();
    if (n >= claimed_) [[unlikely]]
      claim_room();
    list_.resize(n + 1);
    if (n_word_ != 0) list_.row_mut(n)[0] = state;
    coeffs_.push(c);
    at = static_cast<std::uint32_t>(n);
    return {n, true};
  }
  // Positions come from the index, which holds only places of the list and
  // so of the vector (`index_states` checked their counts): read in place,
  // with no check of their own in the step run once per image.
  value_type get(std::size_t i) const { return coeffs_.values()[i]; }
  void set(std::size_t i, value_type v) { coeffs_.values()[i] = v; }
  void remove(std::size_t i, std::uint64_t) {
    const std::size_t last = list_.len() - 1;
    index_.at(list_.first_word(i)) = DenseStateIndex::kNone;
    if (i != last) index_.at(list_.first_word(last)) = static_cast<std::uint32_t>(i);
    list_.swap_remove(i);
    coeffs_.swap_remove(i);
  }

 private:
  // Room for one more term in each of the three: the list and the vector
  // double (at least 16), the map grows as it always does, by doubling its
  // table. A part that cannot grow throws before any term changes. The index
  // never holds more than 2^32 - 1 states, so the counts cannot wrap.
  [[gnu::noinline]] void claim_room() {
    const std::size_t n = list_.len();
    if (n >= list_claimed_) {
      const std::size_t want = std::max<std::size_t>(2 * n, 16);
      list_.bits().reserve(want);
      coeffs_.reserve(want);
      list_claimed_ = want;
    }
    if (n >= map_.capacity()) map_.reserve(n + 1);
    claimed_ = std::min(list_claimed_, map_.capacity());
  }

  L& list_;
  V& coeffs_;
  DenseStateIndex& index_;
  CmpntMap& map_;
  std::size_t n_word_;
  // Terms reserved for in the list and the vector (each may hold more).
  std::size_t list_claimed_ = 0;
  // Terms all three take without allocating: the list's and vector's claim
  // and the map's capacity, the smaller.
  std::size_t claimed_ = 0;
};

}  // namespace tolvane
