#pragma once

// What the four method families of the component-array classes need to know
// of one class. Each family is written once over such a traits type, in a
// file of its own beside this one, and attached to a class in one line:
//
//   using PauliArrayTraits = RowArrayTraits<QubitPauliArrayClass,
//       RowTermKind<qubit::CmpntList, &qubit::CmpntList::qubits>, qubit::DifferentQubits,
//       ArrayDocs::PauliStrings>;
//
//   static const py::ClassBody body = py::ClassBody(slots, methods)
//       .with(selection_members<PauliArrayTraits>())   // cmpnt_selection.hpp
//       .with(map_members<PauliArrayTraits>())         // map_methods.hpp
//       .with(protocol_members<PauliArrayTraits>())    // array_protocol.hpp
//       .with(term_members<PauliArrayTraits>());       // term_methods.hpp
//
// A traits type gives:
//   Class, List                the array class and its payload, a component list
//   Terms                      the list's term kind (core/container/word_iters/terms.hpp): an
//                              empty list like another, the register test, the copy of one component
//   kDocs                      which doc texts the families carry (ArrayDocs)
//   different_spaces()         the exception raised for operands on unequal registers
//   clone(l)                   a copy of the whole list
//   cmpnt_eq(a, i, b, j)       whether component i of a equals component j of b
//   find(l, map, other, k)     the index in l, through l's map, of a component equal to component k
//                              of other (a list on l's register), or none
//   insert(l, map, other, k)   that index, appending the component first when it is absent
//   eq(a, b)                   equality of two payloads (==)
//   resize(l, n)               n components, new ones cleared; the list unchanged when the
//                              storage cannot be had (std::bad_alloc)
//   append_clear(l)            one cleared component more
// RowArrayTraits gives every one of them for a list whose row widths follow
// from its register; a class whose list is laid out otherwise (the general
// ladder-operator list) derives from it and declares its own.

#include <cstddef>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>

#include "binding/py/py.hpp"
#include "binding/utils.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/container/word_iters/terms.hpp"

namespace tolvane::binding {

// The doc texts of the shared methods: each class's own texts where the
// families quote them, the two fermionic operator classes the signature alone.
enum class ArrayDocs : std::size_t {
  PauliStrings = 0,
  QubitStates = 1,
  FermionStates = 2,
  SignatureOnly = 3
};

// The texts common to the qubit classes (set A) or those of the fermion
// state class (set B); none past them.
constexpr std::size_t shared_doc_set(ArrayDocs d) {
  switch (d) {
    case ArrayDocs::PauliStrings:
    case ArrayDocs::QubitStates:
      return 0;
    case ArrayDocs::FermionStates:
      return 1;
    case ArrayDocs::SignatureOnly:
      break;
  }
  return 2;
}

template <class Cls, TermKind TermsT, class SpaceError, ArrayDocs Docs>
struct RowArrayTraits {
  using Class = Cls;
  using List = typename Cls::Payload;
  using Terms = TermsT;
  static_assert(std::is_same_v<List, typename Terms::List>, "the term kind is not the class's payload");
  static constexpr ArrayDocs kDocs = Docs;

  static py::PyErr different_spaces() { return py_err_of(SpaceError{}); }
  static List clone(const List& l) { return l; }
  static bool cmpnt_eq(const List& a, std::size_t i, const List& b, std::size_t j) {
    return CmpntWords::eq(a.cmpnt_words(i), b.cmpnt_words(j));
  }
  static std::optional<std::size_t> find(const List& l, const CmpntMap& map, const List& other,
                                         std::size_t k) {
    return find_cmpnt(l, map, other.cmpnt_words(k));
  }
  static std::size_t insert(List& l, CmpntMap& map, const List& other, std::size_t k) {
    return CmpntSet<List>(l, map).insert(other.cmpnt_words(k)).first;
  }
  static bool eq(const List& a, const List& b) { return a == b; }
  static void resize(List& l, std::size_t n) { l.resize(n); }
  // A list of the largest count has no place for one more: an allocation
  // that cannot be had, not a count that wraps to 0.
  static void append_clear(List& l) {
    if (l.len() == std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
    l.resize(l.len() + 1);
  }
};

}  // namespace tolvane::binding
