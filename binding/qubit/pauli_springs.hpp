#pragma once

// The PauliSprings and ManyPartPauliSprings classes: Pauli strings as text.

#include <string>
#include <string_view>

#include "binding/py/py.hpp"
#include "core/qubit/pauli/springs.hpp"

namespace tolvane::binding {

// Pauli strings written as text ("X0 Y3, Z1"), as read: the arrays build
// their strings from them.
struct PauliSpringsClass
    : py::ClassInfo<"PauliSprings", "PauliSprings(s)", "Python wrapper for qubit Pauli sparse strings",
                    py::Subclass::Allowed, qubit::PauliSprings> {
  static constexpr const char* kNotOnePart = "Springs object does not have exactly one part";
  static constexpr py::Str kDefaultN = "default_n_qubit($self)";
  static constexpr py::Str kDefaultNDoc =
      "Number of modes required in the smallest space of modes that can contain modes indexed in [0, "
      "self.max].";
  static auto parse(std::string_view text) { return qubit::parse_pauli_springs_one_part(text); }
  static std::string fmt(const qubit::PauliSprings& s) { return s.fmt(); }
  static const py::ClassBody& body();
};

// Pauli strings of several "*" parts side by side; no method of the module
// makes or takes one.
struct ManyPartPauliSpringsClass
    : py::ClassInfo<
          "ManyPartPauliSprings", "ManyPartPauliSprings(s)",
          "Python wrapper for a vector of qubit operator sparse strings, i.e. there can be many parts "
          "to each\ncomponent.",
          py::Subclass::Allowed, SpringsParts<qubit::PauliSprings>> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
