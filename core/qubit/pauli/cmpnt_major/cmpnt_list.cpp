/*
 * Implements the list's operations on two parallel bit matrices, one X row and one Z row per
 * string, so every method that adds, drops or moves a string does it to both parts alike and keeps
 * the rows paired. Single letters go through get_pauli_bits and set_pauli_bits, and whole strings
 * go through CmpntWords views. The word loops walk the set bits of x | z, so identity positions
 * cost nothing. Index checks come before any write: a string index past the list aborts the call,
 * while a position outside the register comes back as OutOfBounds with the string unchanged.
 */
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <span>

#include "core/utils/text.hpp"

namespace tolvane::qubit {

// ---------------------------------------------------------------------------
// Construction and size

CmpntList::CmpntList(Qubits qubits)
    : x_part_(BitMatrix::zeros(0, qubits.len())),
      z_part_(BitMatrix::zeros(0, qubits.len())),
      qubits_(std::move(qubits)) {}

// The checks run in this order and the first that fails gives its reason; on success the parts are
// moved in unchanged.
Result<CmpntList, std::string> CmpntList::from_parts(BitMatrix x_part, BitMatrix z_part, Qubits qubits) {
  if (x_part.n_row() != z_part.n_row())
    return err(std::string("the X and Z parts hold different string counts"));
  if (x_part.n_bit() != qubits.len() || z_part.n_bit() != qubits.len())
    return err(std::string("the bits per row differ from the register's length"));
  // Requiring exactly words_for_bits(len) words per row keeps every row's stride equal to
  // n_word(), which the flat row arithmetic in compatibility_matrix relies on.
  if (x_part.n_word() != words_for_bits(qubits.len()) || z_part.n_word() != x_part.n_word())
    return err(std::string("the words per row do not fit the register's length"));
  return CmpntList(std::move(x_part), std::move(z_part), std::move(qubits));
}

CmpntList CmpntList::identity(Qubits qubits) {
  CmpntList out(std::move(qubits));
  out.push_identity();
  return out;
}

Result<CmpntList, OutOfBounds> CmpntList::single_from_dict(Qubits qubits, PauliDict letters) {
  CmpntList out = identity(std::move(qubits));
  TOLVANE_TRY(out.cmpnt_set_from_dict(0, std::move(letters)));
  return out;
}

// Both parts drop row i the same way, so the last string lands at i in each and the X and Z rows
// stay paired.
void CmpntList::swap_remove(std::size_t i) {
  check(i < len(), "Pauli string index past the list");
  x_part_.swap_remove(i);
  z_part_.swap_remove(i);
}

void CmpntList::copy_row(std::size_t a, std::size_t b) {
  check(a < len() && b < len(), "Pauli string index past the list");
  if (a == b) return;
  x_part_.cmpnt_copy(a, x_part_, b);
  z_part_.cmpnt_copy(a, z_part_, b);
}

// ---------------------------------------------------------------------------
// Letters and whole strings

std::uint8_t CmpntList::get_pauli(std::size_t i, std::size_t j) const {
  check(j < n_qubit(), "Pauli position past the register");
  return get_pauli_bits(xrow(i), zrow(i), n_word(), j);
}

void CmpntList::set_pauli(std::size_t i, std::size_t j, std::uint8_t code) {
  // Bits past the register must stay clear, so this is checked even here.
  check(j < n_qubit(), "Pauli position past the register");
  set_pauli_bits(xrow_mut(i), zrow_mut(i), n_word(), j, code);
}

Result<std::uint8_t, OutOfBounds> CmpntList::cmpnt_get_pauli(std::size_t i, std::size_t j) const {
  check(i < len(), "Pauli string index past the list");
  // A string index past the list aborts, but a bad position is returned as an error.
  if (j >= n_qubit()) return err(OutOfBounds{j, n_qubit(), IndexKind::Mode});
  return get_pauli(i, j);
}

Status<OutOfBounds> CmpntList::cmpnt_set_pauli(std::size_t i, std::size_t j, std::uint8_t code) {
  check(i < len(), "Pauli string index past the list");
  if (j >= n_qubit()) return err(OutOfBounds{j, n_qubit(), IndexKind::Mode});
  set_pauli(i, j, code);
  return {};
}

std::vector<std::uint8_t> CmpntList::cmpnt_get_list(std::size_t i) const {
  const std::uint64_t* x = xrow(i);
  const std::uint64_t* z = zrow(i);
  std::vector<std::uint8_t> out(n_qubit());
  for (std::size_t j = 0; j < out.size(); ++j) out[j] = get_pauli_bits(x, z, n_word(), j);
  return out;
}

PauliDict CmpntList::cmpnt_get_dict(std::size_t i) const {
  const std::uint64_t* x = xrow(i);
  const std::uint64_t* z = zrow(i);
  PauliDict out;
  for (std::size_t w = 0; w < n_word(); ++w) {
    // set &= set - 1 clears the lowest set bit, so only non-identity positions are visited, lowest
    // first: for x = 0b0101 and z = 0b0100, j is 0 and then 2. Because the order is ascending,
    // each insert can go at the end of the map.
    for (std::uint64_t set = x[w] | z[w]; set != 0; set &= set - 1) {
      const std::size_t j = w * 64 + static_cast<std::size_t>(std::countr_zero(set));
      out.emplace_hint(out.end(), j, get_pauli_bits(x, z, n_word(), j));
    }
  }
  return out;
}

Status<OutOfBounds> CmpntList::cmpnt_set_from_list(std::size_t i, std::vector<std::uint8_t> codes) {
  check(i < len(), "Pauli string index past the list");
  // The reported position is the last code's: five codes on three qubits give OutOfBounds(4, 3,
  // Mode). An empty vector passes and leaves the identity.
  if (codes.size() > n_qubit()) return err(OutOfBounds{codes.size() - 1, n_qubit(), IndexKind::Mode});
  // Clearing first is what makes positions past a shorter list I.
  cmpnt_clear(i);
  for (std::size_t j = 0; j < codes.size(); ++j) set_pauli(i, j, codes[j]);
  return {};
}

Status<OutOfBounds> CmpntList::cmpnt_set_from_dict(std::size_t i, PauliDict letters) {
  check(i < len(), "Pauli string index past the list");
  // Keys are ordered, so checking the largest covers them all; an empty dict passes and yields the
  // identity.
  if (!letters.empty() && letters.rbegin()->first >= n_qubit())
    return err(OutOfBounds{letters.rbegin()->first, n_qubit(), IndexKind::Mode});
  cmpnt_clear(i);
  for (const auto& [j, code] : letters) set_pauli(i, j, code);
  return {};
}

std::size_t CmpntList::cmpnt_count(std::size_t i, std::uint8_t code) const {
  const std::uint64_t* x = xrow(i);
  const std::uint64_t* z = zrow(i);
  const std::size_t n = std::min(x_part_.n_word(), z_part_.n_word());
  std::size_t count = 0;
  for (std::size_t w = 0; w < n; ++w) {
    std::uint64_t m = 0;
    switch (code) {
      case PauliMatrix::I:
        m = ~(x[w] | z[w]);
        break;
      case PauliMatrix::Y:
        m = x[w] & z[w];
        break;
      case PauliMatrix::Z:
        m = z[w] & ~x[w];
        break;
      default:
        // Any code other than I, Y and Z lands here and counts the X-only positions.
        m = x[w] & ~z[w];
        break;
    }
    count += static_cast<std::size_t>(std::popcount(m));
  }
  if (code == PauliMatrix::I) {
    // The clear bits past the register in the last word are not positions.
    const std::size_t pad = n * 64 - std::min(n * 64, n_qubit());
    count = count > pad ? count - pad : 0;
  }
  return count;
}

// ---------------------------------------------------------------------------
// Component operations

void CmpntList::cmpnt_copy(std::size_t i, const CmpntList& src, std::size_t j) {
  const CmpntWords from = src.cmpnt_words(j);
  cmpnt_words_mut(i).copy_from(from);
}

bool CmpntList::cmpnt_eq(std::size_t i, const CmpntList& other, std::size_t j) const {
  return CmpntWords::eq(cmpnt_words(i), other.cmpnt_words(j));
}

void CmpntList::cmpnt_clear(std::size_t i) { cmpnt_words_mut(i).clear(); }

void CmpntList::cmpnt_swap(std::size_t a, std::size_t b) {
  // Equal or out-of-range indices leave the list as it is instead of aborting, and skipping a == b
  // avoids two mutable views of one row.
  if (a == b || a >= len() || b >= len()) return;
  swap_cmpnt_words(cmpnt_words_mut(a), cmpnt_words_mut(b));
}

// ---------------------------------------------------------------------------
// Text

std::string CmpntList::cmpnt_to_string(std::size_t i) const {
  const std::uint64_t* x = xrow(i);
  const std::uint64_t* z = zrow(i);
  std::string out;
  for (std::size_t w = 0; w < n_word(); ++w) {
    // This uses the same lowest-bit walk as the dict, so an identity prints nothing and each
    // letter is followed by its position, in ascending order.
    for (std::uint64_t set = x[w] | z[w]; set != 0; set &= set - 1) {
      const std::size_t j = w * 64 + static_cast<std::size_t>(std::countr_zero(set));
      if (!out.empty()) out.push_back(' ');
      out.append(PauliMatrix::fmt(get_pauli_bits(x, z, n_word(), j)));
      out.append(std::to_string(j));
    }
  }
  return out;
}

std::string CmpntList::fmt() const {
  return join_n(len(), ", ", [&](std::string& out, std::size_t i) { out += cmpnt_to_string(i); });
}

// ---------------------------------------------------------------------------
// Register

Status<QubitsError> CmpntList::relabel(Qubits qubits) {
  TOLVANE_TRY(check_relabel(qubits_, qubits));
  qubits_ = std::move(qubits);
  return {};
}

Result<CmpntList, OutOfBounds> CmpntList::standardized(std::size_t n_qubit) const {
  const std::size_t n = this->n_qubit();
  // For the register kind held at index 0, the letters keep their bit positions: the copy is only
  // resized to n_qubit bits, and its register becomes Count(n_qubit) only when the width changes.
  if (qubits_.index() == 0) {
    CmpntList out = *this;
    if (n != n_qubit) {
      out.x_part_.resize_bits(n_qubit);
      out.z_part_.resize_bits(n_qubit);
      out.qubits_ = Qubits::Count{n_qubit};
    }
    return out;
  }
  std::uint64_t top = 0;
  // A label at or past n_qubit would need a bit the new register lacks: labels {3, 7} onto 5
  // qubits give OutOfBounds(7, 5, Mode).
  if (qubits_.max_label(top) && top >= n_qubit)
    return err(OutOfBounds{static_cast<std::size_t>(top), n_qubit, IndexKind::Mode});
  CmpntList out(Qubits::Count{n_qubit});
  // The label list is as long as the register, which may be far longer than
  // any list of strings on it; without strings it is not needed.
  if (len() == 0) return out;
  out.resize(len());
  const std::vector<std::uint64_t> labels = qubits_.to_vec();
  for (std::size_t i = 0; i < len(); ++i) {
    const std::uint64_t* x = xrow(i);
    const std::uint64_t* z = zrow(i);
    std::uint64_t* ox = out.xrow_mut(i);
    std::uint64_t* oz = out.zrow_mut(i);
    // The letter at position j goes to bit labels[j]: with labels [4, 1], an X at position 0
    // becomes an X at 4.
    for (std::size_t j = 0; j < n; ++j)
      set_pauli_bits(ox, oz, out.n_word(), static_cast<std::size_t>(labels[j]),
                     get_pauli_bits(x, z, n_word(), j));
  }
  return out;
}

Status<OutOfBounds> CmpntList::standardize(std::size_t n_qubit) {
  // On error this list is left untouched; on success it is replaced whole.
  TOLVANE_TRY_ASSIGN(CmpntList out, standardized(n_qubit));
  *this = std::move(out);
  return {};
}

// ---------------------------------------------------------------------------
// Products and phases

Result<std::uint8_t, DifferentQubits> CmpntList::cmpnt_mul(std::size_t t, const CmpntList& lhs, std::size_t i,
                                                           const CmpntList& rhs, std::size_t j) {
  TOLVANE_TRY(same_qubits3(*this, lhs, rhs));
  return cmpnt_mul_unchecked(t, lhs, i, rhs, j);
}

Status<DifferentQubits> CmpntList::cmpnt_matrices_imul(std::size_t i, const CmpntList& rhs, std::size_t j) {
  TOLVANE_TRY(same_qubits(*this, rhs));
  xor_rows(i, rhs, j);
  return {};
}

void CmpntList::xor_rows(std::size_t i, const CmpntList& rhs, std::size_t j) {
  // Only the narrowest row's words are combined, and no register test is made; with rhs as this
  // list and j == i, the string becomes the identity.
  const std::size_t n = std::min(n_word(), rhs.n_word());
  std::uint64_t* x = xrow_mut(i);
  std::uint64_t* z = zrow_mut(i);
  const std::uint64_t* x2 = rhs.xrow(j);
  const std::uint64_t* z2 = rhs.zrow(j);
  for (std::size_t w = 0; w < n; ++w) {
    x[w] ^= x2[w];
    z[w] ^= z2[w];
  }
}

// ---------------------------------------------------------------------------
// Commutation

bool CmpntList::commutes_with_all(std::size_t i) const {
  check(i < len(), "Pauli string index past the list");
  // The loop includes k == i, which always commutes, so the call costs one test per string in the
  // list.
  for (std::size_t k = 0; k < len(); ++k)
    if (!cmpnt_commutes_with(i, *this, k)) return false;
  return true;
}

BitMatrix CmpntList::compatibility_matrix() const {
  const std::size_t n = len();
  BitMatrix out = BitMatrix::zeros_square(n);
  const std::size_t nw = n_word();
  const std::size_t ow = out.n_word();
  if (n == 0) return out;
  if (nw == 0) {
    // Strings on no qubits are identities: every pair commutes.
    for (std::size_t r = 0; r < n; ++r) {
      const std::span<std::uint64_t> row = out.row_mut(r);
      std::fill(row.begin(), row.end(), ~std::uint64_t{0});
      // Bits past n in the last word stay clear: with n = 70, the second word is (1 << 6) - 1,
      // which sets columns 64 to 69.
      if (n % 64 != 0) row.back() = (std::uint64_t{1} << (n % 64)) - 1;
    }
    return out;
  }
  // The rows of each matrix lie one after another in one run of words, so
  // the pair loop reaches every row from the first one without a look-up.
  const std::uint64_t* const xs = xrow(0);
  const std::uint64_t* const zs = zrow(0);
  std::uint64_t* const bits = out.row_mut(0).data();
  for (std::size_t r = 0; r < n; ++r) {
    const std::uint64_t* const xr = xs + r * nw;
    const std::uint64_t* const zr = zs + r * nw;
    // Branch-free: whether a pair commutes is as good as a coin toss.
    for (std::size_t c = 0; c <= r; ++c) {
      const std::uint64_t b = pauli_commute_rows(xr, zr, xs + c * nw, zs + c * nw, nw);
      // The matrix starts zeroed and row r begins at word r * ow, so OR-ing in b sets the bit
      // exactly when the pair commutes.
      bits[r * ow + c / 64] |= b << (c % 64);
      bits[c * ow + r / 64] |= b << (r % 64);
    }
  }
  return out;
}

std::pair<CmpntList, CmpntList> centralizer_and_remainder(const CmpntList& list) {
  // On a register of no qubits every string is the identity: all of them
  // commute, and a list counted in trillions must not be walked pair by pair.
  if (list.n_word() == 0) return {list.clone(), CmpntList::new_like(list)};
  std::pair<CmpntList, CmpntList> out(CmpntList::new_like(list), CmpntList::new_like(list));
  // Each string is tested against the whole list, so the split costs one test for every ordered
  // pair of strings.
  for (std::size_t i = 0; i < list.len(); ++i) {
    CmpntList& dst = list.commutes_with_all(i) ? out.first : out.second;
    dst.push_identity();
    dst.cmpnt_copy(dst.len() - 1, list, i);
  }
  return out;
}

std::pair<std::uint64_t, std::uint8_t> CmpntList::apply_to_basis_word(std::size_t i,
                                                                      std::uint64_t state) const {
  check(i < len(), "Pauli string index past the list");
  if (n_word() == 0) return {state, 0};
  // Only the first word is read, so positions from 64 up play no part; X and Y letters flip their
  // bits of the state.
  const std::uint64_t x = xrow(i)[0];
  const std::uint64_t z = zrow(i)[0];
  return {state ^ x, pauli_mat_elem_phase_word(x, z, state)};
}

// ---------------------------------------------------------------------------
// Phased lists

void PhasedCmpntList::duplicate_all() {
  const std::size_t m = cmpnts.len();
  check(phases.size() == m, "phased Pauli list with a phase count unlike its string count");
  // This check keeps 2 * m from wrapping around.
  check(m <= std::numeric_limits<std::size_t>::max() / 2, "phased Pauli list too long to duplicate");
  // Both halves are sized once; the mappers duplicate once per ladder operator.
  cmpnts.resize(2 * m);
  phases.resize(2 * m);
  for (std::size_t i = 0; i < m; ++i) {
    // Each copy lands at m + i, after every original, and takes the phase of string i.
    cmpnts.copy_row(m + i, i);
    phases.set(m + i, phases.get(i));
  }
}

}  // namespace tolvane::qubit
