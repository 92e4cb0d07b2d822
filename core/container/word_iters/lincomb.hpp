#pragma once

// A linear combination: a component list, its map and a coefficient vector,
// where coefficient i belongs to component i. Equal components are summed,
// and a term whose coefficient comes to exactly zero leaves at once, so
// cancellations never pile up during long products.
//
// Every linear combination of the core is this one view, whatever its list
// kind (`PauliLincomb`, `QubitStateLincomb`, `NormalLincomb`, ... are aliases
// of it), and the operations of a kind are functions over views:
//   Status<DifferentQubits> mul_into(PauliLincomb<ComplexVec> out, PauliLincomb<const CV> lhs,
//                                    PauliLincomb<const CV> rhs);
// Where a combination is made rather than borrowed, `OwnedLincomb` holds the
// three parts (`OwnedTerms` a list and its coefficients without a map) and
// lends them out as views.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/container/cmpnt_words.hpp"
#include "core/container/coeffs/traits.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/container/word_iters/term_sum.hpp"
#include "core/utils/abort.hpp"

namespace tolvane {

// The coefficient vectors a linear combination sums into: those whose kind
// adds and has an exact zero (real and complex). Scaling multiplies with the
// scale on the left.
template <class V>
concept LincombCoeffVec = CoeffVec<V> && AdditiveCoeff<typename V::value_type>;

// `T`, const when `Of` is: the list kind of a view whose coefficient vector
// type is `Of` (`Lincomb<const_like<CV, CmpntList>, CV>`).
template <class Of, class T>
using const_like = std::conditional_t<std::is_const_v<Of>, const T, T>;

// The three parts, borrowed for one operation. `Lincomb<A, V>` changes them;
// `Lincomb<const A, const V>` only reads them and may come without the map
// (operands that callers pass as list and coefficients only): what needs the
// map then aborts the call. A changing view converts to a reading one. The
// view is shallow, like a span: a const view still changes its parts.
//
// The map must be in step with the list and the vector as long as the list;
// a coefficient index past the vector aborts the call.
template <class A, class V>
  requires CmpntArray<std::remove_const_t<A>> && LincombCoeffVec<std::remove_const_t<V>> &&
           (std::is_const_v<A> == std::is_const_v<V>)
class Lincomb {
 public:
  using list_type = std::remove_const_t<A>;
  using vec_type = std::remove_const_t<V>;
  using value_type = typename vec_type::value_type;
  using Map = const_like<A, CmpntMap>;
  static constexpr bool read_only = std::is_const_v<A>;

  Lincomb(A& list, V& coeffs, Map& map) noexcept : list_(&list), coeffs_(&coeffs), map_(&map) {}
  // A reading view without the map.
  Lincomb(A& list, V& coeffs) noexcept
    requires read_only
      : list_(&list), coeffs_(&coeffs), map_(nullptr) {}
  // A changing view, read only.
  template <class B, class W>
    requires read_only && std::is_same_v<B, list_type> && std::is_same_v<W, vec_type>
  Lincomb(const Lincomb<B, W>& v) noexcept : list_(&v.list()), coeffs_(&v.coeffs()), map_(&v.map()) {}

  A& list() const noexcept { return *list_; }
  V& coeffs() const noexcept { return *coeffs_; }
  Map& map() const {
    check(map_ != nullptr, "a linear combination given without its map cannot find components");
    return *map_;
  }

  // The terms an operation reads: as many as the smaller of the component
  // count and the coefficient count.
  std::size_t n_term() const noexcept { return std::min(list_->len(), coeffs_->len()); }
  // Every component, for the operations that need one coefficient each; a
  // shorter vector aborts the call.
  std::size_t n_term_all() const {
    check(coeffs_->len() >= list_->len(), "coefficient vector shorter than its component list");
    return list_->len();
  }

  // Adds c to the coefficient of the key's component, appending the
  // component when absent; an exact zero (either sign; never NaN) removes the
  // term by moving the last term into its place.
  void add_term(const CmpntWords& key, value_type c) const
    requires(!read_only) && CmpntArrayMut<A>
  {
    add_term_hashed(key, cmpnt_hash(key), c);
  }

  // add_term with `key_hash` the key's hash, formed ahead by the caller.
  void add_term_hashed(const CmpntWords& key, std::uint64_t key_hash, value_type c) const
    requires(!read_only) && CmpntArrayMut<A>
  {
    MappedTerms<A, vec_type> terms(*list_, *coeffs_, *map_);
    add_term_into(terms, HashedKey<WordsKey>{WordsKey{key}, key_hash}, c);
  }

  // Appends the key with coefficient c when absent; an existing term keeps
  // its coefficient.
  std::pair<std::size_t, bool> insert_term(const CmpntWords& key, value_type c) const
    requires(!read_only) && CmpntArrayMut<A>
  {
    MappedTerms<A, vec_type> terms(*list_, *coeffs_, *map_);
    const TermSlot s = terms.find_or_append(HashedKey<WordsKey>{WordsKey{key}, cmpnt_hash(key)}, c);
    return {s.index, s.is_new};
  }

  // add_term(component i of other, s * coefficient i) for every term the
  // other combination holds at the start, in index order.
  void add_scaled(Lincomb<const A, const V> other, value_type s) const
    requires(!read_only) && CmpntArrayMut<A>
  {
    // Appending to this list could move the words the keys point into.
    check(&other.list() != list_, "a linear combination cannot add a multiple of itself in place");
    const std::size_t n = other.list().len();
    for (std::size_t i = 0; i < n; ++i) add_term(other.list().cmpnt_words(i), s * other.coeffs().get(i));
  }

  // Appends a copy of component j of another list and c, without consulting
  // or updating the map: for terms that are distinct by construction.
  void push_term(const list_type& other, std::size_t j, value_type c) const
    requires(!read_only) && CmpntArrayMut<A>
  {
    check(j < other.len(), "push_term: component index past the source list");
    const std::size_t n = list_->len();
    // A term whole (core/README.md), with no map entry: the row, then the
    // coefficient, which takes the row back when it cannot be had.
    list_->push_zero();
    // Read the source only now: it may be this very list, which just grew.
    list_->cmpnt_words_mut(n).copy_from(other.cmpnt_words(j));
    try {
      coeffs_->push(c);
    } catch (...) {
      list_->resize(n);
      throw;
    }
  }

  // The coefficient of the component equal to component j of another list,
  // none when there is no such term.
  template <CmpntArray B>
  std::optional<value_type> lookup_coeff(const B& other, std::size_t j) const {
    const std::optional<std::size_t> i = find_cmpnt(*list_, map(), other.cmpnt_words(j));
    if (!i) return std::nullopt;
    return coeffs_->get(*i);
  }

 private:
  A* list_;
  V* coeffs_;
  Map* map_;
};

// The three parts owned together: a result, or a scratch combination. The
// list given is usually empty (a map made here starts empty).
template <CmpntArray A, LincombCoeffVec V>
struct OwnedLincomb {
  A cmpnts;
  V coeffs;
  CmpntMap map;

  explicit OwnedLincomb(A list) : cmpnts(std::move(list)) {}

  Lincomb<A, V> view() noexcept { return {cmpnts, coeffs, map}; }
  Lincomb<const A, const V> view() const noexcept { return {cmpnts, coeffs, map}; }
};

// A list and its coefficients owned, without a map: terms side by side that
// nothing has merged (equal components may repeat).
template <CmpntArray A, LincombCoeffVec V>
struct OwnedTerms {
  A cmpnts;
  V coeffs;

  explicit OwnedTerms(A list) : cmpnts(std::move(list)) {}

  Lincomb<const A, const V> view() const noexcept { return {cmpnts, coeffs}; }
};

}  // namespace tolvane
