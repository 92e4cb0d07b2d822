#pragma once

// What the methods that add into a caller's output triple (array, `Map`,
// coefficients) without clearing it require of that triple.

#include "binding/py/py.hpp"
#include "binding/utils.hpp"
#include "core/container/map.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/errors.hpp"

namespace tolvane::binding {

// The triple must be in step: a map counting other than the array's length,
// or a vector of another length, would make the additions overwrite or
// duplicate terms. ValueError before anything changes.
template <class L, class V>
void require_out_triple(const L& list, const CmpntMap& map, const V& coeffs) {
  ok_or_raise(require_in_step(map, list.len()));
  if (coeffs.len() != list.len()) py::raise(py_err_of(TermsError::count_mismatch()));
}

}  // namespace tolvane::binding
