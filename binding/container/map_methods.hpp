#pragma once

// The map methods of the component arrays: an array used as a set of
// distinct components, found by value through a `Map` that the caller keeps
// beside it. They keep array and map in step and never touch a coefficient
// vector: the caller repeats their index changes on its coefficients (above
// all the swap-removal of `mapped_remove`). One member block for every array
// class, over its traits (array_traits.hpp).
//
// A map whose count is not the array's length cannot be in step with it, and
// the methods that read the two together refuse it before anything changes:
// a fresh `Map()` beside a filled array would otherwise give indices past the
// array, or rows added twice.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "binding/container/array_traits.hpp"
#include "binding/container/map.hpp"
#include "binding/py/py.hpp"
#include "binding/utils.hpp"

namespace tolvane::binding {

namespace families {

// The common start of the methods that find a component of `other` in
// `self`: the map in step, then the registers, then `index` against
// len(other).
template <class T>
void require_map_and_space(const typename T::List& self, const CmpntMap& map, const typename T::List& other) {
  ok_or_raise(require_in_step(map, self.len()));
  if (!T::Terms::same_space(self, other)) py::raise(T::different_spaces());
}

template <class T>
std::size_t checked_index(const typename T::List& self, const CmpntMap& map, const typename T::List& other,
                          std::int64_t index) {
  require_map_and_space<T>(self, map, other);
  return ok_or_raise(normalize_index(index, other.len()));
}

// Puts any map in step with `self`, repeated components included.
template <class T>
void refresh_map(py::Ref<typename T::Class> self, py::RefMut<MapClass> map) {
  tolvane::refresh_map(*map, *self);
}

template <class T>
std::size_t mapped_insert(py::RefMut<typename T::Class> self, py::RefMut<MapClass> map,
                          py::Ref<typename T::Class> other, std::int64_t index) {
  const std::size_t k = checked_index<T>(*self, *map, *other, index);
  return T::insert(*self, *map, *other, k);
}

template <class T>
std::optional<std::size_t> mapped_lookup(py::Ref<typename T::Class> self, py::Ref<MapClass> map,
                                         py::Ref<typename T::Class> other, std::int64_t index) {
  const std::size_t k = checked_index<T>(*self, *map, *other, index);
  return T::find(*self, *map, *other, k);
}

// The last component moves into the freed place, whose index is returned.
template <class T>
std::optional<std::size_t> mapped_remove(py::RefMut<typename T::Class> self, py::RefMut<MapClass> map,
                                         py::Ref<typename T::Class> other, std::int64_t index) {
  const std::size_t k = checked_index<T>(*self, *map, *other, index);
  const std::optional<std::size_t> i = T::find(*self, *map, *other, k);
  // Found through the map, the component's own entry is there to remove.
  if (i) check(CmpntSet<typename T::List>(*self, *map).remove(*i), "component map lost a component it found");
  return i;
}

// Equal lengths and every component of `other` found in `self`: equality as
// sets for arrays without repeats.
template <class T>
bool mapped_equal(py::Ref<typename T::Class> self, py::Ref<MapClass> map, py::Ref<typename T::Class> other) {
  require_map_and_space<T>(*self, *map, *other);
  if (self->len() != other->len()) return false;
  for (std::size_t k = 0; k < other->len(); ++k)
    if (!T::find(*self, *map, *other, k)) return false;
  return true;
}

}  // namespace families

template <class T>
py::Members map_members() {
  constexpr std::size_t kSet = shared_doc_set(T::kDocs);
  static PyMethodDef methods[] = {
      py::method<"refresh_map($self, map)",
                 py::pick_doc<kSet, "Clear and repopulate the map to reflect the current contents of `self`.",
                              "Clear and repopulate the map to reflect the current contents of `self`.">(),
                 &families::refresh_map<T>>(),
      py::method<"mapped_insert($self, map, other, index)",
                 py::pick_doc<kSet, "Insert into `self` using the map to ensure uniqueness.",
                              "Insert into `self` using the map to ensure uniqueness.">(),
                 &families::mapped_insert<T>>(),
      py::method<
          "mapped_lookup($self, map, other, index)",
          py::pick_doc<kSet,
                       "Find the index in `self` corresponding to the cmpnt indexed in `other` if it "
                       "exists, else return None.",
                       "Find the index in `self` corresponding to the component indexed in `other`.">(),
          &families::mapped_lookup<T>>(),
      py::method<"mapped_remove($self, map, other, index)",
                 py::pick_doc<kSet,
                              "Find the element indexed in `other` in `self` and if it exists, remove it by "
                              "swap remove.",
                              "Remove the component indexed in `other` from `self`, if present.">(),
                 &families::mapped_remove<T>>(),
      py::method<
          "mapped_equal($self, map, other)",
          py::pick_doc<kSet, "Determine equality of `self` with another, order of contents insignificant.",
                       "Determine equality of `self` with another, ignoring order of contents.">(),
          &families::mapped_equal<T>>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
