// Basis-state texts ("[1, 0, 1], [0, 1]"): the binary springs reader behind
// BinarySprings, whose printed form must read back as the same value (the
// largest position named included), and the single-string reader with every
// byte value allowed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cmpnt/state_springs.hpp"
#include "fuzz/harness.hpp"

namespace {

using namespace tolvane;
using fuzz::expect;
using fuzz::quoted;

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);

  const auto parts = parse_state_springs_parts(text);
  if (parts.ok()) {
    for (const StateSprings& p : *parts) {
      // A part of no strings has no text that reads as one part.
      if (p.n_string() == 0) continue;
      const std::string printed = StateSprings::fmt(p);
      const auto back = parse_state_springs_parts(printed);
      expect(back.ok() && back->size() == 1, "the printed form of binary springs does not read back as one part",
             [&] { return quoted(text) + " prints as " + quoted(printed); });
      expect(fuzz::same_springs(back->front(), p), "the printed form of binary springs reads back as another value",
             [&] { return quoted(text) + " prints as " + quoted(printed); });
    }
  }

  StateSprings wide;
  if (StateSprings::push_str(wide, text, 255).ok()) {
    const std::string printed = StateSprings::fmt_cmpnt(wide, 0);
    StateSprings back;
    const auto r = StateSprings::push_str(back, printed, 255);
    expect(r.ok() && fuzz::same_springs(back, wide), "the printed form of a state string reads back as another value",
           [&] { return quoted(text) + " prints as " + quoted(printed); });
  }
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
