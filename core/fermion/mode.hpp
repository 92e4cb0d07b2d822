#pragma once

// The register of fermionic modes every fermionic value lives on: how many
// modes there are (so how wide every bit row is) and, for registers of
// spin-orbital pairs, their ordering. Only equality and the diagnostic text
// read the kind; everything else uses the mode count alone.

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/container/table.hpp"
#include "core/fermion/errors.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

enum class ModesKind : std::uint8_t { Count = 0, SpinMajorPairs = 1, SpinMinorPairs = 2 };

// "Count", "SpinMajorPairs", "SpinMinorPairs".
const char* modes_kind_name(ModesKind kind) noexcept;

// The fewest bits k with 2^k >= a: 0 for a = 0 and 1, 64 for every a above 2^63.
constexpr std::uint64_t ceil_log2(std::uint64_t a) noexcept {
  return a <= 1 ? 0 : static_cast<std::uint64_t>(std::bit_width(a - 1));
}

class Modes {
 public:
  // The largest pair count whose mode count fits in 64 bits.
  static constexpr std::uint64_t kMaxPairs = (std::uint64_t{1} << 63) - 1;

  // The register of no modes.
  constexpr Modes() noexcept = default;

  // The first n modes.
  static constexpr Modes count(std::uint64_t n) noexcept { return Modes(ModesKind::Count, n); }
  // n spin-orbital pairs, 2n modes; refused above kMaxPairs.
  static Result<Modes, ModeCountOverflow> spin_major_pairs(std::uint64_t n_pair) noexcept {
    return make(ModesKind::SpinMajorPairs, n_pair);
  }
  static Result<Modes, ModeCountOverflow> spin_minor_pairs(std::uint64_t n_pair) noexcept {
    return make(ModesKind::SpinMinorPairs, n_pair);
  }
  // Any kind; a pair kind with more than kMaxPairs pairs is refused.
  static Result<Modes, ModeCountOverflow> make(ModesKind kind, std::uint64_t n) noexcept {
    if (kind != ModesKind::Count && n > kMaxPairs) return err(ModeCountOverflow{n});
    return Modes(kind, n);
  }
  // The modes whose occupation states span a Fock space of `dim` states:
  // Count(ceil_log2(dim)).
  static constexpr Modes from_fock_space_dim(std::uint64_t dim) noexcept { return count(ceil_log2(dim)); }

  constexpr ModesKind kind() const noexcept { return kind_; }
  constexpr std::uint64_t n() const noexcept { return n_; }
  // The number of modes: n, or 2n for the pair kinds (which the
  // constructors keep below 2^64).
  constexpr std::uint64_t len() const noexcept { return kind_ == ModesKind::Count ? n_ : n_ << 1; }

  // Same kind and same n.
  constexpr bool eq(const Modes& other) const noexcept { return kind_ == other.kind_ && n_ == other.n_; }
  friend constexpr bool operator==(const Modes& a, const Modes& b) noexcept { return a.eq(b); }

  // "Modes(Count(4))", "Modes(SpinMinorPairs(3))": the register's form in
  // the message of an aborted call.
  std::string debug() const;

 private:
  constexpr Modes(ModesKind kind, std::uint64_t n) noexcept : kind_(kind), n_(n) {}

  ModesKind kind_ = ModesKind::Count;
  std::uint64_t n_ = 0;
};

// The register of a fermionic value, or the register itself.
constexpr const Modes& modes_of(const Modes& m) noexcept { return m; }
template <class T>
  requires requires(const T& t) {
    { t.modes() } -> std::convertible_to<const Modes&>;
  }
const Modes& modes_of(const T& t) noexcept {
  return t.modes();
}

template <class A, class B>
Status<DifferentSpaces> same_modes(const A& a, const B& b) {
  if (!modes_of(a).eq(modes_of(b))) return err(DifferentSpaces{});
  return {};
}

// A target and two operands must all lie on one register: the target is
// compared with the right operand first, then the left one with the target.
template <class T, class L, class R>
Status<DifferentSpaces> same_modes3(const T& target, const L& lhs, const R& rhs) {
  if (!modes_of(target).eq(modes_of(rhs)) || !modes_of(lhs).eq(modes_of(target)))
    return err(DifferentSpaces{});
  return {};
}

// Mode indices packed into rows of 64-bit words, n_bit_per_mode bits each and
// 64 / n_bit_per_mode to a word, least significant first. An index never
// straddles two words, so element k sits at a place fixed by k alone,
// whatever the row's width: widening a row only appends zero words.
class ModeTable {
 public:
  // The width of one packed index on a register: 1 for 0 or 1 modes (never
  // 0 bits), else the fewest bits that hold the largest mode index.
  static constexpr std::uint64_t bits_per_mode(const Modes& modes) noexcept {
    const std::uint64_t n = modes.len();
    return n <= 1 ? 1 : ceil_log2(n);
  }
  // The words of a row holding n_elem indices of n_bit_per_mode bits;
  // computed without the wrap of a rounding addition.
  static constexpr std::size_t words_for(std::uint64_t n_elem, std::uint64_t n_bit_per_mode) noexcept {
    const std::uint64_t per_word = 64 / n_bit_per_mode;
    return static_cast<std::size_t>(n_elem / per_word + (n_elem % per_word != 0));
  }

  // No rows; rows will take n_elem indices.
  ModeTable(std::uint64_t n_bit_per_mode, std::uint64_t n_elem)
      : table_(words_for(n_elem, checked_width(n_bit_per_mode))), n_bit_per_mode_(n_bit_per_mode) {}

  const Table& table() const noexcept { return table_; }
  std::uint64_t n_bit_per_mode() const noexcept { return n_bit_per_mode_; }
  std::uint64_t modes_per_word() const noexcept { return 64 / n_bit_per_mode_; }
  std::size_t n_word() const noexcept { return table_.n_word(); }
  std::size_t n_row() const noexcept { return table_.n_row(); }
  std::span<const std::uint64_t> row(std::size_t i) const { return table_.row_range(i); }

  // Element k of row i.
  std::uint64_t get(std::size_t i, std::uint64_t k) const {
    const auto r = row(i);
    const std::uint64_t w = k / modes_per_word();
    check(w < r.size(), "packed mode index past the row");
    const std::uint64_t mask =
        n_bit_per_mode_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n_bit_per_mode_) - 1;
    return (r[w] >> (n_bit_per_mode_ * (k % modes_per_word()))) & mask;
  }
  // ORs `mode` into place k of row i: the place must be clear and the row
  // wide enough, and the index must fit its bits (every check aborts).
  void put(std::size_t i, std::uint64_t k, std::uint64_t mode) {
    const auto r = table_.row_range_mut(i);
    const std::uint64_t w = k / modes_per_word();
    check(w < r.size(), "packed mode index past the row");
    check(n_bit_per_mode_ == 64 || (mode >> n_bit_per_mode_) == 0, "mode index wider than its packed place");
    r[w] |= mode << (n_bit_per_mode_ * (k % modes_per_word()));
  }

  void clear_row(std::size_t i) { table_.clear_row(i); }
  void resize(std::size_t n_row) { table_.resize_rows(n_row); }
  void swap_remove(std::size_t i) { table_.swap_remove_row(i); }
  // Rows that take n_elem indices; every stored index keeps its place.
  void set_n_elem(std::uint64_t n_elem) { table_.set_n_word(words_for(n_elem, n_bit_per_mode_)); }
  // A copy whose rows hold n_elem indices, at least as many words as now,
  // with capacity for `row_capacity` rows (Table::widened_copy).
  ModeTable widened_copy(std::uint64_t n_elem, std::size_t row_capacity) const {
    ModeTable out(n_bit_per_mode_, 0);
    out.table_ = table_.widened_copy(words_for(n_elem, n_bit_per_mode_), row_capacity);
    return out;
  }

  friend bool operator==(const ModeTable&, const ModeTable&) = default;

 private:
  static std::uint64_t checked_width(std::uint64_t n_bit_per_mode) {
    check(n_bit_per_mode >= 1 && n_bit_per_mode <= 64, "packed mode width outside 1 to 64 bits");
    return n_bit_per_mode;
  }

  Table table_;
  std::uint64_t n_bit_per_mode_ = 1;
};

}  // namespace tolvane::fermion
