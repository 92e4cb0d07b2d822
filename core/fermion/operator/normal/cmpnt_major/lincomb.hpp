#pragma once

// Fermionic operators in normal order: linear combinations of
// normal-ordered components, with their products, commutators,
// anticommutators, adjoints and the tests built on them. Every operation is
// one template over the coefficient kind (real or complex); conjugation is
// the identity on reals.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/container/bit_matrix.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/index_error.hpp"
#include "core/container/word_iters/hash_ahead.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/fermion/errors.hpp"
#include "core/fermion/mode.hpp"
#include "core/fermion/operator/lincomb.hpp"
#include "core/fermion/operator/normal/cmpnt.hpp"
#include "core/fermion/operator/normal/products.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

// The borrowed linear combination (list, coefficients, map); operands are
// read as `NormalLincomb<const CV>` (list and coefficients; the map is not
// needed). Owned: with a map, and without one (terms side by side).
template <class CV>
using NormalLincomb = Lincomb<const_like<CV, NormalCmpntList>, CV>;
template <FermionCoeffVec CV>
using OwnedNormalLincomb = OwnedLincomb<NormalCmpntList, CV>;
template <FermionCoeffVec CV>
using NormalTerms = OwnedTerms<NormalCmpntList, CV>;

// out = lhs rhs. The three registers must be equal (out with rhs, then lhs
// with out), else DifferentSpaces and out is untouched. out is cleared, then
// for each lhs term (outer) and rhs term (inner), each operand read up to the
// shorter of its list and coefficients, every component r of their product is
// added with c_l c_r, negated when its sign is -1. out must not share its
// list with an operand. The room for a pair's 2^k components is claimed
// before the first is added, so an expansion that cannot be held fails at
// once (std::bad_alloc); k of 64 or more gives SizeOverflow and leaves out
// empty.
template <FermionCoeffVec CV>
Status<NormalMulError> mul_into(NormalLincomb<CV> out, NormalLincomb<const CV> lhs,
                                NormalLincomb<const CV> rhs) {
  TOLVANE_TRY(same_modes3(out.list(), lhs.list(), rhs.list()));
  check(&out.list() != &lhs.list() && &out.list() != &rhs.list(),
        "the product cannot be written into one of its operands");
  out.list().resize(0);
  out.coeffs().resize(0);
  out.map().clear();
  using T = typename CV::value_type;
  const std::size_t n_lhs = lhs.n_term(), n_rhs = rhs.n_term();
  if (n_lhs == 0 || n_rhs == 0) return {};
  NormalProductExpander expander;
  TermRoom room;
  // A pair of more than one component claims its room first; one at a time
  // the parts grow as they always do.
  const auto refused = [&](std::uint64_t rows, std::size_t n_waiting) {
    if (rows == NormalProductExpander::kUncountable) {
      out.list().resize(0);
      out.coeffs().resize(0);
      out.map().clear();
      return true;
    }
    if (rows > 1) room.claim(out, rows + n_waiting);
    return false;
  };
  const auto add = [&](T c) {
    expander.for_each([&](WordSpan cre, WordSpan ann, bool negative) {
      out.add_term(CmpntWords(cre, ann), with_sign(c, negative));
    });
  };
  if (lhs.list().n_word() == 1) {
    // Registers of 1 to 64 modes: each pair is planned in registers.
    const bool done = for_each_one_word_product<T>(
        out.map(), lhs, rhs,
        [&](const OneWordTerm<T>& l, const OneWordTerm<T>& r, auto&& emit) __attribute__((always_inline)) {
          const std::uint64_t rows = expander.plan_word(l.first, l.second, r.first, r.second);
          if (rows == 0) return true;
          if (refused(rows, HashAheadRing<OneWordTerm<T>>::kCapacity)) return false;
          const T c = l.c * r.c;
          expander.for_each([&](WordSpan cre, WordSpan ann, bool negative) {
            emit(OneWordTerm<T>{cre[0], ann[0], with_sign(c, negative)});
          });
          return true;
        },
        [&](const OneWordTerm<T>& p, std::uint64_t hash) {
          out.add_term_hashed(CmpntWords(WordSpan(&p.first, 1), WordSpan(&p.second, 1)), hash, p.c);
        });
    if (!done) return err(uncountable_expansion(expander.n_free()));
    return {};
  }
  for (std::size_t i = 0; i < n_lhs; ++i) {
    const T l = lhs.coeffs().get(i);
    for (std::size_t j = 0; j < n_rhs; ++j) {
      const std::uint64_t rows = expander.plan(lhs.list(), i, rhs.list(), j);
      if (rows == 0) continue;
      if (refused(rows, 0)) return err(uncountable_expansion(expander.n_free()));
      add(l * rhs.coeffs().get(j));
    }
  }
  return {};
}

// lhs rhs as a new combination on lhs's register.
template <FermionCoeffVec CV>
Result<OwnedNormalLincomb<CV>, NormalMulError> mul(NormalLincomb<const CV> lhs,
                                                    NormalLincomb<const CV> rhs) {
  OwnedNormalLincomb<CV> out(lhs.list().new_like());
  TOLVANE_TRY(mul_into(out.view(), lhs, rhs));
  return out;
}

namespace normal_lincomb_detail {

// a b, then every term of b a added with its coefficient negated (the
// commutator) or as it is (the anticommutator).
template <FermionCoeffVec CV>
Result<OwnedNormalLincomb<CV>, NormalMulError> mul_both_ways(NormalLincomb<const CV> a,
                                                              NormalLincomb<const CV> b, bool negative) {
  TOLVANE_TRY_ASSIGN(OwnedNormalLincomb<CV> out, mul(a, b));
  TOLVANE_TRY_ASSIGN(const OwnedNormalLincomb<CV> ba, mul(b, a));
  add_signed(out.view(), ba.view(), negative);
  return out;
}

}  // namespace normal_lincomb_detail

// a b - b a.
template <FermionCoeffVec CV>
Result<OwnedNormalLincomb<CV>, NormalMulError> commutator(NormalLincomb<const CV> a,
                                                           NormalLincomb<const CV> b) {
  return normal_lincomb_detail::mul_both_ways(a, b, true);
}

// a b + b a.
template <FermionCoeffVec CV>
Result<OwnedNormalLincomb<CV>, NormalMulError> anticommutator(NormalLincomb<const CV> a,
                                                               NormalLincomb<const CV> b) {
  return normal_lincomb_detail::mul_both_ways(a, b, false);
}

// The Hermitian adjoint, term by term in the same order, nothing merged:
// (c a+_C a_A)^dagger = +-conj(c) a+_A a_C with the sign of reversing both
// runs. Needs one coefficient per component.
template <FermionCoeffVec CV>
NormalTerms<CV> adjoint(NormalLincomb<const CV> terms) {
  const std::size_t n = terms.n_term_all();
  NormalTerms<CV> out(terms.list().clone());
  const BitVec signs = out.cmpnts.dagger_get_signs();
  out.coeffs.resize(n);
  for (std::size_t i = 0; i < n; ++i) out.coeffs.set(i, with_sign(conj(terms.coeffs().get(i)), signs.get(i)));
  return out;
}

// Whether the operator minus its adjoint has no coefficient of modulus above
// atol (a NaN modulus always is). Repeated components are summed first, so
// the operator is judged as the sum it stands for. Needs one coefficient per
// component.
template <FermionCoeffVec CV>
bool is_hermitian(NormalLincomb<const CV> terms, double atol) {
  const std::size_t n = terms.n_term_all();
  const NormalTerms<CV> dagger = adjoint(terms);
  OwnedNormalLincomb<CV> diff = sum_terms(terms, n);
  add_signed(diff.view(), dagger.view(), true);
  for (std::size_t i = 0; i < diff.coeffs.len(); ++i)
    if (!modulus_within(diff.coeffs.get(i), atol)) return false;
  return true;
}

// Whether the operator commutes with the total number operator within atol.
// The commutator of a+_C a_A with it is (|A| - |C|) a+_C a_A, so after
// summing repeated components this asks: is every summed coefficient finite
// (0 times an infinity or a NaN is a NaN term), and is |(|C| - |A|) c| at
// most atol for every component that changes the particle number? Formed
// this way it needs no number operator (a register of 2^40 modes has too
// many terms to hold one) and takes on no rounding from the products.
template <FermionCoeffVec CV>
bool conserves_particle_number(NormalLincomb<const CV> terms, double atol) {
  const std::size_t n = terms.n_term();
  if (n == 0) return true;
  const OwnedNormalLincomb<CV> summed = sum_terms(terms, n);
  for (std::size_t i = 0; i < summed.cmpnts.len(); ++i) {
    const typename CV::value_type c = summed.coeffs.get(i);
    if (!is_finite(c)) return false;
    const std::int64_t change = summed.cmpnts.cmpnt_particle_number_change(i);
    if (change != 0 && !modulus_within(times_count(c, static_cast<double>(change)), atol)) return false;
  }
  return true;
}

// One term a+_p a_p with coefficient 1 for each listed mode, ascending. A
// mode outside the register gives OutOfBounds(mode, n_mode, Bit) (the lowest
// such mode).
template <FermionCoeffVec CV>
Result<OwnedNormalLincomb<CV>, OutOfBounds> number_operator(const Modes& modes, const IndexSet& which) {
  std::vector<std::uint64_t> sorted(which.begin(), which.end());
  std::sort(sorted.begin(), sorted.end());
  const std::uint64_t n_mode = modes.len();
  OwnedNormalLincomb<CV> out{NormalCmpntList(modes)};
  for (const std::uint64_t p : sorted)
    if (p >= n_mode) return err(OutOfBounds{p, n_mode, IndexKind::Bit});
  out.cmpnts.resize(sorted.size());
  out.coeffs.resize(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    check(out.cmpnts.set_bit(true, i, sorted[i], true).ok() &&
              out.cmpnts.set_bit(false, i, sorted[i], true).ok(),
          "Mode indices are always in bounds");
    out.coeffs.set(i, coeff_one<typename CV::value_type>());
  }
  // The terms are distinct by construction; the map makes the result a
  // linear combination like any other.
  CmpntSet<NormalCmpntList>(out.cmpnts, out.map).refresh_map();
  return out;
}

// Every mode that some component creates or annihilates, ascending;
// coefficients are not read (a zero term counts), but there must be one
// per component.
template <FermionCoeffVec CV>
std::vector<std::uint64_t> active_modes(NormalLincomb<const CV> terms) {
  const std::size_t n = terms.n_term_all();
  std::vector<std::uint64_t> out;
  if (n == 0) return out;  // the register may be far wider than any row held
  std::vector<std::uint64_t> seen(terms.list().n_word(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    const WordSpan cre = terms.list().cre_row(i), ann = terms.list().ann_row(i);
    for (std::size_t w = 0; w < seen.size(); ++w) seen[w] |= cre[w] | ann[w];
  }
  for (std::size_t w = 0; w < seen.size(); ++w)
    for (std::uint64_t bits = seen[w]; bits != 0; bits &= bits - 1)
      out.push_back(w * 64 + static_cast<std::uint64_t>(std::countr_zero(bits)));
  return out;
}

// The largest n-body count over the components, 0 for none; with at least
// one component there must be one coefficient per component.
template <FermionCoeffVec CV>
std::uint64_t max_n_body(NormalLincomb<const CV> terms) {
  if (terms.list().len() == 0) return 0;
  const std::size_t n = terms.n_term_all();
  std::uint64_t best = 0;
  for (std::size_t i = 0; i < n; ++i) best = std::max(best, terms.list().cmpnt_count_n_body(i));
  return best;
}

}  // namespace tolvane::fermion
