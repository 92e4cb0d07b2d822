#include "core/cmpnt/state_springs.hpp"

#include <limits>
#include <optional>
#include <string>

#include "core/container/bit_matrix.hpp"
#include "core/utils/text.hpp"

namespace tolvane {

namespace {

// Positions are stored in 16 bits, so a string can name at most this many.
constexpr std::size_t kMaxPositions = std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1;

// An optional "+" and one or more decimal digits worth at most 255.
std::optional<std::uint8_t> parse_value(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char ch : piece) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(ch - '0');
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

BadParse bad_setting(std::string_view piece) {
  std::string msg = "State setting \"";
  msg.append(piece);
  msg.append("\" is unparsable or out of bounds.");
  return BadParse(std::move(msg));
}

// Calls f(k, trimmed piece k) for the comma-separated pieces of `inner` until
// f returns false.
template <class F>
void for_each_piece(std::string_view inner, F&& f) {
  for (std::size_t k = 0;; ++k) {
    const std::size_t comma = inner.find(',');
    if (!f(k, trim(inner.substr(0, comma)))) return;
    if (comma == std::string_view::npos) return;
    inner.remove_prefix(comma + 1);
  }
}

}  // namespace

Status<BadParse> StateSprings::push_str(StateSprings& springs, std::string_view text, std::uint8_t largest) {
  text = trim(text);
  if (text.size() < 2 || text.front() != '[' || text.back() != ']')
    return err(BadParse("State string should be between square brackets."));
  std::string_view inner = trim(text.substr(1, text.size() - 2));
  if (inner.empty()) {
    springs.end_string();
    return {};
  }
  if (inner.back() == ',') inner.remove_suffix(1);

  std::optional<BadParse> failure;
  for_each_piece(inner, [&](std::size_t k, std::string_view piece) {
    const std::optional<std::uint8_t> v = parse_value(piece);
    if (k >= kMaxPositions || !v || *v > largest) {
      failure = bad_setting(piece);
      return false;
    }
    return true;
  });
  if (failure) return err(std::move(*failure));

  for_each_piece(inner, [&](std::size_t k, std::string_view piece) {
    const std::uint16_t pos = static_cast<std::uint16_t>(k);
    const std::uint8_t v = *parse_value(piece);
    if (v != 0)
      springs.push_elem(pos, v);
    else
      springs.note_mode(pos);
    return true;
  });
  springs.end_string();
  return {};
}

Status<BadParse> StateSprings::push_binary_str(StateSprings& springs, std::string_view text) {
  return push_str(springs, text, 1);
}

namespace {

// The last position that string i stores, if any (elements are stored in
// increasing position).
std::optional<std::uint16_t> last_stored(const StateSprings& springs, std::size_t i) {
  const SpringView<StateSprings::codes_type> s = springs.get(i);
  if (s.empty()) return std::nullopt;
  return s.mode(s.size() - 1);
}

// "[v0, ..., v(width - 1)]": the values of string i at positions below
// `width`, which reaches past every stored position.
void append_state(std::string& out, const StateSprings& springs, std::size_t i, std::size_t width) {
  const SpringView<StateSprings::codes_type> s = springs.get(i);
  out += '[';
  std::size_t k = 0;
  for (std::size_t p = 0; p < width; ++p) {
    if (p > 0) out += ", ";
    if (k < s.size() && s.mode(k) == p) {
      out += std::to_string(s.code(k));
      ++k;
    } else {
      out += '0';
    }
  }
  check(k == s.size(), "State springs position out of order or past the width written");
  out += ']';
}

}  // namespace

std::string StateSprings::fmt_cmpnt(const StateSprings& springs, std::size_t i) {
  const std::optional<std::uint16_t> max_mode = springs.max_mode();
  std::string out;
  append_state(out, springs, i, max_mode ? std::size_t{*max_mode} + 1 : 0);
  return out;
}

// Padding every string to the widest position would make the text grow as
// strings times width. Each string is written to its last stored position;
// the one that reaches furthest (the first of them) also carries max_mode,
// so the text still reads back with the same maximum.
std::string StateSprings::fmt(const StateSprings& springs) {
  const std::size_t n = springs.n_string();
  std::size_t carrier = 0;
  std::optional<std::uint16_t> furthest;
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<std::uint16_t> last = last_stored(springs, i);
    if (last && (!furthest || *last > *furthest)) {
      furthest = last;
      carrier = i;
    }
  }
  const std::optional<std::uint16_t> max_mode = springs.max_mode();
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += ", ";
    const std::optional<std::uint16_t> last = i == carrier ? max_mode : last_stored(springs, i);
    append_state(out, springs, i, last ? std::size_t{*last} + 1 : 0);
  }
  return out;
}

Status<OutOfBounds> set_row_from_spring(BitMatrix& matrix, std::size_t row, const StateSprings& springs,
                                        std::size_t i) {
  check(row < matrix.n_row(), "state row index past the rows");
  if (i >= springs.n_string()) return err(OutOfBounds{i, springs.n_string(), IndexKind::String});
  const SpringView<StateSprings::codes_type> s = springs.get(i);
  // Every position is checked before the row is cleared: a refused string
  // leaves the row as it was.
  const std::size_t n = matrix.n_bit();
  for (std::size_t k = 0; k < s.size(); ++k)
    if (s.mode(k) >= n) return err(OutOfBounds{s.mode(k), n, IndexKind::Bit});
  matrix.cmpnt_clear(row);
  const auto words = matrix.row_mut(row);
  for (std::size_t k = 0; k < s.size(); ++k) {
    const std::size_t p = s.mode(k);
    const std::uint64_t bit = std::uint64_t{1} << (p % 64);
    words[p / 64] = s.code(k) != 0 ? (words[p / 64] | bit) : (words[p / 64] & ~bit);
  }
  return {};
}

Result<std::optional<StateSprings>, BadParse> parse_state_springs_one_part(std::string_view text) {
  return parse_springs_one_part<StateSprings>(text, &StateSprings::push_binary_str);
}

}  // namespace tolvane
