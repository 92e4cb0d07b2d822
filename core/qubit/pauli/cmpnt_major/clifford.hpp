#pragma once

// Clifford gates on register positions (CliffordGateOp, CliffordGateList):
// their text and their check against a register. The conjugation of Pauli
// strings by them is CmpntList's (conj_clifford), defined in clifford.cpp.

#include <cstddef>
#include <string>
#include <vector>

#include "core/container/index_error.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// One Clifford gate kind.
enum class CliffordGate : std::size_t { H = 0, S = 1, CX = 2 };

// One gate: H or S on position a, or CX with control a and target b.
// Positions are register positions, not labels.
struct CliffordGateOp {
  CliffordGate kind = CliffordGate::H;
  std::size_t a = 0;
  std::size_t b = 0;

  static CliffordGateOp h(std::size_t q) { return {CliffordGate::H, q, 0}; }
  static CliffordGateOp s(std::size_t q) { return {CliffordGate::S, q, 0}; }
  static CliffordGateOp cx(std::size_t control, std::size_t target) {
    return {CliffordGate::CX, control, target};
  }

  // "H(0)", "S(5)", "CX(3, 2)".
  std::string fmt() const;
  friend bool operator==(const CliffordGateOp&, const CliffordGateOp&) = default;
};

using CliffordGateList = std::vector<CliffordGateOp>;

// The gates' texts joined with ", ".
std::string fmt_clifford_gates(const CliffordGateList& gates);

// The first gate position, in gate order (control before target), at or past
// n_qubit, as an OutOfBounds of kind Mode.
Status<OutOfBounds> check_clifford_gates(const CliffordGateList& gates, std::size_t n_qubit);

}  // namespace tolvane::qubit
