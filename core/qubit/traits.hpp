#pragma once

// The QubitBased concept: what every value on a qubit register offers.

#include <concepts>
#include <cstddef>

#include "core/qubit/mode.hpp"

namespace tolvane::qubit {

// What every value on a qubit register offers: its register and qubit count,
// relabelling to a register of equal length (the strings stay as they are)
// and a copy rewritten onto a plain count register.
template <class T>
concept QubitBased = requires(T& t, const T& ct, Qubits q, std::size_t n) {
  { ct.qubits() } -> std::convertible_to<const Qubits&>;
  { ct.n_qubit() } -> std::convertible_to<std::size_t>;
  { t.relabel(q) } -> std::same_as<Status<QubitsError>>;
  ct.standardized(n);
};

}  // namespace tolvane::qubit
