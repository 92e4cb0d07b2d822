#include "binding/testing/ordering_hooks.hpp"

#include <cstdint>
#include <tuple>

#include "binding/fermion/errors.hpp"
#include "binding/fermion/ladder_ops.hpp"
#include "binding/utils.hpp"
#include "core/fermion/operator/ladder_order.hpp"
#include "core/fermion/operator/lincomb.hpp"

namespace tolvane::testing {

namespace {

// (terms, claims that grew the room): the counter is this module's own copy
// of the core's, so the ordering it counts runs here.
std::tuple<std::uint64_t, std::uint64_t> normal_order_growths(std::uint64_t n_mode, fermion::LadderProduct ops) {
  const std::uint64_t before = fermion::TermRoom::n_growth.load(std::memory_order_relaxed);
  const auto ordered = binding::ok_or_raise(fermion::normal_order_ladder_product(fermion::Modes::count(n_mode), ops));
  return {ordered.cmpnts.len(), fermion::TermRoom::n_growth.load(std::memory_order_relaxed) - before};
}

}  // namespace

const py::ClassBody& OrderingHooksClass::body() {
  static PyMethodDef methods[] = {
      py::method<"normal_order_growths(n_mode, ops)", "", &normal_order_growths>(),
      py::end_methods,
  };
  static const py::ClassBody body{nullptr, methods};
  return body;
}

}  // namespace tolvane::testing
