#pragma once

// An occupation-basis reference for the fermion tests, written from the
// anticommutation relations alone: basis state s has mode m occupied when
// bit m of s is set, and is a+_{m1} ... a+_{mk} |0> with m1 < ... < mk. So
// a_j and a+_j pick up (-1)^(occupied modes below j). Nothing here shares
// code with the library's word tricks.

#include <bit>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "dense_oracle.hpp"

namespace tolvane::fermion_oracle {

using oracle::adjoint;
using oracle::C;
using oracle::Dense;

// sign * |state>, or nothing for the zero vector.
struct Ket {
  std::uint64_t state;
  int sign;
};

inline std::optional<Ket> ladder(unsigned mode, bool creation, Ket k) {
  const std::uint64_t bit = std::uint64_t{1} << mode;
  if (((k.state & bit) != 0) == creation) return std::nullopt;
  const int below = std::popcount(k.state & (bit - 1));
  return Ket{k.state ^ bit, below % 2 == 0 ? k.sign : -k.sign};
}

// The normal-ordered component with creation word `cre` and annihilation
// word `ann` applied to a ket: the rightmost operator acts first, so the
// annihilators from the highest mode down, then the creators likewise.
inline std::optional<Ket> apply(std::uint64_t cre, std::uint64_t ann, Ket k) {
  std::optional<Ket> r = k;
  for (int m = 63; m >= 0 && r; --m)
    if ((ann >> m) & 1) r = ladder(static_cast<unsigned>(m), false, *r);
  for (int m = 63; m >= 0 && r; --m)
    if ((cre >> m) & 1) r = ladder(static_cast<unsigned>(m), true, *r);
  return r;
}

// The 2^n x 2^n matrix of c times the component (row = image).
inline void add_cmpnt(Dense& m, std::uint64_t cre, std::uint64_t ann, C c) {
  for (std::uint64_t s = 0; s < m.dim; ++s)
    if (const auto r = apply(cre, ann, Ket{s, 1})) m.at(r->state, s) += c * static_cast<double>(r->sign);
}

// c times a product of ladder operators, each with `.mode` and
// `.is_creation`, read left to right (so the rightmost acts first).
template <class Ops>
void add_product(Dense& m, const Ops& ops, C c) {
  for (std::uint64_t s = 0; s < m.dim; ++s) {
    std::optional<Ket> r = Ket{s, 1};
    for (auto it = ops.rbegin(); it != ops.rend() && r; ++it)
      r = ladder(static_cast<unsigned>(it->mode), it->is_creation, *r);
    if (r) m.at(r->state, s) += c * static_cast<double>(r->sign);
  }
}

inline bool close(const Dense& a, const Dense& b, double tol = 1e-9) {
  for (std::size_t k = 0; k < a.a.size(); ++k)
    if (std::abs(a.a[k] - b.a[k]) > tol) return false;
  return true;
}

}  // namespace tolvane::fermion_oracle
