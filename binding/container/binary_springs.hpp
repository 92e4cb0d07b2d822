#pragma once

// The BinarySprings class: basis states written as text, from which the state
// arrays take their rows.

#include <string>
#include <string_view>

#include "binding/py/py.hpp"
#include "core/cmpnt/state_springs.hpp"

namespace tolvane::binding {

// Binary basis states read from text, handed to the state arrays, which take
// their rows from it.
struct BinarySpringsClass
    : py::ClassInfo<"BinarySprings", "BinarySprings(s)", "Python wrapper for binary sparse strings",
                    py::Subclass::Allowed, StateSprings> {
  static constexpr const char* kNotOnePart = "Binary springs object does not have exactly one part";
  // Positions holding 0 count: the register must reach every position named.
  static constexpr py::Str kDefaultN = "default_n_qubit($self)";
  static constexpr py::Str kDefaultNDoc =
      "Number of modes required in the smallest space that can contain this spring.";
  static auto parse(std::string_view text) { return parse_state_springs_one_part(text); }
  static std::string fmt(const StateSprings& s) { return StateSprings::fmt(s); }
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
