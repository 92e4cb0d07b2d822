"""The component-array classes that share the four method families (selection and comparison,
map methods, object protocol, term methods), each with a small factory, so that one table per
family runs over every class. A new array class adds one entry to KINDS."""

from dataclasses import dataclass, field
from typing import Callable

import pytest

from _tolvane import (
    BinarySprings,
    FermionSprings,
    FermionStateArray,
    GeneralFermionOperatorArray,
    Modes,
    NormalFermionOperatorArray,
    PauliSprings,
    QubitPauliArray,
    Qubits,
    QubitStateArray,
)

# The doc descriptions of the shared methods: set A of the qubit classes, set B of the fermion
# state class; the fermion operator classes carry none.
SHARED_DOCS_A = {
    "cmpnts_clone": "Take the indexed cmpnts of `self` and write them contiguously to a new instance.",
    "cmpnts_eq": "Determine equality of the two slices.",
    "refresh_map": "Clear and repopulate the map to reflect the current contents of `self`.",
    "mapped_insert": "Insert into `self` using the map to ensure uniqueness.",
    "mapped_lookup": "Find the index in `self` corresponding to the cmpnt indexed in `other` if it exists, "
    "else return None.",
    "mapped_remove": "Find the element indexed in `other` in `self` and if it exists, remove it by swap remove.",
    "mapped_equal": "Determine equality of `self` with another, order of contents insignificant.",
}

SHARED_DOCS_B = {
    "cmpnts_clone": "Clone selected components into a new array.",
    "cmpnts_eq": "Determine equality of two slices.",
    "refresh_map": "Clear and repopulate the map to reflect the current contents of `self`.",
    "mapped_insert": "Insert into `self` using the map to ensure uniqueness.",
    "mapped_lookup": "Find the index in `self` corresponding to the component indexed in `other`.",
    "mapped_remove": "Remove the component indexed in `other` from `self`, if present.",
    "mapped_equal": "Determine equality of `self` with another, ignoring order of contents.",
}

TERM_DOCS = {
    "copy_terms_real": "Copy real terms, optionally omitting exact zeros.",
    "copy_terms_complex": "Copy complex terms, optionally omitting exact zeros.",
    "collect_terms_real": "Collect real terms, adding duplicates or keeping their last coefficient.",
    "collect_terms_complex": "Collect complex terms, adding duplicates or keeping their last coefficient.",
    "scaled_iadd_real": "Add scaled real terms in-place, retaining zeros until cleanup.",
    "scaled_iadd_complex": "Add scaled complex terms in-place, retaining zeros until cleanup.",
}


@dataclass
class ArrayKind:
    cls: type
    # An array on the usual register, or on an unequal register of as many qubits or modes,
    # holding the components named by the letters of `names`, in order ("I": a cleared one);
    # an instance of `cls` when given (a subclass).
    make: Callable[..., object]
    # An array on a register of no qubits or modes, holding n components (all equal there).
    on_empty_register: Callable[[int], object]
    docs: dict = field(default_factory=dict)
    # Whether every component keeps storage of its own even on a register of no qubits or
    # modes (the general fermion array keeps each product's operator count), so that huge
    # counts cannot be held there either.
    cmpnts_take_room: bool = False


def array_factories(base, springs_cls, texts, register, empty_register):
    """`make` and `on_empty_register` of an array built from springs texts: `register(other)`
    gives the usual register, or with `other` an unequal one of as many qubits or modes. A name
    whose text is None (the identity operator, which no ladder-operator text gives) is built from
    the text of "A" and cleared."""

    def make(names="", other_space=False, cls=base):
        springs = springs_cls(", ".join(texts[n] or texts["A"] for n in names)) if names else None
        a = cls(register(other_space), springs)
        for i, n in enumerate(names):
            if texts[n] is None:
                a.cmpnt_clear(i)
        return a

    def on_empty(n):
        a = base(empty_register)
        a.resize(n)
        return a

    return make, on_empty


def qubit_array_factories(base, springs_cls, texts):
    # Count(3) and Range(1, 3) hold components of the same width and are unequal registers.
    return array_factories(
        base, springs_cls, texts, lambda other: Qubits.from_offset(1, 3) if other else Qubits.from_count(3),
        Qubits.from_count(0),
    )


def mode_array_factories(base, springs_cls, texts):
    # Count(4) and SpinMajorPairs(2) both have four modes and are unequal registers.
    return array_factories(
        base, springs_cls, texts,
        lambda other: Modes.from_pair_count_spin_major(2) if other else Modes.from_count(4), Modes.from_count(0),
    )


PAULI_TEXTS = {"A": "X0", "B": "Y1 Z2", "C": "Z0 X1", "D": "X2 Z0", "I": "I0"}
NORMAL_TEXTS = {"A": "F0^", "B": "F1^ F2", "C": "F0^ F1^ F3", "D": "F2 F3", "I": None}
STATE_TEXTS = {"A": "[1, 0, 0]", "B": "[0, 1, 1]", "C": "[1, 1, 0]", "D": "[0, 0, 1]", "I": "[0, 0, 0]"}

# Ladder-operator products as (modes, creation flags), kept in the order written.
GENERAL_OPS = {
    "A": ([0], [True]),
    "B": ([1, 2], [True, False]),
    "C": ([2, 0], [False, True]),
    "D": ([3, 3, 1], [True, False, False]),
    "I": ([], []),
}


def general_array_factories():
    """`make` and `on_empty_register` of the general fermion array. Every array has room for
    the longest product, so that the shared tests never widen one."""

    def make(names="", other_space=False, cls=GeneralFermionOperatorArray):
        # Count(4) and two spin-major pairs have four modes each and are unequal registers.
        modes = Modes.from_pair_count_spin_major(2) if other_space else Modes.from_count(4)
        a = cls(modes, 3)
        a.resize(len(names))
        for i, n in enumerate(names):
            a.cmpnt_set_from_ops(i, *GENERAL_OPS[n])
        return a

    def on_no_modes(n):
        a = GeneralFermionOperatorArray(Modes.from_count(0))
        a.resize(n)
        return a

    return make, on_no_modes


KINDS = [
    ArrayKind(
        QubitPauliArray,
        *qubit_array_factories(QubitPauliArray, PauliSprings, PAULI_TEXTS),
        {
            **SHARED_DOCS_A,
            "same_as": "Return whether the two instances are the same.",
            "resize": "Set the number of Pauli strings in `self`.\n"
            "Erases elements if the new size is less than the current size.",
            "append_clear": "Append an identity string to the end of `self`",
            **TERM_DOCS,
        },
    ),
    ArrayKind(
        QubitStateArray,
        *qubit_array_factories(QubitStateArray, BinarySprings, STATE_TEXTS),
        {
            **SHARED_DOCS_A,
            "same_as": "Return whether the two instances are the same.",
            "resize": "Set the number of computational basis strings in `self`.\n"
            "Erases elements if the new size is less than the current size.",
            **TERM_DOCS,
        },
    ),
    ArrayKind(
        FermionStateArray,
        *mode_array_factories(FermionStateArray, BinarySprings, STATE_TEXTS),
        {
            **SHARED_DOCS_B,
            "same_as": "Return whether the two instances are the same.",
            "resize": "Set the number of occupation-number basis strings in `self`.",
            "append_clear": "Append a vacuum state string to the end of `self`.",
            **TERM_DOCS,
        },
    ),
    ArrayKind(
        NormalFermionOperatorArray,
        *mode_array_factories(NormalFermionOperatorArray, FermionSprings, NORMAL_TEXTS),
        TERM_DOCS,
    ),
    ArrayKind(GeneralFermionOperatorArray, *general_array_factories(), dict(TERM_DOCS), cmpnts_take_room=True),
]


@pytest.fixture(params=KINDS, ids=lambda k: k.cls.__name__)
def kind(request):
    return request.param
