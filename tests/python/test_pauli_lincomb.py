"""Pauli linear combinations as operators: products, sparse matrices, application to states,
matrix elements and subspace projections, each against dense NumPy matrices (pauli_oracle.py).
Coefficients are small integers and halves, so every sum is exact and results compare with ==.
Registers too wide for a matrix are checked string by string with the 2 x 2 matrices."""

import inspect
import math
import random

import numpy as np
import pytest

from _tolvane import ComplexVec, Map, QubitPauliArray, Qubits, QubitStateArray, RealVec
from pauli_oracle import (
    aborted,
    apply_to_bits,
    complex_vec,
    dense,
    letters_of,
    number,
    pauli_array,
    random_bits,
    random_letters,
    raises_unchanged,
    real_vec,
    states,
    string_product,
)

scipy_sparse = pytest.importorskip("scipy.sparse")

PHASES = [1, 1j, -1, -1j]
DIFFERENT_QUBITS = "Qubits-based objects are based on different qubit spaces."
MAP_OUT_OF_STEP = "Map is not in step with the component array."
COUNTS_DIFFER = "Component and coefficient counts must match."


def too_wide(n):
    return f"Element index {n} is out-of-bounds for a container with 64 elements."


# The two twins: the vector class, how a vector is made, and random coefficients of its kind.
TWINS = {
    "real": (RealVec, real_vec, lambda rng: rng.choice([-2, -1, -0.5, 0.5, 1, 3])),
    "complex": (ComplexVec, complex_vec, lambda rng: complex(rng.choice([-2, -1, 0, 1, 2]), rng.choice([-1, 0, 1]))),
}


def twin_method(name, twin):
    return getattr(QubitPauliArray, f"{name}_{twin}")


def random_op(rng, n, twin, n_term=6, pool=4):
    """Strings drawn from a small pool (so products merge and cancel) with random coefficients."""
    strings = [random_letters(rng, n) for _ in range(pool)]
    picked = [rng.choice(strings) for _ in range(n_term)]
    return picked, [TWINS[twin][2](rng) for _ in picked]


def op_matrix(strings, coeffs, big_endian=False, n=None):
    """sum c P over the terms both lists hold."""
    n = len(strings[0]) if strings else n
    m = np.zeros((2**n, 2**n), dtype=complex)
    for s, c in zip(strings, coeffs):
        m += c * dense(s, big_endian)
    return m


def triple(array_cls_factory, qubits, items):
    """(array, map in step, ComplexVec) holding the items (row, coefficient)."""
    a = array_cls_factory(qubits, [r for r, _ in items])
    m = Map()
    a.refresh_map(m)
    return a, m, complex_vec([c for _, c in items])


def terms_of(a, coeffs):
    return {letters_of(a, i): coeffs[i] for i in range(len(a))}


def in_step(a, m):
    return len(m) == len(a) and all(a.mapped_lookup(m, a, i) == i for i in range(len(a)))


def state_vector(rows, coeffs, n):
    v = np.zeros(2**n, dtype=complex)
    for r, c in zip(rows, coeffs):
        v[number(r)] += c
    return v


def distinct_rows(rng, n, k):
    rows = []
    while len(rows) < min(k, 2**n):
        r = random_bits(rng, n)
        if r not in rows:
            rows.append(r)
    return rows


# ---- signatures and docs ------------------------------------------------------------------------------

MUL_SIG = "(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs, out_impl, out_map, out_coeffs)"
DOCS = {
    "lincomb_mul_real": (MUL_SIG, "Mul lhs by rhs and update out with the result"),
    "lincomb_mul_complex": (MUL_SIG, "Mul lhs by rhs and update out with the result"),
    "lincomb_to_sparse_real": (
        "(cmpnts, coeffs, big_endian)",
        "Get a real-valued operator as a complex sparse matrix.",
    ),
    "lincomb_to_sparse_complex": (
        "(cmpnts, coeffs, big_endian)",
        "Get a complex-valued operator as a complex sparse matrix.",
    ),
}


@pytest.mark.parametrize("name", DOCS)
def test_signature_and_doc(name):
    sig, desc = DOCS[name]
    method = getattr(QubitPauliArray, name)
    assert method.__text_signature__ == sig
    assert method.__doc__ == desc
    params = list(inspect.signature(method).parameters.values())
    if sig.startswith("($self"):
        params = params[1:]
    assert all(p.kind == inspect.Parameter.POSITIONAL_OR_KEYWORD and p.default is p.empty for p in params)


# ---- products -------------------------------------------------------------------------------------------


def product_terms(lhs, lc, rhs, rc):
    """The product position by position: each distinct string once, exact zeros gone."""
    out = {}
    for p, a in zip(lhs, lc):
        for q, b in zip(rhs, rc):
            k, r = string_product(p, q)
            out[r] = out.get(r, 0) + PHASES[k] * a * b
    return {s: c for s, c in out.items() if c != 0}


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", [0, 1, 3, 5, 65, 130])
def test_product_against_dense_and_string_products(twin, n):
    rng = random.Random(100 + n)
    _, vec, _ = TWINS[twin]
    mul = twin_method("lincomb_mul", twin)
    for _ in range(4):
        lhs, lc = random_op(rng, n, twin)
        rhs, rc = random_op(rng, n, twin, n_term=rng.randrange(0, 7))
        # The output starts out holding other terms, which the product replaces.
        out, m, oc = triple(pauli_array, n, [("X" * n, 5), ("I" * n, 1)])
        assert mul(pauli_array(n, lhs), vec(lc), pauli_array(n, rhs), vec(rc), out, m, oc) is None
        got = terms_of(out, list(oc))
        assert got == product_terms(lhs, lc, rhs, rc)
        assert len(got) == len(out) == len(oc) and in_step(out, m)
        if n <= 5 and got:
            assert np.array_equal(
                op_matrix(list(got), list(got.values())), op_matrix(lhs, lc, n=n) @ op_matrix(rhs, rc, n=n)
            )


@pytest.mark.parametrize(
    "twin, lhs, lc, rhs, rc, want",
    [
        ("complex", ["X"], [1], ["Y"], [1], {"Z": 1j}),
        # The identity is appended with 1 and leaves again when -1 comes.
        ("real", ["X"], [1.0], ["X", "X"], [1.0, -1.0], {}),
        ("real", [], [], ["X"], [1.0], {}),
        ("complex", ["Z"], [2], [], [], {}),
        # Only the terms both the strings and the coefficients hold are read.
        ("real", ["X", "Y"], [2.0], ["Z", "Z"], [1.0, 1.0, 7.0], {"Y": -4j}),
        ("complex", ["X", "Z"], [1, 1], ["X", "Z"], [1, 1], {"I": 2}),
        # (X + iZ)^2 = 0: the identity comes and goes, the cross terms cancel.
        ("complex", ["X", "Z"], [1, 1j], ["X", "Z"], [1, 1j], {}),
    ],
)
def test_product_worked_examples(twin, lhs, lc, rhs, rc, want):
    _, vec, _ = TWINS[twin]
    out, m, oc = triple(pauli_array, 1, [("Y", 3)])
    twin_method("lincomb_mul", twin)(pauli_array(1, lhs), vec(lc), pauli_array(1, rhs), vec(rc), out, m, oc)
    assert terms_of(out, list(oc)) == want and in_step(out, m)


def test_product_squares_one_operand_and_refuses_an_input_as_output():
    a = pauli_array(2, ["XI", "ZZ"])
    c = complex_vec([1, 1])
    out, m, oc = triple(pauli_array, 2, [])
    QubitPauliArray.lincomb_mul_complex(a, c, a, c, out, m, oc)
    # (X0 + Z0 Z1)^2 = 2 I: the anticommuting cross terms cancel.
    assert terms_of(out, list(oc)) == {"II": 2}
    for call in (
        lambda: QubitPauliArray.lincomb_mul_complex(a, c, a, c, a, Map(), ComplexVec()),
        lambda: QubitPauliArray.lincomb_mul_complex(a, c, a, c, out, m, c),
    ):
        with pytest.raises(RuntimeError, match="^Already borrowed$"):
            call()
    assert terms_of(out, list(oc)) == {"II": 2} and list(c) == [1, 1]


@pytest.mark.parametrize("twin", TWINS)
def test_product_refuses_unequal_registers_before_clearing(twin):
    _, vec, _ = TWINS[twin]
    mul = twin_method("lincomb_mul", twin)
    count3 = pauli_array(3, ["XII"])
    inds3 = pauli_array(Qubits.from_inds([0, 2, 1]), ["XII"])
    range3 = pauli_array(Qubits.from_offset(1, 3), ["XII"])
    out, m, oc = triple(pauli_array, 3, [("ZII", 2)])
    out_inds, m_inds, oc_inds = triple(pauli_array, Qubits.from_inds([0, 2, 1]), [("ZII", 2)])
    c = vec([1])
    raises_unchanged(
        [
            (lambda: mul(count3, c, count3, c, out_inds, m_inds, oc_inds), ValueError, DIFFERENT_QUBITS),
            (lambda: mul(inds3, c, count3, c, out, m, oc), ValueError, DIFFERENT_QUBITS),
            (lambda: mul(count3, c, range3, c, out, m, oc), ValueError, DIFFERENT_QUBITS),
            (lambda: mul(count3, c, pauli_array(4, []), c, out, m, oc), ValueError, DIFFERENT_QUBITS),
        ],
        lambda: (terms_of(out, list(oc)), len(m), terms_of(out_inds, list(oc_inds)), len(m_inds)),
        ({"ZII": 2}, 1, {"ZII": 2}, 1),
    )


def test_argument_refusals_name_the_argument():
    a = pauli_array(1, ["X"])
    r, c = real_vec([1.0]), complex_vec([1])
    s = states(1, [[False]])
    for call, arg in [
        (lambda: QubitPauliArray.lincomb_mul_real(a, c, a, r, a, Map(), ComplexVec()), "lhs_coeffs"),
        (lambda: QubitPauliArray.lincomb_mul_complex(a, c, a, c, pauli_array(1, []), Map(), RealVec()), "out_coeffs"),
        (lambda: QubitPauliArray.lincomb_mul_complex(a, c, a, c, s, Map(), ComplexVec()), "out_impl"),
        (lambda: QubitPauliArray.lincomb_to_sparse_real(a, r, 1), "big_endian"),
    ]:
        with pytest.raises(TypeError, match=f"^argument '{arg}': "):
            call()
    # Keywords stand for positions.
    out, m, oc = triple(pauli_array, 1, [])
    QubitPauliArray.lincomb_mul_real(
        out_coeffs=oc, out_map=m, out_impl=out, rhs_coeffs=r, rhs_impl=a, lhs_coeffs=r, lhs_impl=a
    )
    assert terms_of(out, list(oc)) == {"I": 1}


# ---- sparse matrices ---------------------------------------------------------------------------------------


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", [1, 2, 4])
@pytest.mark.parametrize("big_endian", [False, True])
def test_sparse_matrix_against_dense(twin, n, big_endian):
    rng = random.Random(200 + n)
    _, vec, _ = TWINS[twin]
    for _ in range(3):
        strings, coeffs = random_op(rng, n, twin, n_term=8)
        # A coefficient past the strings is not read.
        m = twin_method("lincomb_to_sparse", twin)(pauli_array(n, strings), vec(coeffs + [5]), big_endian)
        assert isinstance(m, scipy_sparse.csr_matrix)
        assert m.shape == (2**n, 2**n) and m.dtype == np.complex128
        assert np.array_equal(m.toarray(), op_matrix(strings, coeffs, big_endian))
        # Columns ascending within each row, no entry twice.
        for r in range(2**n):
            cols = list(m.indices[m.indptr[r] : m.indptr[r + 1]])
            assert cols == sorted(set(cols))


@pytest.mark.parametrize(
    "strings, coeffs, big_endian, entries",
    [
        (["Y"], [1.0], False, {(0, 1): -1j, (1, 0): 1j}),
        (["XI"], [1.0], False, {(0, 1): 1, (1, 0): 1, (2, 3): 1, (3, 2): 1}),
        (["XI"], [1.0], True, {(0, 2): 1, (2, 0): 1, (1, 3): 1, (3, 1): 1}),
        # Terms that cancel leave no entry; a zero coefficient alone stores its zeros.
        (["XI", "XI"], [1.0, -1.0], False, {}),
        (["XI"], [0.0], False, {(0, 1): 0, (1, 0): 0, (2, 3): 0, (3, 2): 0}),
        # No qubits: one basis state, the sum of the coefficients.
        ([], [], False, {}),
        ([], [], True, {}),
        (["", ""], [2.0, 0.5], True, {(0, 0): 2.5}),
    ],
)
def test_sparse_matrix_worked_examples(strings, coeffs, big_endian, entries):
    n = len(strings[0]) if strings else 0
    m = QubitPauliArray.lincomb_to_sparse_real(pauli_array(n, strings), real_vec(coeffs), big_endian)
    assert m.shape == (2**n, 2**n)
    coo = m.tocoo()
    assert {(int(r), int(c)): v for r, c, v in zip(coo.row, coo.col, coo.data)} == entries


@pytest.mark.parametrize("twin", TWINS)
def test_sparse_matrix_register_limits(twin):
    _, vec, _ = TWINS[twin]
    to_sparse = twin_method("lincomb_to_sparse", twin)
    for n in (64, 65, 130):
        with pytest.raises(IndexError, match=f"^{too_wide(n)}$"):
            to_sparse(pauli_array(n, []), vec([]), False)
    # 63 qubits pass the test, and a matrix that large cannot be held.
    with pytest.raises(MemoryError):
        to_sparse(pauli_array(63, []), vec([]), True)
