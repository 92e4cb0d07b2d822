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
  expect(general->len() == s.n_string(), "the general list has another string count",
         [&] { return quoted(text); });
}

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const auto first = parse_springs<FermionSprings>(text, FermionSpringsReader{});
  const auto single = parse_fermion_springs_one_part(text);
  const auto parts = parse_springs_parts<FermionSprings>(text, FermionSpringsReader{});

  fuzz::check_readings(text, first, single, parts);
  if (!first.ok()) return;
  fuzz::check_printed_form(
      *first, [](std::string_view t) { return parse_springs<FermionSprings>(t, FermionSpringsReader{}); },
      "fermion springs");
  check_arrays(text, *first);
}

}  // namespace

TOLVANE_FUZZ_TARGET(fuzz_one)
