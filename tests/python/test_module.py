import importlib
import inspect
import re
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


def import_in_sub_interpreter(legacy):
    """The failure text of `import _tolvane` in a new sub-interpreter ("" when it imports)."""
    try:
        import _interpreters as si  # from 3.13 on: failures come back as values
    except ImportError:
        si = pytest.importorskip("_xxsubinterpreters")
        interp = si.create(isolated=not legacy)
        try:
            si.run_string(interp, "import _tolvane")
            return ""
        except si.RunFailedError as e:
            return str(e)
        finally:
            si.destroy(interp)
    interp = si.create("legacy" if legacy else "isolated")
    try:
        failure = si.run_string(interp, "import _tolvane")
        return failure.formatted if failure else ""
    finally:
        si.destroy(interp)


@pytest.mark.parametrize(
    "legacy, message",
    [
        # From 3.12 on an isolated interpreter refuses a single-phase module in
        # its own words before the module runs; 3.11 leaves it to the module.
        (False, "_tolvane does not support (sub-interpreters|loading in subinterpreters)$"),
        (True, "_tolvane does not support sub-interpreters$"),
    ],
)
def test_sub_interpreter_is_refused(legacy, message):
    text = import_in_sub_interpreter(legacy)
    assert "ImportError" in text
    assert re.search(message, text), text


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
