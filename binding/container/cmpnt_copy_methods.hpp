#pragma once

// The copies and the comparison of single components that every component
// array offers (`cmpnt_copy_internal`, `cmpnt_copy_external`,
// `cmpnt_equal`), over a traits type giving
//   Class                  the array class
//   same_space(a, b)       whether two payloads lie on one register
//   different_spaces()     the exception for payloads that do not
// and listed in a class's own member table:
//   py::method<"cmpnt_equal($self, i_lhs, rhs, i_rhs)", "...", &cmpnt_copy::cmpnt_equal<Traits>>()

#include <cstddef>
#include <cstdint>

#include "binding/py/py.hpp"
#include "binding/utils.hpp"

namespace tolvane::binding::cmpnt_copy {

template <class T>
void cmpnt_copy_internal(py::RefMut<typename T::Class> self, std::int64_t i_dst, std::int64_t i_src) {
  const std::size_t d = at(i_dst, self->len());
  const std::size_t s = at(i_src, self->len());
  if (d != s) self->cmpnt_copy(d, *self, s);
}

// The registers are compared before either index is looked at.
template <class T>
void cmpnt_copy_external(py::RefMut<typename T::Class> self, std::int64_t i_dst,
                         py::Ref<typename T::Class> src, std::int64_t i_src) {
  if (!T::same_space(*self, *src)) py::raise(T::different_spaces());
  const std::size_t d = at(i_dst, self->len());
  const std::size_t s = at(i_src, src->len());
  self->cmpnt_copy(d, *src, s);
}

// Components on unequal registers are unequal, not an error; the indices
// are looked at first.
template <class T>
bool cmpnt_equal(py::Ref<typename T::Class> self, std::int64_t i_lhs, py::Ref<typename T::Class> rhs,
                 std::int64_t i_rhs) {
  const std::size_t a = at(i_lhs, self->len());
  const std::size_t b = at(i_rhs, rhs->len());
  return T::same_space(*self, *rhs) && self->cmpnt_eq(a, *rhs, b);
}

}  // namespace tolvane::binding::cmpnt_copy
