"""CliffordGate and CliffordGateList: gate kinds, building gate lists, their text and copies."""

import copy
import inspect

import pytest

from _tolvane import CliffordGate, CliffordGateList

H, S, CX = CliffordGate.H, CliffordGate.S, CliffordGate.CX
DISTINCT = "Value {} is both elements of what is supposed to be a distinct pair."
NOT_A_GATE = "Iterator item cannot be interpreted as a Clifford gate."


# ---- CliffordGate ------------------------------------------------------------------------------------


def test_gate_kinds_are_three_fixed_objects():
    assert [int(g) for g in (H, S, CX)] == [0, 1, 2]
    assert [repr(g) for g in (H, S, CX)] == ["CliffordGate.H", "CliffordGate.S", "CliffordGate.CX"]
    assert str(CX) == "CliffordGate.CX"
    # Identity comparison and hashing: each kind is one object.
    assert CliffordGate.H is H and H == H and H != S
    assert len({H, S, CX, CliffordGate.H}) == 3
    assert CliffordGate.__doc__ == "Kinds of Clifford gate"
    assert not hasattr(H, "__copy__")


def test_gate_kinds_cannot_be_made_or_subclassed():
    with pytest.raises(TypeError):
        CliffordGate()
    with pytest.raises(TypeError):
        type("Sub", (CliffordGate,), {})


# ---- CliffordGateList: pushing and popping -------------------------------------------------------------


def test_push_and_pop():
    g = CliffordGateList()
    assert len(g) == 0 and str(g) == "" and repr(g) == ""
    assert g.pop() is None and len(g) == 0
    assert g.push_h(0) is None
    g.push_s(i_qubit=1)
    g.push_cx(3, 2)
    assert len(g) == 3 and str(g) == repr(g) == "H(0), S(1), CX(3, 2)"
    g.pop()
    assert str(g) == "H(0), S(1)"
    # Positions are stored as given, up to the largest unsigned 64-bit value.
    g.push_cx(i_target=0, i_control=2**64 - 1)
    assert str(g) == f"H(0), S(1), CX({2**64 - 1}, 0)"


@pytest.mark.parametrize(
    "call, exc, message",
    [
        (lambda g: g.push_cx(2, 2), ValueError, DISTINCT.format(2)),
        (lambda g: g.push_h(-1), OverflowError, None),
        (lambda g: g.push_s(2**64), OverflowError, None),
        (lambda g: g.push_h("0"), TypeError, "argument 'i_qubit': "),
        (lambda g: g.push_h(1.0), TypeError, "argument 'i_qubit': "),
        (lambda g: g.push_cx(0, None), TypeError, "argument 'i_target': "),
        (lambda g: g.push_cx("a", -1), TypeError, "argument 'i_control': "),
        (lambda g: g.push_h(), TypeError, None),
    ],
)
def test_push_failures_leave_the_list_unchanged(call, exc, message):
    g = CliffordGateList()
    g.push_h(5)
    with pytest.raises(exc) as info:
        call(g)
    if message is not None:
        assert str(info.value).startswith(message)
        if message.endswith("."):
            assert str(info.value) == message
    assert str(g) == "H(5)"


def test_doc_strings_and_signatures():
    assert CliffordGateList.__doc__.endswith("A python wrapper for a list of Clifford gates")
    assert str(inspect.signature(CliffordGateList)) == "()"
    assert str(inspect.signature(CliffordGateList.push_cx)) == "(self, /, i_control, i_target)"
    assert CliffordGateList.from_iterable.__doc__.endswith(
        "Create a new list of Clifford gates from an iterator over tuples e.g.\n`(S, 0), (H, 1), (CX, 3, 2), (S, 1)`"
    )
    assert CliffordGateList.pop.__doc__.endswith("Remove the last-pushed gate if this vector is non-empty.")


# ---- from_iterable ---------------------------------------------------------------------------------------


class Pair(tuple):
    """A tuple subclass: accepted as a gate item."""


GATES = [(S, 0), (H, 1), (CX, 3, 2), (S, 1)]


@pytest.mark.parametrize(
    "source",
    [GATES, tuple(GATES), iter(GATES), (g for g in GATES), [Pair(g) for g in GATES]],
    ids=["list", "tuple", "iterator", "generator", "tuple subclass"],
)
def test_from_iterable(source):
    g = CliffordGateList.from_iterable(source)
    assert type(g) is CliffordGateList and str(g) == "S(0), H(1), CX(3, 2), S(1)"


def test_from_iterable_of_nothing_and_of_large_positions():
    assert len(CliffordGateList.from_iterable([])) == 0
    assert str(CliffordGateList.from_iterable(iterable=[(CX, 0, 2**64 - 1)])) == f"CX(0, {2**64 - 1})"


class Index:
    """An int-like position whose conversion raises what it is given."""

    def __init__(self, exc):
        self.exc = exc

    def __index__(self):
        raise self.exc


@pytest.mark.parametrize(
    "item, message",
    [
        ((CX, 1), "CX gate requires two qubit indices (control, target), only one given."),
        ((H, 1, 2), "H gate requires only one qubit index, two given."),
        ((S, 1, 2), "S gate requires only one qubit index, two given."),
        ((CX, 4, 4), DISTINCT.format(4)),
        ([H, 0], NOT_A_GATE),
        ((H, -1), NOT_A_GATE),
        ((H, 2**64), NOT_A_GATE),
        ((H, "0"), NOT_A_GATE),
        ((0, 1), NOT_A_GATE),
        ((H,), NOT_A_GATE),
        ((H, 0, 1, 2), NOT_A_GATE),
        ((CX, 0, -1), NOT_A_GATE),
        (H, NOT_A_GATE),
        ((H, Index(ValueError("no"))), NOT_A_GATE),
        ((H, Index(OverflowError("no"))), NOT_A_GATE),
        ((CX, 0, Index(TypeError("no"))), NOT_A_GATE),
        # The one-position form fails on its position, the two-position
        # form then fits.
        ((CX, 5, 6), None),
    ],
)
def test_from_iterable_items(item, message):
    source = [(H, 0), item, (S, 7)]
    if message is None:
        assert str(CliffordGateList.from_iterable(source)) == "H(0), CX(5, 6), S(7)"
        return
    with pytest.raises(ValueError) as info:
        CliffordGateList.from_iterable(source)
    assert str(info.value) == message


@pytest.mark.parametrize("exc", [KeyboardInterrupt(), MemoryError(), RuntimeError("inner"), ZeroDivisionError()])
def test_from_iterable_passes_other_errors_of_an_item_on(exc):
    for item in [(H, Index(exc)), (CX, 0, Index(exc))]:
        with pytest.raises(type(exc)) as info:
            CliffordGateList.from_iterable([item])
        assert info.value is exc


def test_from_iterable_errors_of_the_iteration_itself():
    with pytest.raises(TypeError):
        CliffordGateList.from_iterable(5)

    def broken():
        yield (H, 0)
        raise LookupError("from the iterator")

    with pytest.raises(LookupError, match="from the iterator"):
        CliffordGateList.from_iterable(broken())
    with pytest.raises(TypeError, match="argument 'iterable'|missing"):
        CliffordGateList.from_iterable()


# ---- copies and subclasses ----------------------------------------------------------------------------------


class Circuit(CliffordGateList):
    pass


@pytest.mark.parametrize("make", [CliffordGateList, Circuit])
def test_copies_are_independent_gate_lists(make):
    g = make()
    g.push_h(0)
    g.push_cx(1, 0)
    assert type(g) is make
    for c in (copy.copy(g), copy.deepcopy(g), g.__deepcopy__(None)):
        assert type(c) is CliffordGateList and c is not g and str(c) == str(g)
        c.push_s(4)
        assert str(g) == "H(0), CX(1, 0)"
    # No comparison of its own: equality is identity.
    assert g != copy.copy(g) and g == g
    hash(g)
