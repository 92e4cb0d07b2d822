"""PauliSprings and ManyPartPauliSprings: sparse Pauli strings read from text."""

import copy
import inspect

import pytest

from _tolvane import PauliSprings
from _tolvane_testing import ManyPartPauliSprings

PARSES = [
    # (text, length, text form, default_n_qubit)
    ("X0 Y3, Z1", 2, "X0 Y3, Z1", 4),
    ("(0.5, X0 Y1), (2, Z3)", 2, "X0 Y1, Z3", 4),
    ("(abc, X0)", 1, "X0", 1),
    ("X0, , Y1", 3, "X0, , Y1", 2),
    ("X0,", 1, "X0", 1),
    (",", 1, "", 0),
    (" , ", 1, "", 0),
    (",,", 2, ", ", 0),
    ("I5", 1, "", 6),
    ("X+007  Y0", 1, "X7 Y0", 8),
    ("X0 X0", 1, "X0 X0", 1),
    ("Y9 I12 X1", 1, "Y9 X1", 13),
    ("X65535", 1, "X65535", 65536),
    ("Z00000000065535", 1, "Z65535", 65536),
    ("X1\u00a0Z2\u3000Y3", 1, "X1 Z2 Y3", 4),
]


@pytest.mark.parametrize("text, length, form, n_qubit", PARSES)
def test_parse(text, length, form, n_qubit):
    s = PauliSprings(text)
    assert len(s) == length
    assert str(s) == repr(s) == form
    assert s.default_n_qubit() == n_qubit
    # The text form reads back as the same strings (a final empty string is
    # lost, since a final comma adds no string).
    if form and not form.endswith(", "):
        assert str(PauliSprings(form)) == form


NOT_ONE_PART = "Springs object does not have exactly one part"
FAILURES = [
    # (argument, exception, message or prefix ending in ": ")
    (None, ValueError, NOT_ONE_PART),
    ("", ValueError, NOT_ONE_PART),
    (" \t\n", ValueError, NOT_ONE_PART),
    ("X0 * Y1", ValueError, NOT_ONE_PART),
    ("X0, Y1 *", ValueError, NOT_ONE_PART),
    ("*", ValueError, NOT_ONE_PART),
    # The part count is refused at the first "*": a bad token after it is never read.
    ("X0 * Q1", ValueError, NOT_ONE_PART),
    ("Q0 * X1", ValueError, 'Bad parse: "Q0" is not a valid Pauli matrix in a sparse string.'),
    ("x0", ValueError, 'Bad parse: "x0" is not a valid Pauli matrix in a sparse string.'),
    ("X", ValueError, 'Bad parse: "X" is not a valid Pauli matrix in a sparse string.'),
    ("X-1", ValueError, "Bad parse: "),
    ("X65536", ValueError, 'Bad parse: "X65536" is not a valid Pauli matrix in a sparse string.'),
    ("A0", ValueError, "Bad parse: "),
    ("X0,Y1 Q2", ValueError, 'Bad parse: "Q2" is not a valid Pauli matrix in a sparse string.'),
    ("[X0], {Y1}", ValueError, 'Bad parse: "[X0]" is not a valid Pauli matrix in a sparse string.'),
    ("X0)", ValueError, "Bad parse: Mismatched brackets."),
    ("(X0", ValueError, "Bad parse: Mismatched brackets."),
    ("X0 * (Y1", ValueError, "Bad parse: Mismatched brackets."),
    ("(X0)", ValueError, 'Bad parse: "(X0)" is ill-formed'),
    (1, TypeError, "argument 's': "),
    (b"X0", TypeError, "argument 's': "),
]


@pytest.mark.parametrize("arg, exc, message", FAILURES)
def test_construction_failures(arg, exc, message):
    with pytest.raises(exc) as info:
        PauliSprings(arg)
    if message.endswith(": "):
        assert str(info.value).startswith(message)
    else:
        assert str(info.value) == message


def test_signature_docs_and_keyword():
    assert len(PauliSprings(s="X0")) == 1
    with pytest.raises(TypeError):
        PauliSprings()
    assert str(inspect.signature(PauliSprings)) == "(s)"
    assert PauliSprings.__doc__ == "Python wrapper for qubit Pauli sparse strings"
    assert PauliSprings.default_n_qubit.__text_signature__ == "($self)"
    assert PauliSprings.default_n_qubit.__doc__ == (
        "Number of modes required in the smallest space of modes that can contain modes indexed in [0, self.max]."
    )


def test_copies_and_identity():
    class Mine(PauliSprings):
        pass

    for s in (PauliSprings("X0 Y3, Z1"), Mine("X0 Y3, Z1")):
        for c in (copy.copy(s), copy.deepcopy(s), s.__deepcopy__(_memo={})):
            assert type(c) is PauliSprings and c is not s
            assert str(c) == str(s) and len(c) == len(s)
            assert c.default_n_qubit() == s.default_n_qubit()
            assert c != s and not (c == s)
    a, b = PauliSprings("X0"), PauliSprings("X0")
    assert a != b and a == a
    assert len({a, b}) == 2  # hashable by identity


MANY = [
    # (text, length, text form)
    (None, 0, ""),
    ("", 0, ""),
    ("X0 Y3, Z1", 2, "X0 Y3, Z1"),
    ("X0 * Y1, Z2", 2, "X0, Z2 Y1, "),
    ("X0, Z2 * Y1", 2, "X0, Z2 , Y1"),
    ("X0 * * Z1", 1, "X0  Z1"),
    ("(2, X0 * Y1)", 1, "X0 Y1"),
    ("*", 1, " "),
]


@pytest.mark.parametrize("text, length, form", MANY)
def test_many_part_springs(text, length, form):
    m = ManyPartPauliSprings(text)
    assert len(m) == length
    assert str(m) == form
    for c in (copy.copy(m), copy.deepcopy(m)):
        assert type(c) is ManyPartPauliSprings and c is not m
        assert str(c) == form and len(c) == length
    assert repr(m).startswith("<")  # no text form of its own


def test_many_part_springs_errors_and_docs():
    with pytest.raises(ValueError, match="^Bad parse: Mismatched brackets.$"):
        ManyPartPauliSprings("X0 * (Y1")
    with pytest.raises(ValueError, match='^Bad parse: "Q1" is not'):
        ManyPartPauliSprings("X0 * Q1")
    with pytest.raises(TypeError, match="^argument 's': "):
        ManyPartPauliSprings(1)
    assert str(inspect.signature(ManyPartPauliSprings)) == "(s)"
    assert ManyPartPauliSprings.__doc__ == (
        "Python wrapper for a vector of qubit operator sparse strings, i.e. there can be many parts to each\n"
        "component."
    )


def test_many_parts_over_many_components_stay_small():
    # 4000 parts over 4000 components: the padding strings are not stored.
    text = " * ".join(["X1"] * 4000) + "," * 3999 + "Z2"
    m = ManyPartPauliSprings(text)
    assert len(m) == 4000
