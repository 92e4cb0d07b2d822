"""Properties of Pauli strings on generated inputs: products associate with their phases,
Clifford conjugation is U P U^dagger and keeps products, and arrays survive their file and dict
forms. Registers span the word boundaries; dense matrices check what is small enough."""

import functools

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from _tolvane import CliffordGate, CliffordGateList, QubitPauliArray, Qubits
from pauli_oracle import LETTERS, MATS, PHASE_TEXT, dense, letters_of, pauli_array, string_product

BOUNDED = settings(max_examples=40, deadline=None)
WIDTHS = st.sampled_from([1, 2, 3, 63, 64, 65, 130])


def strings(n, min_size, max_size):
    return st.lists(st.text(alphabet=LETTERS, min_size=n, max_size=n), min_size=min_size, max_size=max_size)


def power(phase):
    """k for the phase i^k (a ComplexSign)."""
    return PHASE_TEXT.index(str(phase))


def read(a):
    return [letters_of(a, i) for i in range(len(a))]


# ---- products ------------------------------------------------------------------------------------------


@BOUNDED
@given(st.data())
def test_products_associate_with_their_phases(data):
    n = data.draw(WIDTHS)
    p, q, r = data.draw(strings(n, 3, 3))
    a = pauli_array(n, [p, q, r])
    pq, k_pq = a.cmpnt_mul(0, a, 1)
    qr, k_qr = a.cmpnt_mul(1, a, 2)
    left, k_left = pq.cmpnt_mul(0, a, 2)  # (P Q) R
    right, k_right = a.cmpnt_mul(0, qr, 0)  # P (Q R)
    whole = letters_of(left, 0)
    assert letters_of(right, 0) == whole
    k = (power(k_pq) + power(k_left)) % 4
    assert (power(k_qr) + power(k_right)) % 4 == k
    # The position-wise oracle agrees, and so do the whole matrices where they fit.
    k1, s = string_product(p, q)
    k2, s = string_product(s, r)
    assert (s, (k1 + k2) % 4) == (whole, k)
    if n <= 3:
        np.testing.assert_array_equal(dense(p) @ dense(q) @ dense(r), 1j**k * dense(whole))


# ---- Clifford conjugation ---------------------------------------------------------------------------------

GATE_1Q = {"H": np.array([[1, 1], [1, -1]], dtype=complex) / np.sqrt(2), "S": np.diag([1, 1j])}
KINDS = {"H": CliffordGate.H, "S": CliffordGate.S, "CX": CliffordGate.CX}


def gates_on(n):
    one = st.tuples(st.sampled_from(["H", "S"]), st.integers(0, n - 1))
    if n == 1:
        return st.lists(one, max_size=12)
    cx = st.lists(st.integers(0, n - 1), min_size=2, max_size=2, unique=True).map(lambda ct: ("CX", *ct))
    return st.lists(st.one_of(one, cx), max_size=12)


def gate_list(gates):
    return CliffordGateList.from_iterable([(KINDS[g[0]], *g[1:]) for g in gates])


def inverse(gates):
    """The gates of U^dagger in the order they apply: S^dagger = S^3, H and CX undo themselves."""
    out = []
    for g in reversed(gates):
        out += [g] * (3 if g[0] == "S" else 1)
    return out


def at(n, factors):
    """The n-qubit operator with the 2 x 2 `factors` at their positions (position j is bit j)."""
    return functools.reduce(np.kron, [factors.get(p, MATS["I"]) for p in reversed(range(n))], np.eye(1))


def gate_matrix(n, gate):
    if gate[0] == "CX":
        _, c, t = gate
        return at(n, {c: np.diag([1, 0])}) + at(n, {c: np.diag([0, 1]), t: MATS["X"]})
    return at(n, {gate[1]: GATE_1Q[gate[0]]})


def conjugate(a, gates):
    """Conjugates `a` in place; the signs as ints."""
    return [int(str(s)) for s in a.conj_clifford_list(gate_list(gates))]


@BOUNDED
@given(st.data())
def test_conjugation_is_u_p_u_dagger(data):
    n = data.draw(st.integers(1, 4))
    before = data.draw(strings(n, 1, 6))
    gates = data.draw(gates_on(n))
    u = np.eye(2**n)
    for g in gates:
        u = gate_matrix(n, g) @ u
    a = pauli_array(n, before)
    signs = conjugate(a, gates)
    for p, sign, image in zip(before, signs, read(a)):
        np.testing.assert_allclose(u @ dense(p) @ u.conj().T, sign * dense(image), atol=1e-12)


@BOUNDED
@given(st.data())
def test_conjugation_keeps_products_and_is_undone_by_the_inverse(data):
    # P Q = i^k R; with U P U^dagger = s_P P' and so on, P' Q' = i^k' R' and s_P s_Q i^k' = s_R i^k.
    n = data.draw(WIDTHS)
    p, q = data.draw(strings(n, 2, 2))
    gates = data.draw(gates_on(n))
    a = pauli_array(n, [p, q])
    r, k = a.cmpnt_mul(0, a, 1)
    b = pauli_array(n, [p, q, letters_of(r, 0)])
    s_p, s_q, s_r = conjugate(b, gates)
    r2, k2 = b.cmpnt_mul(0, b, 1)
    assert letters_of(r2, 0) == letters_of(b, 2)
    assert s_p * s_q * 1j ** power(k2) == s_r * 1j ** power(k)
    signs = conjugate(b, inverse(gates))
    assert read(b) == [p, q, letters_of(r, 0)]
    assert signs == [s_p, s_q, s_r]  # signs are their own inverses


# ---- file and dict forms -------------------------------------------------------------------------------


@st.composite
def arrays(draw):
    n = draw(st.integers(0, 130))
    form = draw(st.sampled_from(["count", "offset", "labels"]))
    if form == "count":
        qubits = Qubits.from_count(n)
    elif form == "offset":
        qubits = Qubits.from_offset(draw(st.integers(0, 2**20)), n)
    else:
        qubits = Qubits.from_inds(draw(st.lists(st.integers(0, 2**20), min_size=n, max_size=n, unique=True)))
    return pauli_array(qubits, draw(strings(n, 0, 6)))


@pytest.fixture(scope="module")
def file_path(tmp_path_factory):
    return str(tmp_path_factory.mktemp("properties") / "array.bin")


@BOUNDED
@given(arrays())
def test_save_and_load_give_back_the_array(file_path, a):
    a.save_to_file(file_path)
    b = QubitPauliArray.load_from_file(file_path)
    assert b.qubits == a.qubits and b.to_dict() == a.to_dict() and read(b) == read(a)


@BOUNDED
@given(arrays())
def test_the_dict_form_gives_back_the_strings(a):
    d = a.to_dict()
    b = QubitPauliArray.from_dict(d)
    assert b.to_dict() == d and read(b) == read(a)
    assert b.qubits == Qubits.from_inds(d["qubits"])
