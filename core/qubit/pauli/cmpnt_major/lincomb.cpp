#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "core/container/cmpnt_words.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"
#include "core/qubit/pauli/cmpnt_major/num_ops.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::qubit {

namespace {

// Adds (x, z) with coefficient c to a combination of one-word strings,
// exactly as the generic add-term step does (sum into an equal string, append
// a new one, remove an exact-zero sum by moving the last term into its
// place), without building word views: `hash`, the hash of the pair, serves
// the look-up, the insertion and a removal. Going through the generic step
// instead makes the one-word product about a quarter slower, hence this copy
// of its logic.
inline void add_term_one_word(CmpntList& list, ComplexVec& coeffs, CmpntMap& map, std::uint64_t x,
                              std::uint64_t z, std::uint64_t hash, Complex c) {
  const auto same = [&](std::size_t i) {
    return list.x_part().row(i)[0] == x && list.z_part().row(i)[0] == z;
  };
  std::optional<std::size_t> found;
  const MapLookup r = map.lookup(hash);
  if (r.is_single()) {
    if (same(r.index)) found = r.index;
  } else if (r.is_multi()) {
    for (const std::size_t i : r.indices)
      if (same(i)) {
        found = i;
        break;
      }
  }
  std::size_t index;
  std::uint64_t stored_hash = hash;
  if (found) {
    index = *found;
    coeffs.set(index, coeffs.get(index) + c);
  } else {
    const std::size_t n = list.len();
    list.resize(n + 1);
    const CmpntWordsMut w = list.cmpnt_words_mut(n);
    w.first[0] = x;
    w.second[0] = z;
    // The map's count names the new component; in step with the list it is n.
    index = map.count();
    if (index != n) stored_hash = cmpnt_hash(list.cmpnt_words(index));
    check(map.insert(stored_hash, index),
          "component map refused a new component: map not in step with its list");
    if (index == n && coeffs.len() == n) {
      coeffs.push(c);
    } else {
      coeffs.resize(list.len());
      coeffs.set(index, c);
    }
  }
  if (is_zero(coeffs.get(index)) && CmpntSet<CmpntList>(list, map).remove_hashed(index, stored_hash))
    coeffs.swap_remove(index);
}

bool assume_same(const Result<bool, DifferentQubits>& r) {
  check(r.ok(), "number operator on another register than its operator");
  return r.value();
}

}  // namespace

template <PauliCoeffVec CV>
Status<DifferentQubits> mul_into(PauliLincomb<ComplexVec> out, PauliLincomb<const CV> lhs,
                                 PauliLincomb<const CV> rhs) {
  using V = typename CV::value_type;
  CmpntList& out_list = out.list();
  ComplexVec& out_coeffs = out.coeffs();
  CmpntMap& out_map = out.map();
  const CmpntList& l_list = lhs.list();
  const CmpntList& r_list = rhs.list();
  TOLVANE_TRY(same_qubits3(out_list, l_list, r_list));
  check(&out_list != &l_list && &out_list != &r_list,
        "the product cannot be written into one of its operands");
  out_list.resize(0);
  out_coeffs.resize(0);
  out_map.clear();
  const std::size_t n_lhs = lhs.n_term();
  const std::size_t n_rhs = rhs.n_term();
  if (n_lhs == 0 || n_rhs == 0) return {};

  if (l_list.n_word() == 1) {
    // Registers of 1 to 64 qubits: the operands' words are read once into
    // flat arrays and each product is two XORs and one phase.
    std::vector<std::uint64_t> rx(n_rhs), rz(n_rhs);
    std::vector<V> rc(n_rhs);
    for (std::size_t j = 0; j < n_rhs; ++j) {
      rx[j] = r_list.x_part().row(j)[0];
      rz[j] = r_list.z_part().row(j)[0];
      rc[j] = rhs.coeffs().get(j);
    }
    struct Product {
      std::uint64_t x, z;
      Complex c;
    };
    HashAheadRing<Product> ahead;
    const auto add = [&](const Product& p, std::uint64_t hash) {
      add_term_one_word(out_list, out_coeffs, out_map, p.x, p.z, hash, p.c);
    };
    for (std::size_t i = 0; i < n_lhs; ++i) {
      const std::uint64_t lx = l_list.x_part().row(i)[0], lz = l_list.z_part().row(i)[0];
      const V lc = lhs.coeffs().get(i);
      for (std::size_t j = 0; j < n_rhs; ++j) {
        const Product p{lx ^ rx[j], lz ^ rz[j], phase_times(pauli_product_phase_word(lx, lz, rx[j], rz[j]), lc, rc[j])};
        const std::uint64_t words[2] = {p.x, p.z};
        ahead.push(out_map, cmpnt_hash(WordSpan(words, 2)), p, add);
      }
    }
    ahead.drain(add);
    return {};
  }

  // Any width: each product is written into a scratch string of its own
  // while it waits in the ring; one more string than the ring holds, so the
  // string of the product being formed is never one still waiting.
  using Ahead = HashAheadRing<std::pair<std::size_t, Complex>>;
  CmpntList scratch(l_list.qubits());
  scratch.resize(Ahead::kCapacity + 1);
  Ahead ahead;
  const auto add = [&](const std::pair<std::size_t, Complex>& p, std::uint64_t hash) {
    out.add_term_hashed(scratch.cmpnt_words(p.first), hash, p.second);
  };
  std::size_t row = 0;
  for (std::size_t i = 0; i < n_lhs; ++i) {
    const V l = lhs.coeffs().get(i);
    for (std::size_t j = 0; j < n_rhs; ++j) {
      const std::uint8_t k = scratch.cmpnt_mul_unchecked(row, l_list, i, r_list, j);
      ahead.push(out_map, cmpnt_hash(scratch.cmpnt_words(row)), {row, phase_times(k, l, rhs.coeffs().get(j))}, add);
      row = row == Ahead::kCapacity ? 0 : row + 1;
    }
  }
  ahead.drain(add);
  return {};
}

template <PauliCoeffVec CV>
Status<OutOfBounds> add_sparse_term(PauliLincomb<CV> lc, PauliDict letters, typename CV::value_type c) {
  TOLVANE_TRY_ASSIGN(const CmpntList single,
                     CmpntList::single_from_dict(lc.list().qubits(), std::move(letters)));
  lc.add_term(single.cmpnt_words(0), c);
  return {};
}

template <PauliCoeffVec CV>
Result<bool, DifferentQubits> commutes_with(PauliLincomb<const CV> a, PauliLincomb<const CV> b, double atol) {
  OwnedLincomb<CmpntList, ComplexVec> ab(CmpntList(a.list().qubits()));
  TOLVANE_TRY(mul_into<CV>(ab.view(), a, b));
  OwnedLincomb<CmpntList, ComplexVec> ba(CmpntList(b.list().qubits()));
  TOLVANE_TRY(mul_into<CV>(ba.view(), b, a));
  ab.view().add_scaled(ba.view(), Complex{-1.0, -0.0});
  for (const Complex& c : ab.coeffs.values())
    if (std::hypot(c.re, c.im) > atol) return false;
  return true;
}

namespace {

// The terms as the sweep takes them: the first words and the two phased
// coefficients of each string.
template <PauliCoeffVec CV>
std::vector<SparseTerm> sparse_terms(PauliLincomb<const CV> lc) {
  const CmpntList& list = lc.list();
  const std::size_t n_term = lc.n_term();
  std::vector<SparseTerm> terms(n_term);
  for (std::size_t i = 0; i < n_term; ++i) {
    SparseTerm& t = terms[i];
    t.x = first_word(list.x_part().row(i));
    t.z = first_word(list.z_part().row(i));
    const auto k = static_cast<std::uint8_t>(std::popcount(t.x & t.z));
    t.even = phase_times(k, lc.coeffs().get(i));
    t.odd = phase_times(static_cast<std::uint8_t>(k + 2), lc.coeffs().get(i));
  }
  return terms;
}

}  // namespace

template <PauliCoeffVec CV>
Result<CsrMatrix<Complex>, OutOfBounds> to_sparse(PauliLincomb<const CV> lc,
                                                  const std::vector<std::uint64_t>* basis,
                                                  bool number_symmetry, double atol, bool big_endian) {
  const CmpntList& list = lc.list();
  const std::size_t n = list.n_qubit();
  if (n > 63) return err(OutOfBounds{n, 64, IndexKind::Element});
  SparseSweep sweep;
  sweep.n_qubit = n;
  sweep.basis = basis;
  sweep.big_endian = big_endian;
  if (number_symmetry) {
    const OwnedLincomb<CmpntList, CV> total = total_number_operator<CV>(list.qubits());
    const OwnedLincomb<CmpntList, CV> odd = odd_number_operator<CV>(list.qubits());
    sweep.conserve_total = assume_same(commutes_with<CV>(lc, total.view(), atol));
    sweep.conserve_odd = assume_same(commutes_with<CV>(lc, odd.view(), atol));
  }
  return sparse_from_terms(sparse_terms<CV>(lc), sweep);
}

template <PauliCoeffVec CV, class I>
Result<CsrMatrix<Complex, I>, OutOfBounds> to_sparse(PauliLincomb<const CV> lc, bool big_endian) {
  const std::size_t n = lc.list().n_qubit();
  if (n > 63) return err(OutOfBounds{n, 64, IndexKind::Element});
  SparseSweep sweep;
  sweep.n_qubit = n;
  sweep.big_endian = big_endian;
  return sparse_from_terms<I>(sparse_terms<CV>(lc), sweep);
}

#define TOLVANE_PAULI_LINCOMB(CV)                                                                          \
  template Status<DifferentQubits> mul_into<CV>(PauliLincomb<ComplexVec>, PauliLincomb<const CV>,          \
                                                PauliLincomb<const CV>);                                   \
  template Status<OutOfBounds> add_sparse_term<CV>(PauliLincomb<CV>, PauliDict, CV::value_type);           \
  template Result<bool, DifferentQubits> commutes_with<CV>(PauliLincomb<const CV>, PauliLincomb<const CV>, \
                                                           double);                                        \
  template Result<CsrMatrix<Complex>, OutOfBounds> to_sparse<CV>(                                          \
      PauliLincomb<const CV>, const std::vector<std::uint64_t>*, bool, double, bool);                      \
  template Result<CsrMatrix<Complex, std::uint64_t>, OutOfBounds> to_sparse<CV, std::uint64_t>(            \
      PauliLincomb<const CV>, bool);                                                                       \
  template Result<CsrMatrix<Complex, std::int64_t>, OutOfBounds> to_sparse<CV, std::int64_t>(              \
      PauliLincomb<const CV>, bool);                                                                       \
  template Result<CsrMatrix<Complex, std::int32_t>, OutOfBounds> to_sparse<CV, std::int32_t>(              \
      PauliLincomb<const CV>, bool);
TOLVANE_PAULI_LINCOMB(RealVec)
TOLVANE_PAULI_LINCOMB(ComplexVec)
#undef TOLVANE_PAULI_LINCOMB

}  // namespace tolvane::qubit
