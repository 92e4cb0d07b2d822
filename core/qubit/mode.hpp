#pragma once

// Qubits, the qubit register (in mode.hpp, as the fermion side keeps Modes),
// and the checks that values lie on one register.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/qubit/errors.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// The save file's byte codec (file_codec.hpp); the register's reader and
// writer are defined with the file format (qubit/pauli/cmpnt_major/file.cpp).
class ByteSink;
class ByteSource;

// The qubits of the unbounded standard register (labels 0, 1, 2, ...) that a
// value is written on: position i of its strings is the register's i-th label.
class Qubits {
 public:
  struct Count {
    std::size_t n = 0;
    friend bool operator==(const Count&, const Count&) = default;
  };
  struct Range {
    std::uint64_t offset = 0;
    std::size_t n = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };
  struct Inds {
    std::vector<std::uint64_t> labels;
    friend bool operator==(const Inds&, const Inds&) = default;
  };
  // Variant order is also the variant index of the save file.
  using Variant = std::variant<Count, Range, Inds>;

  Qubits() : v_(Count{0}) {}
  Qubits(Count c) : v_(c) {}
  // A range whose labels would wrap past 2^64 - 1 aborts: labels are never wrapped.
  Qubits(Range r);
  Qubits(Inds i) : v_(std::move(i)) {}
  // Out of line: moving the variant inline trips a false uninitialised-use
  // warning in GCC 12 wherever a register is returned inside a Result.
  Qubits(const Qubits& other);
  Qubits(Qubits&& other) noexcept;
  Qubits& operator=(const Qubits& other);
  Qubits& operator=(Qubits&& other) noexcept;
  ~Qubits();

  // Count(n) for offset 0, otherwise Range(offset, n); refused when the last
  // label, offset + n - 1, does not fit in 64 bits.
  static Result<Qubits, LabelOverflow> from_offset(std::uint64_t offset, std::size_t n);
  // Normalised: a contiguous run becomes Count or Range, any other list Inds as given.
  static Result<Qubits, QubitsError> from_inds(std::vector<std::uint64_t> labels);
  // The fewest qubits whose 2^k states hold `dim`; 0 for dim 0 and 1.
  static Qubits from_hilbert_space_dim(std::uint64_t dim) noexcept;

  std::size_t len() const noexcept;
  std::size_t index() const noexcept { return v_.index(); }
  const Variant& variant() const noexcept { return v_; }

  Result<std::uint64_t, OutOfBounds> get(std::size_t i) const;
  // Label of a position known to be below len(); aborts otherwise.
  std::uint64_t label(std::size_t i) const;
  // Largest label, or nothing for an empty register.
  bool max_label(std::uint64_t& out) const noexcept;
  std::vector<std::uint64_t> collect_range(std::size_t a, std::size_t b) const;
  std::vector<std::uint64_t> to_vec() const { return collect_range(0, len()); }

  // Structural: same variant, same fields.
  bool eq(const Qubits& other) const { return v_ == other.v_; }

  // Save file: the variant index, then the variant's fields.
  Status<FileError> serialize(ByteSink& sink) const;
  // The register as stored (not normalised). Refuses a Range whose labels
  // pass 2^64 - 1 and an Inds list that repeats a label.
  static Result<Qubits, FileError> deserialize(ByteSource& source);
  friend bool operator==(const Qubits& a, const Qubits& b) { return a.eq(b); }

 private:
  Variant v_;
};

// The register of a qubit-based value, or the register itself.
inline const Qubits& qubits_of(const Qubits& q) noexcept { return q; }
template <class T>
  requires requires(const T& t) {
    { t.qubits() } -> std::convertible_to<const Qubits&>;
  }
const Qubits& qubits_of(const T& t) noexcept {
  return t.qubits();
}

template <class A, class B>
Status<DifferentQubits> same_qubits(const A& a, const B& b) {
  if (!qubits_of(a).eq(qubits_of(b))) return err(DifferentQubits{});
  return {};
}

// A target and two operands must all lie on one register.
template <class T, class L, class R>
Status<DifferentQubits> same_qubits3(const T& target, const L& lhs, const R& rhs) {
  const Qubits& r = qubits_of(rhs);
  if (!qubits_of(target).eq(r) || !qubits_of(lhs).eq(r)) return err(DifferentQubits{});
  return {};
}

// Relabelling keeps the strings and needs a register of the same length.
inline Status<QubitsError> check_relabel(const Qubits& current, const Qubits& next) {
  if (next.len() != current.len()) return err(QubitsError::CountMismatch{next.len(), current.len()});
  return {};
}

}  // namespace tolvane::qubit
