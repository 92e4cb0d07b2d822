#pragma once

// Random Pauli operators for the benchmark programs: each string uniform over
// I, X, Y, Z on every qubit, each coefficient uniform in [-1, 1) (both parts
// for a complex one), drawn string by string so that one seed gives one
// operator in every program.

#include <cstddef>
#include <cstdint>
#include <random>
#include <type_traits>

#include "core/container/coeffs/complex.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"

namespace tolvane::bench {

template <class CV>
qubit::CmpntList random_pauli_list(std::mt19937_64& rng, std::size_t n_qubit, std::size_t n_term, CV& coeffs) {
  qubit::CmpntList l(qubit::Qubits(qubit::Qubits::Count{n_qubit}));
  l.resize(n_term);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (std::size_t i = 0; i < n_term; ++i) {
    for (std::size_t j = 0; j < n_qubit; ++j) l.set_pauli(i, j, static_cast<std::uint8_t>(rng() % 4));
    if constexpr (std::is_same_v<typename CV::value_type, Complex>)
      coeffs.push(Complex{u(rng), u(rng)});
    else
      coeffs.push(u(rng));
  }
  return l;
}

}  // namespace tolvane::bench
