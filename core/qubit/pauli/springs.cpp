#include "core/qubit/pauli/springs.hpp"

#include <cstdint>
#include <optional>

#include "core/qubit/pauli/cmpnt_major/encoding.hpp"
#include "core/utils/text.hpp"

namespace tolvane {

namespace {

struct PauliToken {
  std::uint8_t code;
  std::uint16_t mode;
};

std::optional<PauliToken> read_token(std::string_view tok) {
  if (tok.size() < 2) return std::nullopt;
  std::uint8_t code = 0;
  switch (tok[0]) {
    case 'I': code = PauliMatrix::I; break;
    case 'X': code = PauliMatrix::X; break;
    case 'Y': code = PauliMatrix::Y; break;
    case 'Z': code = PauliMatrix::Z; break;
    default: return std::nullopt;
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
    if (value > 0xFFFF) return std::nullopt;
  }
  return PauliToken{code, static_cast<std::uint16_t>(value)};
}

}  // namespace

Status<std::string> pauli_springs_push_str(PauliSprings& springs, std::string_view text) {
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
    if (t.code == PauliMatrix::I)
      springs.note_mode(t.mode);
    else
      springs.push_elem(t.mode, t.code);
  }
  springs.end_string();
  return {};
}

std::string fmt_pauli_springs(const PauliSprings& springs) {
  return join_n(springs.n_string(), ", ", [&](std::string& out, std::size_t s) {
    const auto view = springs.get(s);
    for (std::size_t k = 0; k < view.size(); ++k) {
      if (k != 0) out.push_back(' ');
      out.append(PauliMatrix::fmt(view.code(k)));
      out.append(std::to_string(view.mode(k)));
    }
  });
}

}  // namespace tolvane
