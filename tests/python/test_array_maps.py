"""The map methods (refresh_map, mapped_insert, mapped_lookup, mapped_remove, mapped_equal),
shared by the component-array classes: run over every class in array_kinds.KINDS."""

import pytest

from _tolvane import Map
from array_kinds import kind  # noqa: F401  (the fixture)

OUT_OF_STEP = "Map is not in step with the component array."
DIFFERENT_SPACES = "Qubits-based objects are based on different qubit spaces."


def in_step(a):
    m = Map()
    a.refresh_map(m)
    return m


def test_refresh_map_indexes_every_component_repeats_included(kind):
    assert len(in_step(kind.make(""))) == 0
    a = kind.make("BACA")
    m = in_step(a)
    assert len(m) == 4
    # Repeats share a hash; the first index comes first.
    assert a.mapped_lookup(m, kind.make("A"), 0) == 1
    # A map filled for another array is put in step with this one.
    a.refresh_map(m)
    assert len(m) == 4


def test_refresh_of_an_array_no_map_can_index_fails_as_an_allocation(kind):
    a = kind.on_empty_register(0)
    m = in_step(a)
    if kind.cmpnts_take_room:
        # No such array can be made in the first place.
        with pytest.raises(MemoryError):
            a.resize(2**62)
        assert len(a) == 0
        return
    a.resize(2**62)
    with pytest.raises(MemoryError):
        a.refresh_map(m)
    assert len(m) == 0


def test_insert_returns_the_held_index_or_appends(kind):
    a = kind.make("AB")
    m = in_step(a)
    src = kind.make("CBA")
    assert a.mapped_insert(m, src, 1) == 1
    assert (len(a), len(m)) == (2, 2)
    assert a.mapped_insert(m, src, 0) == 2
    assert a.mapped_insert(map=m, other=src, index=-3) == 2
    assert (len(a), len(m)) == (3, 3)
    assert a == kind.make("ABC")


def test_an_array_filled_by_insert_equals_its_source_as_a_set(kind):
    b = kind.make("DBCA")
    a, m = kind.make(""), Map()
    for i in range(len(b)):
        a.mapped_insert(m, b, i)
    assert a.mapped_equal(m, b) is True
    assert a.mapped_remove(m, b, 2) == 2
    assert a.mapped_equal(m, b) is False


@pytest.mark.parametrize(
    "names, index, removed, left",
    [
        ("ABC", 2, 2, "AB"),  # the last index: nothing moves
        ("ABC", 0, 0, "CB"),  # the last component moves into the freed place
        ("ABC", -3, 0, "CB"),
        ("A", 0, 0, ""),
    ],
)
def test_remove_swaps_the_last_component_into_the_freed_place(kind, names, index, removed, left):
    a = kind.make(names)
    m = in_step(a)
    assert a.mapped_remove(m, kind.make(names), index) == removed
    assert a == kind.make(left) and len(m) == len(left)
    for i, _ in enumerate(left):
        assert a.mapped_lookup(m, a, i) == i


@pytest.mark.parametrize("method", ["mapped_lookup", "mapped_remove"])
def test_absent_components_give_none_and_change_nothing(kind, method):
    a = kind.make("AB")
    m = in_step(a)
    assert getattr(a, method)(m, kind.make("CD"), 1) is None
    assert a == kind.make("AB") and len(m) == 2


@pytest.mark.parametrize(
    "other, index, message",
    [
        ("AB", 2, "Element index 2 is out-of-bounds for container of length 2."),
        ("AB", -3, "Element index -1 is out-of-bounds for container of length 2."),
        ("", 0, "Element index 0 is out-of-bounds for container of length 0."),
        ("", -1, "Element index -1 is out-of-bounds for container of length 0."),
    ],
)
@pytest.mark.parametrize("method", ["mapped_insert", "mapped_lookup", "mapped_remove"])
def test_index_counts_in_other(kind, method, other, index, message):
    a = kind.make("ABC")
    m = in_step(a)
    with pytest.raises(IndexError) as info:
        getattr(a, method)(m, kind.make(other), index)
    assert str(info.value) == message
    assert a == kind.make("ABC") and len(m) == 3


def call(a, method, m, other, index):
    if method == "mapped_equal":
        return a.mapped_equal(m, other)
    return getattr(a, method)(m, other, index)


METHODS = ["mapped_insert", "mapped_lookup", "mapped_remove", "mapped_equal"]


@pytest.mark.parametrize("method", METHODS)
def test_unequal_registers_are_refused_before_the_index(kind, method):
    a = kind.make("AB")
    m = in_step(a)
    with pytest.raises(ValueError) as info:
        call(a, method, m, kind.make("AB", other_space=True), 99)
    assert str(info.value) == DIFFERENT_SPACES
    assert a == kind.make("AB") and len(m) == 2


@pytest.mark.parametrize("method", METHODS)
@pytest.mark.parametrize(
    "spoil",
    [
        lambda a, m: Map(),  # a fresh map beside a filled array
        lambda a, m: (a.append_clear(), m)[1],  # the array grew without its map
        lambda a, m: (a.resize(1), m)[1],  # ... or shrank
    ],
    ids=["fresh map", "array grew", "array shrank"],
)
def test_a_map_out_of_step_is_refused_before_anything_changes(kind, method, spoil):
    a = kind.make("AB")
    m = spoil(a, in_step(a))
    before, count = a.cmpnts_clone(None), len(m)
    # Refused before the registers and the index are looked at.
    for other, index in ((kind.make("CD"), 0), (kind.make("CD", other_space=True), 99)):
        with pytest.raises(ValueError) as info:
            call(a, method, m, other, index)
        assert str(info.value) == OUT_OF_STEP
    assert a == before and len(m) == count
    # refresh_map repairs any map.
    a.refresh_map(m)
    assert [a.mapped_lookup(m, a, i) for i in range(len(a))] == list(range(len(a)))


@pytest.mark.parametrize(
    "self_names, other_names, want",
    [
        ("ABC", "CAB", True),
        ("", "", True),
        ("AB", "ABC", False),
        ("ABC", "AB", False),
        ("AB", "AC", False),
        # Only every component of `other` is looked for: a repeat passes.
        ("AB", "AA", True),
    ],
)
def test_equal_ignores_order(kind, self_names, other_names, want):
    a = kind.make(self_names)
    assert a.mapped_equal(in_step(a), kind.make(other_names)) is want


def test_self_as_other(kind):
    a = kind.make("ABC")
    m = in_step(a)
    assert [a.mapped_lookup(m, a, i) for i in range(3)] == [0, 1, 2]
    assert a.mapped_equal(m, a) is True
    for method in ("mapped_insert", "mapped_remove"):
        with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
            getattr(a, method)(m, a, 0)
    assert a == kind.make("ABC") and len(m) == 3


@pytest.mark.parametrize("method", ["refresh_map", "mapped_insert", "mapped_remove"])
def test_map_must_be_a_map(kind, method):
    a = kind.make("A")
    with pytest.raises(TypeError, match="argument 'map'"):
        getattr(a, method)(a) if method == "refresh_map" else getattr(a, method)(a, a, 0)


def test_doc_strings(kind):
    for name in ("refresh_map", "mapped_insert", "mapped_lookup", "mapped_remove", "mapped_equal"):
        assert getattr(kind.cls, name).__doc__ == kind.docs.get(name)
    assert kind.cls.mapped_insert.__text_signature__ == "($self, map, other, index)"
