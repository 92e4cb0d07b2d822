#pragma once

// CmpntMap, the index of a component list by value, and the hash tables it is
// built from.

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/container/cmpnt_words.hpp"
#include "core/utils/abort.hpp"

namespace tolvane {

// A fresh seed for a hash table: a per-process generator, seeded once from
// the system's entropy, stepped on each call (no system call per table).
std::uint64_t next_table_seed() noexcept;

namespace detail {

// 64x64 -> 128 multiply folded to 64 bits: a fast full-width mixer.
inline std::uint64_t fold_mul(std::uint64_t a, std::uint64_t b) noexcept {
  __extension__ using U128 = unsigned __int128;
  const U128 p = static_cast<U128>(a) * b;
  return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
}

inline std::uint64_t seeded_mix(std::uint64_t key, std::uint64_t seed) noexcept {
  return fold_mul(key ^ seed, 0x9e3779b97f4a7c15ULL);
}

struct SeededHash {
  std::uint64_t seed = 0;
  std::size_t operator()(std::uint64_t key) const noexcept { return seeded_mix(key, seed); }
};

// Open-addressing table from a 64-bit key to one index: linear probing over a
// power-of-two array, no tombstones (erasure shifts the following run back),
// so heavy insert/erase churn never degrades the probes. An index of
// SIZE_MAX marks an empty slot and cannot be stored.
class FlatIndexTable {
 public:
  static constexpr std::size_t kEmpty = SIZE_MAX;

  FlatIndexTable() : seed_(next_table_seed()) {}
  FlatIndexTable(const FlatIndexTable&) = default;
  FlatIndexTable& operator=(const FlatIndexTable&) = default;
  // A moved-from table is empty: its counters must not outlive its slots,
  // or a later probe would index an empty array.
  FlatIndexTable(FlatIndexTable&& o) noexcept
      : slots_(std::move(o.slots_)),
        mask_(std::exchange(o.mask_, 0)),
        size_(std::exchange(o.size_, 0)),
        seed_(o.seed_) {
    o.slots_.clear();
  }
  FlatIndexTable& operator=(FlatIndexTable&& o) noexcept {
    if (this != &o) {
      slots_ = std::move(o.slots_);
      o.slots_.clear();
      mask_ = std::exchange(o.mask_, 0);
      size_ = std::exchange(o.size_, 0);
      seed_ = o.seed_;
    }
    return *this;
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  // The slot holding `key`, or nullptr.
  const std::size_t* find(std::uint64_t key) const noexcept {
    if (size_ == 0) return nullptr;
    for (std::size_t i = home(key);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.index == kEmpty) return nullptr;
      if (s.key == key) return &s.index;
    }
  }

  // Asks the cache for the home slot of `key`. Only a hint: nothing is read,
  // and a table that grows meanwhile just makes the hint useless. Forced
  // inline: left as a call, the compiler finds it free of effects and drops it.
  [[gnu::always_inline]] void prefetch(std::uint64_t key) const noexcept {
    if (!slots_.empty()) __builtin_prefetch(slots_.data() + home(key));
  }

  // Adds key -> index; the key must be absent.
  void insert_new(std::uint64_t key, std::size_t index) {
    check(index != kEmpty, "component index too large for the map");
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    std::size_t i = home(key);
    while (slots_[i].index != kEmpty) i = (i + 1) & mask_;
    slots_[i] = Slot{key, index};
    ++size_;
  }

  // One probe for the common insert: adds key -> index when the key is
  // absent (returns nullptr), else returns the held index and adds nothing.
  const std::size_t* find_or_insert(std::uint64_t key, std::size_t index) {
    check(index != kEmpty, "component index too large for the map");
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    std::size_t i = home(key);
    for (;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.index == kEmpty) break;
      if (s.key == key) return &s.index;
    }
    slots_[i] = Slot{key, index};
    ++size_;
    return nullptr;
  }

  enum class Erase : std::uint8_t { Absent, Removed, OtherIndex };

  // Removes the entry of `key` when it holds `index`; an entry holding
  // another index is left as it is.
  Erase erase(std::uint64_t key, std::size_t index) noexcept {
    if (size_ == 0) return Erase::Absent;
    std::size_t i = home(key);
    for (;; i = (i + 1) & mask_) {
      if (slots_[i].index == kEmpty) return Erase::Absent;
      if (slots_[i].key == key) break;
    }
    if (slots_[i].index != index) return Erase::OtherIndex;
    // Backward shift: move later entries of the run into the hole unless that
    // would put one before its home position.
    for (std::size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
      const Slot& s = slots_[j];
      if (s.index == kEmpty) break;
      const std::size_t h = home(s.key);
      if (((j - h) & mask_) >= ((j - i) & mask_)) {
        slots_[i] = s;
        i = j;
      }
    }
    slots_[i].index = kEmpty;
    --size_;
    return Erase::Removed;
  }

  // Rewrites the entry of `key` from `from` to `to` in place; an entry holding
  // another index is left as it is.
  Erase replace(std::uint64_t key, std::size_t from, std::size_t to) {
    check(to != kEmpty, "component index too large for the map");
    std::size_t* const held = const_cast<std::size_t*>(find(key));
    if (held == nullptr) return Erase::Absent;
    if (*held != from) return Erase::OtherIndex;
    *held = to;
    return Erase::Removed;
  }

  // Capacity for n entries without growing; n that no table can hold fails
  // as an allocation does (std::bad_alloc), leaving the table as it was.
  void reserve(std::size_t n);

  // The capacity: entries the table's slots take before it must grow (3/4
  // of them, the load limit). Real slots, not a count claimed ahead.
  std::size_t capacity() const noexcept { return slots_.size() / 4 * 3; }

  // Empties the table but keeps its slots, so that refilling it up to its
  // capacity allocates nothing.
  void clear_keep_capacity() noexcept {
    for (Slot& s : slots_) s.index = kEmpty;
    size_ = 0;
  }

  void clear() noexcept {
    std::vector<Slot>().swap(slots_);
    mask_ = 0;
    size_ = 0;
    seed_ = next_table_seed();
  }

 private:
  struct Slot {
    std::uint64_t key;
    std::size_t index;
  };

  std::size_t home(std::uint64_t key) const noexcept { return seeded_mix(key, seed_) & mask_; }

  void grow();
  // Moves every entry into a new array of `cap` slots (a power of two).
  void rehash(std::size_t cap);

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
  std::uint64_t seed_;
};

}  // namespace detail

// The result of `CmpntMap::lookup`. `indices` (kind Multi) views the map's
// list and is valid until the map changes.
struct MapLookup {
  enum class Kind : std::uint8_t { Absent, Single, Multi };
  Kind kind = Kind::Absent;
  std::size_t index = 0;
  std::span<const std::size_t> indices;

  static MapLookup absent() noexcept { return {}; }
  static MapLookup single(std::size_t i) noexcept { return {Kind::Single, i, {}}; }
  static MapLookup multi(std::span<const std::size_t> l) noexcept { return {Kind::Multi, 0, l}; }

  bool is_single() const noexcept { return kind == Kind::Single; }
  bool is_multi() const noexcept { return kind == Kind::Multi; }
};

// The index of a component list by value: component hash -> index, or ->
// the indices (two or more, in insertion order) that share the hash. It
// holds no components; its users compare candidates' words themselves.
class CmpntMap {
 public:
  using MultiTable = std::unordered_map<std::uint64_t, std::vector<std::size_t>, detail::SeededHash>;

  CmpntMap() : multi_(0, detail::SeededHash{next_table_seed()}) {}
  CmpntMap(const CmpntMap&) = default;
  CmpntMap& operator=(const CmpntMap&) = default;
  // A moved-from map is an empty map (count 0), usable like a new one.
  CmpntMap(CmpntMap&& o) noexcept
      : single_(std::move(o.single_)), multi_(std::move(o.multi_)), count_(std::exchange(o.count_, 0)) {
    o.multi_.clear();
  }
  CmpntMap& operator=(CmpntMap&& o) noexcept {
    if (this != &o) {
      single_ = std::move(o.single_);
      multi_ = std::move(o.multi_);
      o.multi_.clear();
      count_ = std::exchange(o.count_, 0);
    }
    return *this;
  }

  // Number of indices held; for a map in step with its list, the list's
  // length and so the index of the next new component.
  std::size_t count() const noexcept { return count_; }

  // Entries of the one-index table and number of shared hashes.
  std::size_t single_len() const noexcept { return single_.size(); }
  std::size_t multi_len() const noexcept { return multi_.size(); }

  // Empties both tables (releasing their storage) with fresh seeds.
  void clear();

  // Capacity for n distinct hashes without growing, as a rebuild of n
  // components asks for; a count no table can hold fails as an allocation
  // does.
  void reserve(std::size_t n) { single_.reserve(n); }
  // The capacity: distinct hashes the map's slots take in without growing.
  std::size_t capacity() const noexcept { return single_.capacity(); }

  // Empties the map but keeps its slots: a refill of up to capacity()
  // indices under distinct hashes allocates nothing.
  void clear_keep_capacity() noexcept {
    single_.clear_keep_capacity();
    multi_.clear();
    count_ = 0;
  }

  // True when the index was added; false (nothing changes) when it is
  // already held under this hash.
  bool insert(std::uint64_t hash, std::size_t index) {
    if (!multi_.empty()) [[unlikely]] {
      if (const auto it = multi_.find(hash); it != multi_.end()) return insert_into_list(it->second, index);
    }
    if (const std::size_t* held = single_.find_or_insert(hash, index)) {
      if (*held == index) return false;
      promote(hash, *held, index);
    }
    ++count_;
    return true;
  }

  // Brings the one-index table's home slot of `hash` toward the cache ahead
  // of a look-up; changes nothing, so it may be issued at any time.
  [[gnu::always_inline]] void prefetch(std::uint64_t hash) const noexcept { single_.prefetch(hash); }

  MapLookup lookup(std::uint64_t hash) const {
    if (!multi_.empty()) [[unlikely]] {
      if (const auto it = multi_.find(hash); it != multi_.end()) return MapLookup::multi(it->second);
    }
    if (const std::size_t* held = single_.find(hash)) return MapLookup::single(*held);
    return MapLookup::absent();
  }

  // remove(hash, from) followed by insert(hash, to), as the component set
  // re-points the component that moves into a freed place. A hash held once
  // is rewritten in place with one probe; in a shared hash's list `to` takes
  // the place of `from` at the end, as the two steps would leave it. Either
  // way nothing is allocated, so a removal in a map in step cannot run out of
  // memory half way.
  void repoint(std::uint64_t hash, std::size_t from, std::size_t to) {
    check(count_ != 0, "removing from an empty component map");
    if (!multi_.empty()) [[unlikely]] {
      if (const auto it = multi_.find(hash); it != multi_.end()) {
        repoint_in_list(it, from, to);
        return;
      }
    }
    switch (single_.replace(hash, from, to)) {
      case detail::FlatIndexTable::Erase::Absent:
        insert(hash, to);
        return;
      case detail::FlatIndexTable::Erase::OtherIndex:
        abort_call("component map holds another index under the hash");
      case detail::FlatIndexTable::Erase::Removed:
        return;
    }
  }

  // Takes out the entry of an index just inserted under `hash`, as a failed
  // append takes back its row: remove(hash, index), kept out of line so that
  // the one removal on the add-term path is what the compiler inlines.
  void remove_new(std::uint64_t hash, std::size_t index);

  // True when the index was removed; false (nothing changes) when the hash is
  // absent. The index must be held under the hash when the hash is present;
  // a contradicting entry, or a map of count 0, aborts the call.
  bool remove(std::uint64_t hash, std::size_t index) {
    check(count_ != 0, "removing from an empty component map");
    if (!multi_.empty()) [[unlikely]] {
      if (const auto it = multi_.find(hash); it != multi_.end()) return remove_from_list(it, index);
    }
    switch (single_.erase(hash, index)) {
      case detail::FlatIndexTable::Erase::Absent:
        return false;
      case detail::FlatIndexTable::Erase::OtherIndex:
        abort_call("component map holds another index under the hash");
      case detail::FlatIndexTable::Erase::Removed:
        break;
    }
    --count_;
    return true;
  }

 private:
  bool insert_into_list(std::vector<std::size_t>& list, std::size_t index);
  void promote(std::uint64_t hash, std::size_t held, std::size_t index);
  bool remove_from_list(MultiTable::iterator it, std::size_t index);
  void repoint_in_list(MultiTable::iterator it, std::size_t from, std::size_t to);

  detail::FlatIndexTable single_;
  MultiTable multi_;
  std::size_t count_ = 0;
};

}  // namespace tolvane
