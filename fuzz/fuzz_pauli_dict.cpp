// The dict form of a Pauli list ({"qubits": labels, "cmpnts": text}) read
// back with from_dict; what it reads must survive to_dict and from_dict again.
//
// Input: one byte whose low four bits are the label count, then each label
// as one byte below 0xF0 (the label itself) or a byte from 0xF0 followed by
// the label in eight little-endian bytes; the rest is the "cmpnts" text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/qubit/mode.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/springs.hpp"
#include "fuzz/harness.hpp"

namespace {

using namespace tolvane;
using namespace tolvane::qubit;
using fuzz::expect;
using fuzz::quoted;

std::string labels_text(const std::vector<std::uint64_t>& labels) {
  return "[" + join(labels, ", ", [](std::string& out, std::uint64_t l) { out += std::to_string(l); }) + "]";
}

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader in(data, size);
  std::vector<std::uint64_t> labels(in.byte() & 0x0F);
  for (std::uint64_t& label : labels) {
    const std::uint8_t b = in.byte();
    label = b < 0xF0 ? b : in.word();
  }
  const std::string_view text = in.rest();

  const auto list = from_dict(labels, text);
  if (!list.ok()) return;
  const auto register_of_labels = Qubits::from_inds(labels);
  expect(register_of_labels.ok() && list->qubits() == *register_of_labels,
         "from_dict builds another register than the labels give", [&] { return labels_text(labels); });

  const PauliListDict dict = to_dict(*list);
  const auto back = from_dict(dict.qubits, dict.cmpnts);
  expect(back.ok(), "a dict written by to_dict does not read back", [&] {
    return labels_text(dict.qubits) + " " + quoted(dict.cmpnts) + ": " + back.error().message();
  });
  expect(*back == *list, "a dict written by to_dict reads back as another list", [&] {
    return labels_text(labels) + " " + quoted(text) + " is written as " + quoted(dict.cmpnts) + ", read back as " +
           quoted(back->fmt()) + " (" + std::to_string(back->len()) + " strings, not " +
           std::to_string(list->len()) + ")";
  });
  expect(to_dict(*back) == dict, "to_dict of the read-back list differs", [&] { return quoted(dict.cmpnts); });
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
