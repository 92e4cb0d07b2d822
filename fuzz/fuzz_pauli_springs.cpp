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

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  // First "*" part of each component (the dict form), exactly one part (the
  // PauliSprings class), and every part.
  const auto first = parse_pauli_springs(text);
  const auto single = parse_pauli_springs_one_part(text);
  const auto parts = parse_pauli_springs_parts(text);
  fuzz::check_readings(text, first, single, parts);
  if (!first.ok()) return;
  fuzz::check_printed_form(*first, [](std::string_view t) { return parse_pauli_springs(t); }, "Pauli springs");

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
