#pragma once

// Number operators: |S|/2 minus half of Z_j for every position j of S, which
// counts the qubits of S that are 1. They are new combinations, so they come
// as owned parts (`.view()` lends them).

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"

namespace tolvane::qubit {

// The positions are visited in ascending order; the first one outside the
// register gives OutOfBounds(position, n, Mode). An empty set gives
// an empty combination (the identity term 0 leaves at once).
template <PauliCoeffVec CV, class Positions>
Result<OwnedLincomb<CmpntList, CV>, OutOfBounds> number_operator(Qubits qubits, const Positions& positions) {
  std::vector<std::size_t> sorted(std::begin(positions), std::end(positions));
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  using V = typename CV::value_type;
  OwnedLincomb<CmpntList, CV> out(CmpntList(std::move(qubits)));
  const double count_half = static_cast<double>(sorted.size()) * 0.5;
  V identity_coeff{}, z_coeff{};
  if constexpr (std::is_same_v<V, Complex>) {
    identity_coeff = Complex{count_half, 0.0};
    z_coeff = Complex{-0.5, -0.0};
  } else {
    identity_coeff = count_half;
    z_coeff = -0.5;
  }
  TOLVANE_TRY(add_sparse_term<CV>(out.view(), PauliDict{}, identity_coeff));
  for (const std::size_t j : sorted)
    TOLVANE_TRY(add_sparse_term<CV>(out.view(), PauliDict{{j, PauliMatrix::Z}}, z_coeff));
  return out;
}

template <PauliCoeffVec CV>
OwnedLincomb<CmpntList, CV> total_number_operator(const Qubits& qubits) {
  std::vector<std::size_t> all(qubits.len());
  for (std::size_t j = 0; j < all.size(); ++j) all[j] = j;
  auto r = number_operator<CV>(qubits, all);
  check(r.ok(), "total number operator outside its own register");
  return std::move(r).value();
}

template <PauliCoeffVec CV>
OwnedLincomb<CmpntList, CV> odd_number_operator(const Qubits& qubits) {
  std::vector<std::size_t> odd;
  for (std::size_t j = 1; j < qubits.len(); j += 2) odd.push_back(j);
  auto r = number_operator<CV>(qubits, odd);
  check(r.ok(), "odd number operator outside its own register");
  return std::move(r).value();
}

}  // namespace tolvane::qubit
