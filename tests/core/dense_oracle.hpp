#pragma once

// The one dense reference for the core's Pauli tests: 2^n x 2^n matrices of
// Pauli strings and Clifford gates, built letter by letter as Kronecker
// products, independently of the word tricks of the library. Basis number
// bit j is position j (position n-1-j with `big_endian`).

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"

namespace tolvane::oracle {

using C = std::complex<double>;

// Row-major N x N.
struct Dense {
  std::size_t dim = 0;
  std::vector<C> a;

  static Dense zeros(std::size_t dim) { return Dense{dim, std::vector<C>(dim * dim)}; }
  static Dense identity(std::size_t dim) {
    Dense m = zeros(dim);
    for (std::size_t d = 0; d < dim; ++d) m.at(d, d) = 1;
    return m;
  }
  C& at(std::size_t r, std::size_t c) { return a[r * dim + c]; }
  C at(std::size_t r, std::size_t c) const { return a[r * dim + c]; }

  // Entry by entry within 1e-12: the Hadamard gate carries 1/sqrt(2).
  friend bool operator==(const Dense& x, const Dense& y) {
    if (x.dim != y.dim) return false;
    for (std::size_t k = 0; k < x.a.size(); ++k)
      if (std::abs(x.a[k] - y.a[k]) > 1e-12) return false;
    return true;
  }
};

// i^k for any integer k.
inline C i_pow(int k) {
  static const C table[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  return table[((k % 4) + 4) % 4];
}

// <row bit|P|column bit> for a letter 0 (I), 1 (X), 2 (Y), 3 (Z).
inline C letter_elem(std::uint8_t letter, int r, int c) {
  switch (letter) {
    case 1:
      return r != c ? C(1, 0) : C(0, 0);
    case 2:
      return r != c ? (r == 0 ? C(0, -1) : C(0, 1)) : C(0, 0);
    case 3:
      return r == c ? (r == 0 ? C(1, 0) : C(-1, 0)) : C(0, 0);
    default:
      return r == c ? C(1, 0) : C(0, 0);
  }
}

// The matrix of a string given by its letters at positions 0..n-1.
inline Dense pauli_dense(const std::vector<std::uint8_t>& letters, bool big_endian = false) {
  const std::size_t n = letters.size();
  const std::size_t dim = std::size_t{1} << n;
  Dense m = Dense::zeros(dim);
  for (std::size_t r = 0; r < dim; ++r)
    for (std::size_t c = 0; c < dim; ++c) {
      C v(1, 0);
      for (std::size_t j = 0; j < n; ++j) {
        const std::size_t bit = big_endian ? n - 1 - j : j;
        v *= letter_elem(letters[j], static_cast<int>((r >> bit) & 1), static_cast<int>((c >> bit) & 1));
      }
      m.at(r, c) = v;
    }
  return m;
}

// String i of a list, read back letter by letter.
inline Dense pauli_dense(const qubit::CmpntList& l, std::size_t i) {
  return pauli_dense(l.cmpnt_get_list(i));
}

inline Dense mat_mul(const Dense& a, const Dense& b) {
  Dense m = Dense::zeros(a.dim);
  for (std::size_t r = 0; r < a.dim; ++r)
    for (std::size_t k = 0; k < a.dim; ++k)
      if (a.at(r, k) != C(0, 0))
        for (std::size_t c = 0; c < a.dim; ++c) m.at(r, c) += a.at(r, k) * b.at(k, c);
  return m;
}
inline Dense operator*(const Dense& a, const Dense& b) { return mat_mul(a, b); }

inline Dense operator*(C s, Dense m) {
  for (C& v : m.a) v *= s;
  return m;
}

inline void add_scaled(Dense& m, const Dense& p, C s) {
  for (std::size_t k = 0; k < m.a.size(); ++k) m.a[k] += s * p.a[k];
}

// The conjugate transpose.
inline Dense adjoint(const Dense& x) {
  Dense m = Dense::zeros(x.dim);
  for (std::size_t r = 0; r < x.dim; ++r)
    for (std::size_t c = 0; c < x.dim; ++c) m.at(r, c) = std::conj(x.at(c, r));
  return m;
}

// The gate on n qubits.
inline Dense gate(const qubit::CliffordGateOp& g, std::size_t n) {
  const std::size_t dim = std::size_t{1} << n;
  Dense m = Dense::zeros(dim);
  const double h = 1 / std::sqrt(2.0);
  for (std::size_t c = 0; c < dim; ++c) {
    const std::size_t bit_a = (c >> g.a) & 1;
    switch (g.kind) {
      case qubit::CliffordGate::H:
        m.at(c & ~(std::size_t{1} << g.a), c) += h;
        m.at(c | (std::size_t{1} << g.a), c) += bit_a ? -h : h;
        break;
      case qubit::CliffordGate::S:
        m.at(c, c) = bit_a ? C(0, 1) : C(1);
        break;
      case qubit::CliffordGate::CX:
        m.at(bit_a ? c ^ (std::size_t{1} << g.b) : c, c) = 1;
        break;
    }
  }
  return m;
}

inline std::vector<std::uint8_t> random_letters(std::mt19937_64& rng, std::size_t n) {
  std::vector<std::uint8_t> l(n);
  for (auto& x : l) x = static_cast<std::uint8_t>(rng() % 4);
  return l;
}

// X and Z words of a string of at most 64 letters.
inline std::uint64_t x_word(const std::vector<std::uint8_t>& l) {
  std::uint64_t w = 0;
  for (std::size_t j = 0; j < l.size(); ++j)
    if (l[j] == 1 || l[j] == 2) w |= std::uint64_t{1} << j;
  return w;
}
inline std::uint64_t z_word(const std::vector<std::uint8_t>& l) {
  std::uint64_t w = 0;
  for (std::size_t j = 0; j < l.size(); ++j)
    if (l[j] == 2 || l[j] == 3) w |= std::uint64_t{1} << j;
  return w;
}

}  // namespace tolvane::oracle
