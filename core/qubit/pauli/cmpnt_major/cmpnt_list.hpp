#pragma once

// A list of Pauli strings on one qubit register, each string one row of an X
// bit matrix and one row of a Z bit matrix, with products, phases,
// commutation and Clifford conjugation on those rows.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/container/bit_matrix.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/coeffs/sign.hpp"
#include "core/container/index_error.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/qubit/mode.hpp"
#include "core/qubit/pauli/cmpnt_major/clifford.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"
#include "core/qubit/pauli/springs.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// The save file's byte codec (file_codec.hpp); the list's reader and writer
// are defined with the file format (file.cpp).
class ByteSink;
class ByteSource;

// Position -> letter code of one string. Ordered, so that every result built
// from it comes out in ascending positions.
using PauliDict = std::map<std::size_t, std::uint8_t>;

class CmpntList {
 public:
  // An empty list (no strings) on the register.
  explicit CmpntList(Qubits qubits = Qubits());
  // A list from stored fields; the reason when they contradict each other
  // (row counts, widths, or bits set past the register).
  static Result<CmpntList, std::string> from_parts(BitMatrix x_part, BitMatrix z_part, Qubits qubits);
  // An empty list with the same widths and a copy of the register.
  static CmpntList new_like(const CmpntList& list) { return CmpntList(list.qubits_); }
  CmpntList clone() const { return *this; }
  // One identity string.
  static CmpntList identity(Qubits qubits);
  // One string set from the dict; its OutOfBounds when a position is outside.
  static Result<CmpntList, OutOfBounds> single_from_dict(Qubits qubits, PauliDict letters);

  const BitMatrix& x_part() const noexcept { return x_part_; }
  const BitMatrix& z_part() const noexcept { return z_part_; }
  const Qubits& qubits() const noexcept { return qubits_; }
  std::size_t n_qubit() const noexcept { return x_part_.n_bit(); }
  std::size_t n_word() const noexcept { return x_part_.n_word(); }

  // --- size
  std::size_t len() const noexcept { return x_part_.n_row(); }
  // New strings are identities; strings at and past `count` are dropped.
  // When the storage cannot be had, the list is left as it was.
  void resize(std::size_t count) { resize_together(x_part_, z_part_, count); }
  // One more string, the identity, with the same all-or-none growth.
  void push_zero() { push_zero_together(x_part_, z_part_); }
  // Capacity for `count` strings, so that growing to it moves no stored
  // words.
  void reserve(std::size_t count) {
    x_part_.reserve(count);
    z_part_.reserve(count);
  }
  // Appends the string of n_word() X words and as many Z words (neither
  // pointing into this list); a bit past the register aborts the call.
  void push_words(const std::uint64_t* x, const std::uint64_t* z) {
    x_part_.push_row(x);
    try {
      z_part_.push_row(z);
    } catch (...) {
      x_part_.resize(len() - 1);  // shrinking back allocates nothing
      throw;
    }
  }
  // One more string, the identity: the string push_zero adds, under the
  // name the Pauli list is known by, but grown through resize rather than
  // push_zero's one-row path. The count must not wrap to 0 (which would drop
  // every string), so a list already holding the largest count aborts the
  // call.
  void push_identity() {
    check(len() < std::numeric_limits<std::size_t>::max(),
          "Pauli list already holds the largest string count");
    resize(len() + 1);
  }
  // The last string moves into place i.
  void swap_remove(std::size_t i);
  // String b over string a within the list.
  void copy_row(std::size_t a, std::size_t b);

  // --- letters
  std::uint8_t get_pauli(std::size_t i, std::size_t j) const;
  void set_pauli(std::size_t i, std::size_t j, std::uint8_t code);
  Result<std::uint8_t, OutOfBounds> cmpnt_get_pauli(std::size_t i, std::size_t j) const;
  Status<OutOfBounds> cmpnt_set_pauli(std::size_t i, std::size_t j, std::uint8_t code);

  // --- whole strings
  std::vector<std::uint8_t> cmpnt_get_list(std::size_t i) const;
  // The non-identity positions, ascending.
  PauliDict cmpnt_get_dict(std::size_t i) const;
  // A list longer than the register is refused before the string changes;
  // positions past a shorter list are I.
  Status<OutOfBounds> cmpnt_set_from_list(std::size_t i, std::vector<std::uint8_t> codes);
  // A largest position outside the register is refused before the string changes.
  Status<OutOfBounds> cmpnt_set_from_dict(std::size_t i, PauliDict letters);
  // Positions holding the letter; any code above 3 counts X.
  std::size_t cmpnt_count(std::size_t i, std::uint8_t code) const;

  // --- component operations (X row words, then Z row words)
  // Inline: the generic add-term step reads these once per term.
  CmpntWords cmpnt_words(std::size_t i) const {
    check(i < len(), "Pauli string index past the list");
    return CmpntWords(x_part_.row(i), z_part_.row(i));
  }
  CmpntWordsMut cmpnt_words_mut(std::size_t i) {
    check(i < len(), "Pauli string index past the list");
    return CmpntWordsMut(x_part_.row_mut(i), z_part_.row_mut(i));
  }
  void cmpnt_copy(std::size_t i, const CmpntList& src, std::size_t j);
  bool cmpnt_eq(std::size_t i, const CmpntList& other, std::size_t j) const;
  void cmpnt_clear(std::size_t i);
  void cmpnt_swap(std::size_t a, std::size_t b);

  // --- text, by position: "X0 Y12 Z3"; the identity is empty.
  std::string cmpnt_to_string(std::size_t i) const;
  // All strings joined with ", ".
  std::string fmt() const;

  // --- register
  // Replaces the register when the lengths agree; the strings stay.
  Status<QubitsError> relabel(Qubits qubits);
  // A copy on Count(n_qubit), each letter moved to the bit of its label. A
  // label at or past n_qubit has no place there and is refused
  // (OutOfBounds(largest label, n_qubit, Mode)).
  Result<CmpntList, OutOfBounds> standardized(std::size_t n_qubit) const;
  Status<OutOfBounds> standardize(std::size_t n_qubit);

  // --- products and phases. Rows are combined over as many words as the
  // narrowest row holds; string indices past a list abort.
  // Phase of (string i) (string j of rhs); nothing written, no register test.
  std::uint8_t cmpnt_phase_of_mul(std::size_t i, const CmpntList& rhs, std::size_t j) const;
  // String t becomes (string i of lhs)(string j of rhs); returns the phase.
  // Any of the lists may be this one.
  Result<std::uint8_t, DifferentQubits> cmpnt_mul(std::size_t t, const CmpntList& lhs, std::size_t i,
                                                  const CmpntList& rhs, std::size_t j);
  // The same without the register test, for callers that made it once.
  std::uint8_t cmpnt_mul_unchecked(std::size_t t, const CmpntList& lhs, std::size_t i, const CmpntList& rhs,
                                   std::size_t j);
  // String i becomes (string i)(string j of rhs); rhs may be this list, even
  // with i == j (the identity, phase 0).
  Result<std::uint8_t, DifferentQubits> cmpnt_imul(std::size_t i, const CmpntList& rhs, std::size_t j);
  // String i ^= string j of rhs, both rows, no phase.
  Status<DifferentQubits> cmpnt_matrices_imul(std::size_t i, const CmpntList& rhs, std::size_t j);
  void xor_rows(std::size_t i, const CmpntList& rhs, std::size_t j);

  // --- commutation
  bool cmpnt_commutes_with(std::size_t i, const CmpntList& rhs, std::size_t j) const;
  // String i commutes with every string of this list (itself included).
  bool commutes_with_all(std::size_t i) const;
  // Bit (r, c) set when strings r and c commute.
  BitMatrix compatibility_matrix() const;

  // --- basis states, registers of at most 64 qubits: string i on the state
  // held in one word gives (state ^ x, e) with P|state> = i^e |state ^ x>.
  std::pair<std::uint64_t, std::uint8_t> apply_to_basis_word(std::size_t i, std::uint64_t state) const;

  // --- Clifford conjugation: string i becomes G P G^dagger for each gate in
  // order; true when the total sign is -1. A gate outside the register is
  // refused before the string changes.
  Result<bool, OutOfBounds> conj_clifford(std::size_t i, const CliffordGateList& gates);
  // Every string in order; sign i for string i. A gate outside the register
  // is refused before any string changes.
  Result<SignVec, OutOfBounds> conj_clifford_list(const CliffordGateList& gates);

  // --- save file: the X part, the Z part and the register, in that order.
  Status<FileError> serialize(ByteSink& sink) const;
  // Refuses a list that breaks its invariants; bytes after the list are not read.
  static Result<CmpntList, FileError> deserialize(ByteSource& source);

  friend bool operator==(const CmpntList&, const CmpntList&) = default;

 private:
  CmpntList(BitMatrix x, BitMatrix z, Qubits q)
      : x_part_(std::move(x)), z_part_(std::move(z)), qubits_(std::move(q)) {}

  const std::uint64_t* xrow(std::size_t i) const { return x_part_.row(i).data(); }
  const std::uint64_t* zrow(std::size_t i) const { return z_part_.row(i).data(); }
  std::uint64_t* xrow_mut(std::size_t i) { return x_part_.row_mut(i).data(); }
  std::uint64_t* zrow_mut(std::size_t i) { return z_part_.row_mut(i).data(); }
  // Conjugation of one string by gates already checked against the register.
  bool conj_checked(std::size_t i, const CliffordGateList& gates);

  BitMatrix x_part_;
  BitMatrix z_part_;
  Qubits qubits_;
};

// The hot row kernels stay inline so that loops over many pairs keep the
// row lookups next to the word arithmetic.
inline std::uint8_t CmpntList::cmpnt_phase_of_mul(std::size_t i, const CmpntList& rhs, std::size_t j) const {
  const std::size_t n = std::min(n_word(), rhs.n_word());
  if (n == 0) {
    check(i < len() && j < rhs.len(), "Pauli string index past the list");
    return 0;
  }
  return pauli_product_phase_rows(xrow(i), zrow(i), rhs.xrow(j), rhs.zrow(j), n);
}

// Forced inline: the general-width product calls it once per pair, and a
// unit holding both coefficient kinds' products would otherwise keep a call.
[[gnu::always_inline]] inline std::uint8_t CmpntList::cmpnt_mul_unchecked(std::size_t t, const CmpntList& lhs,
                                                                          std::size_t i, const CmpntList& rhs,
                                                                          std::size_t j) {
  const std::size_t n = std::min({n_word(), lhs.n_word(), rhs.n_word()});
  // Row views check every index, also on a 0-qubit register.
  std::uint64_t* tx = xrow_mut(t);
  std::uint64_t* tz = zrow_mut(t);
  const std::uint64_t* x1 = lhs.xrow(i);
  const std::uint64_t* z1 = lhs.zrow(i);
  const std::uint64_t* x2 = rhs.xrow(j);
  const std::uint64_t* z2 = rhs.zrow(j);
  if (n == 0) return 0;
  return pauli_mul_rows(tx, tz, x1, z1, x2, z2, n);
}

inline Result<std::uint8_t, DifferentQubits> CmpntList::cmpnt_imul(std::size_t i, const CmpntList& rhs,
                                                                   std::size_t j) {
  TOLVANE_TRY(same_qubits(*this, rhs));
  return cmpnt_mul_unchecked(i, *this, i, rhs, j);
}

inline bool CmpntList::cmpnt_commutes_with(std::size_t i, const CmpntList& rhs, std::size_t j) const {
  const std::size_t n = std::min(n_word(), rhs.n_word());
  const std::uint64_t* x1 = xrow(i);
  const std::uint64_t* z1 = zrow(i);
  const std::uint64_t* x2 = rhs.xrow(j);
  const std::uint64_t* z2 = rhs.zrow(j);
  return n == 0 || pauli_commute_rows(x1, z1, x2, z2, n);
}

// The strings that commute with every string of the list, then the others,
// each in list order, on copies of the register.
std::pair<CmpntList, CmpntList> centralizer_and_remainder(const CmpntList& list);

// A Pauli list with one phase per string: string i stands for
// i^phases[i] times its Pauli string.
struct PhasedCmpntList {
  CmpntList cmpnts;
  TwoBitVec phases;

  PhasedCmpntList() = default;
  explicit PhasedCmpntList(Qubits qubits) : cmpnts(std::move(qubits)) {}

  std::size_t len() const noexcept { return cmpnts.len(); }
  // Appends a copy of every string with its phase: m strings become 2m.
  void duplicate_all();

  // One string per spring, in spring order, each the product of its letters
  // with that product's phase; the first spring reaching outside the
  // register ends the build with its ModeBounds error.
  static Result<PhasedCmpntList, PauliParseError> from_springs(Qubits qubits, const PauliSprings& springs);
  // On Count(max_mode + 1), or Count(0) when no position was read; cannot fail.
  static PhasedCmpntList from_springs_default(const PauliSprings& springs);

  // The strings alone, when every phase is +1; the first other phase, in
  // string order, is refused as a ComplexSign that the Unity kind cannot hold.
  Result<CmpntList, Unrepresentable> into_cmpnts() &&;

  friend bool operator==(const PhasedCmpntList&, const PhasedCmpntList&) = default;
};

// String i becomes the product of the letters of spring s, multiplied in from
// the right in element order; returns the sum of the quarter turns (a byte,
// read modulo 4). Refused before the string changes: s past the springs
// (OutOfBounds(s, spring count, String)), then a largest position outside the
// register (ModeBounds). A string i past the list aborts.
Result<std::uint8_t, PauliParseError> set_cmpnt_from_spring(CmpntList& list, std::size_t i,
                                                            const PauliSprings& springs, std::size_t s);

// The dict form of a list: its register's labels and the text of its strings.
struct PauliListDict {
  std::vector<std::uint64_t> qubits;
  std::string cmpnts;
  friend bool operator==(const PauliListDict&, const PauliListDict&) = default;
};

// The strings' texts are joined with ", "; a list whose last string is the
// identity ends in one more comma (", ," for [X0, I], "," for [I]), since the
// text frame drops one final comma and would otherwise lose that string.
PauliListDict to_dict(const CmpntList& list);

// Reads the dict form back; the phases of the strings are dropped.
Result<CmpntList, PauliDictError> from_dict(std::vector<std::uint64_t> labels, std::string_view cmpnts);
// The same on a register already made from the labels.
Result<CmpntList, PauliParseError> from_dict(Qubits qubits, std::string_view cmpnts);

}  // namespace tolvane::qubit
