#pragma once

// Occupation-number basis states of a fermionic register, one bit row each:
// bit m of a row is set when mode m is occupied. The state with occupied
// modes m1 < ... < mk is a+_{m1} ... a+_{mk} |vacuum>, lowest mode leftmost;
// every sign of operators acting on states follows from that order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/cmpnt/state_springs.hpp"
#include "core/container/bit_matrix.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/index_error.hpp"
#include "core/fermion/mode.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

class FermionStateList {
 public:
  // An empty list of rows one bit per mode wide.
  explicit FermionStateList(Modes modes = Modes())
      : bits_(BitMatrix::zeros(0, static_cast<std::size_t>(modes.len()))), modes_(modes) {}

  // One row, every mode empty.
  static FermionStateList vacuum(Modes modes) {
    FermionStateList l(modes);
    l.resize(1);
    return l;
  }
  // No rows, the same register.
  FermionStateList new_like() const { return FermionStateList(modes_); }
  // One row per state string, in order, with the positions it stores set; the
  // first position at or past the mode count (strings in order, elements in
  // stored order) gives OutOfBounds(position, n_mode, Bit) and no list.
  static Result<FermionStateList, OutOfBounds> from_springs(Modes modes, const StateSprings& springs);
  // The same on Count(highest position the strings name + 1), Count(0) when
  // they name none; cannot fail.
  static FermionStateList from_springs_default(const StateSprings& springs);

  const Modes& modes() const noexcept { return modes_; }
  std::uint64_t n_mode() const noexcept { return modes_.len(); }
  const BitMatrix& bits() const noexcept { return bits_; }
  BitMatrix& bits() noexcept { return bits_; }

  // The component-list operations (one row per state).
  std::size_t len() const noexcept { return bits_.n_row(); }
  void resize(std::size_t n) { bits_.resize(n); }
  std::span<const std::uint64_t> row(std::size_t i) const { return bits_.row(i); }
  std::span<std::uint64_t> row_mut(std::size_t i) { return bits_.row_mut(i); }
  // The first word of row i: the occupations of modes 0 to 63, 0 on a
  // register of no modes.
  std::uint64_t first_word(std::size_t i) const { return tolvane::first_word(row(i)); }
  CmpntWords cmpnt_words(std::size_t i) const { return bits_.cmpnt_words(i); }
  CmpntWordsMut cmpnt_words_mut(std::size_t i) { return bits_.cmpnt_words_mut(i); }
  void swap_remove(std::size_t i) { bits_.swap_remove(i); }
  void cmpnt_copy(std::size_t i, const FermionStateList& src, std::size_t j) {
    bits_.cmpnt_copy(i, src.bits_, j);
  }
  bool cmpnt_eq(std::size_t i, const FermionStateList& other, std::size_t j) const {
    return bits_.cmpnt_eq(i, other.bits_, j);
  }
  void cmpnt_clear(std::size_t i) { bits_.cmpnt_clear(i); }
  void cmpnt_swap(std::size_t a, std::size_t b) { bits_.cmpnt_swap(a, b); }
  // "[1, 0, 1]": the occupations of modes 0 to n - 1.
  std::string cmpnt_to_string(std::size_t i) const { return bits_.row_to_string(i); }

  friend bool operator==(const FermionStateList&, const FermionStateList&) = default;

 private:
  BitMatrix bits_;
  Modes modes_;
};

static_assert(CmpntArrayMut<FermionStateList>);

}  // namespace tolvane::fermion
