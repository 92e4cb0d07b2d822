#pragma once

// QubitStateList, computational basis states on a qubit register, and the
// action of a Pauli row on a basis state.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/cmpnt/state_springs.hpp"
#include "core/container/bit_matrix.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/index_error.hpp"
#include "core/qubit/mode.hpp"
#include "core/qubit/traits.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// Writes ket ^ x into `out` over the first `n` words and returns the phase e
// of P|ket> = i^e |ket ^ x>, taken from the ket before it is overwritten
// (`out` may be `ket`). Per word e gains #Y + 2 #(z & ket); only the parity of
// the second count matters, so its words are folded by exclusive-or.
inline std::uint8_t apply_pauli_rows(std::uint64_t* out, const std::uint64_t* ket, const std::uint64_t* x,
                                     const std::uint64_t* z, std::size_t n) noexcept {
  std::uint64_t n_y = 0;
  std::uint64_t z_on_one = 0;
  for (std::size_t w = 0; w < n; ++w) {
    const std::uint64_t k = ket[w];
    n_y += static_cast<std::uint64_t>(std::popcount(x[w] & z[w]));
    z_on_one ^= z[w] & k;
    out[w] = k ^ x[w];
  }
  return static_cast<std::uint8_t>((n_y + 2 * static_cast<std::uint64_t>(std::popcount(z_on_one))) & 3);
}

// Computational basis states on a qubit register, one bit row each: bit j of
// a row is the qubit at register position j.
class QubitStateList : public BitRowList<QubitStateList> {
 public:
  // An empty list of rows as wide as the register.
  explicit QubitStateList(Qubits qubits = Qubits())
      : BitRowList(BitMatrix::zeros(0, qubits.len())), qubits_(std::move(qubits)) {}

  // One basis state per string, each setting the positions its string
  // stores; a position at or past the register's length fails with
  // OutOfBounds(position, n, Bit).
  static Result<QubitStateList, OutOfBounds> from_springs(Qubits qubits, const StateSprings& springs);
  // The same on Count(highest position named + 1), Count(0) when none was.
  static QubitStateList from_springs_default(const StateSprings& springs);
  // One all-zero basis state.
  static QubitStateList zero_state(Qubits qubits) {
    QubitStateList l(std::move(qubits));
    l.resize(1);
    return l;
  }
  // No rows, the same widths, a copy of the register.
  QubitStateList new_like() const { return QubitStateList(qubits_); }

  const Qubits& qubits() const noexcept { return qubits_; }
  std::size_t n_qubit() const noexcept { return qubits_.len(); }

  // Replaces the register by one of the same length; the rows stay.
  Status<QubitsError> relabel(Qubits qubits) {
    TOLVANE_TRY(check_relabel(qubits_, qubits));
    qubits_ = std::move(qubits);
    return {};
  }
  // A copy on Count(n_new). Rows of a count register are cut or widened;
  // on a range or label register bit j moves to the bit of the j-th label.
  // A label at or past n_new has no bit to go to: OutOfBounds(largest
  // label, n_new, Mode), before anything is written.
  Result<QubitStateList, OutOfBounds> standardized(std::size_t n_new) const;

  // Basis state s becomes string p of `paulis` applied to it: the row is
  // XORed with the string's X row, and the phase e of P|s> = i^e |s ^ x> is
  // returned (0 to 3). The caller has made sure both lie on one register.
  template <class PauliList>
  std::uint8_t cmpnt_pauli_string_imul(std::size_t s, const PauliList& paulis, std::size_t p) {
    const auto x = paulis.x_part().row(p);
    const auto z = paulis.z_part().row(p);
    const auto row = bits_.row_mut(s);
    return apply_pauli_rows(row.data(), row.data(), x.data(), z.data(), std::min(row.size(), x.size()));
  }

  // Row t of `target` becomes row s of `source` XORed with the X row of
  // string p, and the phase is computed from the source row. No register is
  // compared: rows of unequal width are read over the narrowest width, and
  // words of the target past it take the source's words or stay as they are.
  template <class PauliList>
  static std::uint8_t apply_pauli_into(QubitStateList& target, std::size_t t, const PauliList& paulis,
                                       std::size_t p, const QubitStateList& source, std::size_t s) {
    const auto x = paulis.x_part().row(p);
    const auto z = paulis.z_part().row(p);
    const auto in = source.row(s);
    const auto out = target.row_mut(t);
    const std::size_t n = std::min({out.size(), in.size(), x.size()});
    const std::uint8_t e = apply_pauli_rows(out.data(), in.data(), x.data(), z.data(), n);
    for (std::size_t w = n; w < std::min(out.size(), in.size()); ++w) out[w] = in[w];
    return e;
  }

  friend bool operator==(const QubitStateList&, const QubitStateList&) = default;

 private:
  Qubits qubits_;
};

static_assert(CmpntArrayMut<QubitStateList>);
static_assert(QubitBased<QubitStateList>);

// True when no two rows of the list hold the same basis state.
bool states_are_distinct(const QubitStateList& states);

}  // namespace tolvane::qubit
