// Pauli sparse-string texts ("X0 Y3, (0.5, Z1) * X2"): the single-part and
// the parts reader, the printed form read back, and the default-register list
// built from what was read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/springs.hpp"
#include "fuzz/harness.hpp"

namespace {

using namespace tolvane;
using namespace tolvane::qubit;
using fuzz::expect;
using fuzz::quoted;

// The printed form keeps every element but not the I tokens, and, since a
// trailing comma adds no component, a last string that is empty prints as
// nothing at all: the read-back holds the strings up to that one.
void check_printed_form(const PauliSprings& s) {
  const std::string text = s.fmt();
  auto back = parse_pauli_springs(text);
  expect(back.ok(), "the printed form of Pauli springs does not read back",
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
  expect(same, "the printed form of Pauli springs reads back as other strings",
         [&] { return quoted(text) + " reads back as " + quoted(back->fmt()); });
  if (!last_empty)
    expect(back->fmt() == text, "the printed form of Pauli springs is not stable",
           [&] { return quoted(text) + " prints again as " + quoted(back->fmt()); });
}

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const auto one = parse_pauli_springs(text);
  const auto parts = parse_pauli_springs_parts(text);

  // Part 0 of the parts reader is what the single-part reader reads; the parts
  // reader also reads the later "*" parts, so it may fail where the other does not.
  if (parts.ok()) {
    expect(one.ok(), "the parts reader reads a text that the single-part reader refuses",
           [&] { return quoted(text) + ": " + one.error().debug(); });
    const PauliSprings empty;
    const PauliSprings& first = parts->empty() ? empty : parts->front();
    expect(fuzz::same_springs(*one, first), "part 0 differs from the single-part reading",
           [&] { return quoted(text) + ": " + quoted(one->fmt()) + " and " + quoted(first.fmt()); });
    for (const PauliSprings& p : *parts) {
      expect(p.n_string() == first.n_string(), "springs parts of different lengths",
             [&] { return quoted(text); });
      check_printed_form(p);
    }
  } else if (one.ok()) {
    check_printed_form(*one);
  }
  if (!one.ok()) return;

  // The list on the default register holds every position read.
  const PhasedCmpntList list = PhasedCmpntList::from_springs_default(*one);
  expect(list.len() == one->n_string() && list.phases.size() == one->n_string(),
         "the default-register list has another string count", [&] { return quoted(text); });
  const std::size_t n_qubit = one->max_mode() ? std::size_t{*one->max_mode()} + 1 : 0;
  expect(list.cmpnts.n_qubit() == n_qubit, "the default register has another width",
         [&] { return quoted(text) + ": " + std::to_string(list.cmpnts.n_qubit()) + " qubits"; });
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
