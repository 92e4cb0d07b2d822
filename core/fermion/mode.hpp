#pragma once

// The register of fermionic modes every fermionic value lives on: how many
// modes there are (so how wide every bit row is) and, for registers of
// spin-orbital pairs, their ordering. Only equality and the diagnostic text
// read the kind; everything else uses the mode count alone.

#include <bit>
#include <concepts>
#include <cstdint>
#include <string>

#include "core/fermion/errors.hpp"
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

}  // namespace tolvane::fermion
