#include "core/qubit/pauli/cmpnt_major/terms.hpp"

#include <algorithm>
#include <bit>
#include <new>
#include <numeric>
#include <unordered_map>

#include "core/container/bit_matrix.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"

namespace tolvane::qubit {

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
    if (code == PauliMatrix::X || code == PauliMatrix::Y)
      m |= std::uint64_t{1} << (big_endian ? n - 1 - j : j);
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

namespace {

constexpr std::uint64_t kOddPositions = 0xaaaaaaaaaaaaaaaaULL;

// The terms grouped by X word, each group in term order.
struct Groups {
  struct Group {
    std::uint64_t x;
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Group> groups;
  std::vector<SparseTerm> terms;

  explicit Groups(std::span<const SparseTerm> in) {
    std::vector<std::size_t> order(in.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return in[a].x < in[b].x; });
    terms.reserve(in.size());
    for (const std::size_t i : order) {
      if (groups.empty() || groups.back().x != in[i].x)
        groups.push_back({in[i].x, terms.size(), terms.size()});
      terms.push_back(in[i]);
      groups.back().end = terms.size();
    }
  }

  // Whether group g may connect state s to s ^ x under the sweep's
  // conservation rules.
  static bool allowed(const SparseSweep& sw, std::uint64_t s, std::uint64_t t) noexcept {
    if (sw.conserve_total && std::popcount(t) != std::popcount(s)) return false;
    if (sw.conserve_odd && std::popcount(t & kOddPositions) != std::popcount(s & kOddPositions)) return false;
    return true;
  }

  // The entry of group g on state s, as the column's running sum leaves it:
  // the first contribution creates it (even when zero), later ones add to it,
  // an exact-zero sum removes it and the next contribution creates it again.
  bool entry(const Group& g, std::uint64_t s, Complex& sum) const noexcept {
    bool present = false;
    for (std::size_t k = g.begin; k < g.end; ++k) {
      const SparseTerm& term = terms[k];
      const Complex c = (std::popcount(term.z & s) & 1) ? term.odd : term.even;
      if (present) {
        sum = sum + c;
        present = !is_zero(sum);
      } else {
        sum = c;
        present = true;
      }
    }
    return present;
  }
};

// Basis-list mode: columns are the list's words (duplicates included), rows
// a word's place among the distinct words in order of first occurrence;
// column by column into the builder.
CsrMatrix<Complex> sweep_basis(const Groups& gs, const SparseSweep& sw) {
  const std::size_t n = sw.n_qubit;
  const bool reverse = sw.big_endian && n >= 1;
  std::unordered_map<std::uint64_t, std::uint64_t> index;
  index.reserve(sw.basis->size());
  for (const std::uint64_t w : *sw.basis) index.emplace(w, index.size());
  // The matrix is square over the list's length even when words repeat: the
  // rows of the repeats stay empty.
  const std::uint64_t dim = sw.basis->size();
  CsrBuilder<Complex> builder(dim, dim);
  for (std::uint64_t j = 0; j < dim; ++j) {
    std::uint64_t s = (*sw.basis)[j];
    if (reverse) s = reverse_bits(s, n);
    for (const Groups::Group& g : gs.groups) {
      const std::uint64_t t = s ^ g.x;
      if (!Groups::allowed(sw, s, t)) continue;
      const auto it = index.find(reverse ? reverse_bits(t, n) : t);
      if (it == index.end()) continue;
      Complex sum;
      if (gs.entry(g, s, sum)) builder.push(it->second, j, sum);
    }
  }
  return std::move(builder).build();
}

// Full basis: column J's entry of group g lies in row J ^ x' (x' the group's
// X word in index order, reversed with big-endian order, since reversal
// commutes with XOR). So the rows are produced directly, each in increasing
// column order: the columns of row R are R ^ x', and a trie over the sorted
// x' values lists them in that order by visiting, at each branching bit, first
// the side whose bit equals R's. Every entry is the same running sum the
// column sweep would form, so the result is identical to compressing the
// column sweep's triplets.
CsrMatrix<Complex> sweep_rows(const Groups& gs, const SparseSweep& sw) {
  const std::size_t n = sw.n_qubit;
  const bool reverse = sw.big_endian && n >= 1;
  const std::uint64_t dim = std::uint64_t{1} << n;

  struct Leaf {
    std::uint64_t x_index;  // x' of the group
    std::size_t group;
  };
  std::vector<Leaf> leaves;
  leaves.reserve(gs.groups.size());
  for (std::size_t g = 0; g < gs.groups.size(); ++g)
    leaves.push_back({reverse ? reverse_bits(gs.groups[g].x, n) : gs.groups[g].x, g});
  std::sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) { return a.x_index < b.x_index; });

  // Compressed binary trie: node k spans leaves [lo, hi); inner nodes split
  // at the highest bit where their leaves differ.
  struct Node {
    std::size_t lo, hi;
    std::uint64_t bit;  // mask of the branching bit; 0 for a leaf
    std::size_t zero, one;
  };
  std::vector<Node> nodes;
  if (!leaves.empty()) {
    nodes.reserve(2 * leaves.size());
    std::vector<std::size_t> todo{0};
    nodes.push_back({0, leaves.size(), 0, 0, 0});
    while (!todo.empty()) {
      const std::size_t k = todo.back();
      todo.pop_back();
      const std::size_t lo = nodes[k].lo, hi = nodes[k].hi;
      if (hi - lo == 1) continue;
      const std::uint64_t bit = std::uint64_t{1}
                                << (63 - std::countl_zero(leaves[lo].x_index ^ leaves[hi - 1].x_index));
      const auto split = std::partition_point(leaves.begin() + lo, leaves.begin() + hi,
                                              [&](const Leaf& l) { return (l.x_index & bit) == 0; }) -
                         leaves.begin();
      const std::size_t zero = nodes.size(), one = zero + 1;
      nodes.push_back({lo, static_cast<std::size_t>(split), 0, 0, 0});
      nodes.push_back({static_cast<std::size_t>(split), hi, 0, 0, 0});
      nodes[k].bit = bit;
      nodes[k].zero = zero;
      nodes[k].one = one;
      todo.push_back(zero);
      todo.push_back(one);
    }
  }

  // Leaves of single-term groups carry their term, so the common case reads
  // no second array.
  struct LeafTerm {
    std::uint64_t x_index;
    std::uint64_t x;
    std::uint64_t z;
    Complex even;
    Complex odd;
    const Groups::Group* group;  // null for a single-term group
  };
  std::vector<LeafTerm> leaf_terms(leaves.size());
  for (std::size_t k = 0; k < leaves.size(); ++k) {
    const Groups::Group& g = gs.groups[leaves[k].group];
    const SparseTerm& t = gs.terms[g.begin];
    leaf_terms[k] = {leaves[k].x_index, g.x, t.z, t.even, t.odd, g.end - g.begin == 1 ? nullptr : &g};
  }

  CsrMatrix<Complex> out;
  out.n_row = out.n_col = dim;
  check_alloc_len<std::uint64_t>(dim + 1);
  out.row_ptrs.assign(dim + 1, 0);
  // Every row holds at most one entry per group.
  std::uint64_t cap = 0;
  if (__builtin_mul_overflow(dim, leaves.size(), &cap)) throw std::bad_alloc();
  // Without conservation rules the bound is met unless terms cancel; with
  // them it can be far too large, and storage grows on demand. Before each
  // row there is room for one entry per group, the most a row can take.
  std::size_t nnz = 0;
  const auto ensure_row_room = [&] {
    if (out.cols.size() - nnz >= leaves.size()) return;
    const std::uint64_t want =
        std::min(cap, std::max<std::uint64_t>(2 * out.cols.size(), nnz + leaves.size()));
    check_alloc_len<Complex>(want);
    out.cols.resize(want);
    out.values.resize(want);
  };
  const std::uint64_t first =
      sw.conserve_total || sw.conserve_odd ? std::min<std::uint64_t>(cap, sw.first_slice) : cap;
  check_alloc_len<Complex>(first);
  out.cols.resize(first);
  out.values.resize(first);
  // Depth-first over the trie: at most one pending sibling per level.
  std::size_t stack[130];
  for (std::uint64_t r = 0; r < dim; ++r) {
    ensure_row_room();
    std::uint64_t* const cols = out.cols.data();
    Complex* const values = out.values.data();
    std::size_t top = 0;
    if (!nodes.empty()) stack[top++] = 0;
    while (top != 0) {
      const Node& node = nodes[stack[--top]];
      if (node.bit == 0) {
        const LeafTerm& leaf = leaf_terms[node.lo];
        const std::uint64_t col = r ^ leaf.x_index;
        const std::uint64_t s = reverse ? reverse_bits(col, n) : col;
        if (!Groups::allowed(sw, s, s ^ leaf.x)) continue;
        if (leaf.group == nullptr) {
          values[nnz] = (std::popcount(leaf.z & s) & 1) ? leaf.odd : leaf.even;
        } else if (!gs.entry(*leaf.group, s, values[nnz])) {
          continue;
        }
        cols[nnz++] = col;
        continue;
      }
      // Pushed second, visited first: the side whose bit matches r's gives
      // the smaller columns.
      const bool flip = (r & node.bit) != 0;
      stack[top++] = flip ? node.zero : node.one;
      stack[top++] = flip ? node.one : node.zero;
    }
    out.row_ptrs[r + 1] = nnz;
  }
  out.cols.resize(nnz);
  out.values.resize(nnz);
  out.cols.shrink_to_fit();
  out.values.shrink_to_fit();
  return out;
}

}  // namespace

CsrMatrix<Complex> sparse_from_terms(std::span<const SparseTerm> terms, const SparseSweep& sweep) {
  check(sweep.n_qubit <= 63, "sparse matrix of more than 63 qubits");
  const Groups gs(terms);
  return sweep.basis ? sweep_basis(gs, sweep) : sweep_rows(gs, sweep);
}

}  // namespace tolvane::qubit
