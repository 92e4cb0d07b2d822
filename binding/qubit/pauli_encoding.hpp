#pragma once

// The letter classes PauliMatrix and SymplecticPart.

#include <cstdint>
#include <string>

#include "binding/container/enum_class.hpp"
#include "binding/py/py.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"

namespace tolvane::binding {

// A Pauli letter by its code: I 0, X 1, Y 2, Z 3.
struct PauliMatrixClass : py::ClassInfo<"PauliMatrix", "", "Pauli matrices and the identity",
                                        py::Subclass::Refused, std::uint8_t> {
  static constexpr EnumForm kForm = EnumForm::Value;
  static constexpr const char* kNames[] = {"I", "X", "Y", "Z"};
  static std::string text(std::uint8_t code) { return std::string(qubit::PauliMatrix::fmt(code)); }
  static const py::ClassBody& body() { return enum_body<PauliMatrixClass>(); }
};

// One half of a Pauli string's symplectic form: X 0, Z 1.
struct SymplecticPartClass
    : py::ClassInfo<"SymplecticPart", "",
                    "Symbols representing the Pauli X and Z\n"
                    "Used to identify the X or Z part of the symplectic representation of Paulis",
                    py::Subclass::Refused, std::uint8_t> {
  static constexpr EnumForm kForm = EnumForm::Value;
  static constexpr const char* kNames[] = {"X", "Z"};
  static std::string text(std::uint8_t code) { return std::string(qubit::SymplecticPart::fmt(code)); }
  static const py::ClassBody& body() { return enum_body<SymplecticPartClass>(); }
};

}  // namespace tolvane::binding
