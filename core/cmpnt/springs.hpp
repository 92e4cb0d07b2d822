#pragma once

// Sparse strings ("springs"): lists of strings that store only their
// non-trivial elements, each a 16-bit index with a small code, and the text
// frame from which every kind of springs list is read. The frame splits a text
// into components, strips an optional "(coefficient, body)" tuple and cuts a
// body into "*" parts; the grammar of the elements inside one part is supplied
// by the kind (Pauli letters, ladder operators, state values) as a reader.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/container/two_bit_vec.hpp"
#include "core/errors.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"
#include "core/utils/text.hpp"

namespace tolvane {

namespace springs_detail {

inline void push_code(TwoBitVec& codes, std::uint8_t code) { codes.push(code); }
inline void push_code(BitVec& codes, std::uint8_t code) { codes.push(code != 0); }
inline void push_code(std::vector<std::uint8_t>& codes, std::uint8_t code) { codes.push_back(code); }

inline std::uint8_t get_code(const TwoBitVec& codes, std::size_t j) { return codes.get(j); }
inline std::uint8_t get_code(const BitVec& codes, std::size_t j) { return codes.get(j) ? 1 : 0; }
inline std::uint8_t get_code(const std::vector<std::uint8_t>& codes, std::size_t j) {
  check(j < codes.size(), "Springs code index past the end");
  return codes[j];
}

}  // namespace springs_detail

template <class Codes>
class Springs;

// One string of a springs list: its elements are begin..end of the list's
// flat arrays.
template <class Codes>
struct SpringView {
  const Springs<Codes>* springs = nullptr;
  std::size_t begin = 0;
  std::size_t end = 0;

  std::size_t size() const noexcept { return end - begin; }
  bool empty() const noexcept { return begin == end; }
  // Index and code of element k of this string, k below size().
  std::uint16_t mode(std::size_t k) const { return springs->modes()[checked(k)]; }
  std::uint8_t code(std::size_t k) const { return springs_detail::get_code(springs->codes(), checked(k)); }

 private:
  std::size_t checked(std::size_t k) const {
    check(k < size(), "Springs element index past the string");
    return begin + k;
  }
};

// A list of sparse strings. `Codes` holds one code per element: TwoBitVec for
// Pauli letters, BitVec for creation flags, a byte array for state values.
// Elements of all strings share the flat arrays; `ends` holds cumulative end
// offsets so string i is found in constant time.
//
// The record is only grown through push_elem / note_mode / end_string, which
// keeps the offsets monotone, the codes parallel to the indices and every
// stored index at or below max_mode.
template <class Codes>
class Springs {
 public:
  using codes_type = Codes;

  Springs() = default;

  const std::vector<std::uint16_t>& modes() const noexcept { return modes_; }
  const std::vector<std::size_t>& ends() const noexcept { return ends_; }
  std::optional<std::uint16_t> max_mode() const noexcept { return max_mode_; }
  const Codes& codes() const noexcept { return codes_; }

  std::size_t n_string() const noexcept { return ends_.size(); }
  std::size_t n_elem() const noexcept { return modes_.size(); }

  // Element range of string i.
  SpringView<Codes> get(std::size_t i) const {
    check(i < ends_.size(), "Index out of bounds");
    return SpringView<Codes>{this, i == 0 ? 0 : ends_[i - 1], ends_[i]};
  }

  // Appends one element to the open string and folds its index into max_mode.
  void push_elem(std::uint16_t mode, std::uint8_t code) {
    modes_.push_back(mode);
    springs_detail::push_code(codes_, code);
    note_mode(mode);
  }
  // Records an index that stores no element (an identity letter, a zero value).
  void note_mode(std::uint16_t mode) noexcept {
    if (!max_mode_ || *max_mode_ < mode) max_mode_ = mode;
  }
  // Closes the open string.
  void end_string() { ends_.push_back(modes_.size()); }

  // Ladder-operator strings: (mode, is_creation) per element, in order.
  std::vector<std::pair<std::size_t, bool>> cmpnt_pairs(std::size_t i) const
    requires std::same_as<Codes, BitVec>
  {
    const SpringView<Codes> s = get(i);
    std::vector<std::pair<std::size_t, bool>> out;
    out.reserve(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) out.emplace_back(s.mode(k), s.code(k) != 0);
    return out;
  }
  // Ladder-operator strings: the modes and the creation flags as two lists.
  void cmpnt_unzip_into(std::size_t i, std::vector<std::size_t>& modes, std::vector<bool>& flags) const
    requires std::same_as<Codes, BitVec>
  {
    const SpringView<Codes> s = get(i);
    modes.reserve(modes.size() + s.size());
    flags.reserve(flags.size() + s.size());
    for (std::size_t k = 0; k < s.size(); ++k) {
      modes.push_back(s.mode(k));
      flags.push_back(s.code(k) != 0);
    }
  }
  std::pair<std::vector<std::size_t>, std::vector<bool>> cmpnt_unzip(std::size_t i) const
    requires std::same_as<Codes, BitVec>
  {
    std::pair<std::vector<std::size_t>, std::vector<bool>> out;
    cmpnt_unzip_into(i, out.first, out.second);
    return out;
  }

 private:
  std::vector<std::uint16_t> modes_;
  std::vector<std::size_t> ends_;
  std::optional<std::uint16_t> max_mode_;
  Codes codes_;
};

// ---------------------------------------------------------------------------
// Text frame

// Splits a text into pieces at the commas outside (), [] and {}.
class TopLevelSplitter {
 public:
  explicit TopLevelSplitter(std::string_view text) : text_(text) {}

  // The next piece, nullopt at the end, or "Mismatched brackets.".
  Result<std::optional<std::string_view>, BadParse> next();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<char> open_;
};

// Trims the text and checks every bracket of it before anything is read, so
// that a bracket error is reported ahead of any error in a component.
Result<TopLevelSplitter, BadParse> check_brackets(std::string_view text);

// The body of one component: the trimmed piece itself, or for a piece
// written "(coefficient, body)" the text after the first comma once the
// enclosing parentheses are gone. nullopt for a parenthesised piece with no
// comma.
std::optional<std::string_view> strip_parens(std::string_view piece);

// "\"{piece}\" is ill-formed"
BadParse ill_formed(std::string_view piece);

// An element reader appends exactly one string to a part from the text of one
// "*" part and returns a Result whose error is a BadParse or its message.
template <class R, class S>
concept SpringsReader = requires(R& reader, S& part, std::string_view text) {
  { reader(part, text).ok() } -> std::convertible_to<bool>;
  requires std::constructible_from<BadParse, decltype(std::move(reader(part, text)).error())>;
};

namespace springs_detail {

template <class S, class R>
Status<BadParse> read_one(R& reader, S& part, std::string_view text) {
  const std::size_t before = part.n_string();
  auto r = reader(part, text);
  if (!r.ok()) return err(BadParse(std::move(r).error()));
  check(part.n_string() == before + 1, "A springs reader must append exactly one string");
  return {};
}

}  // namespace springs_detail

// Reads a list of one springs kind, only the first "*" part of each component.
template <class S, class R>
  requires SpringsReader<R, S>
Result<S, BadParse> parse_springs(std::string_view text, R reader) {
  TOLVANE_TRY_ASSIGN(TopLevelSplitter splitter, check_brackets(text));
  S out;
  for (;;) {
    TOLVANE_TRY_ASSIGN(std::optional<std::string_view> raw, splitter.next());
    if (!raw) break;
    const std::string_view piece = trim(*raw);
    const std::optional<std::string_view> body = strip_parens(piece);
    if (!body) return err(ill_formed(piece));
    TOLVANE_TRY(springs_detail::read_one(reader, out, body->substr(0, body->find('*'))));
  }
  return out;
}

// Reads a list of springs parts: string c of part k is the k-th "*" part of
// component c, empty where component c has fewer parts. An empty text gives
// no parts.
template <class S, class R>
  requires SpringsReader<R, S>
Result<std::vector<S>, BadParse> parse_springs_parts(std::string_view text, R reader) {
  TOLVANE_TRY_ASSIGN(TopLevelSplitter splitter, check_brackets(text));
  std::vector<S> parts;
  std::size_t n_cmpnt = 0;
  const auto pad = [](S& part, std::size_t n) {
    while (part.n_string() < n) part.end_string();
  };
  for (;; ++n_cmpnt) {
    TOLVANE_TRY_ASSIGN(std::optional<std::string_view> raw, splitter.next());
    if (!raw) break;
    const std::string_view piece = trim(*raw);
    const std::optional<std::string_view> body = strip_parens(piece);
    if (!body) return err(ill_formed(piece));
    std::string_view rest = *body;
    for (std::size_t k = 0;; ++k) {
      const std::size_t star = rest.find('*');
      const std::string_view sub = rest.substr(0, star);
      if (parts.size() <= k) parts.resize(k + 1);
      pad(parts[k], n_cmpnt);
      TOLVANE_TRY(springs_detail::read_one(reader, parts[k], sub));
      if (star == std::string_view::npos) break;
      rest.remove_prefix(star + 1);
    }
  }
  for (S& part : parts) pad(part, n_cmpnt);
  return parts;
}

}  // namespace tolvane
