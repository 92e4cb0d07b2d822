#pragma once

// Selection and comparison of the components of an array by position, with
// no map: `cmpnts_clone` copies a selection into a new array, `cmpnts_eq`
// compares two selections pair by pair. One member block for every array
// class, over its traits (array_traits.hpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "binding/container/array_traits.hpp"
#include "binding/py/py.hpp"
#include "binding/utils.hpp"

namespace tolvane::binding {

namespace families {

// None selects every component in order; a list selects the components at
// its indices, in its order, repeats included.
using Selection = std::optional<std::vector<std::int64_t>>;

// The whole selection is normalised before anything is copied, so an index
// outside `self` makes no array.
template <class T>
py::New<typename T::Class> cmpnts_clone(py::Ref<typename T::Class> self, Selection indices) {
  if (!indices) return {T::clone(*self)};
  const std::vector<std::size_t> picked = ok_or_raise(normalize_indices(*indices, self->len()));
  typename T::List out = T::Terms::new_like(*self);
  for (const std::size_t i : picked)
    check(T::Terms::push_copy(out, *self, i).ok(), "a component did not fit a list laid out as its own");
  return {std::move(out)};
}

// Indices are normalised one pair at a time as the comparison reaches them,
// so an index after the first unequal pair is never looked at. Different
// registers and selections of different lengths answer False.
template <class T>
bool cmpnts_eq(py::Ref<typename T::Class> self, Selection indices, py::Ref<typename T::Class> other,
               Selection other_indices) {
  if (!T::Terms::same_space(*self, *other)) return false;
  // Whole arrays in order: the payload equality says the same, a table at a
  // time (and at once for components of no words, however many).
  if (!indices && !other_indices) return T::eq(*self, *other);
  const std::size_t n = indices ? indices->size() : self->len();
  const std::size_t m = other_indices ? other_indices->size() : other->len();
  if (n != m) return false;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t a = indices ? ok_or_raise(normalize_index((*indices)[k], self->len())) : k;
    const std::size_t b = other_indices ? ok_or_raise(normalize_index((*other_indices)[k], other->len())) : k;
    if (!T::cmpnt_eq(*self, a, *other, b)) return false;
  }
  return true;
}

}  // namespace families

template <class T>
py::Members selection_members() {
  constexpr std::size_t kSet = shared_doc_set(T::kDocs);
  static PyMethodDef methods[] = {
      py::method<"cmpnts_clone($self, indices)",
                 py::pick_doc<
                     kSet, "Take the indexed cmpnts of `self` and write them contiguously to a new instance.",
                     "Clone selected components into a new array.">(),
                 &families::cmpnts_clone<T>>(),
      py::method<
          "cmpnts_eq($self, indices, other, other_indices)",
          py::pick_doc<kSet, "Determine equality of the two slices.", "Determine equality of two slices.">(),
          &families::cmpnts_eq<T>>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
