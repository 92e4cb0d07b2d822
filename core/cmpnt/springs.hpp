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

// Calls body(c, text) with the body of each component c in order, until it
// returns false or an error; the first error ends the walk.
template <class F>
Status<BadParse> for_each_body(std::string_view text, F&& body) {
  TOLVANE_TRY_ASSIGN(TopLevelSplitter splitter, check_brackets(text));
  for (std::size_t c = 0;; ++c) {
    TOLVANE_TRY_ASSIGN(std::optional<std::string_view> raw, splitter.next());
    if (!raw) return {};
    const std::string_view piece = trim(*raw);
    const std::optional<std::string_view> stripped = strip_parens(piece);
    if (!stripped) return err(ill_formed(piece));
    TOLVANE_TRY_ASSIGN(const bool go_on, body(c, *stripped));
    if (!go_on) return {};
  }
}

}  // namespace springs_detail

// Reads a list of one springs kind, only the first "*" part of each component.
template <class S, class R>
  requires SpringsReader<R, S>
Result<S, BadParse> parse_springs(std::string_view text, R reader) {
  S out;
  Status<BadParse> walked =
      springs_detail::for_each_body(text, [&](std::size_t, std::string_view body) -> Result<bool, BadParse> {
        TOLVANE_TRY(springs_detail::read_one(reader, out, body.substr(0, body.find('*'))));
        return true;
      });
  if (!walked.ok()) return err(std::move(walked).error());
  return out;
}

// Reads a text that must hold exactly one part: nullopt when it holds none
// (no component) or more than one (a "*" in some body). The read stops at
// the first "*", once the piece before it is read, so a text that is
// refused builds nothing for the parts that would follow.
template <class S, class R>
  requires SpringsReader<R, S>
Result<std::optional<S>, BadParse> parse_springs_one_part(std::string_view text, R reader) {
  S out;
  bool several = false;
  Status<BadParse> walked =
      springs_detail::for_each_body(text, [&](std::size_t, std::string_view body) -> Result<bool, BadParse> {
        const std::size_t star = body.find('*');
        TOLVANE_TRY(springs_detail::read_one(reader, out, body.substr(0, star)));
        several = star != std::string_view::npos;
        return !several;
      });
  if (!walked.ok()) return err(std::move(walked).error());
  if (several || out.n_string() == 0) return std::optional<S>();
  return std::optional<S>(std::move(out));
}

// The "*" parts of a springs text: string c of part k is the k-th "*" piece
// of component c, empty where component c has fewer pieces, so every part
// holds one string per component. A part stores only the pieces that the
// components have, each with its component; the empty strings that pad it
// are implicit. A text of many parts and many components therefore takes
// memory in proportion to its length, not to the product of the two counts.
template <class S>
class SpringsParts {
 public:
  using codes_type = typename S::codes_type;

  std::size_t n_part() const noexcept { return parts_.size(); }
  // The number of strings of every part: the number of components.
  std::size_t n_string() const noexcept { return n_cmpnt_; }
  // The pieces that part k stores, and so its recorded highest index.
  const S& stored(std::size_t k) const {
    check(k < parts_.size(), "Springs part index past the parts");
    return parts_[k].stored;
  }

  // String i of part k.
  SpringView<codes_type> get(std::size_t k, std::size_t i) const {
    const S& s = stored(k);
    check(i < n_cmpnt_, "Index out of bounds");
    // A part that every component reaches stores all of its strings.
    if (s.n_string() == n_cmpnt_) return s.get(i);
    const std::vector<std::size_t>& cmpnts = parts_[k].cmpnts;
    const auto at = std::lower_bound(cmpnts.begin(), cmpnts.end(), i);
    if (at == cmpnts.end() || *at != i) return SpringView<codes_type>{&s, 0, 0};
    return s.get(static_cast<std::size_t>(at - cmpnts.begin()));
  }

  // Reads `text` as string `cmpnt` of part k. Components come in ascending
  // order, and part k exists once part k - 1 does.
  template <class R>
    requires SpringsReader<R, S>
  Status<BadParse> read_piece(std::size_t k, std::size_t cmpnt, std::string_view text, R& reader) {
    check(k <= parts_.size(), "Springs part read before the part ahead of it");
    if (k == parts_.size()) parts_.emplace_back();
    Part& part = parts_[k];
    check(part.cmpnts.empty() || part.cmpnts.back() < cmpnt, "Springs pieces read out of order");
    TOLVANE_TRY(springs_detail::read_one(reader, part.stored, text));
    part.cmpnts.push_back(cmpnt);
    n_cmpnt_ = std::max(n_cmpnt_, cmpnt + 1);
    return {};
  }

 private:
  struct Part {
    S stored;
    std::vector<std::size_t> cmpnts;  // the component of each stored string, ascending
  };
  std::vector<Part> parts_;
  std::size_t n_cmpnt_ = 0;
};

// Reads a text of springs parts. An empty text gives no parts.
template <class S, class R>
  requires SpringsReader<R, S>
Result<SpringsParts<S>, BadParse> parse_springs_parts(std::string_view text, R reader) {
  SpringsParts<S> out;
  Status<BadParse> walked = springs_detail::for_each_body(
      text, [&](std::size_t c, std::string_view body) -> Result<bool, BadParse> {
        for (std::size_t k = 0;; ++k) {
          const std::size_t star = body.find('*');
          TOLVANE_TRY(out.read_piece(k, c, body.substr(0, star), reader));
          if (star == std::string_view::npos) return true;
          body.remove_prefix(star + 1);
        }
      });
  if (!walked.ok()) return err(std::move(walked).error());
  return out;
}

}  // namespace tolvane
