#include "core/container/map.hpp"

#include <algorithm>
#include <atomic>
#include <new>
#include <random>

namespace tolvane {

namespace {

std::uint64_t splitmix_finish(std::uint64_t z) noexcept {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::atomic<std::uint64_t>& seed_state() {
  static std::atomic<std::uint64_t> state = [] {
    std::random_device rd;
    const std::uint64_t hi = rd(), lo = rd();
    return (hi << 32) ^ lo;
  }();
  return state;
}

}  // namespace

std::uint64_t next_table_seed() noexcept {
  // splitmix64: a Weyl sequence through a bijective finaliser.
  const std::uint64_t z = seed_state().fetch_add(0x9e3779b97f4a7c15ULL, std::memory_order_relaxed);
  return splitmix_finish(z + 0x9e3779b97f4a7c15ULL);
}

namespace detail {

void FlatIndexTable::grow() {
  const std::size_t old_cap = slots_.size();
  std::size_t cap = old_cap == 0 ? 16 : old_cap;
  while ((size_ + 1) * 4 > cap * 3) {
    check(cap <= SIZE_MAX / 2 / sizeof(Slot), "component map too large");
    cap *= 2;
  }
  rehash(cap);
}

void FlatIndexTable::reserve(std::size_t n) {
  // The load limit of 3/4 as grow keeps it; counts past what any array could
  // hold are refused before the arithmetic can wrap.
  if (n == 0) return;
  if (n > SIZE_MAX / 8 / sizeof(Slot)) throw std::bad_alloc();
  std::size_t cap = slots_.empty() ? 16 : slots_.size();
  while (n * 4 > cap * 3) cap *= 2;
  if (cap != slots_.size()) rehash(cap);
}

void FlatIndexTable::rehash(std::size_t cap) {
  std::vector<Slot> old(cap, Slot{0, kEmpty});
  old.swap(slots_);
  mask_ = cap - 1;
  for (const Slot& s : old) {
    if (s.index == kEmpty) continue;
    std::size_t i = home(s.key);
    while (slots_[i].index != kEmpty) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

}  // namespace detail

void CmpntMap::clear() {
  single_.clear();
  MultiTable(0, detail::SeededHash{next_table_seed()}).swap(multi_);
  count_ = 0;
}

bool CmpntMap::insert_into_list(std::vector<std::size_t>& list, std::size_t index) {
  check(!list.empty(), "component map holds an empty index list");
  if (std::find(list.begin(), list.end(), index) != list.end()) return false;
  list.push_back(index);
  ++count_;
  return true;
}

void CmpntMap::promote(std::uint64_t hash, std::size_t held, std::size_t index) {
  // Build the list first: if that allocation fails the map is unchanged.
  std::vector<std::size_t> list{held, index};
  multi_.emplace(hash, std::move(list));
  single_.erase(hash, held);
}

bool CmpntMap::remove_from_list(MultiTable::iterator it, std::size_t index) {
  std::vector<std::size_t>& list = it->second;
  const auto pos = std::find(list.begin(), list.end(), index);
  check(pos != list.end(), "component map holds no such index under the hash");
  if (list.size() == 1) {
    multi_.erase(it);
  } else if (list.size() == 2) {
    // The one index left goes back to the one-index table. That table may
    // have to grow for it; when memory for that is short, the index stays a
    // list of one, which finds it as well: a removal never fails.
    const std::size_t other = list[0] == index ? list[1] : list[0];
    try {
      single_.insert_new(it->first, other);
      multi_.erase(it);
    } catch (const std::bad_alloc&) {
      list.erase(pos);
    }
  } else {
    list.erase(pos);
  }
  --count_;
  return true;
}

void CmpntMap::remove_new(std::uint64_t hash, std::size_t index) { remove(hash, index); }

void CmpntMap::repoint_in_list(MultiTable::iterator it, std::size_t from, std::size_t to) {
  std::vector<std::size_t>& list = it->second;
  if (std::find(list.begin(), list.end(), to) != list.end()) {
    // Only a map out of step holds `to` already: the two steps say what
    // that leaves.
    const std::uint64_t hash = it->first;
    remove_from_list(it, from);
    insert(hash, to);
    return;
  }
  const auto pos = std::find(list.begin(), list.end(), from);
  check(pos != list.end(), "component map holds no such index under the hash");
  // Erased, then appended in the capacity it left: no allocation.
  list.erase(pos);
  list.push_back(to);
}

}  // namespace tolvane
