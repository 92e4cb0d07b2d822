#pragma once

// The four fermion-to-qubit mapper classes: one payload and one set of
// methods (mapper.cpp), four declarations that differ in the encoding the
// constructor builds.

#include "binding/py/py.hpp"
#include "core/mappings/operators.hpp"

namespace tolvane::binding {

// The class body of each, written once in mapper.cpp.
template <class Cls>
const py::ClassBody& mapper_body();

template <mappings::MapperKind K, py::Str Name, py::Str Sig, py::Str Desc>
struct MapperClass : py::ClassInfo<Name, Sig, Desc, py::Subclass::Refused, mappings::FermionMapper> {
  static constexpr mappings::MapperKind kKind = K;
  static const py::ClassBody& body() { return mapper_body<MapperClass>(); }
};

using JordanWignerMapperClass =
    MapperClass<mappings::MapperKind::JordanWigner, "JordanWignerMapper",
                "JordanWignerMapper(qubits, mode_ordering=None)", "A Jordan--Wigner mapper.">;
using BravyiKitaevMapperClass =
    MapperClass<mappings::MapperKind::BravyiKitaev, "BravyiKitaevMapper",
                "BravyiKitaevMapper(qubits, mode_ordering=None)", "A Bravyi--Kitaev mapper.">;
using ParityMapperClass = MapperClass<mappings::MapperKind::Parity, "ParityMapper",
                                      "ParityMapper(qubits, mode_ordering=None)", "A parity mapper.">;
using ParaparticularMapperClass =
    MapperClass<mappings::MapperKind::Paraparticular, "ParaparticularMapper",
                "ParaparticularMapper(qubits, mode_ordering=None)", "A paraparticular mapper.">;

}  // namespace tolvane::binding
