/*
 * Builds the Python Modes class out of static factory methods alone: a plain mode count, a count
 * of spin-orbital pairs in either spin ordering, and a Fock space dimension. Each factory returns
 * a new Modes object, and the register members shared with other register classes are attached to
 * the same body.
 */
#include "binding/fermion/mode.hpp"

#include <cstdint>

#include "binding/container/register_class.hpp"
#include "binding/fermion/errors.hpp"

namespace tolvane::binding {

namespace {

using fermion::Modes;

py::New<ModesClass> from_count(std::uint64_t n) { return {Modes::count(n)}; }

// From 2^63 pairs on, the mode count would not fit in 64 bits: OverflowError.
template <auto Make>
py::New<ModesClass> from_pair_count(std::uint64_t n) {
  // `Make` returns a result rather than a register, and ok_or_raise turns its failure into the
  // Python exception.
  return {ok_or_raise(Make(n))};
}

}  // namespace

const py::ClassBody& ModesClass::body() {
  static PyMethodDef methods[] = {
      py::method<"from_count(n)", "Create using the first n fermionic modes.", &from_count>(),
      py::method<"from_pair_count_spin_major(n)",
                 "Create from a number of spin-orbital pairs in spin-major ordering.",
                 &from_pair_count<&Modes::spin_major_pairs>>(),
      py::method<"from_pair_count_spin_minor(n)",
                 "Create from a number of spin-orbital pairs in spin-minor ordering.",
                 &from_pair_count<&Modes::spin_minor_pairs>>(),
      py::method<"from_fock_space_dim(n)",
                 "Create by taking the ceiling of the log2 of the size of the Fock space.",
                 &register_from_dim<ModesClass, "Fock space dimension must be non-zero",
                                    &Modes::from_fock_space_dim>>(),
      py::end_methods,
  };
  // No slots are passed, so this body adds no initializer of its own. The static locals are built
  // on the first call and every later call returns the same body.
  static const py::ClassBody body = py::ClassBody(nullptr, methods).with(register_members<ModesClass>());
  return body;
}

}  // namespace tolvane::binding
