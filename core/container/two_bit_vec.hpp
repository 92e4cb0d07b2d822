#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/utils/abort.hpp"

namespace tolvane {

inline constexpr std::size_t words_for_bits(std::size_t n_bit) noexcept {
  return n_bit / 64 + (n_bit % 64 != 0);
}

// Growable vector of one-bit elements, least significant bit first. Holds
// exactly words_for_bits(n_bit) words; bits at and past n_bit are zero, so
// vectors compare word by word.
class BitVec {
 public:
  BitVec() = default;
  BitVec(const BitVec&) = default;
  BitVec& operator=(const BitVec&) = default;
  // A moved-from vector is empty: its count goes with its words.
  BitVec(BitVec&& o) noexcept : words_(std::move(o.words_)), n_bit_(std::exchange(o.n_bit_, 0)) {
    o.words_.clear();
  }
  BitVec& operator=(BitVec&& o) noexcept {
    if (this != &o) {
      words_ = std::move(o.words_);
      o.words_.clear();
      n_bit_ = std::exchange(o.n_bit_, 0);
    }
    return *this;
  }
  static BitVec zeros(std::size_t n) {
    BitVec v;
    v.words_.assign(words_for_bits(n), 0);
    v.n_bit_ = n;
    return v;
  }

  std::size_t n_bit() const noexcept { return n_bit_; }
  std::size_t size() const noexcept { return n_bit_; }
  const std::vector<std::uint64_t>& words() const noexcept { return words_; }

  // i must be below the bit count: a write past it would break the zero
  // tail that word-wise equality relies on, so both accesses abort there.
  bool get(std::size_t i) const {
    check(i < n_bit_, "BitVec index past the end");
    return (words_[i / 64] >> (i % 64)) & 1;
  }
  void set(std::size_t i, bool value) {
    check(i < n_bit_, "BitVec index past the end");
    const std::uint64_t mask = std::uint64_t{1} << (i % 64);
    if (value)
      words_[i / 64] |= mask;
    else
      words_[i / 64] &= ~mask;
  }
  bool xor_at(std::size_t i, bool b) noexcept {
    if (i >= n_bit_) return false;
    words_[i / 64] ^= std::uint64_t{b} << (i % 64);
    return true;
  }
  void push(bool value) {
    resize(n_bit_ + 1);
    set(n_bit_ - 1, value);
  }
  void push_zero() { push(false); }
  void resize(std::size_t n) {
    words_.resize(words_for_bits(n), 0);
    if (n % 64 != 0) words_.back() &= (std::uint64_t{1} << (n % 64)) - 1;
    n_bit_ = n;
  }
  void clear() noexcept {
    words_.clear();
    n_bit_ = 0;
  }

  friend bool operator==(const BitVec&, const BitVec&) = default;

 private:
  std::vector<std::uint64_t> words_;
  std::size_t n_bit_ = 0;
};

// Growable vector of two-bit codes (0 to 3), 32 per word; n_bit is twice the
// element count. Same tail invariant as BitVec.
class TwoBitVec {
 public:
  TwoBitVec() = default;
  TwoBitVec(const TwoBitVec&) = default;
  TwoBitVec& operator=(const TwoBitVec&) = default;
  // A moved-from vector is empty: its count goes with its words.
  TwoBitVec(TwoBitVec&& o) noexcept : words_(std::move(o.words_)), n_bit_(std::exchange(o.n_bit_, 0)) {
    o.words_.clear();
  }
  TwoBitVec& operator=(TwoBitVec&& o) noexcept {
    if (this != &o) {
      words_ = std::move(o.words_);
      o.words_.clear();
      n_bit_ = std::exchange(o.n_bit_, 0);
    }
    return *this;
  }
  static TwoBitVec zeros(std::size_t n) {
    TwoBitVec v;
    v.resize(n);
    return v;
  }

  std::size_t n_bit() const noexcept { return n_bit_; }
  std::size_t size() const noexcept { return n_bit_ / 2; }
  const std::vector<std::uint64_t>& words() const noexcept { return words_; }

  // i must be below the element count, as for BitVec.
  std::uint8_t get(std::size_t i) const {
    check(i < size(), "TwoBitVec index past the end");
    return static_cast<std::uint8_t>((words_[i / 32] >> (2 * (i % 32))) & 3);
  }
  void set(std::size_t i, std::uint64_t value) {
    check(i < size(), "TwoBitVec index past the end");
    const unsigned shift = 2 * (i % 32);
    words_[i / 32] = (words_[i / 32] & ~(std::uint64_t{3} << shift)) | ((value & 3) << shift);
  }
  void push(std::uint64_t value) {
    const std::size_t n = n_bit_ / 2;
    resize(n + 1);
    set(n, value);
  }
  void push_zero() { push(0); }
  void resize(std::size_t n) {
    check(n <= SIZE_MAX / 2, "TwoBitVec size overflows");
    const std::size_t bits = 2 * n;
    words_.resize(words_for_bits(bits), 0);
    if (bits % 64 != 0) words_.back() &= (std::uint64_t{1} << (bits % 64)) - 1;
    n_bit_ = bits;
  }
  void clear() noexcept {
    words_.clear();
    n_bit_ = 0;
  }

  friend bool operator==(const TwoBitVec&, const TwoBitVec&) = default;

 private:
  std::vector<std::uint64_t> words_;
  std::size_t n_bit_ = 0;
};

// Element texts joined with `sep`: "+1"/"-1" per bit.
std::string fmt_sign_elems(const BitVec& v, std::string_view sep);
// "+1", "+i", "-1", "-i" per code.
std::string fmt_complex_sign_elems(const TwoBitVec& v, std::string_view sep);

}  // namespace tolvane
