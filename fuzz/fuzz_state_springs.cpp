// Basis-state texts ("[1, 0, 1], [0, 1]"): the one-part reader behind
// BinarySprings, whose printed form must read back as the same value (the
// largest position named included), the parts reader, and the single-string
// reader with every byte value allowed. The printed form stays in proportion
// to the text read.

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

  // BinarySprings reads exactly one part; its printed form reads back as the
  // same value.
  const auto one = parse_state_springs_one_part(text);
  const auto parts = parse_springs_parts<StateSprings>(text, &StateSprings::push_binary_str);
  if (one.ok() && *one) {
    const StateSprings& value = **one;
    expect(parts.ok() && parts->n_part() == 1 && fuzz::same_springs(parts->stored(0), value),
           "the parts reading of a one-part text differs", [&] { return quoted(text); });
    const std::string printed = StateSprings::fmt(value);
    const auto back = parse_state_springs_one_part(printed);
    expect(back.ok() && *back, "the printed form of binary springs does not read back as one part",
           [&] { return quoted(text) + " prints as " + quoted(printed); });
    expect(fuzz::same_springs(**back, value),
           "the printed form of binary springs reads back as another value",
           [&] { return quoted(text) + " prints as " + quoted(printed); });
    // A string of w values takes at least 2w + 1 bytes to write and prints in
    // 3w, and only one string is widened (to what another string named).
    expect(printed.size() <= 3 * text.size(),
           "the printed form of binary springs is out of proportion to its text",
           [&] { return quoted(text) + " prints in " + std::to_string(printed.size()) + " bytes"; });
  } else if (parts.ok()) {
    expect(parts->n_part() != 1, "a text of one part is refused as not one part",
           [&] { return quoted(text); });
  }

  StateSprings wide;
  if (StateSprings::push_str(wide, text, 255).ok()) {
    const std::string printed = StateSprings::fmt_cmpnt(wide, 0);
    StateSprings back;
    const auto r = StateSprings::push_str(back, printed, 255);
    expect(r.ok() && fuzz::same_springs(back, wide),
           "the printed form of a state string reads back as another value",
           [&] { return quoted(text) + " prints as " + quoted(printed); });
  }
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
