#pragma once

// One component as a run of words (CmpntWords, CmpntWordsMut), its hash and
// order, and the CmpntArray concepts every component list meets.

#include <algorithm>
#include <bit>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/utils/abort.hpp"

namespace tolvane {

using WordSpan = std::span<const std::uint64_t>;
using WordSpanMut = std::span<std::uint64_t>;

// The first word of a row, 0 for a row of no words (a register of no bits):
// the number of a basis state, or a part of a string of at most 64 positions.
inline constexpr std::uint64_t first_word(WordSpan row) noexcept { return row.empty() ? 0 : row[0]; }

// One component read as a single run of words: the words of `first`, then of
// `second`, then `tail` when present. How the words are split between the
// pieces never matters: equality, order and hash see only the run.
class CmpntWords {
 public:
  constexpr CmpntWords() = default;
  constexpr explicit CmpntWords(WordSpan first) noexcept : first_(first) {}
  constexpr CmpntWords(WordSpan first, WordSpan second) noexcept : first_(first), second_(second) {}
  constexpr CmpntWords(WordSpan first, WordSpan second, std::uint64_t tail) noexcept
      : first_(first), second_(second), tail_(tail), has_tail_(true) {}

  constexpr WordSpan first() const noexcept { return first_; }
  constexpr WordSpan second() const noexcept { return second_; }
  constexpr bool has_tail() const noexcept { return has_tail_; }
  constexpr std::uint64_t tail() const noexcept { return tail_; }

  constexpr std::size_t size() const noexcept { return first_.size() + second_.size() + has_tail_; }
  constexpr bool empty() const noexcept { return size() == 0; }

  std::uint64_t operator[](std::size_t k) const {
    if (k < first_.size()) return first_[k];
    k -= first_.size();
    if (k < second_.size()) return second_[k];
    k -= second_.size();
    check(has_tail_ && k == 0, "component word index past the end of the run");
    return tail_;
  }

  // Calls f(word) for every word of the run, in order.
  template <class F>
  constexpr void for_each(F&& f) const {
    for (std::uint64_t w : first_) f(w);
    for (std::uint64_t w : second_) f(w);
    if (has_tail_) f(tail_);
  }

  // Same length and the same words in order.
  static bool eq(const CmpntWords& a, const CmpntWords& b) noexcept;
  // Lexicographic order of the runs, words compared unsigned; a proper prefix
  // is the lesser.
  static std::strong_ordering cmp(const CmpntWords& a, const CmpntWords& b) noexcept;

  friend bool operator==(const CmpntWords& a, const CmpntWords& b) noexcept { return eq(a, b); }
  friend std::strong_ordering operator<=>(const CmpntWords& a, const CmpntWords& b) noexcept {
    return cmp(a, b);
  }

 private:
  WordSpan first_;
  WordSpan second_;
  std::uint64_t tail_ = 0;
  bool has_tail_ = false;
};

// The writable words of one component: up to two row slices.
struct CmpntWordsMut {
  WordSpanMut first;
  WordSpanMut second;

  constexpr CmpntWordsMut() = default;
  constexpr explicit CmpntWordsMut(WordSpanMut f) noexcept : first(f) {}
  constexpr CmpntWordsMut(WordSpanMut f, WordSpanMut s) noexcept : first(f), second(s) {}

  constexpr std::size_t size() const noexcept { return first.size() + second.size(); }

  // Writes the words of `src` in order, pairing word k with word k and
  // stopping at the shorter of the two runs. `src` must not overlap these
  // words except word for word at the same place.
  void copy_from(const CmpntWords& src) noexcept;
  void clear() noexcept {
    std::fill(first.begin(), first.end(), std::uint64_t{0});
    std::fill(second.begin(), second.end(), std::uint64_t{0});
  }
  CmpntWords view() const noexcept { return CmpntWords(WordSpan(first), WordSpan(second)); }
};

// Exchanges the words of two components of equal shape, word by word.
inline void swap_cmpnt_words(CmpntWordsMut a, CmpntWordsMut b);

namespace detail {

// SipHash-1-3 over whole 64-bit words read little-endian, both keys 0.
class SipHasher13 {
 public:
  constexpr void write(std::uint64_t m) noexcept {
    v3_ ^= m;
    round();
    v0_ ^= m;
    ++n_word_;
  }
  constexpr void write(WordSpan words) noexcept {
    for (std::uint64_t m : words) write(m);
  }
  constexpr std::uint64_t finish() noexcept {
    // The byte count enters only through the final block; whole words leave
    // no partial bytes in it.
    const std::uint64_t b = (n_word_ * 8) << 56;
    v3_ ^= b;
    round();
    v0_ ^= b;
    v2_ ^= 0xff;
    round();
    round();
    round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  constexpr void round() noexcept {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = std::rotl(v2_, 32);
  }

  std::uint64_t v0_ = 0x736f6d6570736575ULL;
  std::uint64_t v1_ = 0x646f72616e646f6dULL;
  std::uint64_t v2_ = 0x6c7967656e657261ULL;
  std::uint64_t v3_ = 0x7465646279746573ULL;
  std::uint64_t n_word_ = 0;
};

// A run as up to three contiguous pieces (the tail as a one-word piece).
struct RunPieces {
  WordSpan piece[3];
  int n = 0;
  explicit RunPieces(const CmpntWords& w, const std::uint64_t* tail) noexcept {
    if (!w.first().empty()) piece[n++] = w.first();
    if (!w.second().empty()) piece[n++] = w.second();
    if (w.has_tail()) piece[n++] = WordSpan(tail, 1);
  }
};

// Walks two runs side by side, piece by piece, calling
// f(const word* a, const word* b, count) on aligned stretches until f returns
// true (stop) or either run ends; returns whether f stopped it.
template <class F>
bool walk_runs(const RunPieces& a, const RunPieces& b, F&& f) {
  int ia = 0, ib = 0;
  std::size_t oa = 0, ob = 0;
  while (ia < a.n && ib < b.n) {
    const std::size_t n = std::min(a.piece[ia].size() - oa, b.piece[ib].size() - ob);
    if (f(a.piece[ia].data() + oa, b.piece[ib].data() + ob, n)) return true;
    oa += n;
    ob += n;
    if (oa == a.piece[ia].size()) ++ia, oa = 0;
    if (ob == b.piece[ib].size()) ++ib, ob = 0;
  }
  return false;
}

}  // namespace detail

inline bool CmpntWords::eq(const CmpntWords& a, const CmpntWords& b) noexcept {
  if (a.size() != b.size()) return false;
  // A plain loop: the runs are mostly a word or two, where the library's
  // comparison becomes a call to memcmp that costs more than the words.
  const auto same = [](WordSpan x, WordSpan y) {
    for (std::size_t k = 0; k < x.size(); ++k)
      if (x[k] != y[k]) return false;
    return true;
  };
  // Lists of one kind and width split their runs alike.
  if (a.first_.size() == b.first_.size() && a.has_tail_ == b.has_tail_)
    return same(a.first_, b.first_) && same(a.second_, b.second_) && (!a.has_tail_ || a.tail_ == b.tail_);
  const detail::RunPieces pa(a, &a.tail_), pb(b, &b.tail_);
  return !detail::walk_runs(pa, pb, [](const std::uint64_t* x, const std::uint64_t* y, std::size_t n) {
    return !std::equal(x, x + n, y);
  });
}

inline std::strong_ordering CmpntWords::cmp(const CmpntWords& a, const CmpntWords& b) noexcept {
  const detail::RunPieces pa(a, &a.tail_), pb(b, &b.tail_);
  std::strong_ordering result = std::strong_ordering::equal;
  const bool differ =
      detail::walk_runs(pa, pb, [&](const std::uint64_t* x, const std::uint64_t* y, std::size_t n) {
        const auto [px, py] = std::mismatch(x, x + n, y);
        if (px == x + n) return false;
        result = *px <=> *py;
        return true;
      });
  if (differ) return result;
  return a.size() <=> b.size();
}

inline void CmpntWordsMut::copy_from(const CmpntWords& src) noexcept {
  const std::uint64_t tail = src.tail();
  const detail::RunPieces from(src, &tail);
  const WordSpanMut to[2] = {first, second};
  int is = 0, id = 0;
  std::size_t os = 0, od = 0;
  while (is < from.n && id < 2) {
    if (od == to[id].size()) {
      ++id, od = 0;
      continue;
    }
    const std::size_t n = std::min(from.piece[is].size() - os, to[id].size() - od);
    std::copy_n(from.piece[is].data() + os, n, to[id].data() + od);
    os += n;
    od += n;
    if (os == from.piece[is].size()) ++is, os = 0;
  }
}

inline void swap_cmpnt_words(CmpntWordsMut a, CmpntWordsMut b) {
  check(a.first.size() == b.first.size() && a.second.size() == b.second.size(),
        "swapping components of different shapes");
  std::swap_ranges(a.first.begin(), a.first.end(), b.first.begin());
  std::swap_ranges(a.second.begin(), a.second.end(), b.second.begin());
}

// The component hash: SipHash-1-3 with zero keys over the run's words, each
// as 8 little-endian bytes, with no length prefix. Fixed across processes and
// platforms. One overload per run shape; all compute the same function.
//
// Changing it voids a proof: state application's refill after the dense
// table (`add_dense`, word_iters/state_images.hpp) cannot fail because no
// two one-word runs below 2^30 share a hash, which was shown by hashing all
// 2^30 of them. That count is the core test
// CmpntHash.DISABLED_NoTwoWordsOfTheDenseTableShareAHash
// (tests/core/test_cmpnt_map.cpp), run by `TOLVANE_HASH_PROOF=1
// scripts/test` in about 3 minutes and 2 GB; a pinned digest of the hash
// (CmpntHash.DigestOfOneWordHashesIsPinned) fails every test run after a
// change until the proof has been run again and the digest re-pinned.
constexpr std::uint64_t cmpnt_hash(WordSpan words) noexcept {
  detail::SipHasher13 h;
  h.write(words);
  return h.finish();
}
constexpr std::uint64_t cmpnt_hash(std::optional<std::uint64_t> word) noexcept {
  detail::SipHasher13 h;
  if (word) h.write(*word);
  return h.finish();
}
constexpr std::uint64_t cmpnt_hash(WordSpan first, WordSpan second) noexcept {
  detail::SipHasher13 h;
  h.write(first);
  h.write(second);
  return h.finish();
}
constexpr std::uint64_t cmpnt_hash(WordSpan first, WordSpan second, std::uint64_t tail) noexcept {
  detail::SipHasher13 h;
  h.write(first);
  h.write(second);
  h.write(tail);
  return h.finish();
}
constexpr std::uint64_t cmpnt_hash(const CmpntWords& run) noexcept {
  detail::SipHasher13 h;
  h.write(run.first());
  h.write(run.second());
  if (run.has_tail()) h.write(run.tail());
  return h.finish();
}

// What every component list offers to the generic code that finds components
// by value (component set, linear combination, term functions).
template <class A>
concept CmpntArray = requires(A& a, const A& ca, std::size_t i) {
  { ca.len() } -> std::convertible_to<std::size_t>;
  a.resize(i);
  { ca.cmpnt_words(i) } -> std::convertible_to<CmpntWords>;
  a.swap_remove(i);
  { ca.cmpnt_to_string(i) } -> std::convertible_to<std::string>;
};

// A component list whose components can be written in place: every list but
// the general fermion list, whose components are only appended. `push_zero`
// appends one component, all zero (the identity, the vacuum, the state of
// no bits set), or nothing when it throws: the one-component growth of the
// add-term steps, which resize's general fill would make a call of its own.
// It is the one name of that growth in the core, for the lists and for the
// storage under them alike (Table, BitMatrix and TwoBitVec have a
// `push_zero` each). The arrays' Python `append_clear` adds the same
// component under the name it is known by, and so does the Pauli list's
// `push_identity`, though through resize.
template <class A>
concept CmpntArrayMut = CmpntArray<A> && requires(A& a, const A& ca, std::size_t i, std::size_t j) {
  a.push_zero();
  { a.cmpnt_words_mut(i) } -> std::convertible_to<CmpntWordsMut>;
  a.cmpnt_copy(i, ca, j);
  { ca.cmpnt_eq(i, ca, j) } -> std::convertible_to<bool>;
  a.cmpnt_clear(i);
  a.cmpnt_swap(i, j);
};

}  // namespace tolvane
