#pragma once

// The FermionSprings class: ladder-operator strings as text, and the register
// an operator array built from them gets.

#include <optional>
#include <string>
#include <string_view>

#include "binding/fermion/mode.hpp"
#include "binding/py/py.hpp"
#include "core/fermion/operator/normal/springs.hpp"

namespace tolvane::binding {

// Ladder-operator strings written as text ("F0^ F3, F1"), as read: the
// operator arrays build their components from them.
struct FermionSpringsClass : py::ClassInfo<"FermionSprings", "FermionSprings(s)",
                                           "Python wrapper for fermionic ladder-operator sparse strings.",
                                           py::Subclass::Allowed, fermion::FermionSprings> {
  static constexpr const char* kNotOnePart = "Fermion springs object does not have exactly one part";
  static constexpr py::Str kDefaultN = "default_n_mode($self)";
  static constexpr py::Str kDefaultNDoc =
      "Number of modes required in the smallest space of modes that can contain modes indexed in [0, "
      "self.max].";
  static auto parse(std::string_view text) { return fermion::parse_fermion_springs_one_part(text); }
  static std::string fmt(const fermion::FermionSprings& s) { return s.fmt(); }
  static const py::ClassBody& body();
};

// The register of an operator array built from sparse strings: the one given,
// else a count register of the highest mode the strings name plus one (0
// modes when they name none).
fermion::Modes modes_or_default(std::optional<py::Clone<ModesClass>> modes, const fermion::FermionSprings& s);

}  // namespace tolvane::binding
