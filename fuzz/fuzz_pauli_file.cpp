// The save file of a Pauli list, decoded from memory as load_from_file decodes
// the file's bytes. A loaded list is saved again: the bytes are no longer
// than those read (the writer picks the shortest forms), load back equal and
// are written the same once more. Lists small enough to print also go
// through their dict form.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/file.hpp"
#include "core/qubit/pauli/cmpnt_major/file_codec.hpp"
#include "core/qubit/pauli/springs.hpp"
#include "fuzz/harness.hpp"

namespace {

using namespace tolvane;
using namespace tolvane::qubit;
using fuzz::expect;

// A few bytes can describe a list of 2^64 - 1 strings on no qubits, or an
// empty list on a register of 2^64 - 1 qubits: valid lists, which only the
// walks over every string or every label would find too large.
constexpr std::size_t kWalkBudget = std::size_t{1} << 20;

std::vector<std::uint8_t> saved(const CmpntList& list) {
  BytesSink sink;
  const auto written = list.serialize(sink);
  expect(written.ok(), "saving a loaded list to memory fails", [&] { return written.error().debug(); });
  return sink.take();
}

std::string shape(const CmpntList& l) {
  return std::to_string(l.len()) + " strings on " + std::to_string(l.n_qubit()) + " qubits";
}

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  BytesSource source(std::span<const std::uint8_t>(data, size));
  const auto list = CmpntList::deserialize(source);
  if (!list.ok()) return;

  const std::vector<std::uint8_t> bytes = saved(*list);
  expect(bytes.size() <= source.pos(), "a loaded list saves to more bytes than it was read from",
         [&] { return std::to_string(source.pos()) + " bytes read, " + std::to_string(bytes.size()) + " written"; });
  BytesSource again(bytes);
  const auto back = CmpntList::deserialize(again);
  expect(back.ok(), "a saved list does not load", [&] { return back.error().debug(); });
  expect(*back == *list, "a saved list loads as another list", [&] { return shape(*list) + ", " + shape(*back); });
  expect(again.pos() == bytes.size(), "loading a saved list leaves bytes unread", [&] { return shape(*list); });
  expect(saved(*back) == bytes, "a list saves to other bytes once loaded", [&] { return shape(*list); });

  // Positions of the dict text are 16-bit, so only registers up to 65536
  // qubits have a dict form.
  if (list->n_qubit() > 65536 || list->len() > kWalkBudget ||
      (list->len() + 1) * (list->n_qubit() + 1) > kWalkBudget)
    return;
  const PauliListDict dict = to_dict(*list);
  const auto from = from_dict(dict.qubits, dict.cmpnts);
  expect(from.ok(), "the dict form of a loaded list does not read back",
         [&] { return fuzz::quoted(dict.cmpnts) + ": " + from.error().message(); });
  expect(from->x_part() == list->x_part() && from->z_part() == list->z_part() &&
             from->qubits().to_vec() == dict.qubits,
         "the dict form of a loaded list reads back as another list",
         [&] { return shape(*list) + " written as " + fuzz::quoted(dict.cmpnts) + ", read back as " + shape(*from); });
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
