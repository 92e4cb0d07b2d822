// Pauli sparse-string texts ("X0 Y3, (0.5, Z1) * X2"): the first-part, the
// one-part and the parts reader against each other, the printed form read
// back, and the default-register list built from what was read.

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

// Strings i of part k of the parts reading, checked against a springs list.
bool same_strings(const SpringsParts<PauliSprings>& parts, std::size_t k, const PauliSprings& s) {
  if (parts.n_string() != s.n_string()) return false;
  for (std::size_t i = 0; i < s.n_string(); ++i) {
    const SpringView<TwoBitVec> a = parts.get(k, i);
    const SpringView<TwoBitVec> b = s.get(i);
    if (a.size() != b.size()) return false;
    for (std::size_t e = 0; e < a.size(); ++e)
      if (a.mode(e) != b.mode(e) || a.code(e) != b.code(e)) return false;
  }
  return true;
}

// Every string of every part is one lookup; hostile texts of many parts over
// many components are only walked up to this many strings.
constexpr std::size_t kWalkBudget = std::size_t{1} << 16;

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  // First "*" part of each component (the dict form), exactly one part (the
  // PauliSprings class), and every part.
  const auto first = parse_pauli_springs(text);
  const auto single = parse_pauli_springs_one_part(text);
  const auto parts = parse_pauli_springs_parts(text);

  // The one-part reader stops at the first "*", so it may succeed where the
  // others fail, never the other way round; what it reads is what they read.
  if (!single.ok())
    expect(!first.ok() && first.error() == single.error(), "the one-part reader fails where the first-part reader does not",
           [&] { return quoted(text) + ": " + single.error().debug(); });
  if (single.ok() && *single) {
    expect(first.ok() && fuzz::same_springs(**single, *first), "the one-part reading differs from the first parts",
           [&] { return quoted(text); });
    expect(parts.ok() && parts->n_part() == 1, "a text of one part reads as another number of parts",
           [&] { return quoted(text); });
  }
  if (parts.ok()) {
    expect(first.ok(), "the parts reader reads a text that the first-part reader refuses",
           [&] { return quoted(text) + ": " + first.error().debug(); });
    if (parts->n_part() == 0) {
      expect(first->n_string() == 0, "no part read, but strings", [&] { return quoted(text); });
    } else {
      expect(fuzz::same_springs(parts->stored(0), *first) && same_strings(*parts, 0, *first),
             "part 0 differs from the first-part reading", [&] { return quoted(text); });
      if (single.ok() && !*single)
        expect(parts->n_part() != 1, "a text of one part is refused as not one part", [&] { return quoted(text); });
      if (parts->n_part() * parts->n_string() <= kWalkBudget) {
        for (std::size_t k = 1; k < parts->n_part(); ++k) {
          std::size_t n_elem = 0;
          for (std::size_t i = 0; i < parts->n_string(); ++i) n_elem += parts->get(k, i).size();
          expect(n_elem == parts->stored(k).n_elem(), "the strings of a part do not hold its stored elements",
                 [&] { return quoted(text) + " part " + std::to_string(k); });
        }
      }
    }
  }
  if (!first.ok()) return;
  check_printed_form(*first);

  // The list on the default register holds every position read.
  const PhasedCmpntList list = PhasedCmpntList::from_springs_default(*first);
  expect(list.len() == first->n_string() && list.phases.size() == first->n_string(),
         "the default-register list has another string count", [&] { return quoted(text); });
  const std::size_t n_qubit = first->max_mode() ? std::size_t{*first->max_mode()} + 1 : 0;
  expect(list.cmpnts.n_qubit() == n_qubit, "the default register has another width",
         [&] { return quoted(text) + ": " + std::to_string(list.cmpnts.n_qubit()) + " qubits"; });
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
