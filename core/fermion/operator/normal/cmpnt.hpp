#pragma once

// Normal-ordered products of fermionic ladder operators, stored as two bit
// rows per component: component i is
//   a+_{c1} ... a+_{ck} a_{a1} ... a_{al},  c1 < ... < ck,  a1 < ... < al,
// with c the set bits of creation row i and a those of annihilation row i.
// Every fermionic sign of the system is the sign of bringing a product into
// this order under the canonical anticommutation relations.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/container/bit_matrix.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/index_error.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/fermion/mode.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

// One half of a normal-ordered list: the creators or the annihilators of
// every component, one bit per mode.
struct LadderPart {
  Modes modes;
  BitMatrix bits;
  bool is_creation = false;

  friend bool operator==(const LadderPart&, const LadderPart&) = default;
};

// The number of set bits of a row.
inline std::uint64_t row_popcount(WordSpan row) noexcept {
  std::uint64_t n = 0;
  for (const std::uint64_t w : row) n += static_cast<std::uint64_t>(std::popcount(w));
  return n;
}

class NormalCmpntList {
 public:
  // An empty list (no components) on the register.
  explicit NormalCmpntList(Modes modes = Modes());
  // One identity component.
  static NormalCmpntList identity(Modes modes);
  // The one component a+_{cre} a_{ann}. The creation set is checked first: a
  // largest mode at or past the register gives OutOfBounds(mode, n_mode, Bit).
  static Result<NormalCmpntList, OutOfBounds> from_sets(Modes modes, IndexSet cre, IndexSet ann);
  // The same for sets known to lie on the register; a mode outside aborts.
  static NormalCmpntList from_valid_sets(Modes modes, IndexSet cre, IndexSet ann);
  NormalCmpntList clone() const { return *this; }
  // An empty list on the same register.
  NormalCmpntList new_like() const { return NormalCmpntList(modes()); }

  const Modes& modes() const noexcept { return cre_.modes; }
  std::uint64_t n_mode() const noexcept { return cre_.modes.len(); }
  std::size_t n_word() const noexcept { return cre_.bits.n_word(); }
  const LadderPart& cre() const noexcept { return cre_; }
  const LadderPart& ann() const noexcept { return ann_; }
  const LadderPart& part(bool is_creation) const noexcept { return is_creation ? cre_ : ann_; }
  // The rows of component i; i past the list aborts.
  WordSpan cre_row(std::size_t i) const { return cre_.bits.row(i); }
  WordSpan ann_row(std::size_t i) const { return ann_.bits.row(i); }

  // --- single bits and whole rows of one half (the BitMatrix operations).
  Result<bool, OutOfBounds> get_bit(bool is_creation, std::size_t i, std::size_t mode) const {
    return part(is_creation).bits.get_bit(i, mode);
  }
  Status<OutOfBounds> set_bit(bool is_creation, std::size_t i, std::size_t mode, bool value) {
    return part_mut(is_creation).bits.set_bit(i, mode, value);
  }
  IndexSet row_set_bits(bool is_creation, std::size_t i) const {
    return part(is_creation).bits.row_set_bits(i);
  }
  Status<OutOfBounds> set_row_from_set(bool is_creation, std::size_t i, IndexSet modes) {
    return part_mut(is_creation).bits.set_row_from_set(i, std::move(modes));
  }
  Status<OutOfBounds> set_row_from_bools(bool is_creation, std::size_t i, std::vector<bool> flags) {
    return part_mut(is_creation).bits.set_row_from_bools(i, std::move(flags));
  }

  // --- the component-list operations (creation row words, then annihilation
  // row words). Inline: the add-term step of the products reads them per term.
  std::size_t len() const noexcept { return cre_.bits.n_row(); }
  // Both halves get n rows, or neither does (an allocation that fails leaves
  // the list as it was); new components are the identity.
  void resize(std::size_t n) { resize_together(cre_.bits, ann_.bits, n); }
  // One more component, the identity, with the same all-or-none growth.
  void push_zero() { push_zero_together(cre_.bits, ann_.bits); }
  // Capacity for n components in both halves, so that growing to them moves
  // no words.
  void reserve(std::size_t n) {
    cre_.bits.reserve(n);
    ann_.bits.reserve(n);
  }
  CmpntWords cmpnt_words(std::size_t i) const { return CmpntWords(cre_.bits.row(i), ann_.bits.row(i)); }
  CmpntWordsMut cmpnt_words_mut(std::size_t i) {
    return CmpntWordsMut(cre_.bits.row_mut(i), ann_.bits.row_mut(i));
  }
  // The last component moves into place i.
  void swap_remove(std::size_t i) {
    cre_.bits.swap_remove(i);
    ann_.bits.swap_remove(i);
  }
  // Component src over component dst; both below the length.
  void copy_row(std::size_t dst, std::size_t src) { cmpnt_copy(dst, *this, src); }
  void cmpnt_copy(std::size_t i, const NormalCmpntList& src, std::size_t j) {
    cre_.bits.cmpnt_copy(i, src.cre_.bits, j);
    ann_.bits.cmpnt_copy(i, src.ann_.bits, j);
  }
  bool cmpnt_eq(std::size_t i, const NormalCmpntList& other, std::size_t j) const {
    return CmpntWords::eq(cmpnt_words(i), other.cmpnt_words(j));
  }
  void cmpnt_clear(std::size_t i) {
    cre_.bits.cmpnt_clear(i);
    ann_.bits.cmpnt_clear(i);
  }
  void cmpnt_swap(std::size_t a, std::size_t b) {
    cre_.bits.cmpnt_swap(a, b);
    ann_.bits.cmpnt_swap(a, b);
  }
  // "F0^ F2^ F1 F3": the creators ascending, each marked "^", then the
  // annihilators ascending; the identity is the empty text.
  std::string cmpnt_to_string(std::size_t i) const;

  // (creators + annihilators) / 2, rounded down.
  std::uint64_t cmpnt_count_n_body(std::size_t i) const {
    const std::uint64_t c = row_popcount(cre_row(i)), a = row_popcount(ann_row(i));
    return c / 2 + a / 2 + (c % 2 + a % 2) / 2;
  }
  // Creators minus annihilators.
  std::int64_t cmpnt_particle_number_change(std::size_t i) const {
    return static_cast<std::int64_t>(row_popcount(cre_row(i))) -
           static_cast<std::int64_t>(row_popcount(ann_row(i)));
  }

  // Every component becomes its Hermitian adjoint, in place: the creation
  // and annihilation rows change places, and `signs` (resized to the length)
  // gets bit i flipped when the reversal of component i's two runs is odd.
  void dagger(BitVec& signs);
  // dagger on a fresh all-zero sign vector, which is returned.
  BitVec dagger_get_signs();

  friend bool operator==(const NormalCmpntList&, const NormalCmpntList&) = default;

 private:
  LadderPart& part_mut(bool is_creation) noexcept { return is_creation ? cre_ : ann_; }

  LadderPart cre_;
  LadderPart ann_;
};

static_assert(CmpntArrayMut<NormalCmpntList>);

// Whether reversing both runs of a+_{c1..ck} a_{a1..al} is an odd permutation:
// C(k, 2) + C(l, 2) odd. C(h, 2) is odd exactly when h % 4 is 2 or 3.
constexpr bool dagger_sign(std::uint64_t n_cre, std::uint64_t n_ann) noexcept {
  return (((n_cre >> 1) ^ (n_ann >> 1)) & 1) != 0;
}

}  // namespace tolvane::fermion
