#pragma once

// PackedBitVec and its kinds BitVec (one bit per element) and TwoBitVec (two).

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/utils/abort.hpp"

namespace tolvane {

inline constexpr std::size_t words_for_bits(std::size_t n_bit) noexcept {
  return n_bit / 64 + (n_bit % 64 != 0);
}

// Growable vector of kBits-bit elements (codes 0 to 2^kBits - 1), packed
// 64 / kBits to a word, least significant first; n_bit is kBits times the
// element count. Holds exactly words_for_bits(n_bit) words and every bit at
// and past n_bit is zero, so vectors compare word by word.
template <unsigned kBits>
class PackedBitVec {
  static_assert(kBits == 1 || kBits == 2);
  static constexpr std::size_t kPerWord = 64 / kBits;
  static constexpr std::uint64_t kMask = (std::uint64_t{1} << kBits) - 1;

 public:
  // BitVec reads and writes bools; TwoBitVec codes (a write keeps value & 3).
  using elem_type = std::conditional_t<kBits == 1, bool, std::uint8_t>;
  using arg_type = std::conditional_t<kBits == 1, bool, std::uint64_t>;

  PackedBitVec() = default;
  PackedBitVec(const PackedBitVec&) = default;
  PackedBitVec& operator=(const PackedBitVec&) = default;
  // A moved-from vector is empty: its count goes with its words.
  PackedBitVec(PackedBitVec&& o) noexcept : words_(std::move(o.words_)), n_bit_(std::exchange(o.n_bit_, 0)) {
    o.words_.clear();
  }
  PackedBitVec& operator=(PackedBitVec&& o) noexcept {
    if (this != &o) {
      words_ = std::move(o.words_);
      o.words_.clear();
      n_bit_ = std::exchange(o.n_bit_, 0);
    }
    return *this;
  }
  // n zero elements.
  static PackedBitVec zeros(std::size_t n) {
    PackedBitVec v;
    v.resize(n);
    return v;
  }

  std::size_t n_bit() const noexcept { return n_bit_; }
  std::size_t size() const noexcept { return n_bit_ / kBits; }
  const std::vector<std::uint64_t>& words() const noexcept { return words_; }

  // i must be below the element count: a write past it would break the zero
  // tail that word-wise equality relies on, so both accesses abort there.
  elem_type get(std::size_t i) const {
    check(i < size(), "packed bit vector index past the end");
    return static_cast<elem_type>((words_[i / kPerWord] >> shift(i)) & kMask);
  }
  void set(std::size_t i, arg_type value) {
    check(i < size(), "packed bit vector index past the end");
    std::uint64_t& w = words_[i / kPerWord];
    w = (w & ~(kMask << shift(i))) | ((static_cast<std::uint64_t>(value) & kMask) << shift(i));
  }
  // Element i becomes itself exclusive-or b; false, with nothing changed, when
  // i is past the end.
  bool xor_at(std::size_t i, bool b) noexcept
    requires(kBits == 1)
  {
    if (i >= n_bit_) return false;
    words_[i / 64] ^= std::uint64_t{b} << (i % 64);
    return true;
  }
  void push(arg_type value) {
    const std::size_t n = size();
    resize(n + 1);
    set(n, value);
  }
  void push_zero() { push(arg_type{}); }
  // n elements: new ones zero, surplus ones dropped. A count whose bits
  // pass what a size can count is storage that cannot be had
  // (std::bad_alloc), refused before anything changes.
  void resize(std::size_t n) {
    if (n > SIZE_MAX / kBits) throw std::bad_alloc();
    const std::size_t bits = kBits * n;
    words_.resize(words_for_bits(bits), 0);
    if (bits % 64 != 0) words_.back() &= (std::uint64_t{1} << (bits % 64)) - 1;
    n_bit_ = bits;
  }
  void clear() noexcept {
    words_.clear();
    n_bit_ = 0;
  }

  friend bool operator==(const PackedBitVec&, const PackedBitVec&) = default;

 private:
  static unsigned shift(std::size_t i) noexcept { return static_cast<unsigned>(kBits * (i % kPerWord)); }

  std::vector<std::uint64_t> words_;
  std::size_t n_bit_ = 0;
};

// One bit per element (sign flags, creation flags).
using BitVec = PackedBitVec<1>;
// Two-bit codes 0 to 3, 32 per word (phases, Pauli letters).
using TwoBitVec = PackedBitVec<2>;

// Element texts joined with `sep`: "+1"/"-1" per bit.
std::string fmt_sign_elems(const BitVec& v, std::string_view sep);
// "+1", "+i", "-1", "-i" per code.
std::string fmt_complex_sign_elems(const TwoBitVec& v, std::string_view sep);

}  // namespace tolvane
