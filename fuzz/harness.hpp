#pragma once

// What every fuzz harness shares. A harness is one file fuzz/fuzz_<name>.cpp
// that defines LLVMFuzzerTestOneInput through TOLVANE_FUZZ_TARGET; its seeds
// and past findings go in fuzz/corpus/<name>/. CMake and scripts/fuzz find
// both by their names.
//
// A finding is anything outside input must not cause: an abort of the call
// (the core refuses outside input with error values, never with Abort), a
// broken round trip, or a reader that contradicts another. It is reported
// on stderr and ends the process with abort(), which libFuzzer records as a
// crash with its input and the replay driver turns into a failed test.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/cmpnt/springs.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"
#include "core/utils/text.hpp"

namespace tolvane::fuzz {

[[noreturn]] inline void finding(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "\nfuzz finding: %.*s\n  %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// `detail()` is only built when the check fails.
template <class Detail>
void expect(bool cond, std::string_view what, Detail&& detail) {
  if (!cond) [[unlikely]]
    finding(what, std::string(detail()));
}

// A text as a debug form, cut after a few hundred bytes.
inline std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 300;
  std::string out;
  append_debug_quoted(out, text.substr(0, kShown));
  if (text.size() > kShown) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Reads a structured input front to back; past the end every field is 0.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Eight bytes, little-endian.
  std::uint64_t word() {
    std::uint64_t v = 0;
    for (unsigned k = 0; k < 8; ++k) v |= std::uint64_t{byte()} << (8 * k);
    return v;
  }
  // Everything not read yet, as text.
  std::string_view rest() {
    const std::string_view r = as_text(data_ + pos_, size_ - pos_);
    pos_ = size_;
    return r;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Bit-identical, or both NaN (whose payload no text keeps).
inline bool same_double(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Two springs lists hold the same strings, element for element, and the same
// largest position.
template <class Codes>
bool same_springs(const Springs<Codes>& a, const Springs<Codes>& b) {
  return a.modes() == b.modes() && a.ends() == b.ends() && a.codes() == b.codes() && a.max_mode() == b.max_mode();
}

// The strings up to the last, as a printed form reads them back: it keeps
// every element but, since a trailing comma adds no component, a last string
// that is empty prints as nothing. Read back it names only the positions of
// stored elements, which `parse` (text -> Result<S, BadParse>) must give
// back, and it prints again the same.
template <class S, class Parse>
void check_printed_form(const S& s, Parse parse, std::string_view kind) {
  const std::string text = s.fmt();
  const auto back = parse(text);
  const std::string what(kind);
  expect(back.ok(), "the printed form of " + what + " does not read back",
         [&] { return quoted(text) + ": " + back.error().debug(); });
  const std::size_t n = s.n_string();
  const bool last_empty = n != 0 && s.get(n - 1).empty();
  const std::size_t kept = last_empty ? n - 1 : n;
  std::optional<std::uint16_t> top;
  for (const std::uint16_t m : s.modes())
    if (!top || *top < m) top = m;
  bool same = back->n_string() == kept && back->modes() == s.modes() && back->codes() == s.codes() &&
              back->max_mode() == top;
  for (std::size_t i = 0; same && i < kept; ++i) same = back->ends()[i] == s.ends()[i];
  expect(same, "the printed form of " + what + " reads back as other strings",
         [&] { return quoted(text) + " reads back as " + quoted(back->fmt()); });
  if (!last_empty)
    expect(back->fmt() == text, "the printed form of " + what + " is not stable",
           [&] { return quoted(text) + " prints again as " + quoted(back->fmt()); });
}

// String i of part k of a parts reading, checked against a springs list.
template <class S>
bool same_strings(const SpringsParts<S>& parts, std::size_t k, const S& s) {
  if (parts.n_string() != s.n_string()) return false;
  for (std::size_t i = 0; i < s.n_string(); ++i) {
    const auto a = parts.get(k, i);
    const auto b = s.get(i);
    if (a.size() != b.size()) return false;
    for (std::size_t e = 0; e < a.size(); ++e)
      if (a.mode(e) != b.mode(e) || a.code(e) != b.code(e)) return false;
  }
  return true;
}

// Every string of every part is one lookup; hostile texts of many parts over
// many components are only walked up to this many strings.
constexpr std::size_t kWalkBudget = std::size_t{1} << 16;

// The three readings of one springs text against each other: the first "*"
// part of each component (the dict form), exactly one part (the springs
// classes) and every part. The one-part reader stops at the first "*", so
// it may succeed where the others fail, never the other way round; what it
// reads is what they read.
template <class S>
void check_readings(std::string_view text, const Result<S, BadParse>& first,
                    const Result<std::optional<S>, BadParse>& single, const Result<SpringsParts<S>, BadParse>& parts) {
  if (!single.ok())
    expect(!first.ok() && first.error() == single.error(),
           "the one-part reader fails where the first-part reader does not",
           [&] { return quoted(text) + ": " + single.error().debug(); });
  if (single.ok() && *single) {
    expect(first.ok() && same_springs(**single, *first), "the one-part reading differs from the first parts",
           [&] { return quoted(text); });
    expect(parts.ok() && parts->n_part() == 1, "a text of one part reads as another number of parts",
           [&] { return quoted(text); });
  }
  if (!parts.ok()) return;
  expect(first.ok(), "the parts reader reads a text that the first-part reader refuses",
         [&] { return quoted(text) + ": " + first.error().debug(); });
  if (parts->n_part() == 0) {
    expect(first->n_string() == 0, "no part read, but strings", [&] { return quoted(text); });
    return;
  }
  expect(same_springs(parts->stored(0), *first) && same_strings(*parts, 0, *first),
         "part 0 differs from the first-part reading", [&] { return quoted(text); });
  if (single.ok() && !*single)
    expect(parts->n_part() != 1, "a text of one part is refused as not one part", [&] { return quoted(text); });
  if (parts->n_part() * parts->n_string() > kWalkBudget) return;
  for (std::size_t k = 1; k < parts->n_part(); ++k) {
    std::size_t n_elem = 0;
    for (std::size_t i = 0; i < parts->n_string(); ++i) n_elem += parts->get(k, i).size();
    expect(n_elem == parts->stored(k).n_elem(), "the strings of a part do not hold its stored elements",
           [&] { return quoted(text) + " part " + std::to_string(k); });
  }
}

// Runs `body` on one input; an Abort that escapes is a finding.
template <class Body>
int guarded(Body&& body) {
  try {
    body();
  } catch (const Abort& a) {
    finding("a call aborted on outside input", a.message());
  }
  return 0;
}

}  // namespace tolvane::fuzz

// Defines the harness entry point; the body sees `data` and `size`.
#define TOLVANE_FUZZ_TARGET(body)                                                      \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return ::tolvane::fuzz::guarded([&] { body(data, size); });                        \
  }
