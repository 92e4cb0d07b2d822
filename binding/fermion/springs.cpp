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
  return self->cmpnt_pairs(ok_or_raise(normalize_index(i, self->n_string())));
}

}  // namespace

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
