"""Qubits, PauliMatrix and SymplecticPart: registers and the one-byte enumerations."""

import copy

import pytest

from _tolvane import PauliMatrix, Qubits, SymplecticPart

U64_MAX = 2**64 - 1

# Each group holds equal registers; registers of different groups differ.
EQUAL_GROUPS = [
    [Qubits.from_count(3), Qubits.from_offset(0, 3), Qubits.from_inds([0, 1, 2]), Qubits.from_inds((0, 1, 2))],
    [Qubits.from_inds([4, 5, 6]), Qubits.from_offset(4, 3)],
    [Qubits.from_inds([4, 6, 5])],
    [Qubits.from_inds([2, 0, 1])],
    [Qubits.from_inds([]), Qubits.from_count(0), Qubits.from_hilbert_space_dim(1)],
    [Qubits.from_offset(5, 0)],
    [Qubits.from_offset(U64_MAX - 1, 2), Qubits.from_inds([U64_MAX - 1, U64_MAX])],
    [Qubits.from_offset(U64_MAX, 1), Qubits.from_inds([U64_MAX])],
    [Qubits.from_inds([U64_MAX, 0])],
]


def test_equality_is_structural():
    flat = [(g, q) for g, group in enumerate(EQUAL_GROUPS) for q in group]
    for g1, a in flat:
        for g2, b in flat:
            assert (a == b) is (g1 == g2)
            assert (a != b) is (g1 != g2)


@pytest.mark.parametrize(
    "make, length",
    [
        (lambda: Qubits.from_count(3), 3),
        (lambda: Qubits.from_inds([4, 6, 5]), 3),
        (lambda: Qubits.from_offset(5, 0), 0),
        (lambda: Qubits.from_offset(1, U64_MAX), None),  # last label exactly 2^64 - 1
        (lambda: Qubits.from_count(2**63 - 1), 2**63 - 1),
        (lambda: Qubits.from_count(2**63), None),
        (lambda: Qubits.from_count(U64_MAX), None),
        (lambda: Qubits.from_hilbert_space_dim(1), 0),
        (lambda: Qubits.from_hilbert_space_dim(2), 1),
        (lambda: Qubits.from_hilbert_space_dim(3), 2),
        (lambda: Qubits.from_hilbert_space_dim(4), 2),
        (lambda: Qubits.from_hilbert_space_dim(5), 3),
        (lambda: Qubits.from_hilbert_space_dim(8), 3),
        (lambda: Qubits.from_hilbert_space_dim(9), 4),
        (lambda: Qubits.from_hilbert_space_dim(2**63), 63),
        (lambda: Qubits.from_hilbert_space_dim(2**63 + 1), 64),
        (lambda: Qubits.from_hilbert_space_dim(U64_MAX), 64),
    ],
)
def test_lengths(make, length):
    q = make()
    if length is None:
        with pytest.raises(OverflowError):
            len(q)
    else:
        assert len(q) == length


FAILURES = [
    (lambda: Qubits.from_inds([3, 1, 3]), IndexError, "Qubit mode 3 appears more than once in the new basis."),
    (lambda: Qubits.from_inds([0, 1, 2, 0]), IndexError, "Qubit mode 0 appears more than once in the new basis."),
    (lambda: Qubits.from_inds([1, 4, 4, 1]), IndexError, "Qubit mode 4 appears more than once in the new basis."),
    (lambda: Qubits.from_hilbert_space_dim(0), ValueError, "Hilbert space dimension must be non-zero"),
    (lambda: Qubits.from_offset(U64_MAX, 2), OverflowError, None),
    (lambda: Qubits.from_offset(2, U64_MAX), OverflowError, None),
    (lambda: Qubits.from_inds("012"), TypeError, "argument 'inds': "),
    (lambda: Qubits.from_inds({0, 1}), TypeError, "argument 'inds': "),
    (lambda: Qubits.from_inds({0: 1}), TypeError, "argument 'inds': "),
    (lambda: Qubits.from_inds(iter([0, 1])), TypeError, "argument 'inds': "),
    (lambda: Qubits.from_inds(None), TypeError, "argument 'inds': "),
    (lambda: Qubits.from_inds([0, 1.0]), TypeError, "argument 'inds': "),
    (lambda: Qubits.from_inds([-1]), OverflowError, None),
    (lambda: Qubits.from_inds([2**64]), OverflowError, None),
    (lambda: Qubits.from_count(-1), OverflowError, None),
    (lambda: Qubits.from_count(2**64), OverflowError, None),
    (lambda: Qubits.from_count(1.0), TypeError, "argument 'n': "),
    (lambda: Qubits.from_count("1"), TypeError, "argument 'n': "),
    (lambda: Qubits.from_offset("0", -1), TypeError, "argument 'i': "),
    (lambda: Qubits.from_offset(0, "1"), TypeError, "argument 'n': "),
    (lambda: Qubits.from_offset(-1, 1), OverflowError, None),
    (lambda: Qubits.from_hilbert_space_dim(-1), OverflowError, None),
    (lambda: Qubits.from_hilbert_space_dim(None), TypeError, "argument 'n': "),
    (lambda: Qubits(), TypeError, None),
    (lambda: PauliMatrix(), TypeError, None),
    (lambda: SymplecticPart(), TypeError, None),
    (lambda: hash(Qubits.from_count(1)), TypeError, None),
    (lambda: hash(PauliMatrix.X), TypeError, None),
    (lambda: hash(SymplecticPart.Z), TypeError, None),
    (lambda: Qubits.from_count(2) < Qubits.from_count(3), TypeError, None),
    (lambda: PauliMatrix.X <= PauliMatrix.Y, TypeError, None),
    (lambda: SymplecticPart.X > SymplecticPart.Z, TypeError, None),
    (lambda: [0, 1, 2][PauliMatrix.X], TypeError, None),  # no __index__
    (lambda: PauliMatrix.X.__deepcopy__(), TypeError, None),
]


@pytest.mark.parametrize("call, exc, message", FAILURES)
def test_failures(call, exc, message):
    with pytest.raises(exc) as info:
        call()
    if message is not None:
        if message.endswith(": "):
            assert str(info.value).startswith(message)
        else:
            assert str(info.value) == message


def test_keyword_arguments_and_docs():
    assert Qubits.from_offset(n=2, i=3) == Qubits.from_offset(3, 2)
    assert Qubits.from_inds(inds=[1]) == Qubits.from_offset(1, 1)
    assert Qubits.__doc__ == (
        "Python wrapper for Qubits, which can either take the form of a vector of modes\n"
        "or simply a number of modes"
    )
    docs = {
        Qubits.from_count: ("(n)", "Create using the first n modes of the default register."),
        Qubits.from_offset: ("(i, n)", "Create using the modes i to i+n of the default register."),
        Qubits.from_inds: ("(inds)", "Create using the modes indexed."),
        Qubits.from_hilbert_space_dim: (
            "(n)",
            "Create by taking the ceiling of the log2 of the size of the hilbert space",
        ),
    }
    for method, (sig, doc) in docs.items():
        assert method.__text_signature__ == sig
        assert method.__doc__ == doc
    assert PauliMatrix.__doc__ == "Pauli matrices and the identity"
    assert SymplecticPart.__doc__ == (
        "Symbols representing the Pauli X and Z\n"
        "Used to identify the X or Z part of the symplectic representation of Paulis"
    )
    for cls in (PauliMatrix, SymplecticPart):
        assert cls.__copy__.__doc__ == "Return shallow copy."
        assert cls.__copy__.__text_signature__ == "($self)"
        assert cls.__deepcopy__.__doc__ == "Return deep copy."
        assert cls.__deepcopy__.__text_signature__ == "($self, _memo)"


def test_foreign_operands_compare_unequal():
    q = Qubits.from_count(2)
    for other in (2, "2", None, PauliMatrix.X, [0, 1]):
        assert (q == other) is False and (q != other) is True
    assert (PauliMatrix.X == 1) is False
    assert (PauliMatrix.X == SymplecticPart.X) is False
    assert (SymplecticPart.Z != PauliMatrix.Z) is True


@pytest.mark.parametrize(
    "cls, names",
    [(PauliMatrix, ["I", "X", "Y", "Z"]), (SymplecticPart, ["X", "Z"])],
)
def test_enumeration_members(cls, names):
    members = [getattr(cls, n) for n in names]
    for code, (name, m) in enumerate(zip(names, members)):
        assert type(m) is cls
        assert int(m) == code
        assert str(m) == repr(m) == name
        assert m == m and not (m != m)
        for other in members:
            assert (m == other) is (m is other)
        for c in (copy.copy(m), copy.deepcopy(m), m.__deepcopy__(_memo=None)):
            assert type(c) is cls and c is not m and c == m
    # ALL: one list object, made once, of new objects equal to the members.
    all_ = cls.ALL
    assert type(all_) is list and cls.ALL is all_
    assert [str(m) for m in all_] == names
    assert all_ == members
    assert all(a is not m for a, m in zip(all_, members))


def test_class_attributes_live_with_the_class():
    x = PauliMatrix.X
    assert PauliMatrix.X is x
    assert [int(m) for m in PauliMatrix.ALL] == [0, 1, 2, 3]
    assert [int(m) for m in SymplecticPart.ALL] == [0, 1]
