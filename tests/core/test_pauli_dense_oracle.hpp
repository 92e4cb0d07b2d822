/*
 * Builds exact complex matrices to check the bit-level Pauli and Clifford code against. pauli
 * multiplies one-qubit entries for the row and column bits at each position, and gate writes the
 * image of each basis state as a column. Mat stores its entries row by row. operator* and dagger
 * let tests form products and conjugations such as U P U† and compare them with ==.
 */
#pragma once

// Dense 2^n x 2^n matrices of Pauli strings and Clifford gates (n <= 4), the
// reference against which the word-level algebra is tested. Basis state c has
// bit j for position j.

#include <complex>
#include <cstdint>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"

namespace dense {

using C = std::complex<double>;

struct Mat {
  std::size_t dim = 0;
  std::vector<C> a;
  explicit Mat(std::size_t d) : dim(d), a(d * d) {}
  C& at(std::size_t r, std::size_t c) { return a[r * dim + c]; }
  C at(std::size_t r, std::size_t c) const { return a[r * dim + c]; }
  // Entries are compared within 1e-12, because the 1/sqrt(2) entries of H pick up rounding through
  // products.
  friend bool operator==(const Mat& x, const Mat& y) {
    if (x.dim != y.dim) return false;
    for (std::size_t k = 0; k < x.a.size(); ++k)
      if (std::abs(x.a[k] - y.a[k]) > 1e-12) return false;
    return true;
  }
};

inline C i_pow(int k) {
  static const C table[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  // The double modulo also maps negative powers: k = -1 gives 3, that is -i.
  return table[((k % 4) + 4) % 4];
}

// One-qubit letter entries <r|sigma|c>.
inline C letter_entry(std::uint8_t code, int r, int c) {
  // Codes 1, 2 and 3 are X, Y and Z, and any other code acts as the identity. For Y, <1|Y|0> is i
  // and <0|Y|1> is -i.
  switch (code) {
    case 1:
      return r != c ? C(1) : C(0);
    case 2:
      return r != c ? (r == 1 ? C(0, 1) : C(0, -1)) : C(0);
    case 3:
      return r == c ? (r == 0 ? C(1) : C(-1)) : C(0);
    default:
      return r == c ? C(1) : C(0);
  }
}

inline Mat pauli(const std::vector<std::uint8_t>& letters) {
  const std::size_t n = letters.size(), dim = std::size_t{1} << n;
  Mat m(dim);
  for (std::size_t r = 0; r < dim; ++r)
    for (std::size_t c = 0; c < dim; ++c) {
      C v = 1;
      // For letters {X, Z}, with r = 1 and c = 0, position 0 gives <1|X|0> = 1 and position 1
      // gives <0|Z|0> = 1, so the entry is 1.
      for (std::size_t j = 0; j < n; ++j) v *= letter_entry(letters[j], (r >> j) & 1, (c >> j) & 1);
      m.at(r, c) = v;
    }
  return m;
}

inline Mat pauli(const tolvane::qubit::CmpntList& l, std::size_t i) { return pauli(l.cmpnt_get_list(i)); }

inline Mat operator*(const Mat& x, const Mat& y) {
  Mat m(x.dim);
  for (std::size_t r = 0; r < x.dim; ++r)
    for (std::size_t k = 0; k < x.dim; ++k)
      if (x.at(r, k) != C(0))
        for (std::size_t c = 0; c < x.dim; ++c) m.at(r, c) += x.at(r, k) * y.at(k, c);
  return m;
}

inline Mat operator*(C s, Mat m) {
  for (C& v : m.a) v *= s;
  return m;
}

inline Mat dagger(const Mat& x) {
  Mat m(x.dim);
  for (std::size_t r = 0; r < x.dim; ++r)
    for (std::size_t c = 0; c < x.dim; ++c) m.at(r, c) = std::conj(x.at(c, r));
  return m;
}

// The gate as a 2^n matrix.
inline Mat gate(const tolvane::qubit::CliffordGateOp& g, std::size_t n) {
  const std::size_t dim = std::size_t{1} << n;
  Mat m(dim);
  const double h = 1 / std::sqrt(2.0);
  for (std::size_t c = 0; c < dim; ++c) {
    const std::size_t bit_a = (c >> g.a) & 1;
    switch (g.kind) {
      case tolvane::qubit::CliffordGate::H:
        // H sends a cleared bit a to (|0> + |1>)/sqrt(2) and a set bit a to (|0> - |1>)/sqrt(2) on
        // that qubit.
        m.at(c & ~(std::size_t{1} << g.a), c) += h;
        m.at(c | (std::size_t{1} << g.a), c) += bit_a ? -h : h;
        break;
      case tolvane::qubit::CliffordGate::S:
        m.at(c, c) = bit_a ? C(0, 1) : C(1);
        break;
      case tolvane::qubit::CliffordGate::CX:
        // CX flips bit b only when bit a is set.
        m.at(bit_a ? c ^ (std::size_t{1} << g.b) : c, c) = 1;
        break;
    }
  }
  return m;
}

}  // namespace dense
