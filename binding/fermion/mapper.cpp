#include "binding/fermion/mapper.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/container/coeffs.hpp"
#include "binding/container/map.hpp"
#include "binding/fermion/errors.hpp"
#include "binding/fermion/ladder_ops.hpp"
#include "binding/fermion/state.hpp"
#include "binding/qubit/mode.hpp"
#include "binding/qubit/pauli.hpp"
#include "binding/qubit/state.hpp"
#include "binding/utils.hpp"

namespace tolvane::binding {

namespace {

using mappings::FermionMapper;

// Mode j's strings sit at position entry j of `mode_ordering` (j without
// one). An ordering that misses a mode or names a position past the register
// is ValueError.
template <class Cls>
FermionMapper construct(py::Clone<QubitsClass> qubits, std::optional<std::vector<std::uint64_t>> mode_ordering) {
  std::optional<std::span<const std::uint64_t>> ordering;
  if (mode_ordering) ordering = std::span<const std::uint64_t>(*mode_ordering);
  return ok_or_raise(FermionMapper::make(Cls::kKind, std::move(qubits.value), ordering));
}

// The product as a Pauli combination, its map in step: the tuple (array,
// map, coefficients). A mode past the register, then a product of 32 or more
// operators, is ValueError before the working list is touched.
template <class Cls, class VecCls>
py::Object apply(py::RefMut<Cls> self, std::vector<fermion::LadderOp> ladder_operators) {
  auto lc = [&] {
    if constexpr (std::is_same_v<VecCls, ComplexVecClass>)
      return ok_or_raise(self->apply_complex(ladder_operators));
    else
      return ok_or_raise(self->apply_real(ladder_operators));
  }();
  // Each payload moves straight into its object: one call maps many small
  // products, so the result skips the tuple of payloads that would move
  // them twice more.
  const py::Object cmpnts = py::make<QubitPauliArrayClass>(std::move(lc.cmpnts));
  const py::Object map = py::make<MapClass>(std::move(lc.map));
  const py::Object coeffs = py::make<VecCls>(std::move(lc.coeffs));
  return py::check(PyTuple_Pack(3, cmpnts.get(), map.get(), coeffs.get()));
}

// A state on another mode count than the qubit count is ValueError, checked
// before its index; an index past the states is IndexError.
template <class Cls>
py::New<QubitStateArrayClass> apply_state(py::RefMut<Cls> self, py::Ref<FermionStateArrayClass> state,
                                          std::uint64_t index) {
  return {ok_or_raise(self->apply_state(*state, index))};
}

}  // namespace

template <class Cls>
const py::ClassBody& mapper_body() {
  static const PyType_Slot slots[] = {
      py::init<Cls, &construct<Cls>>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<"apply_real($self, ladder_operators)",
                 "Apply the mapper to the real part of a ladder-operator product.", &apply<Cls, RealVecClass>>(),
      py::method<"apply_complex($self, ladder_operators)", "Apply the mapper to a ladder-operator product.",
                 &apply<Cls, ComplexVecClass>>(),
      py::method<"apply_state($self, state, index)", "Apply the mapper to a fermionic occupation-number state.",
                 &apply_state<Cls>>(),
      py::end_methods,
  };
  static const py::ClassBody body = py::ClassBody(slots, methods);
  return body;
}

template const py::ClassBody& mapper_body<JordanWignerMapperClass>();
template const py::ClassBody& mapper_body<BravyiKitaevMapperClass>();
template const py::ClassBody& mapper_body<ParityMapperClass>();
template const py::ClassBody& mapper_body<ParaparticularMapperClass>();

}  // namespace tolvane::binding
