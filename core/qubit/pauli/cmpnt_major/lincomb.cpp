#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "core/container/cmpnt_words.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/hash_ahead.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/container/word_iters/term_sum.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"
#include "core/qubit/pauli/cmpnt_major/num_ops.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::qubit {

namespace {

// A product string as the add-term step finds and appends it: its X words
// `x` and Z words `z` in place (kWords per part, or `n_word` when kWords is
// 0), compared and appended without word views. Going through views instead
// costs about a quarter more per product.
template <std::size_t kWords>
struct PauliRowsKey {
  const std::uint64_t* x;
  const std::uint64_t* z;
  std::size_t n_word;

  [[gnu::always_inline]] bool matches(const CmpntList& list, std::size_t i) const {
    const std::size_t w = kWords != 0 ? kWords : n_word;
    const std::uint64_t* const lx = list.x_part().row(i).data();
    const std::uint64_t* const lz = list.z_part().row(i).data();
    for (std::size_t k = 0; k < w; ++k)
      if (lx[k] != x[k] || lz[k] != z[k]) return false;
    return true;
  }
  void append_to(CmpntList& list) const { list.push_words(x, z); }
  // Products are as wide as the list's strings.
  bool stored_as_is(const CmpntList&, std::size_t) const noexcept { return true; }
};

// Adds a product string with coefficient c, `hash` its hash, formed ahead.
template <std::size_t kWords>
[[gnu::always_inline]] inline void add_product_term(CmpntList& list, ComplexVec& coeffs, CmpntMap& map,
                                                    const std::uint64_t* x, const std::uint64_t* z,
                                                    std::size_t n_word, std::uint64_t hash, Complex c) {
  MappedTerms<CmpntList, ComplexVec> terms(list, coeffs, map);
  add_term_into(terms, HashedKey<PauliRowsKey<kWords>>{{x, z, n_word}, hash}, c);
}

bool assume_same(const Result<bool, DifferentQubits>& r) {
  check(r.ok(), "number operator on another register than its operator");
  return r.value();
}

// The products make at most n_lhs * n_rhs distinct strings, and no more than
// 4^n on n qubits. Capacity for that many (up to a cap) is taken for the
// words and coefficients at once, so they never move while the output fills:
// only address space, since pages are touched as terms arrive. The map is
// left to grow: a table sized for every product would turn the look-ups of
// products that cancel or merge into cache misses. The cap counts words as
// well as strings, so that a wide register does not ask for more address
// space than the machine will grant (2^20 strings of 200,000 qubits are
// 52 GB a part).
void reserve_for_products(PauliLincomb<ComplexVec> out, std::size_t n_lhs, std::size_t n_rhs) {
  constexpr std::size_t kCap = std::size_t{1} << 20;
  constexpr std::size_t kCapWords = std::size_t{1} << 26;
  std::size_t bound = std::min(kCap, kCapWords / (2 * std::max<std::size_t>(out.list().n_word(), 1)));
  if (std::size_t n = 0; !__builtin_mul_overflow(n_lhs, n_rhs, &n)) bound = std::min(bound, n);
  if (const std::size_t n_qubit = out.list().n_qubit(); 2 * n_qubit < 64)
    bound = std::min<std::size_t>(bound, std::uint64_t{1} << (2 * n_qubit));
  out.list().reserve(bound);
  out.coeffs().reserve(bound);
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
  reserve_for_products(out, n_lhs, n_rhs);

  if (l_list.n_word() == 1) {
    // Registers of 1 to 64 qubits: each product is two XORs and one phase.
    for_each_one_word_product<Complex>(
        out_map, lhs, rhs,
        [](const OneWordTerm<V>& l, const OneWordTerm<V>& r, auto&& emit) __attribute__((always_inline)) {
          emit(OneWordTerm<Complex>{
              l.first ^ r.first, l.second ^ r.second,
              phase_times(pauli_product_phase_word(l.first, l.second, r.first, r.second), l.c, r.c)});
        },
        [&](const OneWordTerm<Complex>& p, std::uint64_t hash) {
          add_product_term<1>(out_list, out_coeffs, out_map, &p.first, &p.second, 1, hash, p.c);
        });
    return {};
  }

  // Any width: each product is written into a scratch string of its own
  // while it waits in the ring; one more string than the ring holds, so the
  // string of the product being formed is never one still waiting.
  using Item = std::pair<std::size_t, Complex>;
  CmpntList scratch(l_list.qubits());
  scratch.resize(HashAheadRing<Item>::kCapacity + 1);
  const std::size_t n_word = l_list.n_word();
  const CV& r_coeffs = rhs.coeffs();
  std::size_t row = 0;
  for_each_product_hashed_ahead<Item>(
      out_map, n_lhs, n_rhs,
      [&](std::size_t i) __attribute__((always_inline)) {
        return [&, i, l = lhs.coeffs().get(i)](std::size_t j, auto& emit) __attribute__((always_inline)) {
          const std::uint8_t k = scratch.cmpnt_mul_unchecked(row, l_list, i, r_list, j);
          emit(cmpnt_hash(scratch.cmpnt_words(row)), Item{row, phase_times(k, l, r_coeffs.get(j))});
          row = row == HashAheadRing<Item>::kCapacity ? 0 : row + 1;
        };
      },
      [&](const Item& p, std::uint64_t hash) {
        add_product_term<0>(out_list, out_coeffs, out_map, scratch.x_part().row(p.first).data(),
                            scratch.z_part().row(p.first).data(), n_word, hash, p.second);
      });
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
