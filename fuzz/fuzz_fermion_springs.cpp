// Fermion sparse-string texts ("F0^ F3, (0.5, F1) * F2^"): the first-part,
// the one-part and the parts reader against each other, the printed form
// read back, and the operator arrays built from what was read on its default
// register: the general list of the products as written, and the normal
// components, each string one canonical product with the sign +1 or refused.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/fermion/operator/general/cmpnt_list.hpp"
#include "core/fermion/operator/ladder_order.hpp"
#include "core/fermion/operator/normal/springs.hpp"
#include "fuzz/harness.hpp"

namespace {

using namespace tolvane;
using namespace tolvane::fermion;
using fuzz::expect;
using fuzz::quoted;

// Every element is stored, so the printed form keeps the strings and the
// largest mode; a last string that is empty prints as nothing, since a
// trailing comma adds no component.
void check_printed_form(const FermionSprings& s) {
  const std::string text = s.fmt();
  const auto back = parse_fermion_springs(text);
  expect(back.ok(), "the printed form of fermion springs does not read back",
         [&] { return quoted(text) + ": " + back.error().debug(); });
  const std::size_t n = s.n_string();
  const bool last_empty = n != 0 && s.get(n - 1).empty();
  const std::size_t kept = last_empty ? n - 1 : n;
  bool same = back->n_string() == kept && back->modes() == s.modes() && back->codes() == s.codes() &&
              back->max_mode() == s.max_mode();
  for (std::size_t i = 0; same && i < kept; ++i) same = back->ends()[i] == s.ends()[i];
  expect(same, "the printed form of fermion springs reads back as other strings",
         [&] { return quoted(text) + " reads back as " + quoted(back->fmt()); });
  if (!last_empty)
    expect(back->fmt() == text, "the printed form of fermion springs is not stable",
           [&] { return quoted(text) + " prints again as " + quoted(back->fmt()); });
}

Modes default_modes(const FermionSprings& s) {
  return Modes::count(s.max_mode() ? std::uint64_t{*s.max_mode()} + 1 : 0);
}

// The arrays the module builds from a springs list: outside input may be
// refused, never abort, and the single-component test agrees with the full
// normal ordering where that stays small.
void check_arrays(const std::string_view text, const FermionSprings& s) {
  const Modes modes = default_modes(s);
  std::size_t longest = 0;
  for (std::size_t i = 0; i < s.n_string(); ++i) longest = std::max(longest, s.get(i).size());
  auto general = GeneralCmpntList::make(longest, modes);
  expect(general.ok(), "no general list for the longest string read", [&] { return quoted(text); });
  NormalCmpntList normal(modes);
  LadderOrderer orderer;
  LadderProduct ops;
  std::vector<std::size_t> mode_inds;
  std::vector<bool> adj;
  for (std::size_t i = 0; i < s.n_string(); ++i) {
    mode_inds.clear();
    adj.clear();
    s.cmpnt_unzip_into(i, mode_inds, adj);
    expect(general->push(mode_inds, adj).ok(), "a string read does not fit the general list",
           [&] { return quoted(text) + " string " + std::to_string(i); });

    read_spring(s, i, ops);
    normal.resize(i + 1);
    const auto single = orderer.set_if_single_positive(modes, ops, normal, i);
    expect(single.ok(), "a string read lies off its default register",
           [&] { return quoted(text) + " string " + std::to_string(i); });
    // Each contracted pair may double the terms of the full ordering.
    if (ops.size() > 12) continue;
    const auto full = orderer.normal_order(modes, ops);
    expect(full.ok(), "a string read lies off its default register", [&] { return quoted(text); });
    const bool is_single = full->cmpnts.len() == 1 && full->coeffs.get(0) == 1.0;
    expect(is_single == *single, "the single-component test contradicts the normal ordering",
           [&] { return quoted(text) + " string " + std::to_string(i); });
    if (is_single)
      expect(normal.cmpnt_words(i) == full->cmpnts.cmpnt_words(0),
             "the single component differs from the normal ordering",
             [&] { return quoted(text) + " string " + std::to_string(i); });
  }
  expect(general->len() == s.n_string(), "the general list has another string count", [&] { return quoted(text); });
}

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const auto first = parse_fermion_springs(text);
  const auto single = parse_fermion_springs_one_part(text);
  const auto parts = parse_fermion_springs_parts(text);

  // The one-part reader stops at the first "*", so it may succeed where the
  // others fail, never the other way round; what it reads is what they read.
  if (!single.ok())
    expect(!first.ok() && first.error() == single.error(),
           "the one-part reader fails where the first-part reader does not",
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
    if (parts->n_part() == 0)
      expect(first->n_string() == 0, "no part read, but strings", [&] { return quoted(text); });
    else
      expect(fuzz::same_springs(parts->stored(0), *first), "part 0 differs from the first-part reading",
             [&] { return quoted(text); });
  }
  if (!first.ok()) return;
  check_printed_form(*first);
  check_arrays(text, *first);
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
