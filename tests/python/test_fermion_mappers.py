"""The four fermion-to-qubit mappers: ladder-operator products to Pauli combinations and
occupation-number states to qubit basis states. The occupation-basis matrices of fermion_oracle.py
and the Pauli matrices of pauli_oracle.py are the reference: a mapped product acting on a mapped
state is the mapping of the product acting on the state."""

import inspect
import itertools
import math
import random

import numpy as np
import pytest

from _tolvane import (
    BinarySprings,
    BravyiKitaevMapper,
    ComplexVec,
    FermionStateArray,
    JordanWignerMapper,
    Map,
    Modes,
    ParaparticularMapper,
    ParityMapper,
    QubitPauliArray,
    Qubits,
    QubitStateArray,
    RealVec,
)
from fermion_oracle import product
from pauli_oracle import commute, dense, element_error, letters_of, state_text

MAPPERS = [JordanWignerMapper, BravyiKitaevMapper, ParityMapper, ParaparticularMapper]
# The mappings that keep the canonical anticommutation relations (the paraparticular one makes
# operators on different modes commute, by design).
FERMIONIC = [JordanWignerMapper, BravyiKitaevMapper, ParityMapper]
DOCS = {
    JordanWignerMapper: "A Jordan--Wigner mapper.",
    BravyiKitaevMapper: "A Bravyi--Kitaev mapper.",
    ParityMapper: "A parity mapper.",
    ParaparticularMapper: "A paraparticular mapper.",
}
METHOD_DOCS = {
    "apply_real": ("($self, ladder_operators)", "Apply the mapper to the real part of a ladder-operator product."),
    "apply_complex": ("($self, ladder_operators)", "Apply the mapper to a ladder-operator product."),
    "apply_state": ("($self, state, index)", "Apply the mapper to a fermionic occupation-number state."),
}


def terms(result):
    """The (array, map, vector) triple as a list of (string text, coefficient), in order."""
    a, m, v = result
    assert type(a) is QubitPauliArray and type(m) is Map and len(m) == len(a) == len(v)
    return list(zip((a.cmpnt_to_string(i) for i in range(len(a))), v.to_array()))


def majoranas(mapper, j):
    """c_j and d_j as texts, read off a_j = (c_j + i d_j) / 2."""
    got = dict(terms(mapper.apply_complex([(j, False)])))
    assert sorted(got.values(), key=abs) == [0.5, 0.5j]
    return next(s for s, c in got.items() if c == 0.5), next(s for s, c in got.items() if c == 0.5j)


def state_array(n_or_modes, occupied_sets):
    modes = Modes.from_count(n_or_modes) if isinstance(n_or_modes, int) else n_or_modes
    rows = [[j in s for j in range(len(modes))] for s in occupied_sets]
    return FermionStateArray(modes, BinarySprings(", ".join(state_text(r) for r in rows)))


def mapped_state(mapper, n, occupied):
    q = mapper.apply_state(state_array(n, [occupied]), 0)
    assert type(q) is QubitStateArray and len(q) == 1
    return q.cmpnt_get_list(0)


def pauli_matrix(result):
    """The dense little-endian matrix of a mapped combination."""
    a, _, v = result
    n = len(a.qubits)
    m = np.zeros((2**n, 2**n), dtype=complex)
    for i, c in enumerate(v.to_array()):
        m += c * dense(letters_of(a, i))
    return m


def number(bits):
    return sum(1 << j for j, b in enumerate(bits) if b)


# ---- classes -------------------------------------------------------------------------------------------


@pytest.mark.parametrize("cls", MAPPERS)
def test_class_surface(cls):
    name = cls.__name__
    assert str(inspect.signature(cls)) == "(qubits, mode_ordering=None)"
    assert cls.__doc__ == DOCS[cls]
    for method, (sig, doc) in METHOD_DOCS.items():
        assert getattr(cls, method).__text_signature__ == sig and getattr(cls, method).__doc__ == doc
    with pytest.raises(TypeError):

        class Mine(cls):
            pass

    m = cls(Qubits.from_count(2))
    # Identity comparison and hashing; no length, text form or copies of its own.
    assert m == m and m != cls(Qubits.from_count(2)) and hash(m) == hash(m)
    for slot in ("__len__", "__copy__", "__deepcopy__"):
        assert not hasattr(m, slot)
    assert repr(m).startswith(f"<builtins.{name} object at ")


# ---- the strings of each mapping ---------------------------------------------------------------------------

# (mapper, n, mode ordering, [(c_j, d_j) for every mode j])
STRINGS = [
    (JordanWignerMapper, 4, None,
     [("X0", "Y0"), ("Z0 X1", "Z0 Y1"), ("Z0 Z1 X2", "Z0 Z1 Y2"), ("Z0 Z1 Z2 X3", "Z0 Z1 Z2 Y3")]),
    (ParityMapper, 4, None,
     [("X0 X1 X2 X3", "Y0 X1 X2 X3"), ("Z0 X1 X2 X3", "Y1 X2 X3"), ("Z1 X2 X3", "Y2 X3"), ("Z2 X3", "Y3")]),
    (BravyiKitaevMapper, 4, None,
     [("X0 X1 X3", "Y0 X1 X3"), ("Z0 X1 X3", "Y1 X3"), ("Z1 X2 X3", "Z1 Y2 X3"), ("Z1 Z2 X3", "Y3")]),
    (ParaparticularMapper, 3, None, [("X0", "Y0"), ("X1", "Y1"), ("X2", "Y2")]),
    # Mode j's letters at position entry j; only the first n entries are read.
    (JordanWignerMapper, 3, [2, 0, 1, 7], [("X2", "Y2"), ("X0 Z2", "Y0 Z2"), ("Z0 X1 Z2", "Z0 Y1 Z2")]),
    (ParaparticularMapper, 2, [1, 0], [("X1", "Y1"), ("X0", "Y0")]),
    # A repeated position: two modes share a qubit, the later letter replacing the earlier one.
    (JordanWignerMapper, 2, [0, 0], [("X0", "Y0"), ("X0", "Y0")]),
    (BravyiKitaevMapper, 8, None,
     [("X0 X1 X3 X7", "Y0 X1 X3 X7"), ("Z0 X1 X3 X7", "Y1 X3 X7"), ("Z1 X2 X3 X7", "Z1 Y2 X3 X7"),
      ("Z1 Z2 X3 X7", "Y3 X7"), ("Z3 X4 X5 X7", "Z3 Y4 X5 X7"), ("Z3 Z4 X5 X7", "Z3 Y5 X7"),
      ("Z3 Z5 X6 X7", "Z3 Z5 Y6 X7"), ("Z3 Z5 Z6 X7", "Y7")]),
]


@pytest.mark.parametrize("cls, n, ordering, strings", STRINGS)
def test_strings_of_every_mode(cls, n, ordering, strings):
    m = cls(Qubits.from_count(n), ordering)
    assert [majoranas(m, j) for j in range(n)] == strings


# ---- worked products and states -------------------------------------------------------------------------

JW2 = [
    # (ladder operators, complex terms in order, real terms in order)
    ([(0, True)], [("X0", 0.5), ("Y0", -0.5j)], [("X0", 0.5)]),
    ([(1, False)], [("Z0 X1", 0.5), ("Z0 Y1", 0.5j)], [("Z0 X1", 0.5)]),
    ([(0, True), (0, False)], [("", 0.5), ("Z0", -0.5)], [("", 0.5), ("Z0", -0.5)]),
    ([(0, False), (0, False)], [], []),
    ([], [("", 1)], [("", 1.0)]),
    # Strings in expansion order (c or d per operator, the first operator's choice varying
    # fastest); the real twin leaves the imaginary ones out, so its order can differ.
    ([(1, True), (0, False)], [("Y0 X1", 0.25j), ("Y0 Y1", 0.25), ("X0 X1", 0.25), ("X0 Y1", -0.25j)],
     [("Y0 Y1", 0.25), ("X0 X1", 0.25)]),
]


@pytest.mark.parametrize("ops, complex_terms, real_terms", JW2)
def test_jordan_wigner_worked_products(ops, complex_terms, real_terms):
    m = JordanWignerMapper(Qubits.from_count(2))
    got = m.apply_complex(ops)
    assert terms(got) == complex_terms and type(got[2]) is ComplexVec
    real = m.apply_real(ops)
    assert terms(real) == real_terms and type(real[2]) is RealVec
    # The map finds every string at its index.
    a, mp, _ = got
    assert [a.mapped_lookup(mp, a, i) for i in range(len(a))] == list(range(len(a)))


def test_signed_zeros_of_the_powers_of_i():
    c = JordanWignerMapper(Qubits.from_count(1)).apply_complex([(0, True)])[2].to_array()
    assert math.copysign(1, c[0].imag) == 1 and math.copysign(1, c[1].real) == -1  # Y0: -0.0 - 0.5i


STATES = [
    # (mapper, n, ordering, occupied modes, qubit state)
    (JordanWignerMapper, 3, [2, 0, 1], {0, 1}, [True, False, True]),
    (ParityMapper, 3, None, {0, 2}, [True, True, False]),
    (BravyiKitaevMapper, 4, None, {0}, [True, True, False, True]),
    (ParaparticularMapper, 3, None, {0, 2}, [True, False, True]),
    (JordanWignerMapper, 3, None, {1, 2}, [False, True, True]),
    (JordanWignerMapper, 0, None, set(), []),
]


@pytest.mark.parametrize("cls, n, ordering, occupied, want", STATES)
def test_worked_states(cls, n, ordering, occupied, want):
    assert mapped_state(cls(Qubits.from_count(n), ordering), n, occupied) == want


def test_results_lie_on_the_mappers_register():
    qubits = Qubits.from_inds([5, 9, 2])
    m = ParityMapper(qubits, [1, 2, 0])
    assert m.apply_complex([(0, True)])[0].qubits == qubits
    q = m.apply_state(state_array(3, [{0}, {2}]), 1)
    assert q.qubits == qubits and len(q) == 1
    # A pair register of as many modes maps too, and index picks the state.
    pairs = state_array(Modes.from_pair_count_spin_major(2), [set(), {0}])
    assert BravyiKitaevMapper(Qubits.from_count(4)).apply_state(pairs, 1).cmpnt_get_list(0) == [True, True, False, True]


# ---- refusals -------------------------------------------------------------------------------------------

Q3 = Qubits.from_count(3)
CONSTRUCTION_FAILURES = [
    ((Q3, [0, 1]), ValueError, "mode_ordering has 2 entries but the mapper has 3 modes"),
    ((Q3, [0, 3, 1]), ValueError, "mode_ordering entry 1 is 3, not a qubit position below 3"),
    ((Q3, [0, -1, 2]), OverflowError, None),
    ((Q3, "012"), TypeError, "argument 'mode_ordering': "),
    ((Q3, [0, 1.0, 2]), TypeError, "argument 'mode_ordering': "),
    ((3, None), TypeError, "argument 'qubits': "),
    ((Modes.from_count(3), None), TypeError, "argument 'qubits': "),
]


@pytest.mark.parametrize("cls", MAPPERS)
@pytest.mark.parametrize("args, exc, message", CONSTRUCTION_FAILURES)
def test_construction_refusals(cls, args, exc, message):
    with pytest.raises(exc) as info:
        cls(*args)
    if message is not None:
        assert str(info.value).startswith(message) if message.endswith(": ") else str(info.value) == message


APPLY_FAILURES = [
    ([(3, True)], ValueError, "mode index out of bounds"),
    ([(0, True)] * 31 + [(3, False)], ValueError, "mode index out of bounds"),  # modes before length
    ([(0, True)] * 32, ValueError, "A product of 32 ladder operators cannot be mapped: at most 31 are expanded."),
    ([(-1, True)], OverflowError, None),
    ("0", TypeError, "argument 'ladder_operators': "),
    (None, TypeError, "argument 'ladder_operators': "),
    ([[0, True]], TypeError, "argument 'ladder_operators': "),
    ([(0, 1)], TypeError, "argument 'ladder_operators': "),
    ([(0, True, 1)], ValueError, "expected a tuple of 2 items, got 3 items"),
    ([(0,)], ValueError, "expected a tuple of 2 items, got 1 items"),
]


@pytest.mark.parametrize("ops, exc, message", APPLY_FAILURES)
def test_apply_refusals(ops, exc, message):
    m = JordanWignerMapper(Q3)
    for method in (m.apply_real, m.apply_complex):
        with pytest.raises(exc) as info:
            method(ops)
        if message is not None:
            assert str(info.value).startswith(message) if message.endswith(": ") else str(info.value) == message
    # Refused before the working list was touched: the mapper still maps.
    assert terms(m.apply_complex([(2, False), (2, True)])) == [("", 0.5), ("Z2", 0.5)]


def test_apply_state_refusals():
    m = ParityMapper(Qubits.from_count(4))
    s = state_array(4, [{1}])
    failures = [
        (lambda: m.apply_state(state_array(3, [{1}]), 0), ValueError, "Fermion mode count must equal qubit count"),
        # The mode count is looked at before the index.
        (lambda: m.apply_state(state_array(5, [{1}]), 9), ValueError, "Fermion mode count must equal qubit count"),
        (lambda: m.apply_state(s, 1), IndexError, element_error(1, 1)),
        (lambda: m.apply_state(s, -1), OverflowError, None),
        (lambda: m.apply_state(QubitStateArray(Qubits.from_count(4)), 0), TypeError, "argument 'state': "),
    ]
    for call, exc, message in failures:
        with pytest.raises(exc) as info:
            call()
        if message is not None:
            assert str(info.value).startswith(message)


# ---- against the occupation-basis reference -------------------------------------------------------------


def random_ops(rng, n, k):
    return [(rng.randrange(n), rng.random() < 0.5) for _ in range(k)]


@pytest.mark.parametrize("cls", FERMIONIC)
@pytest.mark.parametrize("n", [1, 2, 3, 4, 5, 6])
def test_mapped_products_act_on_mapped_states_as_the_products_do(cls, n):
    rng = random.Random(100 * n + FERMIONIC.index(cls))
    ordering = rng.sample(range(n), n)
    m = cls(Qubits.from_count(n), ordering)
    # Basis map: occupation state b goes to qubit state u[b].
    u = [number(mapped_state(m, n, {j for j in range(n) if (b >> j) & 1})) for b in range(2**n)]
    assert sorted(u) == list(range(2**n))  # a bijection
    for _ in range(4):
        ops = random_ops(rng, n, rng.randrange(0, 5))
        fermion = product(n, ops)
        mapped = pauli_matrix(m.apply_complex(ops))
        for b in range(2**n):
            image = np.zeros(2**n, dtype=complex)
            for b2 in np.nonzero(fermion[:, b])[0]:
                image[u[b2]] = fermion[b2, b]
            assert np.allclose(mapped[:, u[b]], image, atol=1e-12)
        # The real twin is the real part of every coefficient.
        real = dict(terms(m.apply_real(ops)))
        cplx = {s: c.real for s, c in terms(m.apply_complex(ops)) if c.real != 0}
        assert real == cplx


def random_hermitian_terms(rng, n, n_terms):
    out = []
    for _ in range(n_terms):
        ops = random_ops(rng, n, rng.choice([1, 2, 4]))
        c = complex(rng.uniform(-1, 1), rng.uniform(-1, 1))
        out.append((ops, c))
        # The adjoint: the product reversed with every flag flipped, the coefficient conjugated.
        out.append(([(mode, not cre) for mode, cre in reversed(ops)], c.conjugate()))
    return out


@pytest.mark.parametrize("n", [3, 5])
def test_spectra_agree_across_the_fermionic_mappings(n):
    rng = random.Random(n)
    hamiltonian = random_hermitian_terms(rng, n, 8)
    want = np.linalg.eigvalsh(sum(c * product(n, ops) for ops, c in hamiltonian))
    for cls in FERMIONIC:
        m = cls(Qubits.from_count(n), rng.sample(range(n), n))
        h = sum(c * pauli_matrix(m.apply_complex(ops)) for ops, c in hamiltonian)
        assert np.allclose(h, h.conj().T, atol=1e-12)
        assert np.allclose(np.linalg.eigvalsh(h), want, atol=1e-9)


@pytest.mark.parametrize("cls", FERMIONIC)
def test_majorana_strings_anticommute_on_wide_registers(cls):
    # The relations of the ladder operators on every mode hold exactly when the 2n strings c_j,
    # d_j pairwise anticommute (and each squares to the identity, as every Pauli string does).
    n = 11
    m = cls(Qubits.from_count(n), random.Random(n).sample(range(n), n))
    strings = []
    for j in range(n):
        a, _, v = m.apply_complex([(j, False)])
        strings += [letters_of(a, i) for i in range(len(a))]
        assert sorted(v.to_array(), key=abs) == [0.5, 0.5j]
    assert len(set(strings)) == 2 * n
    for p, q in itertools.combinations(strings, 2):
        assert not commute(p, q)
