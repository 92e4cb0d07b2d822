#include <Python.h>

namespace {

PyModuleDef kModuleDef = {
    PyModuleDef_HEAD_INIT,
    "_tolvane",
    "The Python bindings to Tolvane.",
    -1,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__tolvane(void) { return PyModule_Create(&kModuleDef); }
