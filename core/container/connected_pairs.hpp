#pragma once

// Sums over the bra-ket pairs of two basis-state combinations (one word per
// state) of conj(bra) ket <bra state| op |ket state>, for operators whose
// terms are grouped by the word of the modes they flip: a term takes ket
// state k to bra state b only when it flips b ^ k, so for each bra only the
// kets at b ^ flip, one per flip word, can give anything but a signed zero.
//
// The plain loop adds every pair, bra outer and ket inner, to a sum that
// starts at +0. An unconnected pair adds (conj(b) k) * 0, a signed zero when
// conj(b) k is finite, and adding a signed zero to a sum that started at +0
// changes nothing (such a sum is never -0, and x + ±0 = x). So when every
// product conj(b) k is finite the unconnected pairs may be skipped and the
// connected ones added in the same order, giving the same bits; an infinite
// or NaN coefficient, or a product that overflows, turns those zeros into NaN,
// and then the plain loop is the only way.

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/container/coeffs/complex.hpp"
#include "core/container/map.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/path_choice.hpp"

namespace tolvane {

// Matrix elements read one word per state: the binding refuses a register of
// more than 64 qubits or modes first, so one here is a broken invariant. The
// message is built out of line, so that the check stays a compare in the
// plain loop of a projection's entries, which makes it once per entry.
[[noreturn, gnu::cold, gnu::noinline]] inline void abort_wide_register(std::size_t n_bit, const char* what) {
  abort_call(std::string(what) + " works on registers of at most 64 qubits or modes, not " +
             std::to_string(n_bit));
}
inline void check_one_word(std::size_t n_bit, const char* what) {
  if (n_bit > 64) [[unlikely]]
    abort_wide_register(n_bit, what);
}

// An operator's terms indexed by the word of the modes each flips, as both
// operator kinds list them: terms of one flip word together, the runs in
// increasing word, so that run r is the terms [begin(r), end(r)) and the run
// of a word is one look-up away.
class FlipRuns {
 public:
  FlipRuns() : FlipRuns(std::span<const std::uint64_t>{}) {}
  // `term_flips[i]` is the flip word of term i.
  explicit FlipRuns(std::span<const std::uint64_t> term_flips) {
    // Capacity for every run first: growing the look-up table rehashes it,
    // which cost an operator of 200 strings as much as its sort.
    std::size_t n_run = 0;
    for (std::size_t i = 0; i < term_flips.size(); ++i) n_run += i == 0 || term_flips[i] != term_flips[i - 1];
    words_.reserve(n_run);
    start_.reserve(n_run + 1);
    index_.reserve(n_run);
    for (std::size_t i = 0; i < term_flips.size(); ++i) {
      const std::uint64_t w = term_flips[i];
      if (i != 0 && w == words_.back()) continue;
      check(i == 0 || w > words_.back(), "operator terms out of flip-word order");
      index_.insert_new(w, words_.size());
      words_.push_back(w);
      start_.push_back(i);
    }
    start_.push_back(term_flips.size());
  }

  // The distinct flip words, run by run.
  std::span<const std::uint64_t> words() const noexcept { return words_; }
  std::size_t begin(std::size_t r) const noexcept { return start_[r]; }
  std::size_t end(std::size_t r) const noexcept { return start_[r + 1]; }
  // The run of flip word `w`, or nullptr.
  const std::size_t* find(std::uint64_t w) const noexcept { return index_.find(w); }

 private:
  std::vector<std::uint64_t> words_;
  std::vector<std::size_t> start_;  // one more than the runs: the last ends the last run
  detail::FlatIndexTable index_;    // flip word -> run
};

// An operator as the pair sums read it: its terms by flip word, the element
// of run r between a bra and a ket that differ by exactly that run's flip
// word, and how a pair's coefficient product p = conj(b) k weighs an
// element, with the operand order of the plain loop.
template <class Op>
concept FlipRunOp = requires(const Op& op, std::size_t r, std::uint64_t w, typename Op::value_type v) {
  { op.runs() } -> std::same_as<const FlipRuns&>;
  { op.run_elem(r, w, w) } -> std::same_as<typename Op::value_type>;
  { Op::weigh(v, v) } -> std::same_as<typename Op::value_type>;
};

// The element between any two states: that of the run of their difference,
// or zero when no term flips it (the plain loop's look-up, inline in its
// loop).
template <FlipRunOp Op>
[[gnu::always_inline]] inline typename Op::value_type basis_elem(const Op& op, std::uint64_t bra,
                                                                 std::uint64_t ket) {
  const std::size_t* r = op.runs().find(bra ^ ket);
  return r ? op.run_elem(*r, bra, ket) : typename Op::value_type{};
}

namespace detail {

inline bool finite_parts(double x) noexcept { return std::isfinite(x); }
inline bool finite_parts(Complex z) noexcept { return std::isfinite(z.re) && std::isfinite(z.im); }
inline double largest_part(double x) noexcept { return std::fabs(x); }
inline double largest_part(Complex z) noexcept { return std::max(std::fabs(z.re), std::fabs(z.im)); }

}  // namespace detail

// The positions of a list of state words grouped by word, each group in
// increasing position: a dense table over the register's 2^n words when that
// is small beside the list, else a hash of the words.
class WordIndex {
 public:
  static constexpr std::size_t kNone = SIZE_MAX;

  // The dense table, one entry per basis state of the register, while the
  // register has at most 8 basis states per listed state and 4096 more
  // (2^n_bit <= 8 n + 4096, so that a few states of a narrow register take
  // it too).
  // The bound is one of memory more than speed: BM_MatElem_IndexKind, the
  // same states of 16 bits on 16 qubits and on 20, takes a fifth less time
  // with the table at 7680 states and a third less at 16384; at 4096, where
  // the rule keeps the hash, a table of 16 words a state was a fifth faster.
  static constexpr std::size_t kDenseWordsPerState = 8;
  static constexpr std::size_t kDenseSlack = 4096;
  // Registers of at most 26 bits (inclusive, as DenseStateIndex::kMaxBits):
  // at most 2^26 entries of 8 bytes, 512 MiB of table. A bound on memory,
  // not a speed; the rule above takes a table that large only for at least
  // 2^23 - 512 listed states.
  static constexpr std::size_t kDenseMaxBits = 26;
  // The hash's filter: 2^6 = 64 bits a listed word, at least 2^9 bits, so
  // that a miss finds a set bit about once in 64 (BM_MatElem_Sparse, 2048
  // and 8192 states of 20 qubits, where almost every look-up misses).
  static constexpr unsigned kFilterBitsPerStateLog = 6;
  static constexpr unsigned kFilterMinBitsLog = 9;

  // The look-ups below; those of a table indexed by word (`kAhead`) can ask
  // for the entry of a word before they read it (`hint`).
  struct DenseLookup {
    static constexpr bool kAhead = true;
    const std::size_t* head;
    std::size_t size;
    std::size_t first(std::uint64_t word) const noexcept { return word < size ? head[word] : kNone; }
    void hint(std::uint64_t word) const noexcept {
      if (word < size) __builtin_prefetch(head + word);
    }
  };
  // Every word of the register, each at its own position (a dense state
  // listed in order): the position is the word.
  struct IdentityLookup {
    static constexpr bool kAhead = true;
    std::size_t size;
    std::size_t first(std::uint64_t word) const noexcept { return word < size ? word : kNone; }
    void hint(std::uint64_t /*word*/) const noexcept {}
  };
  struct HashLookup {
    static constexpr bool kAhead = false;
    const detail::FlatIndexTable* table;
    std::size_t first(std::uint64_t word) const noexcept {
      const std::size_t* h = table->find(word);
      return h ? *h : kNone;
    }
  };
  // The hash behind a filter of at least 64 bits per listed word, each word
  // setting the bit its multiplicative hash picks: most look-ups of a sparse
  // list miss, and a miss then costs one load of a table that stays in cache
  // instead of a probe run (a word not held finds a set bit about once in
  // 64, and then probes as before).
  struct FilteredHashLookup {
    static constexpr bool kAhead = false;
    HashLookup hash;
    const std::uint64_t* bits;
    unsigned shift;
    std::size_t first(std::uint64_t word) const noexcept {
      const std::uint64_t b = filter_bit(word, shift);
      if (!((bits[b / 64] >> (b % 64)) & 1)) return kNone;
      return hash.first(word);
    }
  };
  WordIndex(std::span<const std::uint64_t> words, std::size_t n_bit) : next_(words.size(), kNone) {
    const std::size_t n = words.size();
    dense_ = n_bit <= kDenseMaxBits && (std::size_t{1} << n_bit) <= kDenseWordsPerState * n + kDenseSlack;
    std::vector<std::size_t> tail(n, kNone);
    if (dense_)
      head_.assign(std::size_t{1} << n_bit, kNone);
    else
      table_.reserve(n);
    if (!dense_) {
      const unsigned k =
          std::max(kFilterMinBitsLog, static_cast<unsigned>(std::bit_width(n)) + kFilterBitsPerStateLog);
      filter_shift_ = 64 - k;
      filter_.assign((std::size_t{1} << k) / 64, 0);
    }
    for (std::size_t j = 0; j < n; ++j) {
      if (!dense_) {
        const std::uint64_t b = filter_bit(words[j], filter_shift_);
        filter_[b / 64] |= std::uint64_t{1} << (b % 64);
      }
      std::size_t first = kNone;
      if (dense_) {
        check(words[j] < head_.size(), "a state word has bits past its register");
        std::size_t& h = head_[words[j]];
        if (h == kNone) h = j;
        first = h;
      } else if (const std::size_t* h = table_.find_or_insert(words[j], j)) {
        first = *h;
      } else {
        first = j;
      }
      if (first != j) {
        next_[tail[first]] = j;
        unique_ = false;
      }
      tail[first] = j;
    }
    identity_ = dense_ && n == head_.size();
    for (std::size_t j = 0; j < n && identity_; ++j) identity_ = words[j] == j;
  }

  // The first position holding `word`, or kNone.
  std::size_t first(std::uint64_t word) const noexcept {
    if (dense_) return DenseLookup{head_.data(), head_.size()}.first(word);
    return HashLookup{&table_}.first(word);
  }
  // Calls `f` with the look-up of first() for this index's kind, so that a
  // walk of many look-ups decides the kind once and keeps the table in
  // registers.
  template <class F>
  decltype(auto) with_lookup(F&& f) const {
    if (identity_) return f(IdentityLookup{head_.size()});
    if (dense_) return f(DenseLookup{head_.data(), head_.size()});
    return f(FilteredHashLookup{{&table_}, filter_.data(), filter_shift_});
  }
  // The next position holding the same word, or kNone.
  std::size_t next(std::size_t j) const noexcept { return next_[j]; }
  // Whether no word is held at two positions (next() is always kNone).
  bool unique() const noexcept { return unique_; }

 private:
  bool dense_ = false;
  bool unique_ = true;
  bool identity_ = false;  // dense, and position j holds word j for every word
  std::vector<std::size_t> head_;
  std::vector<std::uint64_t> filter_;  // hashed lists: the filter of FilteredHashLookup
  unsigned filter_shift_ = 0;
  // The filter's bit of a word: the top bits of its Fibonacci hash.
  static std::uint64_t filter_bit(std::uint64_t word, unsigned shift) noexcept {
    return (word * 0x9E3779B97F4A7C15ull) >> shift;
  }
  detail::FlatIndexTable table_;
  std::vector<std::size_t> next_;
};

// One side of a pair sum: the state words and their coefficients (as many
// of each), what its coefficients say about the finiteness of products, and
// the index of its words, built when first needed as a ket.
template <class T>
class PairSide {
 public:
  PairSide(std::vector<std::uint64_t> words, std::span<const T> coeffs, std::size_t n_bit)
      : words_(std::move(words)), coeffs_(coeffs), n_bit_(n_bit) {
    check(coeffs_.size() == words_.size(), "state words and coefficients of different counts");
    for (const T& c : coeffs_) {
      finite_ = finite_ && detail::finite_parts(c);
      largest_ = std::max(largest_, detail::largest_part(c));
    }
  }

  std::size_t len() const noexcept { return words_.size(); }
  std::span<const std::uint64_t> words() const noexcept { return words_; }
  std::span<const T> coeffs() const noexcept { return coeffs_; }
  bool finite() const noexcept { return finite_; }
  double largest_part() const noexcept { return largest_; }

  const WordIndex& index() {
    if (!index_) index_.emplace(words_, n_bit_);
    return *index_;
  }

 private:
  std::vector<std::uint64_t> words_;
  std::span<const T> coeffs_;
  std::size_t n_bit_;
  bool finite_ = true;
  double largest_ = 0.0;
  std::optional<WordIndex> index_;
};

// A combination of basis states of one word each (a Lincomb view) as one
// side of a pair sum on a register of n_bit bits: its first words, and as
// many coefficients.
template <class L>
PairSide<typename L::value_type> pair_side_of(const L& v, std::size_t n_bit) {
  const std::size_t n = v.n_term();
  std::vector<std::uint64_t> words(n);
  for (std::size_t i = 0; i < n; ++i) words[i] = v.list().first_word(i);
  return {std::move(words), std::span(v.coeffs().values()).first(n), n_bit};
}

// Whether every product conj(b) k of a bra and a ket coefficient is finite,
// as the plain loop forms it. A non-finite part makes every product with it
// non-finite; below the bound no product can overflow (a real product is
// monotone in the factors' sizes, a complex part sums two products, each at
// most half the largest double); between, the products are formed one by one.
template <class T>
bool products_finite(const PairSide<T>& bra, const PairSide<T>& ket) {
  if (bra.len() == 0 || ket.len() == 0) return true;
  if (!bra.finite() || !ket.finite()) return false;
  const double bound = bra.largest_part() * ket.largest_part();
  constexpr double kMax = std::numeric_limits<double>::max();
  if constexpr (std::is_same_v<T, double>) {
    return bound <= kMax;
  } else {
    if (bound <= kMax / 2) return true;
    for (const T& b : bra.coeffs())
      for (const T& k : ket.coeffs())
        if (!detail::finite_parts(conj(b) * k)) return false;
    return true;
  }
}

// The plain loop: every pair, bra outer, ket inner.
template <FlipRunOp Op>
typename Op::value_type plain_pair_sum(const Op& op, const PairSide<typename Op::value_type>& bra,
                                       const PairSide<typename Op::value_type>& ket) {
  using T = typename Op::value_type;
  T sum{};
  for (std::size_t i = 0; i < bra.len(); ++i) {
    const T b = conj(bra.coeffs()[i]);
    for (std::size_t j = 0; j < ket.len(); ++j)
      sum = sum + Op::weigh(b * ket.coeffs()[j], basis_elem(op, bra.words()[i], ket.words()[j]));
  }
  return sum;
}

namespace detail {

// Past 16384 kets (256 KiB of complex ket coefficients) a bra's kets come
// from beyond the nearer caches, and the walk asks for them ahead: the table
// entry 16 flip words ahead, the ket 8 ahead, so that the entry has come by
// the time the ket is looked up. BM_MatElem_Dense: 16 qubits asks ahead;
// 14 qubits, at the bound, does not, and would lose 2% by asking.
inline constexpr std::size_t kAheadKets = 16384;
inline constexpr std::size_t kEntryAhead = 16;
inline constexpr std::size_t kKetAhead = 8;

// A bra's kets are put in order by sorting when the bra before it had fewer
// than 8 hits, or fewer than one hit per 2048 kets, else by marks on the ket
// positions. BM_MatElem_HitsPerBra, 4 to 64 flip words on every state of 14
// qubits: sorting is ahead at 4 hits a bra, a tie at 8, and a third slower at
// 16 (1 hit per 1024 kets).
inline constexpr std::size_t kSortMaxHits = 8;
inline constexpr std::size_t kSortKetsPerHit = 2048;

// Marks are read through a bit per word of marks when a bra's marks are fewer
// than half its words of bits: BM_MatElem_Dense, 16 qubits (200 marks among
// 1024 words) reads them so, 12 qubits (64 words) word by word.
inline constexpr std::size_t kSparseMarkWordsPerHit = 2;

// Calls `f(j, e)` for each ket position j connected to the bra word `bw`, in
// the order of the flip words, e the element of the pair. `Unique` when no
// ket word repeats (no chain to follow). With `ahead` (kets past the caches)
// a look-up indexed by word asks for its table entry and `f.prefetch(j)` for
// the ket position a few flip words ahead, so that their loads overlap.
template <bool Unique, FlipRunOp Op, class Lookup, class F>
[[gnu::always_inline]] inline void each_connected_ket(const Op& op, std::span<const std::uint64_t> flips,
                                                      const WordIndex& index, Lookup lookup, bool ahead,
                                                      std::uint64_t bw, F&& f) {
  for (std::size_t r = 0; r < flips.size(); ++r) {
    if constexpr (Lookup::kAhead) {
      if (ahead && r + kEntryAhead < flips.size()) {
        lookup.hint(bw ^ flips[r + kEntryAhead]);
        if (const std::size_t j = lookup.first(bw ^ flips[r + kKetAhead]); j != WordIndex::kNone)
          f.prefetch(j);
      }
    }
    const std::uint64_t kw = bw ^ flips[r];
    std::size_t j = lookup.first(kw);
    if (j == WordIndex::kNone) continue;
    const typename Op::value_type e = op.run_elem(r, bw, kw);
    if constexpr (Unique) {
      f(j, e);
    } else {
      for (; j != WordIndex::kNone; j = index.next(j)) f(j, e);
    }
  }
}

// Marks on ket positions, read back in increasing order: a bit per
// position, and where the marks are expected to be sparse
// (kSparseMarkWordsPerHit), also a bit per word of those saying which words hold
// any, so that reading costs the marks and not the kets.
class PositionMarks {
 public:
  PositionMarks(std::size_t n, std::size_t expected)
      : bits_((n + 63) / 64),
        sparse_(bits_.size() > kSparseMarkWordsPerHit * expected),
        words_(sparse_ ? (bits_.size() + 63) / 64 : 0) {}

  [[gnu::always_inline]] void mark(std::size_t j) noexcept {
    bits_[j / 64] |= std::uint64_t{1} << (j % 64);
    if (sparse_) words_[j / 4096] |= std::uint64_t{1} << (j / 64 % 64);
  }

  // Calls `f(first, bits)` for each word of marks with any (and, without the
  // words' bits, for the others too), in order: the marked positions are
  // first + the set bits. Clears the marks read.
  template <class F>
  [[gnu::always_inline]] void take(F&& f) noexcept {
    if (!sparse_) {
      for (std::size_t w = 0; w < bits_.size(); ++w) f(w * 64, std::exchange(bits_[w], 0));
      return;
    }
    for (std::size_t s = 0; s < words_.size(); ++s) {
      for (std::uint64_t ws = std::exchange(words_[s], 0); ws != 0; ws &= ws - 1) {
        const std::size_t w = s * 64 + static_cast<std::size_t>(std::countr_zero(ws));
        f(w * 64, std::exchange(bits_[w], 0));
      }
    }
  }

 private:
  std::vector<std::uint64_t> bits_;
  bool sparse_;
  std::vector<std::uint64_t> words_;
};

// Adds to `sum` the shares at the marked positions in increasing order,
// clears the marks, and returns how many there were. Kept out of line so
// that the running sum, on which every add waits, stays in registers. A
// complex sum is kept as a pair of doubles in one vector register, the two
// parts added lane by lane as Complex's + adds them: kept as a Complex (or
// built from its parts), it was packed for the vector add through memory on
// every share, and that store and load lay on the chain of adds.
template <class T>
[[gnu::noinline]] std::size_t add_marked(T& sum, const T* share_at, PositionMarks& marks) {
  std::size_t count = 0;
  auto add_all = [&](auto& acc) __attribute__((always_inline)) {
    marks.take([&](std::size_t first, std::uint64_t m) __attribute__((always_inline)) {
      count += static_cast<std::size_t>(std::popcount(m));
      const T* const base = share_at + first;
      for (; m != 0; m &= m - 1) {
        std::remove_reference_t<decltype(acc)> share;
        std::memcpy(&share, base + std::countr_zero(m), sizeof share);
        acc = acc + share;
      }
    });
  };
  if constexpr (std::is_same_v<T, Complex>) {
    using Parts = double __attribute__((vector_size(16)));
    static_assert(sizeof(Parts) == sizeof(Complex));
    Parts acc;
    std::memcpy(&acc, &sum, sizeof acc);
    add_all(acc);
    sum = Complex{acc[0], acc[1]};
  } else {
    add_all(sum);
  }
  return count;
}

// The walk of connected_pair_sum over one kind of ket index.
template <bool Unique, FlipRunOp Op, class Lookup>
typename Op::value_type connected_pair_walk(const Op& op, const PairSide<typename Op::value_type>& bra,
                                            const PairSide<typename Op::value_type>& ket,
                                            const WordIndex& index, Lookup lookup) {
  using T = typename Op::value_type;
  T sum{};
  const std::size_t n_ket = ket.len();
  const std::span<const std::uint64_t> flips = op.runs().words();
  const T* const ket_coeffs = ket.coeffs().data();
  std::vector<std::pair<std::size_t, T>> hits;
  std::vector<T> share_vec;
  std::optional<PositionMarks> marks;
  const bool ahead = n_ket > kAheadKets;
  // Sorting suits a few hits beside many kets, the bit set the others; each
  // bra takes the way that would have suited the bra before it (both give the
  // same order, so the guess only moves the time).
  std::size_t last_hits = flips.size();
  for (std::size_t i = 0; i < bra.len(); ++i) {
    const std::uint64_t bw = bra.words()[i];
    const T b = conj(bra.coeffs()[i]);
    if (last_hits < kSortMaxHits || last_hits * kSortKetsPerHit < n_ket) {
      hits.clear();
      struct {
        std::vector<std::pair<std::size_t, T>>& hits;
        const T* ket_coeffs;
        T b;
        [[gnu::always_inline]] void prefetch(std::size_t j) const { __builtin_prefetch(ket_coeffs + j); }
        [[gnu::always_inline]] void operator()(std::size_t j, T e) {
          hits.emplace_back(j, Op::weigh(b * ket_coeffs[j], e));
        }
      } into_hits{hits, ket_coeffs, b};
      each_connected_ket<Unique>(op, flips, index, lookup, ahead, bw, into_hits);
      last_hits = hits.size();
      if (hits.size() > 1)
        std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      for (const auto& [j, share] : hits) sum = sum + share;
      continue;
    }
    if (!marks) {
      marks.emplace(n_ket, last_hits);
      share_vec.resize(n_ket);
    }
    struct {
      T* share_at;
      const T* ket_coeffs;
      T b;
      PositionMarks& marks;
      [[gnu::always_inline]] void prefetch(std::size_t j) const {
        __builtin_prefetch(ket_coeffs + j);
        __builtin_prefetch(share_at + j, 1);
      }
      [[gnu::always_inline]] void operator()(std::size_t j, T e) {
        share_at[j] = Op::weigh(b * ket_coeffs[j], e);
        marks.mark(j);
      }
    } into_marks{share_vec.data(), ket_coeffs, b, *marks};
    each_connected_ket<Unique>(op, flips, index, lookup, ahead, bw, into_marks);
    last_hits = add_marked(sum, share_vec.data(), *marks);
  }
  return sum;
}

}  // namespace detail

// The connected pairs only, each bra's in increasing ket position: found per
// flip word through the ket index, then put in order by sorting when they are
// few beside the kets, else by marking them in a bit set scanned in order.
// Each pair's share is formed as it is found, with the operations of the
// plain loop, so that only the running sum waits on the order. Valid only
// when products_finite holds.
template <FlipRunOp Op>
typename Op::value_type connected_pair_sum(const Op& op, const PairSide<typename Op::value_type>& bra,
                                           PairSide<typename Op::value_type>& ket) {
  if (bra.len() == 0 || ket.len() == 0) return typename Op::value_type{};
  const WordIndex& index = ket.index();
  // Without repeated kets each word has one position and no chain to follow.
  return index.with_lookup([&](auto lookup) {
    if (index.unique()) return detail::connected_pair_walk<true>(op, bra, ket, index, lookup);
    return detail::connected_pair_walk<false>(op, bra, ket, index, lookup);
  });
}

// Auto walks past 32 pairs, below which building the ket index costs more
// than the pairs save (BM_MatElem_Paths: the loop ahead at 16 pairs, a tie at
// 36, the walk a sixth faster at 64), and only where
// the flip words are at most 8 a ket: the walk looks each bra's flip words
// up, the loop each bra's kets, at about the same cost a look-up
// (BM_MatElem_FlipsPerKet, 1000 strings on 60 to 250 states: the loop ahead
// at 16 flip words a ket, the walk at 8).
inline constexpr std::size_t kWalkMinPairs = 32;
inline constexpr std::size_t kWalkMaxFlipsPerKet = 8;

// Whether `path` walks the connected pairs of n_bra bras and n_ket kets under
// n_flip flip words rather than looping over every pair: the one choice of
// every walk over pairs, matrix elements and projections alike.
inline bool walks(PathChoice path, std::size_t n_bra, std::size_t n_ket, std::size_t n_flip) noexcept {
  if (path != PathChoice::Auto) return path == PathChoice::Fast;
  const bool many = n_ket != 0 && n_bra > kWalkMinPairs / n_ket;
  return many && n_flip / kWalkMaxFlipsPerKet <= n_ket;
}

// The pair sum by the path asked for: the connected pairs whenever that gives
// the plain loop's bits (Fast too falls back to the loop when a product is
// not finite).
template <FlipRunOp Op>
typename Op::value_type pair_sum(const Op& op, const PairSide<typename Op::value_type>& bra,
                                 PairSide<typename Op::value_type>& ket, PathChoice path) {
  if (walks(path, bra.len(), ket.len(), op.runs().words().size()) && products_finite(bra, ket))
    return connected_pair_sum(op, bra, ket);
  return plain_pair_sum(op, bra, ket);
}

}  // namespace tolvane
