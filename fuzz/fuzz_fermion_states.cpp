// Fermion basis-state texts as FermionStateArray takes them: the first byte
// is a mode count, the rest a binary state text ("[1, 0, 1], [0, 1]"). The
// rows built on the text's own register hold exactly the occupied modes
// read, each row's printed form reads back as the same row, and a register
// of the given count takes the text exactly when every occupied mode lies on
// it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cmpnt/state_springs.hpp"
#include "core/fermion/state/cmpnt_list.hpp"
#include "fuzz/harness.hpp"

namespace {

using namespace tolvane;
using namespace tolvane::fermion;
using fuzz::expect;
using fuzz::quoted;

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader in(data, size);
  const std::uint64_t n_mode = in.byte();
  const std::string_view text = in.rest();
  const auto read = parse_state_springs_one_part(text);
  if (!read.ok() || !*read) return;
  const StateSprings& s = **read;

  const FermionStateList own = FermionStateList::from_springs_default(s);
  const std::uint64_t width = s.max_mode() ? std::uint64_t{*s.max_mode()} + 1 : 0;
  expect(own.len() == s.n_string() && own.n_mode() == width, "the state list has another shape",
         [&] { return quoted(text); });
  bool fits = true;
  for (std::size_t i = 0; i < s.n_string(); ++i) {
    const SpringView<std::vector<std::uint8_t>> v = s.get(i);
    std::size_t n_set = 0;
    for (std::size_t k = 0; k < v.size(); ++k) {
      expect(own.bits().row_bit(i, v.mode(k)) == (v.code(k) != 0), "a state row differs from its text",
             [&] { return quoted(text) + " string " + std::to_string(i); });
      n_set += v.code(k) != 0;
      fits &= v.code(k) == 0 || v.mode(k) < n_mode;
    }
    expect(own.bits().row_set_bits(i).size() == n_set, "a state row holds modes its text does not",
           [&] { return quoted(text) + " string " + std::to_string(i); });

    const std::string printed = own.cmpnt_to_string(i);
    StateSprings back;
    expect(StateSprings::push_binary_str(back, printed).ok(), "the printed form of a state row does not read back",
           [&] { return quoted(printed); });
    const auto again = FermionStateList::from_springs(own.modes(), back);
    expect(again.ok() && again->len() == 1 && again->cmpnt_eq(0, own, i),
           "the printed form of a state row reads back as another row", [&] { return quoted(printed); });
  }

  // Zero values name a position without occupying it, so only the occupied
  // modes decide whether a narrower register takes the text; a position
  // past it is refused, never stored out of the row.
  const auto given = FermionStateList::from_springs(Modes::count(n_mode), s);
  expect(given.ok() == fits, "a register decides otherwise than its occupied modes",
         [&] { return quoted(text) + " on " + std::to_string(n_mode) + " modes"; });
  if (given.ok())
    for (std::size_t i = 0; i < s.n_string(); ++i)
      expect(given->bits().row_set_bits(i) == own.bits().row_set_bits(i), "a state row on a given register differs",
             [&] { return quoted(text) + " string " + std::to_string(i); });
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
