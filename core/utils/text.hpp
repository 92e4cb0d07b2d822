#pragma once

// Text helpers: Unicode white space, trimming and splitting, joining, debug
// quoting.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Byte length of the Unicode White_Space character starting at text[pos], or
// 0 when there is none. Text is UTF-8; White_Space is U+0009-000D, U+0020,
// U+0085, U+00A0, U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000.
std::size_t white_space_len(std::string_view text, std::size_t pos) noexcept;

// Byte length of the White_Space character ending just before text[end], or 0.
std::size_t white_space_len_before(std::string_view text, std::size_t end) noexcept;

std::string_view trim(std::string_view text) noexcept;
std::string_view trim_start(std::string_view text) noexcept;
std::string_view trim_end(std::string_view text) noexcept;

// The maximal runs of non-white-space characters, in order.
std::vector<std::string_view> split_white_space(std::string_view text);

// Appends `s` between double quotes with the escapes of a debug form (\", \\,
// \n, \r, \t, \0, \u{..} for other control bytes), so that a quoted text
// inside an abort message cannot be mistaken for its frame.
void append_debug_quoted(std::string& out, std::string_view s);

// Writes the first item, then `sep` and the item for each further one.
template <class Range, class Fmt>
std::string join(const Range& items, std::string_view sep, Fmt&& fmt) {
  std::string out;
  bool first = true;
  for (const auto& item : items) {
    if (!first) out.append(sep);
    first = false;
    fmt(out, item);
  }
  return out;
}

// Joins indices 0..n-1; `fmt(out, i)` appends the text of item i. The
// separators alone take (n - 1) x sep bytes, reserved first: a text that no
// string can hold fails at once (std::length_error), before any item is
// written, instead of after growing to the memory's end.
template <class Fmt>
std::string join_n(std::size_t n, std::string_view sep, Fmt&& fmt) {
  std::string out;
  if (n > 1) {
    std::size_t seps = 0;
    if (__builtin_mul_overflow(n - 1, sep.size(), &seps)) throw std::length_error("joined text too long");
    out.reserve(seps);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (i != 0) out.append(sep);
    fmt(out, i);
  }
  return out;
}

}  // namespace tolvane
