/*
 * Builds the FermionSprings class body from its own get_ops method plus the shared springs and
 * copy member blocks, and picks the mode register for arrays built from sparse strings.
 */
#include "binding/fermion/springs.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "binding/container/copy_methods.hpp"
#include "binding/container/springs_class.hpp"
#include "binding/utils.hpp"

namespace tolvane::binding {

namespace {

std::vector<std::pair<std::size_t, bool>> get_ops(py::Ref<FermionSpringsClass> self, std::int64_t i) {
  // The index is checked against the number of strings before any string is read; a bad index
  // raises through ok_or_raise.
  return self->cmpnt_pairs(ok_or_raise(normalize_index(i, self->n_string())));
}

}  // namespace

fermion::Modes modes_or_default(std::optional<py::Clone<ModesClass>> modes, const fermion::FermionSprings& s) {
  if (modes) return modes->value;
  const std::optional<std::uint16_t> max_mode = s.max_mode();
  // Strings naming modes 0 and 3 give max_mode 3 and so a count register of 4; adding one in 64
  // bits keeps a max of 65535 from wrapping.
  return fermion::Modes::count(max_mode ? std::uint64_t{*max_mode} + 1 : 0);
}

const py::ClassBody& FermionSpringsClass::body() {
  static PyMethodDef methods[] = {
      py::method<"get_ops($self, i)", "Get one sparse string as `(mode, is_creation)` pairs.", &get_ops>(),
      py::end_methods,
  };
  static const py::ClassBody body = py::ClassBody(nullptr, methods)
                                        .with(springs_members<FermionSpringsClass>())
                                        .with(copy_members<FermionSpringsClass>());
  return body;
}

}  // namespace tolvane::binding
