#pragma once

// The term functions of the component arrays, over a triple kept by the
// caller (a list, its map, one coefficient per component): a copy or
// collection of a list's terms into a new triple, and the addition of a
// scaled triple into another in place. Written once for every list kind and
// for real and complex coefficients; a term kind (TermKind) says what differs
// between list kinds.
//
//   using PauliTerms = RowTermKind<qubit::CmpntList, &qubit::CmpntList::qubits>;
//   auto r = copy_or_collect_terms<PauliTerms>(PauliLincomb<const RealVec>(list, coeffs), false,
//                                              CollectMode::Sum);
//   Status<TermsError> s = scaled_iadd_terms<PauliTerms>(PauliLincomb<RealVec>(list, coeffs, map),
//                                                        PauliLincomb<const RealVec>(rhs, rhs_coeffs), 2.0);
//
// Unlike the linear combination (lincomb.hpp), these never remove a term:
// zeros stay until the caller drops them with a copy that skips them.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/container/cmpnt_words.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/hash_ahead.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/container/word_iters/term_sum.hpp"
#include "core/errors.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane {

// What copy_or_collect_terms does with a component that its output already
// holds.
enum class CollectMode : std::uint8_t {
  KeepLast = 0,  // the later coefficient replaces the stored one
  Sum = 1,       // the coefficients are added
  Copy = 2,      // no look-up: every term is appended, equal components stay apart
};

// What the term functions need of a list kind `K::List`, besides the
// component words that every list offers:
//   K::new_like(l)             an empty list on l's register, laid out as l's components are
//   K::same_space(a, b)        whether the two registers are equal
//   K::same_layout(a, b)       for lists on one register: whether b's components are laid out
//                              word for word as a's (always, where widths follow from the register)
//   K::push_copy(dst, src, j)  appends component j of src, a list on dst's register; DoesNotFit,
//                              with nothing appended, when dst's layout cannot hold it
template <class K>
concept TermKind = CmpntArray<typename K::List> &&
                   requires(typename K::List& dst, const typename K::List& src, std::size_t j) {
                     { K::new_like(src) } -> std::same_as<typename K::List>;
                     { K::same_space(src, src) } -> std::same_as<bool>;
                     { K::same_layout(src, src) } -> std::same_as<bool>;
                     { K::push_copy(dst, src, j) } -> std::same_as<Status<TermsError>>;
                   };

// The term kind of every list whose row widths follow from its register (all
// but the general ladder-operator list): components are copied word for
// word. `Space` is the member that reads the register, and the list is built
// from a register alone, e.g. RowTermKind<FermionStateList, &FermionStateList::modes>.
template <CmpntArrayMut A, auto Space>
struct RowTermKind {
  using List = A;

  static A new_like(const A& a) { return A((a.*Space)()); }
  static bool same_space(const A& a, const A& b) { return (a.*Space)() == (b.*Space)(); }
  static bool same_layout(const A&, const A&) { return true; }
  static Status<TermsError> push_copy(A& dst, const A& src, std::size_t j) {
    const std::size_t n = dst.len();
    dst.push_zero();
    // Read only now: src may be dst, whose rows the growth can move.
    dst.cmpnt_copy(n, src, j);
    return {};
  }
};

namespace detail {

// Component j of `src` (laid out as the destination's components, and not
// the destination itself) as a key that appends itself, for adding a term
// whole through `MappedTerms::append_new`. The copy goes through the kind,
// so a component it lays out otherwise hashes from its stored words.
template <TermKind K>
struct CopiedCmpnt {
  const typename K::List& src;
  std::size_t j;

  void append_to(typename K::List& list) const {
    const std::size_t n = list.len();
    try {
      check(K::push_copy(list, src, j).ok(), "a component laid out as its destination's did not fit it");
    } catch (...) {
      if (list.len() > n) list.resize(n);
      throw;
    }
  }
  bool stored_as_is(const typename K::List& list, std::size_t i) const {
    return CmpntWords::eq(list.cmpnt_words(i), src.cmpnt_words(j));
  }
};

// Appends component j of `src` with coefficient c, whole or not at all
// (core/README.md, "Adding a term whole"), where the map and the vector are
// in step with the list. `key_hash` is the hash of src's component j.
template <TermKind K, class V>
void append_term(typename K::List& list, V& coeffs, CmpntMap& map, const typename K::List& src, std::size_t j,
                 std::uint64_t key_hash, typename V::value_type c) {
  MappedTerms<typename K::List, V>(list, coeffs, map)
      .append_new(HashedKey<CopiedCmpnt<K>>{CopiedCmpnt<K>{src, j}, key_hash}, c);
}

}  // namespace detail

// A new combination (its map in step) from the terms of a list and its
// coefficients, in order: with `skip_zeros` a term whose coefficient is
// exactly zero (either sign; NaN never) is left out; in the modes KeepLast
// and Sum a component already in the output takes the new coefficient or
// adds it, keeping the place of its first occurrence. No term is ever
// dropped for a sum that comes to zero. CountMismatch when the vector's
// length is not the list's. The map of `terms`, if it has one, is not read.
template <TermKind K, LincombCoeffVec V>
Result<OwnedLincomb<typename K::List, V>, TermsError> copy_or_collect_terms(
    Lincomb<const typename K::List, const V> terms, bool skip_zeros, CollectMode mode) {
  const typename K::List& list = terms.list();
  const V& coeffs = terms.coeffs();
  const std::size_t n = list.len();
  if (coeffs.len() != n) return err(TermsError::count_mismatch());
  OwnedLincomb<typename K::List, V> out(K::new_like(list));
  // Capacity for every input term at once: the output never holds more. A
  // copy indexes (nearly) all of them; a collection may merge most, and a
  // table sized for all would only spread its entries over more cache lines.
  out.coeffs.reserve(n);
  if (mode == CollectMode::Copy) out.map.reserve(n);
  const auto hash_of = [&](std::size_t i) { return cmpnt_hash(list.cmpnt_words(i)); };
  for_each_hashed_ahead(out.map, n, hash_of, [&](std::size_t i, std::uint64_t hash) {
    const typename V::value_type c = coeffs.get(i);
    if (skip_zeros && is_zero(c)) return;
    if (mode != CollectMode::Copy) {
      if (const std::optional<std::size_t> k = find_cmpnt(out.cmpnts, out.map, list.cmpnt_words(i), hash)) {
        out.coeffs.set(*k, mode == CollectMode::Sum ? out.coeffs.get(*k) + c : c);
        return;
      }
    }
    detail::append_term<K>(out.cmpnts, out.coeffs, out.map, list, i, hash, c);
  });
  return out;
}

// Adds scalar times every term of `rhs`, in order, into `self`: a component
// self holds (found through its map; the first the map lists) gets the
// product added, also when the sum is zero; any other is appended with the
// product, also when that is zero, so equal components of rhs end in one
// term. Refused, in this order and before anything changes: a map whose
// count is not the list's length (MapOutOfStep), a vector whose length is
// not its list's (CountMismatch), registers that differ
// (IncompatibleSpaces), a component of rhs that self's layout cannot hold
// (the kind's DoesNotFit). Beyond the count, keeping the map in step is the
// caller's part: a stale entry gives wrong places, or aborts the call where
// it names no component. The map of `rhs`, if it has one, is not read.
template <TermKind K, LincombCoeffVec V>
Status<TermsError> scaled_iadd_terms(Lincomb<typename K::List, V> self,
                                     Lincomb<const typename K::List, const V> rhs,
                                     typename V::value_type scalar) {
  using A = typename K::List;
  A& list = self.list();
  V& coeffs = self.coeffs();
  CmpntMap& map = self.map();
  const A& rhs_list = rhs.list();
  const V& rhs_coeffs = rhs.coeffs();
  // Appending to the list could move the words that the keys point into.
  check(&list != &rhs_list, "terms cannot be added into the list they are read from");
  TOLVANE_TRY(require_in_step(map, list.len()));
  if (coeffs.len() != list.len() || rhs_coeffs.len() != rhs_list.len())
    return err(TermsError::count_mismatch());
  if (!K::same_space(list, rhs_list)) return err(TermsError::incompatible_spaces());
  // Components laid out otherwise are copied into the list's layout first,
  // so that one that does not fit is refused before anything changes.
  std::optional<A> scratch;
  if (!K::same_layout(list, rhs_list)) {
    scratch.emplace(K::new_like(list));
    for (std::size_t j = 0; j < rhs_list.len(); ++j) TOLVANE_TRY(K::push_copy(*scratch, rhs_list, j));
  }
  const A& src = scratch ? *scratch : rhs_list;
  const std::size_t n = rhs_list.len();
  const auto hash_of = [&](std::size_t j) { return cmpnt_hash(src.cmpnt_words(j)); };
  for_each_hashed_ahead(map, n, hash_of, [&](std::size_t j, std::uint64_t hash) {
    const typename V::value_type x = rhs_coeffs.get(j) * scalar;
    if (const std::optional<std::size_t> k = find_cmpnt(list, map, src.cmpnt_words(j), hash))
      coeffs.set(*k, coeffs.get(*k) + x);
    else
      detail::append_term<K>(list, coeffs, map, src, j, hash, x);
  });
  return {};
}

}  // namespace tolvane
