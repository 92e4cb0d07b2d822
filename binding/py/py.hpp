#pragma once

// The binding layer: native classes on CPython's stable ABI.
//
// A class is a tag struct deriving from `py::ClassInfo` (name, constructor
// signature, description, subclassing rule, payload) with a `body()` that
// returns its tables:
//
//   struct MapClass : py::ClassInfo<"Map", "Map()", "A Map wrapper for Python.",
//                                   py::Subclass::Allowed, CmpntMap> {
//     static const py::ClassBody& body();
//   };
//
//   const py::ClassBody& MapClass::body() {
//     static const PyType_Slot slots[] = {
//         py::init<MapClass, [] { return CmpntMap(); }>(),
//         py::len<[](py::Ref<MapClass> self) { return self->count(); }>(),
//         py::end_slots,
//     };
//     static const py::ClassBody body{slots};
//     return body;
//   }
//
// A class may take further member blocks, method families written once for
// several classes and attached with the class's traits, one line each:
//
//     static const py::ClassBody body = py::ClassBody(slots, methods)
//                                           .with(copy_members<SignClass>());
//
// `py::type_object<Cls>()` builds the heap type on first use; `py::make<Cls>`
// and `py::New<Cls>` create instances; `py::Ref<Cls>` / `py::RefMut<Cls>`
// take an instance argument with a shared / exclusive borrow. Every entry
// point runs inside `py::guard`, which turns `tolvane::Abort` into the abort
// exception and allocation failures into MemoryError.

#include "binding/py/base.hpp"       // IWYU pragma: export
#include "binding/py/convert.hpp"    // IWYU pragma: export
#include "binding/py/instance.hpp"   // IWYU pragma: export
#include "binding/py/signature.hpp"  // IWYU pragma: export
#include "binding/py/wrap.hpp"       // IWYU pragma: export
