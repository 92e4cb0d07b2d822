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
