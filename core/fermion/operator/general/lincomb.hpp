#pragma once

// Linear combinations of general ladder-operator products: the operator as
// the user wrote it, before any reordering. Terms are pushed without merging
// (equal products may repeat, zero coefficients stay), the product of two
// combinations only concatenates products, and normal ordering is where the
// anticommutation rules act: every product is rebuilt, operator by
// operator, as a product of normal-ordered operators. Every operation is one
// template over the coefficient kind (real or complex).

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/container/cmpnt_words.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/hash_ahead.hpp"
#include "core/container/word_iters/term_sum.hpp"
#include "core/fermion/errors.hpp"
#include "core/fermion/mode.hpp"
#include "core/fermion/operator/general/cmpnt_list.hpp"
#include "core/fermion/operator/general/order_size.hpp"
#include "core/fermion/operator/lincomb.hpp"
#include "core/fermion/operator/normal/cmpnt.hpp"
#include "core/fermion/operator/normal/cmpnt_major/lincomb.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

// The borrowed general combination (list, coefficients, map); operands are
// read as `GeneralLincomb<const CV>` (list and coefficients). Its map holds
// (hash of component i, i) for every component: one entry per term, equal
// products under one hash in index order. Owned: `OwnedGeneralLincomb`.
template <class CV>
using GeneralLincomb = Lincomb<const_like<CV, GeneralCmpntList>, CV>;
template <FermionCoeffVec CV>
using OwnedGeneralLincomb = OwnedLincomb<GeneralCmpntList, CV>;

// An empty combination whose rows take max_string_len operators.
template <FermionCoeffVec CV>
Result<OwnedGeneralLincomb<CV>, SizeOverflow> new_general_lincomb(std::uint64_t max_string_len, Modes modes) {
  TOLVANE_TRY_ASSIGN(GeneralCmpntList list, GeneralCmpntList::make(max_string_len, modes));
  return OwnedGeneralLincomb<CV>(std::move(list));
}

namespace general_lincomb_detail {

// Files the last component in the map and appends its coefficient. A push
// that widened the list changed every stored component's words, so the map
// is then rebuilt from the list.
template <FermionCoeffVec CV>
void file_last(GeneralLincomb<CV> lc, std::uint64_t max_len_before, typename CV::value_type c) {
  const GeneralCmpntList& list = lc.list();
  CmpntMap& map = lc.map();
  const std::size_t n = list.len() - 1;
  if (list.max_string_len() == max_len_before) {
    map.insert(general_cmpnt_hash(list.cmpnt_words(n)), n);
  } else {
    map.clear();
    for (std::size_t j = 0; j <= n; ++j) map.insert(general_cmpnt_hash(list.cmpnt_words(j)), j);
  }
  lc.coeffs().push(c);
}

}  // namespace general_lincomb_detail

// Appends one term, merging nothing: a product already present becomes a
// second term, a zero coefficient stays. The refusals of the list's push
// leave all three parts unchanged.
template <FermionCoeffVec CV>
Status<LadderOpsError> push(GeneralLincomb<CV> lc, std::span<const std::uint64_t> mode_inds,
                            const std::vector<bool>& adj, typename CV::value_type c) {
  const std::uint64_t max_len = lc.list().max_string_len();
  TOLVANE_TRY(lc.list().push(mode_inds, adj));
  general_lincomb_detail::file_last(lc, max_len, c);
  return {};
}

// Appends the lhs operators followed by the rhs operators as one term.
template <FermionCoeffVec CV>
Status<LadderOpsError> push_from_lhs_rhs(GeneralLincomb<CV> lc, const LadderOps& lhs, const LadderOps& rhs,
                                         typename CV::value_type c) {
  const std::uint64_t max_len = lc.list().max_string_len();
  TOLVANE_TRY(lc.list().push_from_lhs_rhs(lhs.mode_inds, lhs.adj, rhs.mode_inds, rhs.adj));
  general_lincomb_detail::file_last(lc, max_len, c);
  return {};
}

// lhs rhs: for each lhs term (outer) and rhs term (inner), each operand read
// up to the shorter of its list and coefficients, one product of the lhs
// operators followed by the rhs operators with c_l c_r; term i (rhs terms) + j
// is the product of lhs term i and rhs term j. Nothing is merged or
// reordered. The result lies on lhs's register with max_string_len the sum of
// both operands', so no push widens it. Different registers give
// DifferentSpaces, a sum that does not fit SizeOverflow.
template <FermionCoeffVec CV>
Result<OwnedGeneralLincomb<CV>, GeneralMulError> mul(GeneralLincomb<const CV> lhs,
                                                     GeneralLincomb<const CV> rhs) {
  const GeneralCmpntList& l_list = lhs.list();
  const GeneralCmpntList& r_list = rhs.list();
  TOLVANE_TRY(same_modes(l_list, r_list));
  std::uint64_t max_len = 0;
  if (__builtin_add_overflow(l_list.max_string_len(), r_list.max_string_len(), &max_len))
    return err(SizeOverflow{"The max_string_len " + std::to_string(l_list.max_string_len()) + " + " +
                            std::to_string(r_list.max_string_len())});
  TOLVANE_TRY_ASSIGN(OwnedGeneralLincomb<CV> out, new_general_lincomb<CV>(max_len, l_list.modes()));
  const std::size_t n_lhs = lhs.n_term(), n_rhs = rhs.n_term();
  std::vector<LadderOps> right(n_rhs);
  for (std::size_t j = 0; j < n_rhs; ++j) right[j] = r_list.get(j);
  for (std::size_t i = 0; i < n_lhs; ++i) {
    const LadderOps left = l_list.get(i);
    const typename CV::value_type l = lhs.coeffs().get(i);
    for (std::size_t j = 0; j < n_rhs; ++j)
      check(push_from_lhs_rhs(out.view(), left, right[j], l * rhs.coeffs().get(j)).ok(),
            "products of stored components always fit their product list");
  }
  return out;
}

namespace general_lincomb_detail {

// The modes of the set bits of a row, ascending.
inline void append_set_bits(WordSpan row, std::vector<std::uint64_t>& out) {
  for (std::size_t w = 0; w < row.size(); ++w)
    for (std::uint64_t bits = row[w]; bits != 0; bits &= bits - 1)
      out.push_back(w * 64 + static_cast<std::uint64_t>(std::countr_zero(bits)));
}

}  // namespace general_lincomb_detail

// Every normal-ordered component, each read up to the shorter of list and
// coefficients, as the general product of its creators ascending and then
// its annihilators ascending, with its coefficient; the result has
// max_string_len twice the mode count (SizeOverflow when that does not fit).
template <FermionCoeffVec CV>
Result<OwnedGeneralLincomb<CV>, SizeOverflow> to_general(NormalLincomb<const CV> terms) {
  const NormalCmpntList& list = terms.list();
  const Modes& modes = list.modes();
  std::uint64_t max_len = 0;
  if (__builtin_mul_overflow(modes.len(), std::uint64_t{2}, &max_len))
    return err(SizeOverflow{"Twice the mode count " + std::to_string(modes.len())});
  TOLVANE_TRY_ASSIGN(OwnedGeneralLincomb<CV> out, new_general_lincomb<CV>(max_len, modes));
  LadderOps ops;
  for (std::size_t i = 0; i < terms.n_term(); ++i) {
    ops.mode_inds.clear();
    general_lincomb_detail::append_set_bits(list.cre_row(i), ops.mode_inds);
    const std::size_t n_cre = ops.mode_inds.size();
    general_lincomb_detail::append_set_bits(list.ann_row(i), ops.mode_inds);
    ops.adj.assign(ops.mode_inds.size(), false);
    for (std::size_t k = 0; k < n_cre; ++k) ops.adj[k] = true;
    check(push(out.view(), ops.mode_inds, ops.adj, terms.coeffs().get(i)).ok(),
          "a normal-ordered component always fits twice its mode count");
  }
  return out;
}

// The normal-ordered form: for each term, up to the shorter of list and
// coefficients, the identity with coefficient one is multiplied on the right
// by each operator in turn as a one-operator normal component (the product
// of normal-ordered combinations, with its signs and contractions), and c
// times the result is added into the output, equal components summed and
// exact zeros removed. A term's sizes are known before it is expanded
// (`ordering_size`), and the room for them is claimed first: an expansion
// that cannot be held fails at once (std::bad_alloc), one of 2^64 or more
// terms gives SizeOverflow.
namespace general_lincomb_detail {

// Running products of at most this many terms are kept on the stack.
inline constexpr std::size_t kWordTerms = 64;

// The product of term i on a register of one word, each operator multiplied
// on exactly as the general step does it (mul_into with the one-operator
// factor of coefficient 1: every product term added in order, equal terms
// summed, an exact zero replaced by the last term), but on words on the
// stack, with equal terms found by comparing their two words. Returns the
// term count, or none when the running product outgrows the stack.
template <FermionCoeffVec CV>
std::optional<std::size_t> word_product(const GeneralCmpntList& list, std::size_t i,
                                        NormalProductExpander& expander,
                                        OneWordTerm<typename CV::value_type>* out,
                                        OneWordTerm<typename CV::value_type>* spare) {
  using T = typename CV::value_type;
  OneWordTerm<T>* cur = out;
  OneWordTerm<T>* next = spare;
  std::size_t n_cur = 1;
  cur[0] = OneWordTerm<T>{0, 0, coeff_one<T>()};
  const std::uint64_t n_op = list.cmpnt_len(i);
  for (std::uint64_t k = 0; k < n_op && n_cur != 0; ++k) {
    const LadderOp op = list.op(i, k);
    const std::uint64_t bit = std::uint64_t{1} << op.mode;
    const std::uint64_t rc = op.is_creation ? bit : 0, ra = op.is_creation ? 0 : bit;
    ShortTerms sum(next, kWordTerms, [](const OneWordTerm<T>& a, const OneWordTerm<T>& b) {
      return a.first == b.first && a.second == b.second;
    });
    for (std::size_t t = 0; t < n_cur; ++t) {
      const std::uint64_t rows = expander.plan_word(cur[t].first, cur[t].second, rc, ra);
      if (rows == 0) continue;
      if (rows > sum.free_slots()) return std::nullopt;
      const T c = cur[t].c * coeff_one<T>();
      expander.for_each([&](WordSpan cre, WordSpan ann, bool negative) __attribute__((always_inline)) {
        add_term_into(sum, OneWordTerm<T>{cre[0], ann[0], with_sign(c, negative)});
      });
    }
    std::swap(cur, next);
    n_cur = sum.len();
  }
  if (cur != out) std::copy(cur, cur + n_cur, out);
  return n_cur;
}

}  // namespace general_lincomb_detail

template <FermionCoeffVec CV>
Result<OwnedNormalLincomb<CV>, SizeOverflow> to_normal_order(GeneralLincomb<const CV> terms) {
  using T = typename CV::value_type;
  using general_lincomb_detail::kWordTerms;
  const GeneralCmpntList& list = terms.list();
  const Modes& modes = list.modes();
  OwnedNormalLincomb<CV> result{NormalCmpntList(modes)};
  const NormalLincomb<CV> sum = result.view();
  // Two combinations take turns as the running product (read as terms only,
  // so the map of the one read is never consulted); `single` holds the one
  // operator multiplied on.
  OwnedNormalLincomb<CV> turns[2] = {OwnedNormalLincomb<CV>{NormalCmpntList(modes)},
                                     OwnedNormalLincomb<CV>{NormalCmpntList(modes)}};
  NormalTerms<CV> single{NormalCmpntList(modes)};
  single.cmpnts.resize(1);
  single.coeffs.resize(1);
  single.coeffs.set(0, coeff_one<T>());
  // On a register of one word, products are formed on the stack (left unset:
  // only the terms written are read), the general step serving those that
  // outgrow it.
  const bool one_word = result.cmpnts.n_word() == 1;
  union WordSlots {
    WordSlots() {}
    OneWordTerm<T> at[2][kWordTerms];
  } slots;
  NormalProductExpander expander;
  TermRoom room;
  for (std::size_t i = 0; i < terms.n_term(); ++i) {
    const T c = terms.coeffs().get(i);
    if (one_word) {
      const std::optional<std::size_t> n =
          general_lincomb_detail::word_product<CV>(list, i, expander, slots.at[0], slots.at[1]);
      if (n) {
        for (std::size_t r = 0; r < *n; ++r) {
          const OneWordTerm<T>& t = slots.at[0][r];
          sum.add_term(CmpntWords(WordSpan(&t.first, 1), WordSpan(&t.second, 1)), c * t.c);
        }
        continue;
      }
    }
    TOLVANE_TRY_ASSIGN(const OrderingSize size, ordering_size(list, i));
    for (OwnedNormalLincomb<CV>& turn : turns) {
      // Emptied first: a turn that must grow moves no stale terms.
      turn.cmpnts.resize(0);
      turn.coeffs.resize(0);
      turn.cmpnts.reserve(static_cast<std::size_t>(size.peak));
      turn.coeffs.reserve(static_cast<std::size_t>(size.peak));
    }
    room.claim(sum, size.final);
    std::size_t acc = 0;
    turns[acc].cmpnts.resize(1);
    turns[acc].cmpnts.cmpnt_clear(0);
    turns[acc].coeffs.resize(1);
    turns[acc].coeffs.set(0, coeff_one<T>());
    const std::uint64_t n_op = list.cmpnt_len(i);
    for (std::uint64_t k = 0; k < n_op && turns[acc].cmpnts.len() != 0; ++k) {
      const LadderOp op = list.op(i, k);
      single.cmpnts.cmpnt_clear(0);
      check(single.cmpnts.set_bit(op.is_creation, 0, op.mode, true).ok(),
            "stored modes always lie on the register");
      const OwnedNormalLincomb<CV>& from = turns[acc];
      check(mul_into(turns[1 - acc].view(), from.view(), single.view()).ok(),
            "to_normal_order: mode spaces should be compatible");
      acc = 1 - acc;
    }
    const OwnedNormalLincomb<CV>& product = turns[acc];
    for (std::size_t r = 0; r < product.cmpnts.len(); ++r)
      sum.add_term(product.cmpnts.cmpnt_words(r), c * product.coeffs.get(r));
  }
  return result;
}

}  // namespace tolvane::fermion
