#include "binding/testing/ordering_hooks.hpp"

#include <cstdint>

#include "binding/fermion/errors.hpp"
#include "binding/fermion/ladder_ops.hpp"
#include "binding/utils.hpp"
#include "core/fermion/operator/ladder_order.hpp"
#include "core/fermion/operator/lincomb.hpp"

namespace tolvane::testing {

namespace {

// The number of terms. Normal ordering runs here, not in _tolvane, because
// each module counts with its own copy of the core.
std::uint64_t normal_order(std::uint64_t n_mode, fermion::LadderProduct ops) {
  return binding::ok_or_raise(fermion::normal_order_ladder_product(fermion::Modes::count(n_mode), ops)).cmpnts.len();
}

// Claims that have grown the room of a combination so far, in this module.
std::uint64_t room_growths() { return fermion::TermRoom::n_growth.load(std::memory_order_relaxed); }

}  // namespace

const py::ClassBody& OrderingHooksClass::body() {
  static PyMethodDef methods[] = {
      py::method<"normal_order(n_mode, ops)", "", &normal_order>(),
      py::method<"room_growths()", "", &room_growths>(),
      py::end_methods,
  };
  static const py::ClassBody body{nullptr, methods};
  return body;
}

}  // namespace tolvane::testing
