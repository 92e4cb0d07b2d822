"""Modes and FermionSprings: the fermionic mode register and ladder-operator strings read from text."""

import copy
import inspect

import pytest

from _tolvane import FermionSprings, Modes

U64_MAX = 2**64 - 1

# Each group holds equal registers; registers of different groups differ, the
# kind counting as much as the count.
EQUAL_GROUPS = [
    [Modes.from_count(4), Modes.from_fock_space_dim(16), Modes.from_fock_space_dim(9)],
    [Modes.from_pair_count_spin_major(2)],
    [Modes.from_pair_count_spin_minor(2)],
    [Modes.from_count(2)],
    [Modes.from_count(0), Modes.from_fock_space_dim(1)],
    [Modes.from_pair_count_spin_major(0)],
    [Modes.from_pair_count_spin_minor(0)],
]


def test_equality_is_kind_and_count():
    flat = [(g, m) for g, group in enumerate(EQUAL_GROUPS) for m in group]
    for g1, a in flat:
        for g2, b in flat:
            assert (a == b) is (g1 == g2)
            assert (a != b) is (g1 != g2)


@pytest.mark.parametrize(
    "make, length",
    [
        (lambda: Modes.from_count(3), 3),
        (lambda: Modes.from_count(0), 0),
        (lambda: Modes.from_pair_count_spin_major(2), 4),
        (lambda: Modes.from_pair_count_spin_minor(3), 6),
        (lambda: Modes.from_count(2**63 - 1), 2**63 - 1),
        (lambda: Modes.from_count(2**63), None),
        (lambda: Modes.from_count(U64_MAX), None),
        (lambda: Modes.from_pair_count_spin_major(2**62 - 1), 2**63 - 2),
        (lambda: Modes.from_pair_count_spin_major(2**62), None),
        (lambda: Modes.from_pair_count_spin_minor(2**63 - 1), None),
        (lambda: Modes.from_fock_space_dim(1), 0),
        (lambda: Modes.from_fock_space_dim(2), 1),
        (lambda: Modes.from_fock_space_dim(3), 2),
        (lambda: Modes.from_fock_space_dim(5), 3),
        (lambda: Modes.from_fock_space_dim(8), 3),
        (lambda: Modes.from_fock_space_dim(9), 4),
        (lambda: Modes.from_fock_space_dim(2**63 + 1), 64),
        (lambda: Modes.from_fock_space_dim(U64_MAX), 64),
    ],
)
def test_lengths(make, length):
    m = make()
    if length is None:
        with pytest.raises(OverflowError):
            len(m)
    else:
        assert len(m) == length


MODES_FAILURES = [
    (lambda: Modes.from_fock_space_dim(0), ValueError, "Fock space dimension must be non-zero"),
    (lambda: Modes.from_count(-1), OverflowError, None),
    (lambda: Modes.from_count(2**64), OverflowError, None),
    (lambda: Modes.from_pair_count_spin_major(2**63), OverflowError, None),
    (lambda: Modes.from_pair_count_spin_minor(U64_MAX), OverflowError, None),
    (lambda: Modes.from_count(1.0), TypeError, "argument 'n': "),
    (lambda: Modes.from_pair_count_spin_major("2"), TypeError, "argument 'n': "),
    (lambda: Modes.from_fock_space_dim(None), TypeError, "argument 'n': "),
    (lambda: Modes(), TypeError, None),
    (lambda: hash(Modes.from_count(1)), TypeError, None),
    (lambda: Modes.from_count(2) < Modes.from_count(3), TypeError, None),
    (lambda: Modes.from_count(2) >= Modes.from_count(3), TypeError, None),
]


@pytest.mark.parametrize("call, exc, message", MODES_FAILURES)
def test_modes_failures(call, exc, message):
    with pytest.raises(exc) as info:
        call()
    if message is not None:
        if message.endswith(": "):
            assert str(info.value).startswith(message)
        else:
            assert str(info.value) == message


def test_modes_foreign_operands_docs_and_subclassing():
    m = Modes.from_count(2)
    for other in (2, "2", None, [0, 1]):
        assert (m == other) is False and (m != other) is True
    with pytest.raises(TypeError):

        class Mine(Modes):
            pass

    assert Modes.__doc__ == "Python wrapper for fermionic mode spaces."
    docs = {
        Modes.from_count: "Create using the first n fermionic modes.",
        Modes.from_pair_count_spin_major: "Create from a number of spin-orbital pairs in spin-major ordering.",
        Modes.from_pair_count_spin_minor: "Create from a number of spin-orbital pairs in spin-minor ordering.",
        Modes.from_fock_space_dim: "Create by taking the ceiling of the log2 of the size of the Fock space.",
    }
    for method, doc in docs.items():
        assert method.__text_signature__ == "(n)"
        assert method.__doc__ == doc
    assert Modes.from_count(n=3) == Modes.from_count(3)


PARSES = [
    # (text, ops of every string, text form, default_n_mode)
    ("F0^ F3, F1", [[(0, True), (3, False)], [(1, False)]], "F0^ F3, F1", 4),
    ("F1 F0^", [[(1, False), (0, True)]], "F1 F0^", 2),
    ("(0.5, F2^ F0)", [[(2, True), (0, False)]], "F2^ F0", 3),
    ("F0, , F1", [[(0, False)], [], [(1, False)]], "F0, , F1", 2),
    (",", [[]], "", 0),
    ("F00012^", [[(12, True)]], "F12^", 13),
    ("F0 F0 F0^", [[(0, False), (0, False), (0, True)]], "F0 F0 F0^", 1),
    ("F65535", [[(65535, False)]], "F65535", 65536),
    ("F1\u00a0F2^\u3000F3", [[(1, False), (2, True), (3, False)]], "F1 F2^ F3", 4),
]


@pytest.mark.parametrize("text, ops, form, n_mode", PARSES)
def test_springs_parse(text, ops, form, n_mode):
    s = FermionSprings(text)
    assert len(s) == len(ops)
    assert [s.get_ops(i) for i in range(len(ops))] == ops
    assert [s.get_ops(i - len(ops)) for i in range(len(ops))] == ops
    assert str(s) == repr(s) == form
    assert s.default_n_mode() == n_mode
    for pairs in ops:
        for mode, flag in pairs:
            assert type(mode) is int and type(flag) is bool


NOT_ONE_PART = "Fermion springs object does not have exactly one part"
SPRINGS_FAILURES = [
    (None, ValueError, NOT_ONE_PART),
    ("", ValueError, NOT_ONE_PART),
    (" \t", ValueError, NOT_ONE_PART),
    ("F0 * F1", ValueError, NOT_ONE_PART),
    ("X0", ValueError, "Bad parse: "),
    ("F+3", ValueError, "Bad parse: "),
    ("F^", ValueError, "Bad parse: "),
    ("f0", ValueError, "Bad parse: "),
    ("F65536", ValueError, "Bad parse: "),
    ("F0^^", ValueError, "Bad parse: "),
    ("(F0", ValueError, "Bad parse: "),
    (1, TypeError, "argument 's': "),
    (b"F0", TypeError, "argument 's': "),
]


@pytest.mark.parametrize("arg, exc, message", SPRINGS_FAILURES)
def test_springs_construction_failures(arg, exc, message):
    with pytest.raises(exc) as info:
        FermionSprings(arg)
    if message.endswith(": "):
        assert str(info.value).startswith(message)
    else:
        assert str(info.value) == message


@pytest.mark.parametrize(
    "i, exc, message",
    [
        (2, IndexError, "Element index 2 is out-of-bounds for container of length 2."),
        (-3, IndexError, "Element index -1 is out-of-bounds for container of length 2."),
        (2**63, OverflowError, None),
        ("0", TypeError, "argument 'i': "),
    ],
)
def test_get_ops_failures(i, exc, message):
    with pytest.raises(exc) as info:
        FermionSprings("F0^ F3, F1").get_ops(i)
    if message is not None:
        assert str(info.value).startswith(message)


def test_springs_copies_identity_and_docs():
    class Mine(FermionSprings):
        pass

    for s in (FermionSprings("F0^ F3, F1"), Mine("F0^ F3, F1")):
        for c in (copy.copy(s), copy.deepcopy(s), s.__deepcopy__(_memo=None)):
            assert type(c) is FermionSprings and c is not s
            assert str(c) == str(s) and len(c) == len(s)
            assert c.get_ops(0) == s.get_ops(0)
            assert c != s
    a = FermionSprings("F0")
    assert a == a and len({a, FermionSprings("F0")}) == 2  # identity and its hash
    assert str(inspect.signature(FermionSprings)) == "(s)"
    assert FermionSprings.__doc__ == "Python wrapper for fermionic ladder-operator sparse strings."
    assert FermionSprings.get_ops.__text_signature__ == "($self, i)"
    assert FermionSprings.get_ops.__doc__ == "Get one sparse string as `(mode, is_creation)` pairs."
    assert FermionSprings.default_n_mode.__text_signature__ == "($self)"
    assert FermionSprings.default_n_mode.__doc__ == (
        "Number of modes required in the smallest space of modes that can contain modes indexed in [0, self.max]."
    )
    assert FermionSprings.__copy__.__doc__ == "Return shallow copy."
    assert FermionSprings.__deepcopy__.__doc__ == "Return deep copy."
