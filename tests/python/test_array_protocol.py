"""The object protocol (len, ==, !=, same_as, resize, append_clear) shared by the component-array
classes: run over every class in array_kinds.KINDS."""

import pytest

from _tolvane import Map, RealVec
from array_kinds import kind  # noqa: F401  (the fixture)


@pytest.mark.parametrize(
    "names, n, want",
    [
        ("", 5, "IIIII"),  # new components are cleared ones
        ("ABC", 2, "AB"),  # the first n stay, the rest go
        ("ABC", 0, ""),
        ("AB", 4, "ABII"),
        ("AB", 2, "AB"),
    ],
)
def test_resize_keeps_the_first_components_and_clears_new_ones(kind, names, n, want):
    for other_space in (False, True):
        a = kind.make(names, other_space)
        assert a.resize(n) is None
        assert len(a) == n
        # The register stays: equal only to the array built on it.
        assert a == kind.make(want, other_space) and a != kind.make(want, not other_space)


def test_append_clear_adds_one_cleared_component(kind):
    a = kind.make("AB")
    assert a.append_clear() is None
    assert a == kind.make("ABI")


@pytest.mark.parametrize(
    "n, error, text",
    [
        (-1, OverflowError, None),
        (2**64, OverflowError, None),
        (2.0, TypeError, "argument 'n'"),
        ("3", TypeError, "argument 'n'"),
        # Counts whose storage cannot be had leave the array as it was.
        (2**62, MemoryError, None),
        (2**64 - 1, MemoryError, None),
    ],
)
def test_resize_refusals_leave_the_array_as_it_was(kind, n, error, text):
    a = kind.make("AB")
    with pytest.raises(error) as info:
        a.resize(n)
    if text:
        assert text in str(info.value)
    assert a == kind.make("AB")


def test_len_of_a_count_past_the_index_range_overflows(kind):
    # On no qubits or modes a component takes no storage, so any count can be held.
    a = kind.on_empty_register(0)
    if kind.cmpnts_take_room:
        for n in (2**63, 2**64 - 1):
            with pytest.raises(MemoryError):
                a.resize(n)
        assert len(a) == 0
        return
    a.resize(2**63)
    with pytest.raises(OverflowError):
        len(a)
    a.resize(2**64 - 1)
    with pytest.raises(MemoryError):
        a.append_clear()
    a.resize(2**63 - 1)
    assert len(a) == 2**63 - 1
    a.resize(3)
    assert len(a) == 3


@pytest.mark.parametrize(
    "left, right, equal",
    [
        ("AB", "AB", True),
        ("", "", True),
        ("AB", "BA", False),
        ("AB", "ABI", False),
    ],
)
def test_equality_compares_components_and_registers(kind, left, right, equal):
    a, b = kind.make(left), kind.make(right)
    assert (a == b, a != b, b == a) == (equal, not equal, equal)
    assert (kind.make(left, other_space=True) == b) is False


def test_an_array_equals_itself_and_a_copy_but_is_only_the_same_as_itself(kind):
    a = kind.make("AB")
    b = a.cmpnts_clone(None)
    assert a == a and not a != a and a == b
    assert a.same_as(a) is True and a.same_as(other=b) is False


@pytest.mark.parametrize("foreign", [Map(), RealVec(2), 1, "AB", None])
def test_foreign_operands(kind, foreign):
    a = kind.make("AB")
    assert (a == foreign) is False and (a != foreign) is True
    with pytest.raises(TypeError):
        a < foreign  # noqa: B015
    with pytest.raises(TypeError, match="argument 'other'"):
        a.same_as(foreign)


def test_arrays_are_unhashable(kind):
    with pytest.raises(TypeError):
        hash(kind.make("A"))


def test_subclass_instances_compare_with_the_class(kind):
    class Sub(kind.cls):
        pass

    s = kind.make("AB", cls=Sub)
    assert s == kind.make("AB") and kind.make("AB") == s and s.same_as(s)


def test_doc_strings(kind):
    for name in ("same_as", "resize", "append_clear"):
        assert getattr(kind.cls, name).__doc__ == kind.docs.get(name)
    assert kind.cls.resize.__text_signature__ == "($self, n)"
