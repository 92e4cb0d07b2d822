#include "core/qubit/pauli/cmpnt_major/terms.hpp"

#include <algorithm>
#include <bit>
#include <numeric>
#include <unordered_map>

#include "core/container/bit_matrix.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"

namespace tolvane {

Result<CsrMatrix<Complex>, OutOfBounds> pauli_row_to_sparse(std::span<const std::uint64_t> x,
                                                            std::span<const std::uint64_t> z, std::size_t n,
                                                            bool big_endian) {
  if (n >= 64) return err(OutOfBounds{n, 64, IndexKind::Element});
  check(x.size() == z.size() && x.size() * 64 >= n, "Pauli rows narrower than the register");
  const std::uint64_t dim = std::uint64_t{1} << n;
  check_alloc_len<Complex>(dim);
  check_alloc_len<std::uint64_t>(dim + 1);

  std::uint64_t n_y = 0;
  std::uint64_t m = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint8_t code = get_pauli_bits(x.data(), z.data(), x.size(), j);
    if (code == PauliMatrix::Y) ++n_y;
    if (code == PauliMatrix::X || code == PauliMatrix::Y) m |= std::uint64_t{1} << (big_endian ? n - 1 - j : j);
  }

  CsrMatrix<Complex> out;
  out.n_row = out.n_col = dim;
  out.cols.resize(dim);
  out.values.resize(dim);
  out.row_ptrs.resize(dim + 1);
  std::iota(out.row_ptrs.begin(), out.row_ptrs.end(), std::uint64_t{0});
  // Row 0 holds (-i)^(number of Y), the conjugate phase code read as a number.
  out.cols[0] = m;
  out.values[0] = phase_complex(static_cast<std::uint8_t>((4 - (n_y & 3)) & 3));
  for (std::size_t b = 0; b < n; ++b) {
    const std::uint64_t v = std::uint64_t{1} << b;
    const std::uint8_t code = get_pauli_bits(x.data(), z.data(), x.size(), big_endian ? n - 1 - b : b);
    const bool flip = code == PauliMatrix::X || code == PauliMatrix::Y;
    const bool neg = code == PauliMatrix::Y || code == PauliMatrix::Z;
    for (std::uint64_t r = 0; r < v; ++r) {
      out.cols[v + r] = flip ? out.cols[r] - v : out.cols[r] + v;
      out.values[v + r] = neg ? negated(out.values[r]) : out.values[r];
    }
  }
  return out;
}

CsrMatrix<Complex> sparse_from_terms(std::span<const SparseTerm> terms, const SparseSweep& sweep) {
  const std::size_t n = sweep.n_qubit;
  check(n <= 63, "sparse matrix of more than 63 qubits");

  // Terms grouped by X word, each group in term order.
  std::vector<std::size_t> order(terms.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return terms[a].x < terms[b].x; });
  struct Group {
    std::uint64_t x;
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Group> groups;
  std::vector<SparseTerm> sorted;
  sorted.reserve(terms.size());
  for (std::size_t i : order) {
    if (groups.empty() || groups.back().x != terms[i].x) groups.push_back({terms[i].x, sorted.size(), sorted.size()});
    sorted.push_back(terms[i]);
    groups.back().end = sorted.size();
  }

  // Basis mode: the index of a word is the position of its first occurrence.
  std::unordered_map<std::uint64_t, std::uint64_t> basis_index;
  if (sweep.basis) {
    basis_index.reserve(sweep.basis->size());
    for (std::uint64_t w : *sweep.basis) basis_index.emplace(w, basis_index.size());
  }
  const std::uint64_t dim = sweep.basis ? sweep.basis->size() : std::uint64_t{1} << n;
  const bool reverse = sweep.big_endian && n >= 1;
  constexpr std::uint64_t kOdd = 0xaaaaaaaaaaaaaaaaULL;

  CsrBuilder<Complex> builder(sweep.basis ? basis_index.size() : dim, dim);
  if (!sweep.basis && !sweep.conserve_total && !sweep.conserve_odd) {
    std::uint64_t expect = 0;
    if (!__builtin_mul_overflow(dim, groups.size(), &expect) && expect <= (std::uint64_t{1} << 40)) {
      check_alloc_len<Complex>(expect);
      builder.reserve(expect);
    }
  }
  for (std::uint64_t j = 0; j < dim; ++j) {
    std::uint64_t s = sweep.basis ? (*sweep.basis)[j] : j;
    if (reverse) s = reverse_bits(s, n);
    for (const Group& g : groups) {
      const std::uint64_t t = s ^ g.x;
      if (sweep.conserve_total && std::popcount(t) != std::popcount(s)) continue;
      if (sweep.conserve_odd && std::popcount(t & kOdd) != std::popcount(s & kOdd)) continue;
      std::uint64_t r = reverse ? reverse_bits(t, n) : t;
      if (sweep.basis) {
        const auto it = basis_index.find(r);
        if (it == basis_index.end()) continue;
        r = it->second;
      }
      bool present = false;
      Complex sum;
      for (std::size_t k = g.begin; k < g.end; ++k) {
        const SparseTerm& term = sorted[k];
        const Complex c = (std::popcount(term.z & s) & 1) ? term.odd : term.even;
        if (present) {
          sum = sum + c;
          present = !is_zero(sum);
        } else {
          sum = c;
          present = true;
        }
      }
      if (present) builder.push(r, j, sum);
    }
  }
  return std::move(builder).build();
}

}  // namespace tolvane
