/*
 * Converts between FermionSprings and their sparse text form. read_token turns one token into a
 * mode and a creation flag. push_str checks every token of a string before it appends any element,
 * and fmt writes each stored string back in the same notation.
 */
#include "core/fermion/operator/normal/springs.hpp"

#include <cstdint>
#include <optional>

#include "core/utils/text.hpp"

namespace tolvane::fermion {

namespace {

struct LadderToken {
  std::uint16_t mode;
  bool is_creation;
};

std::optional<LadderToken> read_token(std::string_view tok) {
  if (tok.size() < 2 || tok.front() != 'F') return std::nullopt;
  std::string_view digits = tok.substr(1);
  // The size test above ensures digits is not empty here. A lone "F^" passes it, but it leaves no
  // digits once the '^' is removed, so the next test rejects it.
  const bool is_creation = digits.back() == '^';
  if (is_creation) digits.remove_suffix(1);
  if (digits.empty()) return std::nullopt;
  // Leading zeros are allowed, so the bound is tested on the value as it
  // grows: no digit count wraps it.
  std::uint32_t value = 0;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(ch - '0');
    // For example, "F65536" reaches 65536 at its last digit and is refused, while "F065535" gives
    // mode 65535.
    if (value > 0xFFFF) return std::nullopt;
  }
  return LadderToken{static_cast<std::uint16_t>(value), is_creation};
}

}  // namespace

Status<BadParse> FermionSprings::push_str(std::string_view text) {
  const std::vector<std::string_view> tokens = split_white_space(text);
  std::vector<LadderToken> read;
  read.reserve(tokens.size());
  for (const std::string_view tok : tokens) {
    const std::optional<LadderToken> t = read_token(tok);
    if (!t) {
      std::string msg = "\"";
      msg.append(tok);
      msg.append("\" is not a valid fermionic ladder operator in a sparse string.");
      return err(BadParse(std::move(msg)));
    }
    read.push_back(*t);
  }
  // Creation is stored as code 1 and annihilation as 0. A text with no tokens pushes no elements,
  // but end_string still runs.
  for (const LadderToken& t : read) push_elem(t.mode, t.is_creation ? 1 : 0);
  end_string();
  return {};
}

std::string FermionSprings::fmt() const {
  // Each string index gets its own piece. For example, the strings [F0^ F3] and [F1] give "F0^ F3,
  // F1".
  return join_n(n_string(), ", ", [&](std::string& out, std::size_t s) {
    const auto view = get(s);
    for (std::size_t k = 0; k < view.size(); ++k) {
      if (k != 0) out.push_back(' ');
      out.push_back('F');
      out.append(std::to_string(view.mode(k)));
      // Any nonzero code prints as a creator.
      if (view.code(k) != 0) out.push_back('^');
    }
  });
}

}  // namespace tolvane::fermion
