#pragma once

// Ladder-operator products from Python: `ops`, a sequence (not a str) of
// (mode, is_creation) tuples, read left to right, taken as a
// `fermion::LadderProduct`. A list in place of a tuple is refused with
// TypeError, a tuple of another length with ValueError.

#include <cstdint>

#include "binding/py/py.hpp"
#include "core/fermion/operator/ladder_op.hpp"

namespace tolvane::py {

template <>
struct From<fermion::LadderOp> {
  static fermion::LadderOp convert(PyObject* obj) {
    const auto [mode, is_creation] = From<TupleOf<std::uint64_t, bool>>::convert(obj).items;
    return {mode, is_creation};
  }
};

}  // namespace tolvane::py
