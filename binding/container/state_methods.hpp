#pragma once

// The methods of the basis-state arrays: one bit row per basis state, on a
// register of qubits or of fermionic modes. They set, read, copy, compare,
// count and print single states, and convert a whole state (array, `Map`,
// coefficients) to and from a dense vector and take inner products. Written
// once over a traits type and attached to a class in one line:
//
//   static const py::ClassBody body =
//       py::ClassBody(slots, methods, getset).with(state_members<QubitStateTraits>());
//
// A traits type gives:
//   Class, List          the array class and its payload, a list with one bit row per state
//                        (bits(), row(i), the component operations)
//   kDocs                which doc texts the methods carry (StateDocs)
//   kPosition            the name of a position argument ("i_qubit", "i_mode")
//   same_space(a, b)     whether two lists lie on equal registers
//   different_spaces()   the exception raised for lists on unequal registers

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "binding/container/binary_springs.hpp"
#include "binding/container/coeffs.hpp"
#include "binding/container/cmpnt_copy_methods.hpp"
#include "binding/container/map.hpp"
#include "binding/container/term_methods.hpp"
#include "binding/py/py.hpp"
#include "binding/utils.hpp"
#include "core/cmpnt/state_springs.hpp"
#include "core/container/bit_matrix.hpp"
#include "core/container/word_iters/basis_states.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/set.hpp"

namespace tolvane::binding {

// The doc texts of a state array: those of the qubit states (several methods
// carry none) or those of the fermionic occupation states.
enum class StateDocs : std::size_t { QubitStates = 0, FermionStates = 1 };

namespace state_methods {

template <class T>
using Self = py::Ref<typename T::Class>;
template <class T>
using SelfMut = py::RefMut<typename T::Class>;

// The number of positions of every row.
template <class L>
std::size_t n_bit(const L& list) {
  return list.bits().n_bit();
}

// The constructor: one state per string, a 1 at every position it stores, on
// the register given or, without one, on the smallest count register that
// holds every position the strings name. State strings never change once
// made, so they are read in place under the shared borrow.
template <class List, class RegisterCls>
List construct(std::optional<py::Clone<RegisterCls>> reg, std::optional<py::Ref<BinarySpringsClass>> springs) {
  static const StateSprings kNone;
  const StateSprings& s = springs ? **springs : kNone;
  if (!reg) return List::from_springs_default(s);
  return ok_or_raise(List::from_springs(std::move(reg->value), s));
}

// ---- single states ----------------------------------------------------------------------

template <class T>
void cmpnt_clear(SelfMut<T> self, std::int64_t i) {
  self->cmpnt_clear(at(i, self->len()));
}

template <class T>
void cmpnt_set_bit(SelfMut<T> self, std::int64_t i_cmpnt, std::int64_t i_position, bool bit) {
  const std::size_t i = at(i_cmpnt, self->len());
  const std::size_t j = at(i_position, n_bit(*self));
  ok_or_raise(self->bits().set_bit(i, j, bit));
}

template <class T>
bool cmpnt_get_bit(SelfMut<T> self, std::int64_t i_cmpnt, std::int64_t i_position) {
  const std::size_t i = at(i_cmpnt, self->len());
  const std::size_t j = at(i_position, n_bit(*self));
  return ok_or_raise(self->bits().get_bit(i, j));
}

// More values than positions are refused with the state unchanged; the
// positions past a shorter list are 0.
template <class T>
void cmpnt_set_from_list(SelfMut<T> self, std::int64_t i, std::vector<bool> bits) {
  const std::size_t k = at(i, self->len());
  ok_or_raise(self->bits().set_row_from_bools(k, std::move(bits)));
}

template <class T>
void cmpnt_set_from_set(SelfMut<T> self, std::int64_t i, py::SetOf<std::uint64_t> bits) {
  const std::size_t k = at(i, self->len());
  ok_or_raise(self->bits().set_row_from_set(k, IndexSet(bits.items.begin(), bits.items.end())));
}

// The string index and every position are checked before the state changes.
template <class T>
void cmpnt_set_from_spring(SelfMut<T> self, std::int64_t i, py::Ref<BinarySpringsClass> src,
                           std::uint64_t i_src) {
  const std::size_t k = at(i, self->len());
  ok_or_raise(set_row_from_spring(self->bits(), k, *src, i_src));
}

template <class T>
py::Object cmpnt_get_list(Self<T> self, std::int64_t i) {
  const std::size_t k = at(i, self->len());
  const std::vector<bool> bits = self->bits().row_bools(k, 0, n_bit(*self));
  py::Object out = py::check(PyList_New(static_cast<Py_ssize_t>(bits.size())));
  for (std::size_t j = 0; j < bits.size(); ++j)
    PyList_SetItem(out.get(), static_cast<Py_ssize_t>(j), py::to_py(static_cast<bool>(bits[j])));
  return out;
}

template <class T>
py::Object cmpnt_get_set(Self<T> self, std::int64_t i) {
  const std::size_t k = at(i, self->len());
  py::Object out = py::check(PySet_New(nullptr));
  const auto row = self->row(k);
  for (std::size_t w = 0; w < row.size(); ++w) {
    for (std::uint64_t bits = row[w]; bits != 0; bits &= bits - 1) {
      const py::Object position =
          py::Object::steal(py::to_py(64 * w + static_cast<std::size_t>(std::countr_zero(bits))));
      if (PySet_Add(out.get(), position.get()) < 0) throw py::ErrorAlreadySet{};
    }
  }
  return out;
}

using cmpnt_copy::cmpnt_copy_external;
using cmpnt_copy::cmpnt_copy_internal;
using cmpnt_copy::cmpnt_equal;

// Bits past the register are 0, so the zeros are the positions less the ones.
template <class T>
std::uint64_t cmpnt_count(Self<T> self, std::int64_t i, bool bit) {
  const std::size_t k = at(i, self->len());
  std::uint64_t ones = 0;
  for (const std::uint64_t w : self->row(k)) ones += static_cast<std::uint64_t>(std::popcount(w));
  return bit ? ones : n_bit(*self) - ones;
}

template <class T>
std::string cmpnt_to_string(Self<T> self, std::int64_t i) {
  return self->cmpnt_to_string(at(i, self->len()));
}

// ---- whole states -------------------------------------------------------------------------

// 2^n values by basis-state number; a state listed twice keeps its last
// coefficient. From 64 positions on IndexError; a vector that cannot be
// allocated raises MemoryError; fewer coefficients than states abort.
template <class T, class VecClass>
py::Object to_dense(Self<T> self, py::Ref<VecClass> coeffs, bool big_endian) {
  using L = typename T::List;
  using V = typename VecClass::Payload;
  const std::vector<typename V::value_type> values =
      ok_or_raise(tolvane::to_dense(Lincomb<const L, const V>(*self, *coeffs), big_endian));
  py::Object out = py::check(PyList_New(static_cast<Py_ssize_t>(values.size())));
  for (std::size_t j = 0; j < values.size(); ++j)
    PyList_SetItem(out.get(), static_cast<Py_ssize_t>(j), py::to_py(values[j]));
  return out;
}

// The triple becomes the state of the non-zero values of `source`, in
// ascending basis-state number, with `map` in step. Big-endian numbering on
// more than 64 positions has no meaning and is refused before anything is
// cleared.
template <class T, class VecClass>
void from_dense(SelfMut<T> self, py::RefMut<MapClass> map, py::RefMut<VecClass> coeffs,
                std::vector<typename families::TermCoeffs<VecClass>::Scalar> source, bool big_endian) {
  using L = typename T::List;
  using V = typename VecClass::Payload;
  std::vector<typename V::value_type> values;
  values.reserve(source.size());
  for (const auto& v : source) values.push_back(families::TermCoeffs<VecClass>::value(v));
  source = {};
  ok_or_raise(set_from_dense(Lincomb<L, V>(*self, *coeffs, *map),
                             std::span<const typename V::value_type>(values), big_endian));
}

// <self|rhs>, the coefficients of `self` conjugated. Components are matched
// by their words alone, with no register test. A `map` whose count is not
// the length of `self` cannot be in step with it and is refused.
template <class T, class VecClass>
auto vdot(Self<T> self, py::Ref<MapClass> map, py::Ref<VecClass> coeffs, Self<T> rhs_cmpnts,
          py::Ref<VecClass> rhs_coeffs) {
  using L = typename T::List;
  using V = typename VecClass::Payload;
  ok_or_raise(require_in_step(*map, self->len()));
  const auto sum = tolvane::vdot(Lincomb<const L, const V>(*self, *coeffs, *map),
                                 Lincomb<const L, const V>(*rhs_cmpnts, *rhs_coeffs));
  return py::Object::steal(py::to_py(sum));
}

}  // namespace state_methods

template <class T>
py::Members state_members() {
  namespace m = state_methods;
  constexpr auto kDocs = static_cast<std::size_t>(T::kDocs);
  static PyMethodDef methods[] = {
      py::method<"cmpnt_clear($self, i)",
                 py::pick_doc<kDocs, "", "Set the indexed component to the vacuum state string.">(),
                 &m::cmpnt_clear<T>>(),
      py::method<py::concat<py::concat<"cmpnt_set_bit($self, i_cmpnt, ", T::kPosition>(), ", bit)">(),
                 py::pick_doc<kDocs, "", "Set the occupation on a single mode.">(), &m::cmpnt_set_bit<T>>(),
      py::method<py::concat<py::concat<"cmpnt_get_bit($self, i_cmpnt, ", T::kPosition>(), ")">(),
                 py::pick_doc<kDocs, "", "Get the occupation on a single mode.">(), &m::cmpnt_get_bit<T>>(),
      py::method<
          "cmpnt_set_from_list($self, i, bits)",
          py::pick_doc<kDocs,
                       "Set the indexed cmpnt to the given sequence of bools.\n"
                       "Errors if length of `bits` is greater than the number of qubits,\n"
                       "and pads the upper indices with 0 in the case that the length of `bits` is smaller.",
                       "Set the indexed component to the given sequence of occupation flags.">(),
          &m::cmpnt_set_from_list<T>>(),
      py::method<
          "cmpnt_set_from_set($self, i, bits)",
          py::pick_doc<kDocs, "", "Set the indexed component from the set of occupied mode indices.">(),
          &m::cmpnt_set_from_set<T>>(),
      py::method<"cmpnt_set_from_spring($self, i, src, i_src)",
                 py::pick_doc<kDocs, "Set the indexed cmpnt with the indexed spring.",
                              "Set the indexed component with the indexed parsed spring.">(),
                 &m::cmpnt_set_from_spring<T>>(),
      py::method<"cmpnt_get_list($self, i)",
                 py::pick_doc<kDocs, "Get the indexed cmpnt as a list of bits.",
                              "Get the indexed component as a list of occupation flags.">(),
                 &m::cmpnt_get_list<T>>(),
      py::method<"cmpnt_get_set($self, i)",
                 py::pick_doc<kDocs, "", "Get the indexed component as a set of occupied mode indices.">(),
                 &m::cmpnt_get_set<T>>(),
      py::method<
          "cmpnt_copy_internal($self, i_dst, i_src)",
          py::pick_doc<kDocs, "Perform a copy from the `i_src` cmpnt into the `i_dst` cmpnt of `self`.",
                       "Copy a component within `self`.">(),
          &m::cmpnt_copy_internal<T>>(),
      py::method<
          "cmpnt_copy_external($self, i_dst, src, i_src)",
          py::pick_doc<kDocs,
                       "Perform a copy from the `i_src` cmpnt of `src` into the `i_dst` cmpnt of `self`.",
                       "Copy a component from another array.">(),
          &m::cmpnt_copy_external<T>>(),
      py::method<"cmpnt_equal($self, i_lhs, rhs, i_rhs)",
                 py::pick_doc<kDocs, "Return whether the two referenced cmpnts are equal.",
                              "Return whether the two referenced components are equal.">(),
                 &m::cmpnt_equal<T>>(),
      py::method<"cmpnt_count($self, i, bit)",
                 py::pick_doc<kDocs, "Get the number of occurrences of `bit` in the indexed cmpnt.",
                              "Get the number of occurrences of `bit` in the indexed component.">(),
                 &m::cmpnt_count<T>>(),
      py::method<"cmpnt_to_string($self, i)",
                 py::pick_doc<kDocs, "Get the string representation of the indexed cmpnt.",
                              "Get the string representation of the indexed component.">(),
                 &m::cmpnt_to_string<T>>(),
      py::method<"to_dense_real($self, coeffs, big_endian)",
                 py::pick_doc<kDocs, "Convert to a real dense vector", "Convert to a real dense vector.">(),
                 &m::to_dense<T, RealVecClass>>(),
      py::method<
          "to_dense_complex($self, coeffs, big_endian)",
          py::pick_doc<kDocs, "Convert to a complex dense vector", "Convert to a complex dense vector.">(),
          &m::to_dense<T, ComplexVecClass>>(),
      py::method<
          "from_dense_real($self, map, coeffs, source, big_endian)",
          py::pick_doc<kDocs, "Convert from a real dense vector", "Convert from a real dense vector.">(),
          &m::from_dense<T, RealVecClass>>(),
      py::method<"from_dense_complex($self, map, coeffs, source, big_endian)",
                 py::pick_doc<kDocs, "Convert from a complex dense vector",
                              "Convert from a complex dense vector.">(),
                 &m::from_dense<T, ComplexVecClass>>(),
      py::method<"vdot_real($self, map, coeffs, rhs_cmpnts, rhs_coeffs)",
                 py::pick_doc<kDocs, "Compute the inner product", "Compute the real inner product.">(),
                 &m::vdot<T, RealVecClass>>(),
      py::method<"vdot_complex($self, map, coeffs, rhs_cmpnts, rhs_coeffs)",
                 py::pick_doc<kDocs, "Compute the inner product", "Compute the complex inner product.">(),
                 &m::vdot<T, ComplexVecClass>>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
