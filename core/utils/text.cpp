/*
 * Finds Unicode white space in UTF-8 text by decoding one character at a time, either forward from
 * a position or backward from an end, and builds trimming and splitting on those two probes. A
 * malformed, truncated or overlong sequence never counts as white space, so such bytes stay inside
 * tokens instead of being trimmed away. It also writes the debug-quoted form used inside abort
 * messages.
 */
#include "core/utils/text.hpp"

#include <cstdio>

namespace tolvane {

namespace {

bool is_white_space_code_point(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

unsigned char byte_at(std::string_view t, std::size_t i) noexcept { return static_cast<unsigned char>(t[i]); }

// Decodes the well-formed UTF-8 sequence at pos; returns its length, 0 if the
// bytes there are not a complete sequence.
std::size_t decode(std::string_view t, std::size_t pos, char32_t& cp) noexcept {
  const unsigned char b0 = byte_at(t, pos);
  std::size_t len;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is refused, so no byte past the view is read.
  if (pos + len > t.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char b = byte_at(t, pos + k);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // An overlong form is not a character: C0 A0 must not pass for U+0020.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // For example, E0 80 A0 decodes to 0x20 with len 3, which is below 0x800, so 0 is returned.
  if (cp < kMin[len]) return 0;
  return len;
}

}  // namespace

std::size_t white_space_len(std::string_view text, std::size_t pos) noexcept {
  if (pos >= text.size()) return 0;
  char32_t cp = 0;
  const std::size_t len = decode(text, pos, cp);
  return (len != 0 && is_white_space_code_point(cp)) ? len : 0;
}

std::size_t white_space_len_before(std::string_view text, std::size_t end) noexcept {
  // White-space characters are at most three bytes long in UTF-8.
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    const unsigned char b = byte_at(text, end - len);
    if ((b & 0xC0) == 0x80) continue;  // continuation byte: look further back
    // The first lead byte found decides the answer: a character must start there and end exactly
    // at `end`, or the result is 0. For example, U+3000 (E3 80 80) just before `end` gives 3.
    return white_space_len(text, end - len) == len ? len : 0;
  }
  return 0;
}

std::string_view trim_start(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (std::size_t n = white_space_len(text, pos)) pos += n;
  return text.substr(pos);
}

std::string_view trim_end(std::string_view text) noexcept {
  std::size_t end = text.size();
  while (std::size_t n = white_space_len_before(text, end)) end -= n;
  return text.substr(0, end);
}

// trim_end runs on the view already trimmed at its start.
std::string_view trim(std::string_view text) noexcept { return trim_end(trim_start(text)); }

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (std::size_t n = white_space_len(text, pos)) pos += n;
    if (pos >= text.size()) break;
    const std::size_t start = pos;
    while (pos < text.size() && white_space_len(text, pos) == 0) ++pos;
    out.push_back(text.substr(start, pos - start));
  }
  return out;
}

void append_debug_quoted(std::string& out, std::string_view s) {
  out += '"';
  for (const char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace tolvane
