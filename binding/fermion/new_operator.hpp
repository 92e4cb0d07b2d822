#pragma once

// How the fermionic methods hand a built operator to Python: as a new array and
// coefficient vector pair.

#include <tuple>
#include <utility>

#include "binding/py/py.hpp"
#include "core/fermion/operator/lincomb.hpp"

namespace tolvane::binding {

// A fermionic operator that a method built, handed to Python as a new
// (array of class `Cls`, vector of class `VecCls`) pair; its map, if it has
// one, is dropped. Complex zeros show no sign, whichever way the arithmetic
// reached them.
template <class Cls, class VecCls, class Owned>
std::tuple<py::New<Cls>, py::New<VecCls>> new_operator(Owned out) {
  fermion::unsign_zeros(out.coeffs);
  // Built from rvalues: a braced list would pick the tuple's copying
  // constructor and copy both payloads.
  return std::tuple<py::New<Cls>, py::New<VecCls>>(py::New<Cls>{std::move(out.cmpnts)},
                                                   py::New<VecCls>{std::move(out.coeffs)});
}

}  // namespace tolvane::binding
