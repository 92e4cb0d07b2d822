"""Selection and comparison by position (cmpnts_clone, cmpnts_eq), shared by the component-array
classes: one table per method, run over every class in array_kinds.KINDS."""

import pytest

from array_kinds import kind  # noqa: F401  (the fixture)


def index_error(index, length):
    return f"Element index {index} is out-of-bounds for container of length {length}."


@pytest.mark.parametrize(
    "names, indices, want",
    [
        ("ABC", None, "ABC"),
        ("ABC", [], ""),
        ("ABC", [2, 0, 2], "CAC"),
        ("ABC", [-1], "C"),
        ("", None, ""),
    ],
)
def test_clone_takes_the_selection_in_order_on_the_same_register(kind, names, indices, want):
    for other_space in (False, True):
        a = kind.make(names, other_space)
        b = a.cmpnts_clone(indices)
        assert type(b) is kind.cls
        assert b == kind.make(want, other_space)
        assert a == kind.make(names, other_space)


@pytest.mark.parametrize("indices, bad", [([0, 5], 5), ([0, -4], -1), ([3], 3)])
def test_clone_normalises_the_whole_selection_first(kind, indices, bad):
    a = kind.make("ABC")
    with pytest.raises(IndexError, match=f"^{index_error(bad, 3)}$".replace(".", r"\.")):
        a.cmpnts_clone(indices)
    assert a == kind.make("ABC")


def test_clone_shares_nothing_and_is_of_the_class_itself(kind):
    class Sub(kind.cls):
        pass

    src = kind.make("AB", cls=Sub)
    for indices in (None, [0, 1]):
        b = src.cmpnts_clone(indices)
        assert type(b) is kind.cls
        b.append_clear()
        assert len(b) == 3 and len(src) == 2 and src == kind.make("AB")


@pytest.mark.parametrize("args", [("x",), ([0, "1"],), ([2**63],)])
def test_clone_refuses_selections_that_are_not_lists_of_indices(kind, args):
    with pytest.raises((TypeError, OverflowError)):
        kind.make("AB").cmpnts_clone(*args)


@pytest.mark.parametrize(
    "self_names, indices, other_names, other_indices, want",
    [
        ("ABC", None, "ABC", None, True),
        ("", None, "", None, True),
        ("ABC", None, "ABD", None, False),
        # Lengths differ, in either direction, whatever the components.
        ("A", None, "AB", None, False),
        ("AB", None, "A", None, False),
        ("A", None, "AB", [0], True),
        ("A", [0], "AB", None, False),
        ("AB", [0, 1], "BA", [1, 0], True),
        ("AB", [-1, 0], "BA", [0, -1], True),
        # The first pair differs: the index after it is never looked at.
        ("AB", [0, 9], "CB", [0, 1], False),
        # Selections of different lengths, also with indices out of range.
        ("AB", [0, 9], "AB", [0], False),
    ],
)
def test_eq_compares_the_selections_pair_by_pair(kind, self_names, indices, other_names, other_indices, want):
    a, b = kind.make(self_names), kind.make(other_names)
    assert a.cmpnts_eq(indices, b, other_indices) is want
    assert a.cmpnts_eq(indices=indices, other=b, other_indices=other_indices) is want


@pytest.mark.parametrize(
    "indices, other_indices, bad, length",
    [([0, 9], [0, 1], 9, 2), ([0, 1], [0, -3], -1, 2), ([5], [7], 5, 2)],
)
def test_eq_reports_the_first_index_out_of_range_that_it_reaches(kind, indices, other_indices, bad, length):
    a, b = kind.make("AB"), kind.make("AB")
    with pytest.raises(IndexError, match=f"^{index_error(bad, length)}$".replace(".", r"\.")):
        a.cmpnts_eq(indices, b, other_indices)


def test_eq_on_unequal_registers_is_false_even_with_indices_out_of_range(kind):
    a, b = kind.make("AB"), kind.make("AB", other_space=True)
    assert a.cmpnts_eq(None, b, None) is False
    assert a.cmpnts_eq([0, 99], b, [0, 99]) is False


def test_eq_of_whole_arrays_of_many_empty_components_answers_at_once(kind):
    if kind.cmpnts_take_room:
        pytest.skip("no array of so many components can be held")
    a, b = kind.on_empty_register(0), kind.on_empty_register(0)
    a.resize(2**62)
    b.resize(2**62)
    assert a.cmpnts_eq(None, b, None) is True
    assert a.cmpnts_eq(None, b, [0]) is False


def test_eq_accepts_self_as_other(kind):
    a = kind.make("AB")
    assert a.cmpnts_eq([0, 1], a, [0, 1]) is True
    assert a.cmpnts_eq([0, 1], a, [1, 0]) is False
    assert kind.make("AA").cmpnts_eq([0, 1], kind.make("AA"), [1, 0]) is True


def test_doc_strings(kind):
    for name in ("cmpnts_clone", "cmpnts_eq"):
        assert getattr(kind.cls, name).__doc__ == kind.docs.get(name)
    assert getattr(kind.cls, "cmpnts_eq").__text_signature__ == "($self, indices, other, other_indices)"
