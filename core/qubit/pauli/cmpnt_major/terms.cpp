#include "core/qubit/pauli/cmpnt_major/terms.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <numeric>
#include <type_traits>
#include <unordered_map>

#include "core/container/bit_matrix.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"

namespace tolvane::qubit {

template <class I>
Result<CsrMatrix<Complex, I>, OutOfBounds> pauli_row_to_sparse(std::span<const std::uint64_t> x,
                                                               std::span<const std::uint64_t> z, std::size_t n,
                                                               bool big_endian) {
  if (n >= 64) return err(OutOfBounds{n, 64, IndexKind::Element});
  check(x.size() == z.size() && x.size() * 64 >= n, "Pauli rows narrower than the register");
  const std::uint64_t dim = std::uint64_t{1} << n;
  check_alloc_len<Complex>(dim);
  check_alloc_len<I>(dim + 1);
  check(dim <= std::uint64_t{std::numeric_limits<I>::max()},
        "sparse matrix indices do not fit the index type asked for");

  std::uint64_t n_y = 0;
  std::uint64_t m = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint8_t code = get_pauli_bits(x.data(), z.data(), x.size(), j);
    if (code == PauliMatrix::Y) ++n_y;
    if (code == PauliMatrix::X || code == PauliMatrix::Y)
      m |= std::uint64_t{1} << (big_endian ? n - 1 - j : j);
  }

  CsrMatrix<Complex, I> out;
  out.n_row = out.n_col = dim;
  out.cols.resize_for_overwrite(dim);
  out.values.resize_for_overwrite(dim);
  out.row_ptrs.resize_for_overwrite(dim + 1);
  std::iota(out.row_ptrs.begin(), out.row_ptrs.end(), I{0});
  // Row 0 holds (-i)^(number of Y), the conjugate phase code read as a number.
  out.cols[0] = static_cast<I>(m);
  out.values[0] = phase_complex(static_cast<std::uint8_t>((4 - (n_y & 3)) & 3));
  for (std::size_t b = 0; b < n; ++b) {
    const auto v = static_cast<I>(std::uint64_t{1} << b);
    const std::uint8_t code = get_pauli_bits(x.data(), z.data(), x.size(), big_endian ? n - 1 - b : b);
    const bool flip = code == PauliMatrix::X || code == PauliMatrix::Y;
    const bool neg = code == PauliMatrix::Y || code == PauliMatrix::Z;
    for (I r = 0; r < v; ++r) {
      out.cols[v + r] = static_cast<I>(flip ? out.cols[r] - v : out.cols[r] + v);
      out.values[v + r] = neg ? negated(out.values[r]) : out.values[r];
    }
  }
  return out;
}

#define TOLVANE_PAULI_ROW_TO_SPARSE(I)                                                                         \
  template Result<CsrMatrix<Complex, I>, OutOfBounds> pauli_row_to_sparse<I>(                                 \
      std::span<const std::uint64_t>, std::span<const std::uint64_t>, std::size_t, bool);
TOLVANE_PAULI_ROW_TO_SPARSE(std::uint64_t)
TOLVANE_PAULI_ROW_TO_SPARSE(std::int64_t)
TOLVANE_PAULI_ROW_TO_SPARSE(std::int32_t)
#undef TOLVANE_PAULI_ROW_TO_SPARSE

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
//
// That order depends only on R's bits at the branching bits, and from row
// R - 1 to R only the bits up to the lowest set bit of R change: mostly the
// branching bits of small subtrees deep in the trie, or none. So the groups
// are kept laid out in the current row's order, only the subtrees whose
// branching bits changed are laid out again, and a row is one pass over the
// layout without branches.
template <class I>
CsrMatrix<Complex, I> sweep_rows(const Groups& gs, const SparseSweep& sw) {
  const std::size_t n = sw.n_qubit;
  const bool reverse = sw.big_endian && n >= 1;
  const std::uint64_t dim = std::uint64_t{1} << n;
  const bool rules = sw.conserve_total || sw.conserve_odd;

  struct Leaf {
    std::uint64_t x_index;  // x' of the group
    std::size_t group;
  };
  std::vector<Leaf> leaves;
  leaves.reserve(gs.groups.size());
  for (std::size_t g = 0; g < gs.groups.size(); ++g)
    leaves.push_back({reverse ? reverse_bits(gs.groups[g].x, n) : gs.groups[g].x, g});
  std::sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) { return a.x_index < b.x_index; });
  const std::size_t n_leaf = leaves.size();

  // Compressed binary trie: node k spans leaves [lo, hi); inner nodes split
  // at the highest bit where their leaves differ, so branching bits fall
  // strictly from a node to its children.
  struct Node {
    std::size_t lo, hi;
    std::uint64_t bit;  // mask of the branching bit; 0 for a leaf
    std::size_t zero, one;
  };
  std::vector<Node> nodes;
  // For each t below n, the inner nodes that branch at bit t or below under
  // a parent branching above t: the subtrees to lay out again when bits 0 to
  // t change.
  std::vector<std::vector<std::size_t>> relaid(n);
  if (n_leaf != 0) {
    nodes.reserve(2 * n_leaf);
    struct Todo {
      std::size_t node;
      std::size_t parent_level;  // n for the root
    };
    std::vector<Todo> todo{{0, n}};
    nodes.push_back({0, n_leaf, 0, 0, 0});
    while (!todo.empty()) {
      const auto [k, parent_level] = todo.back();
      todo.pop_back();
      const std::size_t lo = nodes[k].lo, hi = nodes[k].hi;
      if (hi - lo == 1) continue;
      const auto level = static_cast<std::size_t>(63 - std::countl_zero(leaves[lo].x_index ^ leaves[hi - 1].x_index));
      const std::uint64_t bit = std::uint64_t{1} << level;
      const auto split = std::partition_point(leaves.begin() + lo, leaves.begin() + hi,
                                              [&](const Leaf& l) { return (l.x_index & bit) == 0; }) -
                         leaves.begin();
      const std::size_t zero = nodes.size(), one = zero + 1;
      nodes.push_back({lo, static_cast<std::size_t>(split), 0, 0, 0});
      nodes.push_back({static_cast<std::size_t>(split), hi, 0, 0, 0});
      nodes[k].bit = bit;
      nodes[k].zero = zero;
      nodes[k].one = one;
      for (std::size_t t = level; t < parent_level; ++t) relaid[t].push_back(k);
      todo.push_back({zero, level});
      todo.push_back({one, level});
    }
  }

  // What a row reads of each group, in layout order. A single-term group
  // carries its term with the contribution for either parity of z & R
  // (R reversed with big-endian order): z & s differs from it by the fixed
  // parity of z & x. Groups of several terms, and conservation rules, take
  // the general path.
  struct Slot {
    std::uint64_t x_index;
    std::uint64_t z;
    Complex value[2];
  };
  struct Extra {
    const Groups::Group* group;  // null for a single-term group
    std::uint64_t x;
  };
  std::vector<Slot> leaf_slots(n_leaf), slots(n_leaf);
  std::vector<Extra> leaf_extras(n_leaf), extras(n_leaf);
  bool multi = false;
  for (std::size_t k = 0; k < n_leaf; ++k) {
    const Groups::Group& g = gs.groups[leaves[k].group];
    const SparseTerm& t = gs.terms[g.begin];
    const bool flip = (std::popcount(t.z & g.x) & 1) != 0;
    leaf_slots[k] = {leaves[k].x_index, t.z, {flip ? t.odd : t.even, flip ? t.even : t.odd}};
    leaf_extras[k] = {g.end - g.begin == 1 ? nullptr : &g, g.x};
    multi = multi || g.end - g.begin != 1;
  }
  const bool general = multi || rules;

  // Writes the leaves of node `top_node` from `start` on, in the order of
  // row r, and notes where each inner node's range begins.
  std::vector<std::size_t> node_start(nodes.size(), 0);
  const auto lay_out = [&](std::size_t top_node, std::size_t start, std::uint64_t r) {
    std::size_t stack[130];
    std::size_t top = 0;
    stack[top++] = top_node;
    std::size_t pos = start;
    while (top != 0) {
      const std::size_t k = stack[--top];
      const Node& node = nodes[k];
      if (node.bit == 0) {
        slots[pos] = leaf_slots[node.lo];
        extras[pos] = leaf_extras[node.lo];
        ++pos;
        continue;
      }
      node_start[k] = pos;
      // Pushed second, visited first: the side whose bit matches r's gives
      // the smaller columns.
      const bool flip = (r & node.bit) != 0;
      stack[top++] = flip ? node.zero : node.one;
      stack[top++] = flip ? node.one : node.zero;
    }
  };

  CsrMatrix<Complex, I> out;
  out.n_row = out.n_col = dim;
  check_alloc_len<I>(dim + 1);
  // Every row holds at most one entry per group.
  std::uint64_t cap = 0;
  if (__builtin_mul_overflow(dim, n_leaf, &cap)) throw std::bad_alloc();
  if constexpr (!std::is_same_v<I, std::uint64_t>)
    check(dim - 1 <= std::uint64_t{std::numeric_limits<I>::max()} &&
              cap <= std::uint64_t{std::numeric_limits<I>::max()},
          "sparse matrix indices do not fit the index type asked for");
  out.row_ptrs.resize_for_overwrite(dim + 1);
  out.row_ptrs[0] = 0;
  // Without conservation rules the bound is met unless terms cancel; with
  // them it can be far too large, and storage grows on demand. Before each
  // row there is room for one entry per group, the most a row can take.
  std::size_t nnz = 0;
  const auto ensure_row_room = [&] {
    if (out.cols.size() - nnz >= n_leaf) return;
    const std::uint64_t want = std::min(cap, std::max<std::uint64_t>(2 * out.cols.size(), nnz + n_leaf));
    out.cols.resize_for_overwrite(want);
    out.values.resize_for_overwrite(want);
  };
  const std::uint64_t first = rules ? std::min<std::uint64_t>(cap, sw.first_slice) : cap;
  out.cols.resize_for_overwrite(first);
  out.values.resize_for_overwrite(first);

  if (n_leaf != 0) lay_out(0, 0, 0);
  for (std::uint64_t r = 0; r < dim; ++r) {
    if (r != 0)
      for (const std::size_t k : relaid[std::countr_zero(r)]) lay_out(k, node_start[k], r);
    const std::uint64_t rz = reverse ? reverse_bits(r, n) : r;
    if (!general) {
      I* const cols = out.cols.data() + nnz;
      Complex* const values = out.values.data() + nnz;
      for (std::size_t k = 0; k < n_leaf; ++k) {
        const Slot& slot = slots[k];
        cols[k] = static_cast<I>(r ^ slot.x_index);
        values[k] = slot.value[std::popcount(slot.z & rz) & 1];
      }
      nnz += n_leaf;
    } else {
      ensure_row_room();
      I* const cols = out.cols.data();
      Complex* const values = out.values.data();
      for (std::size_t k = 0; k < n_leaf; ++k) {
        const Slot& slot = slots[k];
        const std::uint64_t col = r ^ slot.x_index;
        const std::uint64_t s = reverse ? reverse_bits(col, n) : col;
        if (rules && !Groups::allowed(sw, s, s ^ extras[k].x)) continue;
        if (extras[k].group == nullptr) {
          values[nnz] = slot.value[std::popcount(slot.z & rz) & 1];
        } else if (!gs.entry(*extras[k].group, s, values[nnz])) {
          continue;
        }
        cols[nnz++] = static_cast<I>(col);
      }
    }
    out.row_ptrs[r + 1] = static_cast<I>(nnz);
  }
  out.cols.resize_for_overwrite(nnz);
  out.values.resize_for_overwrite(nnz);
  return out;
}

}  // namespace

template <class I>
CsrMatrix<Complex, I> sparse_from_terms(std::span<const SparseTerm> terms, const SparseSweep& sweep) {
  check(sweep.n_qubit <= 63, "sparse matrix of more than 63 qubits");
  const Groups gs(terms);
  if constexpr (std::is_same_v<I, std::uint64_t>) {
    if (sweep.basis) return sweep_basis(gs, sweep);
  } else {
    check(sweep.basis == nullptr, "sparse matrix on a basis list asked for with narrow indices");
  }
  return sweep_rows<I>(gs, sweep);
}

template CsrMatrix<Complex, std::uint64_t> sparse_from_terms(std::span<const SparseTerm>, const SparseSweep&);
template CsrMatrix<Complex, std::int64_t> sparse_from_terms(std::span<const SparseTerm>, const SparseSweep&);
template CsrMatrix<Complex, std::int32_t> sparse_from_terms(std::span<const SparseTerm>, const SparseSweep&);

}  // namespace tolvane::qubit
