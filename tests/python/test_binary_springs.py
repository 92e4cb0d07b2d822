"""BinarySprings: binary basis states read from text."""

import copy
import inspect

import pytest

from _tolvane import BinarySprings

PARSES = [
    # (text, length, default_n_qubit)
    ("[1, 0, 1], [0, 1]", 2, 3),
    ("[0, 0]", 1, 2),
    ("[]", 1, 0),
    ("[ ]", 1, 0),
    ("[1]", 1, 1),
    ("[1, 0, 1,]", 1, 3),
    ("[ +1 , 01 ]", 1, 2),
    ("(0.5, [1, 1]), (2, [0])", 2, 2),
    ("[], [], []", 3, 0),
    ("[" + ", ".join(["0"] * 65535 + ["1"]) + "]", 1, 65536),
]


@pytest.mark.parametrize("text, length, n_qubit", PARSES)
def test_parse(text, length, n_qubit):
    b = BinarySprings(text)
    assert len(b) == length
    assert b.default_n_qubit() == n_qubit


FAILURES = [
    # (argument, exception, message or prefix)
    (None, ValueError, "Binary springs object does not have exactly one part"),
    ("", ValueError, "Binary springs object does not have exactly one part"),
    ("   ", ValueError, "Binary springs object does not have exactly one part"),
    ("[1, 0]*[1]", ValueError, "Binary springs object does not have exactly one part"),
    ("[1], [0]*[1]", ValueError, "Binary springs object does not have exactly one part"),
    ("[2]", ValueError, 'Bad parse: State setting "2" is unparsable or out of bounds.'),
    ("[1, 0, 1, ,]", ValueError, 'Bad parse: State setting "" is unparsable or out of bounds.'),
    ("[-0]", ValueError, "Bad parse: "),
    ("[1 0]", ValueError, "Bad parse: "),
    ("1, 0", ValueError, "Bad parse: State string should be between square brackets."),
    ("[1, 0", ValueError, "Bad parse: "),
    (1, TypeError, "argument 's': "),
    (b"[1]", TypeError, "argument 's': "),
]


@pytest.mark.parametrize("arg, exc, message", FAILURES)
def test_construction_failures(arg, exc, message):
    with pytest.raises(exc) as info:
        BinarySprings(arg)
    assert str(info.value).startswith(message)
    if message.endswith("part"):
        assert str(info.value) == message


def test_the_argument_is_required_and_binds_by_keyword():
    assert len(BinarySprings(s="[1]")) == 1
    with pytest.raises(TypeError):
        BinarySprings()
    with pytest.raises(TypeError):
        BinarySprings("[1]", "[0]")
    assert str(inspect.signature(BinarySprings)) == "(s)"
    assert BinarySprings.__doc__ == "Python wrapper for binary sparse strings"
    assert BinarySprings.default_n_qubit.__doc__ == (
        "Number of modes required in the smallest space that can contain this spring."
    )


@pytest.mark.parametrize("text", ["[1, 0, 1], [0, 1]", "[]", "[0, 0], [1]", "(2, [1])"])
def test_text_reads_back_as_the_same_states(text):
    b = BinarySprings(text)
    assert str(b) == repr(b)
    again = BinarySprings(str(b))
    assert str(again) == str(b)
    assert len(again) == len(b) and again.default_n_qubit() == b.default_n_qubit()


@pytest.mark.parametrize(
    "text, printed",
    [
        ("[0, 1, 0, 0], [1]", "[0, 1, 0, 0], [1]"),
        ("[1], [0, 0, 0]", "[1, 0, 0], []"),
        ("[0, 0, 1], [0, 1, 0, 0, 0]", "[0, 0, 1, 0, 0], [0, 1]"),
    ],
)
def test_each_string_is_written_only_as_wide_as_it_needs(text, printed):
    # One string also spans the largest position, so that it reads back.
    assert str(BinarySprings(text)) == printed
    assert BinarySprings(printed).default_n_qubit() == BinarySprings(text).default_n_qubit()


def test_text_grows_with_the_input_not_with_strings_times_width():
    text = "[" + "0, " * 40000 + "1], " + ", ".join(["[1]"] * 20000)
    printed = str(BinarySprings(text))
    assert len(printed) < 2 * len(text)
    assert printed.endswith(", [1], [1]")


def test_copies_are_independent_and_not_equal():
    b = BinarySprings("[1, 0, 1], [0, 1]")
    for c in (copy.copy(b), copy.deepcopy(b), b.__deepcopy__(_memo={})):
        assert c is not b and type(c) is BinarySprings
        assert str(c) == str(b) and len(c) == len(b)
        # No comparison of its own: equality is identity.
        assert c != b and not (c == b)
    with pytest.raises(TypeError):
        b.__deepcopy__()


def test_subclass():
    class Mine(BinarySprings):
        pass

    m = Mine("[1]")
    assert isinstance(m, BinarySprings) and len(m) == 1
    assert type(copy.copy(m)) is BinarySprings
