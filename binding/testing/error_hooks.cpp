/*
 * Raises core errors through the binding's converters so that Python tests can check the
 * exceptions those errors become. Most hooks call a core operation with arguments chosen to fail.
 * pauli_parse, non_orthogonal and index_as_value_error wrap an error value in a failing Result
 * instead. Every hook hands its Result to ok_or_raise, and none keeps state between calls.
 * ErrorHooksClass has no slots, only a method table exposing each hook with an empty docstring.
 */
#include "binding/testing/error_hooks.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "binding/fermion/errors.hpp"
#include "binding/qubit/errors.hpp"
#include "core/fermion/operator/general/cmpnt_list.hpp"
#include "core/fermion/state/cmpnt_list.hpp"
#include "core/mappings/operators.hpp"
#include "core/qubit/mode.hpp"

namespace tolvane::testing {

namespace {

using qubit::PauliParseError;
using qubit::Qubits;

// Each hook reaches its error through the core operation that gives it, so
// the test sees the real error value, not one built by hand.
void qubits_from_inds(std::vector<std::uint64_t> labels) {
  (void)binding::ok_or_raise(Qubits::from_inds(std::move(labels)));
}

// Both registers are plain counts, of `current` and `next` qubits. Whether the pair is refused is
// decided by check_relabel.
void qubits_relabel(std::uint64_t current, std::uint64_t next) {
  binding::ok_or_raise(qubit::check_relabel(Qubits(Qubits::Count{current}), Qubits(Qubits::Count{next})));
}

void pauli_parse(std::string kind, std::string text) {
  // `kind` picks the variant: "bad_parse" wraps the text itself, and "mode_bounds" builds an
  // OutOfBounds from the text's length against 2. For example, "abc" gives 3 against 2. Any other
  // kind gives Unrepresentable.
  if (kind == "bad_parse") {
    binding::ok_or_raise(Result<Unit, PauliParseError>(err(PauliParseError(BadParse(text)))));
  } else if (kind == "mode_bounds") {
    binding::ok_or_raise(
        Result<Unit, PauliParseError>(err(PauliParseError(OutOfBounds{text.size(), 2, IndexKind::Mode}))));
  } else {
    binding::ok_or_raise(
        Result<Unit, PauliParseError>(err(PauliParseError(Unrepresentable(text, "string_view", "Sign")))));
  }
}

// Counted registers of 2 and 3 qubits, so same_qubits gives its error.
void different_qubits() {
  binding::ok_or_raise(qubit::same_qubits(Qubits(Qubits::Count{2}), Qubits(Qubits::Count{3})));
}

// NonOrthogonalSubspace carries no data, so only its conversion is exercised.
void non_orthogonal() {
  binding::ok_or_raise(Result<Unit, qubit::NonOrthogonalSubspace>(err(qubit::NonOrthogonalSubspace{})));
}

// A converter named at the call replaces the default one of the error's type.
void index_as_value_error() {
  // The test therefore sees a ValueError carrying the OutOfBounds message, not the default
  // exception of that type.
  binding::ok_or_raise(Result<Unit, OutOfBounds>(err(OutOfBounds{7, 3, IndexKind::Cmpnt})),
                       [](const OutOfBounds& e) { return py::PyErr(PyExc_ValueError, e.message()); });
}

void different_modes() {
  // A counted register of 4 modes is compared against one built by spin_major_pairs(2), so the
  // check sees two registers made in different ways.
  binding::ok_or_raise(fermion::same_modes(fermion::Modes::count(4), *fermion::Modes::spin_major_pairs(2)));
}

// The list that make returns is discarded. Only make's result for these arguments matters.
void general_list_make(std::uint64_t max_string_len, std::uint64_t n_mode) {
  (void)binding::ok_or_raise(fermion::GeneralCmpntList::make(max_string_len, fermion::Modes::count(n_mode)));
}

void general_list_push(std::uint64_t n_mode, std::vector<std::uint64_t> modes) {
  fermion::GeneralCmpntList list(fermion::Modes::count(n_mode));
  // One string of the given modes is pushed, each mode with its flag set to true, so push's own
  // checks decide the error.
  binding::ok_or_raise(list.push(modes, std::vector<bool>(modes.size(), true)));
}

// Shared by the three mapper hooks. Without an ordering the view stays empty; with one, it views
// the caller's vector, which lives for the whole call.
mappings::FermionMapper jordan_wigner(std::uint64_t n_qubit,
                                      std::optional<std::vector<std::uint64_t>> ordering) {
  std::optional<std::span<const std::uint64_t>> view;
  if (ordering) view = std::span<const std::uint64_t>(*ordering);
  return binding::ok_or_raise(mappings::FermionMapper::make(mappings::MapperKind::JordanWigner,
                                                            Qubits(Qubits::Count{n_qubit}), view));
}

// The vector converts to an engaged optional, so this hook always passes an ordering.
void mapper_make(std::uint64_t n_qubit, std::vector<std::uint64_t> ordering) {
  (void)jordan_wigner(n_qubit, std::move(ordering));
}

void mapper_map_product(std::uint64_t n_qubit, std::vector<std::uint64_t> modes) {
  mappings::FermionMapper mapper = jordan_wigner(n_qubit, std::nullopt);
  fermion::LadderProduct ops;
  // Each mode becomes one ladder operator with its flag set to true, kept in the order given. An
  // empty list maps an empty product.
  for (const std::uint64_t m : modes) ops.push_back({m, true});
  binding::ok_or_raise(mapper.map_ladder_product(ops));
}

// The vacuum of n_mode modes, mapped as state `index`.
void mapper_apply_state(std::uint64_t n_qubit, std::uint64_t n_mode, std::uint64_t index) {
  const mappings::FermionMapper mapper = jordan_wigner(n_qubit, std::nullopt);
  (void)binding::ok_or_raise(
      mapper.apply_state(fermion::FermionStateList::vacuum(fermion::Modes::count(n_mode)), index));
}

}  // namespace

const py::ClassBody& ErrorHooksClass::body() {
  static PyMethodDef methods[] = {
      py::method<"qubits_from_inds(labels)", "", &qubits_from_inds>(),
      py::method<"qubits_relabel(current, next)", "", &qubits_relabel>(),
      py::method<"pauli_parse(kind, text)", "", &pauli_parse>(),
      py::method<"different_qubits()", "", &different_qubits>(),
      py::method<"non_orthogonal()", "", &non_orthogonal>(),
      py::method<"index_as_value_error()", "", &index_as_value_error>(),
      py::method<"different_modes()", "", &different_modes>(),
      py::method<"general_list_make(max_string_len, n_mode)", "", &general_list_make>(),
      py::method<"general_list_push(n_mode, modes)", "", &general_list_push>(),
      py::method<"mapper_make(n_qubit, ordering)", "", &mapper_make>(),
      py::method<"mapper_map_product(n_qubit, modes)", "", &mapper_map_product>(),
      py::method<"mapper_apply_state(n_qubit, n_mode, index)", "", &mapper_apply_state>(),
      py::end_methods,
  };
  // nullptr stands where a slot table would go, so the class carries only its methods.
  static const py::ClassBody body{nullptr, methods};
  return body;
}

}  // namespace tolvane::testing
