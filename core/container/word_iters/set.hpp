#pragma once

// A component list seen together with its component map, so that components
// are found by value. Written once for every list kind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/container/cmpnt_words.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/hash_ahead.hpp"
#include "core/errors.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// A map in step with a list of `len` components holds exactly `len` indices.
// Equal counts are what can be checked in constant time: a map that fails it
// (a fresh map beside a filled list, say) is refused before anything reads or
// extends the two together.
inline Status<MapOutOfStep> require_in_step(const CmpntMap& map, std::size_t len) {
  if (map.count() != len) return err(MapOutOfStep{});
  return {};
}

// The first candidate under `hash` (in the map's order) whose words equal the
// key's; `hash` must be the key's hash. Reads only: lists and maps borrowed
// shared look components up through it.
// The index, or kNotFound: a plain index rather than an optional keeps the
// look-up of the add-term step in registers.
inline constexpr std::size_t kNotFound = SIZE_MAX;

template <CmpntArray A, class Key>
[[gnu::always_inline]] inline std::size_t find_keyed(const A& list, const CmpntMap& map, const Key& key,
                                                     std::uint64_t hash) {
  const MapLookup r = map.lookup(hash);
  if (r.is_single()) {
    if (key.matches(list, r.index)) return r.index;
  } else if (r.is_multi()) {
    for (const std::size_t i : r.indices)
      if (key.matches(list, i)) return i;
  }
  return kNotFound;
}

// A key given as a run of words, laid out as the list's components are.
struct WordsKey {
  CmpntWords words;

  template <CmpntArray A>
  bool matches(const A& list, std::size_t i) const {
    return CmpntWords::eq(list.cmpnt_words(i), words);
  }
  template <CmpntArrayMut A>
  void append_to(A& list) const {
    const std::size_t n = list.len();
    list.push_zero();
    list.cmpnt_words_mut(n).copy_from(words);
  }
  // A key shorter or longer than the row is padded or cut when copied, so
  // only a key of exactly the row's length hashes like the stored words.
  template <CmpntArray A>
  bool stored_as_is(const A& list, std::size_t i) const {
    return list.cmpnt_words(i).size() == words.size();
  }
};

template <CmpntArray A>
std::optional<std::size_t> find_cmpnt(const A& list, const CmpntMap& map, const CmpntWords& key,
                                      std::uint64_t hash) {
  const std::size_t i = find_keyed(list, map, WordsKey{key}, hash);
  if (i == kNotFound) return std::nullopt;
  return i;
}

template <CmpntArray A>
std::optional<std::size_t> find_cmpnt(const A& list, const CmpntMap& map, const CmpntWords& key) {
  return find_cmpnt(list, map, key, cmpnt_hash(key));
}

// Rebuilds the map from the list; equal components end in one entry, in
// index order. All or nothing: the new map is built beside the old one, with
// capacity for every component reserved first, and takes its place only when
// whole, so a failure (a list too long for any map, memory running out)
// leaves the old map as it was. It costs a second map's memory for a while;
// `refill_map_in_place` is the one to use when memory may already be short.
template <CmpntArray A>
void refresh_map(CmpntMap& map, const A& list) {
  const std::size_t n = list.len();
  CmpntMap fresh;
  fresh.reserve(n);
  for_each_hashed_ahead(
      fresh, n, [&](std::size_t i) { return cmpnt_hash(list.cmpnt_words(i)); },
      [&](std::size_t i, std::uint64_t hash) { fresh.insert(hash, i); });
  map = std::move(fresh);
}

// Puts `map` back in step with the list after a change in bulk by emptying
// it and filing every component again in index order, equal components in
// one entry, in the map's own slots. Where the map's capacity
// (`CmpntMap::reserve`) holds the list this allocates nothing, so it can
// follow a failure when memory is short; only two components sharing a hash
// need a list of their own.
// The failure contract is the opposite of `refresh_map`'s: the old entries
// are gone before the first new one goes in, so a failure (that list of a
// shared hash, when it cannot be had) leaves the map holding the components
// before the failing one, a prefix of the list, and the failure goes on.
// A caller that must not fail makes sure no two components share a hash
// (state application's dense refill, state_images.hpp).
template <CmpntArray A>
void refill_map_in_place(CmpntMap& map, const A& list) {
  map.clear_keep_capacity();
  for_each_hashed_ahead(
      map, list.len(), [&](std::size_t i) { return cmpnt_hash(list.cmpnt_words(i)); },
      [&](std::size_t i, std::uint64_t hash) { map.insert(hash, i); });
}

// A list and its map, both borrowed for the length of one operation. The map
// must be in step with the list: it holds (hash of component i, i) for every
// component i and nothing else. A map out of step gives wrong indices and can
// abort the call, but never reads past the list.
//
// Keys are runs of words laid out as the list's own components; only a key
// with the same number of words as a stored component can match it. A key
// must not point into the list itself, since inserting may reallocate it.
template <CmpntArray A>
class CmpntSet {
 public:
  // The outcome of an insertion: the index, whether the component is new,
  // and the hash of the component now stored at that index.
  struct Inserted {
    std::size_t index;
    bool is_new;
    std::uint64_t hash;
  };

  CmpntSet(A& list, CmpntMap& map) noexcept : list_(list), map_(map) {}

  A& list() noexcept { return list_; }
  CmpntMap& map() noexcept { return map_; }

  // The first component (in the map's order) whose words equal the key's.
  std::optional<std::size_t> lookup(const CmpntWords& key) const { return find_cmpnt(list_, map_, key); }

  // (index, is_new): the index of the component equal to the key, appending
  // the key as a new component when there is none.
  std::pair<std::size_t, bool> insert(const CmpntWords& key)
    requires CmpntArrayMut<A>
  {
    const WordsKey words{key};
    const std::uint64_t hash = cmpnt_hash(key);
    if (const std::size_t hit = find_keyed(list_, map_, words, hash); hit != kNotFound) return {hit, false};
    return {append_keyed(words, hash).index, true};
  }

  // Appends a key known to be absent, for a key of any form that appends
  // itself (`append_to`) and tells whether it is `stored_as_is` (so that its
  // hash is the stored component's): the second half of an insertion. The
  // row and its map entry go in together or not at all, the first two steps
  // of adding a term whole (core/README.md): the row first, since the
  // entry's hash may have to be read from the stored row, and each step
  // either completes or changes nothing, a map that cannot take the entry
  // taking the row out again (shrinking allocates nothing).
  template <class Key>
  [[gnu::always_inline]] Inserted append_keyed(const Key& key, std::uint64_t key_hash) {
    const std::size_t n = list_.len();
    key.append_to(list_);
    // The map's count, not n, names the new component: with the map in step
    // they agree, and out of step the map's own bookkeeping stays consistent.
    const std::size_t index = map_.count();
    try {
      const std::uint64_t hash =
          index == n && key.stored_as_is(list_, index) ? key_hash : cmpnt_hash(list_.cmpnt_words(index));
      check(map_.insert(hash, index), "component map refused a new component: map not in step with its list");
      return {index, true, hash};
    } catch (...) {
      list_.resize(n);
      throw;
    }
  }

  // Removes component i: the last component moves into its place and its
  // map entry is re-pointed before any words move. False (nothing changes)
  // when the map holds no entry for component i's hash.
  bool remove(std::size_t i) { return remove_hashed(i, cmpnt_hash(list_.cmpnt_words(i))); }

  // remove(i) with `hash` the hash of component i.
  bool remove_hashed(std::size_t i, std::uint64_t hash) {
    if (!map_.remove(hash, i)) return false;
    const std::size_t last = map_.count();
    if (i != last) {
      map_.repoint(cmpnt_hash(list_.cmpnt_words(last)), last, i);
    }
    list_.swap_remove(i);
    return true;
  }

  void refresh_map() { tolvane::refresh_map(map_, list_); }

 private:
  A& list_;
  CmpntMap& map_;
};

}  // namespace tolvane
