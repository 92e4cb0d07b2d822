"""Pauli linear combinations as operators: products, sparse matrices, application to states,
matrix elements and subspace projections, each against dense NumPy matrices (pauli_oracle.py).
Coefficients are small integers and halves, so every sum is exact and results compare with ==.
Registers too wide for a matrix are checked string by string with the 2 x 2 matrices."""

import math
import random

import numpy as np
import pytest

from _tolvane import ComplexVec, Map, QubitPauliArray, Qubits, QubitStateArray, RealVec
from pauli_oracle import (
    aborted,
    apply_to_bits,
    check_signature_and_doc,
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
    "lincomb_project_into_ortho_subspace_real": (
        "(cmpnts, coeffs, subspace)",
        "Get the projected operator for real-valued operator in a given subspace",
    ),
    "lincomb_project_into_ortho_subspace_complex": (
        "(cmpnts, coeffs, subspace)",
        "Get the projected operator for complex-valued operator in a given subspace",
    ),
    "lincomb_project_into_nonortho_subspace_real": (
        "(cmpnts, coeffs, subspace_cmpnts, subspace_maps, subspace_coeffs)",
        "Get the projected operator and the overlap matrix for real-valued operator and subspace",
    ),
    "lincomb_project_into_nonortho_subspace_complex": (
        "(cmpnts, coeffs, subspace_cmpnts, subspace_maps, subspace_coeffs)",
        "Get the projected operator and the overlap matrix for complex-valued operator and subspace",
    ),
    "apply_to_state_real": (
        "($self, coeffs, state_cmpnts, state_coeffs, out_cmpnts, out_map, out_coeffs)",
        "Apply this array as an operator to state.",
    ),
    "apply_to_state_complex": (
        "($self, coeffs, state_cmpnts, state_coeffs, out_cmpnts, out_map, out_coeffs)",
        "Apply this array as an operator to state.",
    ),
    "mat_elem_real": (
        "($self, coeffs, bra_cmpnts, bra_coeffs, ket_cmpnts, ket_coeffs)",
        "Get matrix element of real operator",
    ),
    "mat_elem_complex": (
        "($self, coeffs, bra_cmpnts, bra_coeffs, ket_cmpnts, ket_coeffs)",
        "Get matrix element of complex operator",
    ),
}


@pytest.mark.parametrize("name", DOCS)
def test_signature_and_doc(name):
    check_signature_and_doc(getattr(QubitPauliArray, name), *DOCS[name])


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
        (lambda: QubitPauliArray.lincomb_project_into_ortho_subspace_real(a, r, a), "subspace"),
        (lambda: QubitPauliArray.lincomb_project_into_nonortho_subspace_real(a, r, "ab", [], []), "subspace_cmpnts"),
        (lambda: QubitPauliArray.lincomb_project_into_nonortho_subspace_real(a, r, [s], [s], [r]), "subspace_maps"),
        (lambda: QubitPauliArray.lincomb_project_into_nonortho_subspace_complex(a, c, [s], [Map()], [r]),
         "subspace_coeffs"),
        (lambda: a.apply_to_state_real(r, s, c, s, Map(), ComplexVec()), "state_coeffs"),
        (lambda: a.mat_elem_complex(c, s, c, a, c), "ket_cmpnts"),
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


# ---- operators on states ------------------------------------------------------------------------------------


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", [0, 1, 3, 5])
def test_apply_to_state_adds_into_the_output(twin, n):
    rng = random.Random(300 + n)
    _, vec, coeff = TWINS[twin]
    for _ in range(4):
        strings, coeffs = random_op(rng, n, twin)
        rows = distinct_rows(rng, n, 4)
        sc = [coeff(rng) for _ in rows]
        before = [(r, complex(rng.choice([1, -1, 2]))) for r in distinct_rows(rng, n, 3)]
        out, m, oc = triple(states, n, before)
        op = pauli_array(n, strings)
        getattr(op, f"apply_to_state_{twin}")(vec(coeffs), states(n, rows), vec(sc), out, m, oc)
        got_rows = [out.cmpnt_get_list(i) for i in range(len(out))]
        want = state_vector([r for r, _ in before], [c for _, c in before], n) + op_matrix(
            strings, coeffs, n=n
        ) @ state_vector(rows, sc, n)
        assert np.array_equal(state_vector(got_rows, list(oc), n), want)
        # Each basis state once, no exact zero left behind, the map in step.
        assert np.count_nonzero(want) == len(out) == len(oc) and in_step(out, m)


@pytest.mark.parametrize("n", [64, 65, 130])
def test_apply_to_state_on_wide_registers(n):
    rng = random.Random(n)
    strings = [random_letters(rng, n) for _ in range(3)]
    rows = distinct_rows(rng, n, 2)
    out, m, oc = triple(states, n, [])
    op = pauli_array(n, strings)
    op.apply_to_state_complex(complex_vec([1, 2, 3]), states(n, rows), complex_vec([1, 1j]), out, m, oc)
    want = {}
    for s, c in zip(strings, [1, 2, 3]):
        for r, d in zip(rows, [1, 1j]):
            k, image = apply_to_bits(s, r)
            key = tuple(image)
            want[key] = want.get(key, 0) + PHASES[k] * c * d
    want = {k: v for k, v in want.items() if v != 0}
    assert {tuple(out.cmpnt_get_list(i)): oc[i] for i in range(len(out))} == want


def test_apply_to_state_worked_example_and_signed_zeros():
    x0 = pauli_array(1, ["X"])
    out, m, oc = triple(states, 1, [])
    for c, want in [(1.0, [1 + 0j]), (1.0, [2 + 0j]), (-2.0, [])]:
        x0.apply_to_state_real(real_vec([c]), states(1, [[False]]), real_vec([1.0]), out, m, oc)
        assert list(oc) == want and in_step(out, m)
        assert [out.cmpnt_get_list(i) for i in range(len(out))] == [[True]] * len(want)
    # Real coefficients multiply part by part: -1 times the phase +1 keeps the imaginary part -0.0.
    x0.apply_to_state_real(real_vec([-1.0]), states(1, [[False]]), real_vec([1.0]), out, m, oc)
    assert math.copysign(1, oc[0].imag) == -1 and oc[0].real == -1


@pytest.mark.parametrize("twin", TWINS)
def test_apply_to_state_refusals_leave_the_output(twin):
    _, vec, _ = TWINS[twin]
    op = pauli_array(2, ["XI"])
    apply = getattr(op, f"apply_to_state_{twin}")
    c, state = vec([1]), states(2, [[False, False]])
    out, m, oc = triple(states, 2, [([True, False], 1)])
    stale, wide = Map(), pauli_array(3, ["XII"])
    short, long = ComplexVec(), complex_vec([1, 2])
    raises_unchanged(
        [
            (lambda: apply(c, state, c, out, stale, oc), ValueError, MAP_OUT_OF_STEP),
            (lambda: apply(c, state, c, out, m, short), ValueError, COUNTS_DIFFER),
            (lambda: apply(c, state, c, out, m, long), ValueError, COUNTS_DIFFER),
            (lambda: apply(c, states(3, [[False] * 3]), c, out, m, oc), ValueError, DIFFERENT_QUBITS),
            (lambda: wide.apply_to_state_complex(complex_vec([1]), state, complex_vec([1]), out, m, oc),
             ValueError, DIFFERENT_QUBITS),
            (lambda: apply(c, out, c, out, m, oc), RuntimeError, "Already borrowed"),
        ],
        lambda: ([out.cmpnt_get_list(i) for i in range(len(out))], list(oc), len(m), len(stale), list(long)),
        ([[True, False]], [1], 1, 0, [1, 2]),
    )
    # Equal sizes with other labels are accepted; the images take the output's words.
    apply(c, states(Qubits.from_offset(5, 2), [[False, False]]), c, out, m, oc)
    assert list(oc) == [2]


# ---- matrix elements ------------------------------------------------------------------------------------------


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", [0, 1, 3, 5])
def test_mat_elem_against_dense(twin, n):
    rng = random.Random(400 + n)
    _, vec, coeff = TWINS[twin]
    for _ in range(4):
        strings, coeffs = random_op(rng, n, twin)
        bra, ket = distinct_rows(rng, n, 3), distinct_rows(rng, n, 3)
        bc, kc = [coeff(rng) for _ in bra], [coeff(rng) for _ in ket]
        op = op_matrix(strings, coeffs, n=n)
        if twin == "real":
            op = op.real
        want = np.conj(state_vector(bra, bc, n)) @ op @ state_vector(ket, kc, n)
        # Coefficients past the states are not read.
        got = getattr(pauli_array(n, strings), f"mat_elem_{twin}")(
            vec(coeffs), states(n, bra), vec(bc + [9]), states(n, ket), vec(kc)
        )
        assert type(got) is (float if twin == "real" else complex)
        assert got == want


@pytest.mark.parametrize("n", [64, 65])
def test_mat_elem_up_to_64_qubits(n):
    rng = random.Random(n)
    strings = [random_letters(rng, n) for _ in range(4)]
    ket = random_bits(rng, n)
    ops = pauli_array(n, strings)
    c = complex_vec([1, 2, 3, 4])
    bra = [apply_to_bits(strings[1], ket)[1]]
    call = lambda: ops.mat_elem_complex(c, states(n, bra), complex_vec([1]), states(n, [ket]), complex_vec([1]))
    if n == 65:
        with pytest.raises(IndexError, match=f"^{too_wide(65)}$"):
            call()
        return
    want = sum(
        PHASES[k] * (i + 1)
        for i, s in enumerate(strings)
        for k, image in [apply_to_bits(s, ket)]
        if image == bra[0]
    )
    assert call() == want


def test_mat_elem_worked_examples_and_edges():
    y0 = pauli_array(1, ["Y"])
    one, zero = states(1, [[True]]), states(1, [[False]])
    assert y0.mat_elem_complex(complex_vec([1]), one, complex_vec([1]), zero, complex_vec([1])) == 1j
    assert y0.mat_elem_real(real_vec([1.0]), one, real_vec([1.0]), zero, real_vec([1.0])) == 0.0
    empty = states(1, [])
    for got in (
        y0.mat_elem_real(real_vec([1.0]), empty, real_vec([]), zero, real_vec([1.0])),
        y0.mat_elem_real(real_vec([1.0]), one, real_vec([1.0]), zero, real_vec([])),
    ):
        assert got == 0.0 and math.copysign(1, got) == 1
    assert y0.mat_elem_complex(complex_vec([1]), one, complex_vec([1]), empty, complex_vec([])) == 0j
    # No qubits: the one basis state, the sum of the coefficients.
    none = pauli_array(0, ["", ""])
    s0 = states(0, [[]])
    assert none.mat_elem_real(real_vec([2.0, 0.5]), s0, real_vec([2.0]), s0, real_vec([1.0])) == 5.0


@pytest.mark.parametrize("twin", TWINS)
def test_mat_elem_refusals(twin):
    _, vec, _ = TWINS[twin]
    c = vec([1])
    s2, s3 = states(2, [[True, False]]), states(3, [[True, False, False]])
    x = pauli_array(2, ["XI"])
    elem = lambda op, coeffs, bra, ket: getattr(op, f"mat_elem_{twin}")(coeffs, bra, c, ket, c)
    for call, exc, message in [
        (lambda: elem(x, c, s3, s2), ValueError, DIFFERENT_QUBITS),
        (lambda: elem(x, c, s2, s3), ValueError, DIFFERENT_QUBITS),
        (lambda: elem(pauli_array(65, []), vec([]), states(65, []), states(65, [])), IndexError, too_wide(65)),
    ]:
        with pytest.raises(exc, match=f"^{message}$"):
            call()
    # Equal sizes with other labels are accepted.
    assert elem(x, c, states(Qubits.from_inds([3, 1]), [[False, False]]), s2) == 1
    # The operator is sorted with one coefficient per string.
    assert "shorter" in aborted(lambda: elem(pauli_array(2, ["XI", "ZI"]), c, s2, s2))


# ---- projections ---------------------------------------------------------------------------------------------


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", [0, 1, 3, 5])
def test_ortho_projection_against_dense(twin, n):
    rng = random.Random(500 + n)
    _, vec, _ = TWINS[twin]
    project = twin_method("lincomb_project_into_ortho_subspace", twin)
    for _ in range(3):
        strings, coeffs = random_op(rng, n, twin)
        rows = distinct_rows(rng, n, 5)
        idx = [number(r) for r in rows]
        op = op_matrix(strings, coeffs, n=n)
        want = op[np.ix_(idx, idx)]
        got = project(pauli_array(n, strings), vec(coeffs), states(n, rows))
        assert got.dtype == (np.float64 if twin == "real" else np.complex128)
        assert got.shape == (len(rows), len(rows)) and got.flags.owndata
        assert np.array_equal(got, want.real if twin == "real" else want)


@pytest.mark.parametrize(
    "twin, strings, coeffs, want",
    [
        # A coefficient with an imaginary part: every entry computed, none mirrored.
        ("complex", ["Z", "X"], [1, 1j], [[1, 1j], [1j, -1]]),
        ("complex", ["Y"], [1 + 0j], [[0, -1j], [1j, 0]]),
        ("real", ["Y"], [1.0], [[0.0, 0.0], [0.0, 0.0]]),
        ("real", ["X", "Z"], [2.0, 0.5], [[0.5, 2.0], [2.0, -0.5]]),
    ],
)
def test_ortho_projection_worked_examples(twin, strings, coeffs, want):
    _, vec, _ = TWINS[twin]
    got = twin_method("lincomb_project_into_ortho_subspace", twin)(
        pauli_array(1, strings), vec(coeffs), states(1, [[False], [True]])
    )
    assert np.array_equal(got, np.array(want))


@pytest.mark.parametrize("twin", TWINS)
def test_ortho_projection_edges_and_refusals(twin):
    _, vec, _ = TWINS[twin]
    project = twin_method("lincomb_project_into_ortho_subspace", twin)
    x = pauli_array(2, ["XI"])
    c = vec([1])
    empty = project(x, c, states(2, []))
    assert empty.shape == (0, 0) and empty.dtype == (np.float64 if twin == "real" else np.complex128)
    assert project(pauli_array(0, ["", ""]), vec([2, -0.5]), states(0, [[]])).tolist() == [[1.5]]
    # Equal sizes with other labels are accepted.
    assert project(x, c, states(Qubits.from_offset(4, 2), [[False, False], [True, False]])).tolist() == [[0, 1], [1, 0]]
    for call, exc, message in [
        (lambda: project(x, c, states(2, [[True, False], [True, False]])), ValueError,
         "The subspace is non-orthogonal (it contains repeated basis vectors)"),
        (lambda: project(x, c, states(3, [])), ValueError, DIFFERENT_QUBITS),
        (lambda: project(pauli_array(65, []), vec([]), states(65, [])), IndexError, too_wide(65)),
    ]:
        with pytest.raises(exc) as info:
            call()
        assert str(info.value) == message
    assert project(pauli_array(64, []), vec([]), states(64, [[True] * 64])).tolist() == [[0]]
    assert "shorter" in aborted(lambda: project(pauli_array(2, ["XI", "ZI"]), c, states(2, [[True, False]])))


def random_vectors(rng, n, twin, b):
    """b state vectors (states, map, coefficients) and their dense forms."""
    _, vec, coeff = TWINS[twin]
    cmpnts, maps, coeffs, dense_vs = [], [], [], []
    for _ in range(b):
        rows = distinct_rows(rng, n, rng.randrange(0, 4))
        cs = [coeff(rng) for _ in rows]
        a, m = states(n, rows), Map()
        a.refresh_map(m)
        cmpnts.append(a)
        maps.append(m)
        coeffs.append(vec(cs))
        dense_vs.append(state_vector(rows, cs, n))
    return cmpnts, maps, coeffs, np.array(dense_vs).reshape(b, 2**n).T


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", [0, 1, 3, 5])
def test_nonortho_projection_against_dense(twin, n):
    rng = random.Random(600 + n)
    _, vec, _ = TWINS[twin]
    project = twin_method("lincomb_project_into_nonortho_subspace", twin)
    for b in (0, 1, 4):
        strings, coeffs = random_op(rng, n, twin)
        cmpnts, maps, vcoeffs, v = random_vectors(rng, n, twin, b)
        op = op_matrix(strings, coeffs, n=n)
        if twin == "real":
            op = op.real
        h, s = project(pauli_array(n, strings), vec(coeffs), cmpnts, maps, vcoeffs)
        dtype = np.float64 if twin == "real" else np.complex128
        assert h.dtype == s.dtype == dtype and h.shape == s.shape == (b, b)
        assert np.array_equal(h, v.conj().T @ op @ v)
        assert np.array_equal(s, v.conj().T @ v)


def test_nonortho_projection_reads_the_shortest_sequence_and_copies_items():
    rng = random.Random(7)
    cmpnts, maps, coeffs, v = random_vectors(rng, 2, "complex", 3)
    x = pauli_array(2, ["XZ"])
    h, s = QubitPauliArray.lincomb_project_into_nonortho_subspace_complex(
        x, complex_vec([1]), tuple(cmpnts), maps[:2], coeffs
    )
    assert h.shape == s.shape == (2, 2)
    assert np.array_equal(s, v[:, :2].conj().T @ v[:, :2])
    # Items are copied, so one object may stand in several places.
    h, s = QubitPauliArray.lincomb_project_into_nonortho_subspace_complex(
        x, complex_vec([1]), [cmpnts[0]] * 2, [maps[0]] * 2, [coeffs[0]] * 2
    )
    assert np.array_equal(s, np.full((2, 2), v[:, 0].conj() @ v[:, 0]))


@pytest.mark.parametrize("twin", TWINS)
def test_nonortho_projection_refusals(twin):
    _, vec, _ = TWINS[twin]
    project = twin_method("lincomb_project_into_nonortho_subspace", twin)
    x = pauli_array(2, ["XI"])
    c = vec([1])
    two = states(2, [[True, False], [False, False]])
    in_step_map = Map()
    two.refresh_map(in_step_map)
    for call, exc, message in [
        (lambda: project(x, c, [two], [Map()], [vec([1, 1])]), ValueError, MAP_OUT_OF_STEP),
        (lambda: project(x, c, [states(3, [])], [Map()], [vec([])]), ValueError, DIFFERENT_QUBITS),
        (lambda: project(pauli_array(65, []), vec([]), [], [], []), IndexError, too_wide(65)),
    ]:
        with pytest.raises(exc) as info:
            call()
        assert str(info.value) == message
    # A stale map past the shortest sequence is not read.
    assert project(x, c, [two, two], [in_step_map, Map()], [vec([1, 1])])[0].shape == (1, 1)
    assert "shorter" in aborted(lambda: project(x, c, [two], [in_step_map], [vec([1])]))
    assert "shorter" in aborted(lambda: project(pauli_array(2, ["XI", "ZI"]), c, [], [], []))
