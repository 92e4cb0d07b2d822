#pragma once

// A linear combination: a component list, its map and a coefficient vector,
// where coefficient i belongs to component i. Equal components are summed,
// and a term whose coefficient comes to exactly zero leaves at once, so
// cancellations never pile up during long products.

#include <cstddef>
#include <optional>
#include <utility>

#include "core/container/cmpnt_words.hpp"
#include "core/container/coeffs/traits.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/utils/abort.hpp"

namespace tolvane {

// The coefficient vectors a linear combination sums into: those whose kind
// adds and has an exact zero (real and complex). Scaling multiplies with the
// scale on the left.
template <class V>
concept LincombCoeffVec = CoeffVec<V> && AdditiveCoeff<typename V::value_type>;

// The three parts are borrowed for one operation. The map must be in step
// with the list and the vector as long as the list; a coefficient index past
// the vector aborts the call.
template <CmpntArray A, LincombCoeffVec V>
class Lincomb {
 public:
  using value_type = typename V::value_type;

  Lincomb(A& list, V& coeffs, CmpntMap& map) noexcept : list_(list), coeffs_(coeffs), map_(map) {}

  A& list() noexcept { return list_; }
  V& coeffs() noexcept { return coeffs_; }
  CmpntMap& map() noexcept { return map_; }

  // Adds c to the coefficient of the key's component, appending the
  // component when absent; an exact zero (either sign; never NaN) removes the
  // term by moving the last term into its place.
  void add_term(const CmpntWords& key, value_type c)
    requires CmpntArrayMut<A>
  {
    add_term_hashed(key, cmpnt_hash(key), c);
  }

  // add_term with `key_hash` the key's hash, formed ahead by the caller.
  void add_term_hashed(const CmpntWords& key, std::uint64_t key_hash, value_type c)
    requires CmpntArrayMut<A>
  {
    CmpntSet<A> set(list_, map_);
    const auto r = set.insert_hashed(key, key_hash);
    if (r.is_new) {
      // In step, the new term is the last one of both the list and the vector.
      if (r.index + 1 == list_.len() && coeffs_.len() == r.index) {
        coeffs_.push(c);
      } else {
        coeffs_.resize(list_.len());
        coeffs_.set(r.index, c);
      }
    } else {
      coeffs_.set(r.index, coeffs_.get(r.index) + c);
    }
    // The hash of the component at r.index is known from the insertion, so
    // the removal needs no second pass over its words.
    if (is_zero(coeffs_.get(r.index)) && set.remove_hashed(r.index, r.hash)) coeffs_.swap_remove(r.index);
  }

  // Appends the key with coefficient c when absent; an existing term keeps
  // its coefficient.
  std::pair<std::size_t, bool> insert_term(const CmpntWords& key, value_type c)
    requires CmpntArrayMut<A>
  {
    const std::pair<std::size_t, bool> r = CmpntSet<A>(list_, map_).insert(key);
    if (r.second) {
      coeffs_.resize(list_.len());
      coeffs_.set(r.first, c);
    }
    return r;
  }

  // add_term(component i of other, s * coefficient i) for every term the
  // other combination holds at the start, in index order.
  void add_scaled(const A& other_list, const V& other_coeffs, value_type s)
    requires CmpntArrayMut<A>
  {
    // Appending to this list could move the words the keys point into.
    check(&other_list != &list_, "a linear combination cannot add a multiple of itself in place");
    const std::size_t n = other_list.len();
    for (std::size_t i = 0; i < n; ++i) add_term(other_list.cmpnt_words(i), s * other_coeffs.get(i));
  }

  // Appends a copy of component j of another list and c, without consulting
  // or updating the map: for terms that are distinct by construction.
  void push_term(const A& other, std::size_t j, value_type c)
    requires CmpntArrayMut<A>
  {
    check(j < other.len(), "push_term: component index past the source list");
    const std::size_t n = list_.len();
    list_.resize(n + 1);
    // Read the source only now: it may be this very list, which just grew.
    list_.cmpnt_words_mut(n).copy_from(other.cmpnt_words(j));
    coeffs_.push(c);
  }

  // The coefficient of the component equal to component j of another list,
  // none when there is no such term.
  template <CmpntArray B>
  std::optional<value_type> lookup_coeff(const B& other, std::size_t j) const {
    const std::optional<std::size_t> i = CmpntSet<A>(list_, map_).lookup(other.cmpnt_words(j));
    if (!i) return std::nullopt;
    return coeffs_.get(*i);
  }

 private:
  A& list_;
  V& coeffs_;
  CmpntMap& map_;
};

}  // namespace tolvane
