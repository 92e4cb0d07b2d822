#pragma once

// The CliffordGate kinds and the CliffordGateList class.

#include <cstdint>
#include <string>

#include "binding/container/enum_class.hpp"
#include "binding/py/py.hpp"
#include "core/qubit/pauli/cmpnt_major/clifford.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::binding {

// A gate kind by its code: H 0, S 1, CX 2. Only the three class attributes
// exist, so they compare by identity.
struct CliffordGateClass
    : py::ClassInfo<"CliffordGate", "", "Kinds of Clifford gate", py::Subclass::Refused, std::uint8_t> {
  static constexpr EnumForm kForm = EnumForm::Kind;
  static constexpr const char* kNames[] = {"H", "S", "CX"};
  static std::string text(std::uint8_t code) {
    check(code < std::size(kNames), "Clifford gate kind outside H, S and CX");
    return std::string("CliffordGate.") + kNames[code];
  }
  static const py::ClassBody& body() { return enum_body<CliffordGateClass>(); }
};

// An ordered list of gates on register positions; the positions are checked
// only against the array that the list is applied to.
struct CliffordGateListClass
    : py::ClassInfo<"CliffordGateList", "CliffordGateList()", "A python wrapper for a list of Clifford gates",
                    py::Subclass::Allowed, qubit::CliffordGateList> {
  static const py::ClassBody& body();
};

}  // namespace tolvane::binding
