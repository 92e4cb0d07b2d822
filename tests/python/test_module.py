import importlib
import inspect
import sys

import pytest

import _tolvane

# The module's classes in the order of __all__; a class whose implementation
# has not landed yet is simply absent.
ORDER = [
    "Sign", "SignVec", "ComplexSign", "ComplexSignVec", "RealVec", "ComplexVec", "Map",
    "QubitPauliArray", "QubitStateArray", "JordanWignerMapper", "BravyiKitaevMapper",
    "ParityMapper", "ParaparticularMapper", "Modes", "FermionSprings", "FermionStateArray",
    "NormalFermionOperatorArray", "GeneralFermionOperatorArray", "BinarySprings",
    "CliffordGateList", "CliffordGate", "PauliSprings", "Qubits", "PauliMatrix", "SymplecticPart",
]
NEVER_ADDED = ["Unity", "UnityVec", "ManyPartPauliSprings"]

# Whether Python code may subclass each class of the module.
SUBCLASS_ALLOWED = {
    "Sign": True, "SignVec": True, "ComplexSign": True, "ComplexSignVec": True, "RealVec": True,
    "ComplexVec": True, "Map": True, "QubitPauliArray": True, "QubitStateArray": True,
    "JordanWignerMapper": False, "BravyiKitaevMapper": False, "ParityMapper": False,
    "ParaparticularMapper": False, "Modes": False, "FermionSprings": True, "FermionStateArray": True,
    "NormalFermionOperatorArray": True, "GeneralFermionOperatorArray": True, "BinarySprings": True,
    "CliffordGateList": True, "CliffordGate": False, "PauliSprings": True, "Qubits": False,
    "PauliMatrix": False, "SymplecticPart": False,
}

PRESENT = [name for name in ORDER if hasattr(_tolvane, name)]


def test_module_doc():
    assert _tolvane.__doc__ == "The Python bindings to Tolvane."


def test_all_lists_present_classes_once_in_table_order():
    assert "Map" in PRESENT
    assert _tolvane.__all__ == PRESENT
    for name in _tolvane.__all__:
        assert isinstance(getattr(_tolvane, name), type)
    for name in NEVER_ADDED:
        assert not hasattr(_tolvane, name)
    public = {n for n in dir(_tolvane) if not n.startswith("_")}
    assert public == set(PRESENT)


@pytest.mark.parametrize("name", PRESENT)
def test_classes_are_plain_types_of_builtins(name):
    cls = getattr(_tolvane, name)
    assert cls.__module__ == "builtins"
    assert cls.__qualname__ == name
    # A plain object base; instances carry no __dict__ and no weak references.
    assert cls.__base__ is object
    assert cls.__dictoffset__ == 0 and cls.__weakrefoffset__ == 0


@pytest.mark.parametrize("name", PRESENT)
def test_classes_are_immutable(name):
    # As built-in types are: a replaced __new__ would make instances without a payload.
    cls = getattr(_tolvane, name)
    with pytest.raises(TypeError, match="immutable type"):
        cls.__new__ = lambda c, *args: object.__new__(c)
    with pytest.raises(TypeError, match="immutable type"):
        cls.__len__ = lambda self: 0


def test_reimport_returns_the_same_module_without_doubling_all():
    before = list(_tolvane.__all__)
    del sys.modules["_tolvane"]
    try:
        again = importlib.import_module("_tolvane")
    finally:
        sys.modules["_tolvane"] = _tolvane
    assert again is _tolvane
    assert importlib.reload(_tolvane) is _tolvane
    assert _tolvane.__all__ == before


def test_sub_interpreter_is_refused():
    si = pytest.importorskip("_xxsubinterpreters")
    interp = si.create()
    try:
        with pytest.raises(si.RunFailedError, match="ImportError.*sub-interpreters"):
            si.run_string(interp, "import _tolvane")
    finally:
        si.destroy(interp)


def test_map_signature_and_doc():
    assert str(inspect.signature(_tolvane.Map)) == "()"
    assert _tolvane.Map.__doc__ == "A Map wrapper for Python."


@pytest.mark.parametrize("name", PRESENT)
def test_subclassing_follows_the_table(name):
    cls = getattr(_tolvane, name)
    if SUBCLASS_ALLOWED[name]:
        sub = type("Sub" + name, (cls,), {})
        assert issubclass(sub, cls)
    else:
        with pytest.raises(TypeError):
            type("Sub" + name, (cls,), {})
