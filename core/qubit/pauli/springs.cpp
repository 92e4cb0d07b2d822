/*
 * Parses and formats sparse Pauli text, and turns springs into dense component rows. push_str
 * splits one string into tokens, reads each through read_token and stores nothing until all are
 * valid; the fmt functions write springs back through append_pauli_spring. set_cmpnt_from_spring
 * multiplies a spring's letters into one row of a CmpntList and returns the phase it gathers.
 * from_springs does this for each string and keeps each phase modulo 4; into_cmpnts succeeds only
 * when every kept phase is zero. to_dict and from_dict carry a list to and from its labels and
 * text.
 */
#include "core/qubit/pauli/springs.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/container/coeffs/traits.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"
#include "core/utils/text.hpp"

namespace tolvane::qubit {

namespace {

// One parsed token: code is the letter's two-bit code and mode its position.
struct PauliToken {
  std::uint8_t code;
  std::uint16_t mode;
};

std::optional<PauliToken> read_token(std::string_view tok) {
  // Requiring two characters means the digits view below holds at least one character, so reading
  // its front is valid. "X+" still fails, because the digits are empty once the sign is removed.
  if (tok.size() < 2) return std::nullopt;
  std::uint8_t code = 0;
  switch (tok[0]) {
    case 'I':
      code = PauliMatrix::I;
      break;
    case 'X':
      code = PauliMatrix::X;
      break;
    case 'Y':
      code = PauliMatrix::Y;
      break;
    case 'Z':
      code = PauliMatrix::Z;
      break;
    default:
      return std::nullopt;
  }
  std::string_view digits = tok.substr(1);
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  // Leading zeros are allowed, so the bound is tested on the value as it
  // grows rather than on the digit count.
  std::uint32_t value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(ch - '0');
    // The bound is checked after each digit, so the value never exceeds 655359 and cannot wrap a
    // uint32. For example, "Z65536" fails on its last digit, while "X007" gives position 7.
    if (value > 0xFFFF) return std::nullopt;
  }
  return PauliToken{code, static_cast<std::uint16_t>(value)};
}

}  // namespace

// Runs in two passes: the first reads every token and returns on the first bad one, and the second
// stores them. A failed call therefore never leaves a half-stored string behind.
Status<std::string> PauliSprings::push_str(std::string_view text) {
  const std::vector<std::string_view> tokens = split_white_space(text);
  std::vector<PauliToken> read;
  read.reserve(tokens.size());
  for (std::string_view tok : tokens) {
    const std::optional<PauliToken> t = read_token(tok);
    if (!t) {
      std::string msg = "\"";
      msg.append(tok);
      msg.append("\" is not a valid Pauli matrix in a sparse string.");
      return err(std::move(msg));
    }
    read.push_back(*t);
  }
  for (const PauliToken& t : read) {
    // An identity stores no element, but note_mode still records its position.
    if (t.code == PauliMatrix::I)
      note_mode(t.mode);
    else
      push_elem(t.mode, t.code);
  }
  // This runs after every successful read, including one with no tokens.
  end_string();
  return {};
}

void append_pauli_spring(std::string& out, const SpringView<TwoBitVec>& spring) {
  for (std::size_t k = 0; k < spring.size(); ++k) {
    if (k != 0) out.push_back(' ');
    out.append(PauliMatrix::fmt(spring.code(k)));
    out.append(std::to_string(spring.mode(k)));
  }
}

std::string PauliSprings::fmt() const {
  return join_n(n_string(), ", ", [&](std::string& out, std::size_t s) { append_pauli_spring(out, get(s)); });
}

// Parts are joined with a blank, and the strings within each part with ", ".
std::string fmt_pauli_springs_parts(const SpringsParts<PauliSprings>& parts) {
  return join_n(parts.n_part(), " ", [&](std::string& out, std::size_t k) {
    out += join_n(parts.n_string(), ", ",
                  [&](std::string& part, std::size_t s) { append_pauli_spring(part, parts.get(k, s)); });
  });
}

// Row i must exist or the call aborts. A string index past the springs is returned as an error. An
// empty spring clears the row and gives phase 0.
Result<std::uint8_t, PauliParseError> set_cmpnt_from_spring(CmpntList& list, std::size_t i,
                                                            const PauliSprings& springs, std::size_t s) {
  check(i < list.len(), "Pauli string index past the list");
  if (s >= springs.n_string()) return err(OutOfBounds{s, springs.n_string(), IndexKind::String});
  const auto spring = springs.get(s);
  if (spring.empty()) {
    list.cmpnt_clear(i);
    return std::uint8_t{0};
  }
  std::size_t top = 0;
  for (std::size_t k = 0; k < spring.size(); ++k) top = std::max<std::size_t>(top, spring.mode(k));
  // The largest position is checked before the row is cleared, so a spring that is out of range
  // leaves row i unchanged.
  if (top >= list.n_qubit()) return err(OutOfBounds{top, list.n_qubit(), IndexKind::Mode});
  // Each letter is multiplied into whatever the row already holds at its position, so a repeated
  // position combines. For "X0 Y0", the X written first is then multiplied by Y.
  list.cmpnt_clear(i);
  std::uint8_t phase = 0;
  for (std::size_t k = 0; k < spring.size(); ++k) {
    const std::size_t q = spring.mode(k);
    const auto [ax, az] = pauli_bits(list.get_pauli(i, q));
    const auto [cx, cz] = pauli_bits(spring.code(k));
    // The letter product at one position: bits combine by exclusive-or, and
    // the one-position phase is 0, 1 or 3.
    phase = static_cast<std::uint8_t>(phase + pauli_product_phase_word(ax, az, cx, cz));
    list.set_pauli(i, q, pauli_code(ax != cx, az != cz));
  }
  return phase;
}

Result<PhasedCmpntList, PauliParseError> PhasedCmpntList::from_springs(Qubits qubits,
                                                                       const PauliSprings& springs) {
  // String s fills row s. The first failing string returns its error, and the partly built list is
  // discarded.
  PhasedCmpntList out(std::move(qubits));
  out.cmpnts.resize(springs.n_string());
  out.phases.resize(springs.n_string());
  for (std::size_t s = 0; s < springs.n_string(); ++s) {
    TOLVANE_TRY_ASSIGN(const std::uint8_t phase, set_cmpnt_from_spring(out.cmpnts, s, springs, s));
    out.phases.set(s, phase & 3);
  }
  return out;
}

PhasedCmpntList PhasedCmpntList::from_springs_default(const PauliSprings& springs) {
  // The register is sized to the highest position named plus one, or to zero qubits when no
  // position was named.
  const std::size_t n = springs.max_mode() ? std::size_t{*springs.max_mode()} + 1 : 0;
  auto r = from_springs(Qubits::Count{n}, springs);
  check(r.ok(), "a spring reached past its own largest position");
  return std::move(r).value();
}

Result<CmpntList, Unrepresentable> PhasedCmpntList::into_cmpnts() && {
  // The first nonzero phase decides the error, and later phases are not read.
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const std::uint8_t code = phases.get(i);
    if (code != 0) return err(AnyCoeff(ComplexSign{code}).to_unity().error());
  }
  return std::move(cmpnts);
}

PauliListDict to_dict(const CmpntList& list) {
  PauliListDict out{list.qubits().to_vec(), list.fmt()};
  // The text frame drops one final comma, so a last identity string (an
  // empty item) would not read back; one more comma keeps it.
  if (list.len() != 0 && list.cmpnt_to_string(list.len() - 1).empty()) out.cmpnts.push_back(',');
  return out;
}

// A label error is returned as it is, and a parse error is mapped into PauliDictError.
Result<CmpntList, PauliDictError> from_dict(std::vector<std::uint64_t> labels, std::string_view cmpnts) {
  TOLVANE_TRY_ASSIGN(Qubits qubits, Qubits::from_inds(std::move(labels)));
  return from_dict(std::move(qubits), cmpnts).map_error<PauliDictError>();
}

Result<CmpntList, PauliParseError> from_dict(Qubits qubits, std::string_view cmpnts) {
  TOLVANE_TRY_ASSIGN(PauliSprings springs, parse_pauli_springs(cmpnts));
  TOLVANE_TRY_ASSIGN(PhasedCmpntList list, PhasedCmpntList::from_springs(std::move(qubits), springs));
  // Only the rows are returned; the phase of each string's product is dropped.
  return std::move(list.cmpnts);
}

}  // namespace tolvane::qubit
