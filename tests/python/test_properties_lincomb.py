"""Properties of Pauli linear combinations on generated inputs, against their dense matrices:
products are the matrix product and associate, application to a state combination is M v added
into the output, and matrix elements are bra^dagger M ket. Strings come from a small pool so that
products merge and cancel, and coefficients are small dyadic numbers, so every sum is exact and the
comparisons are too."""

import numpy as np
from hypothesis import given, settings
from hypothesis import strategies as st

from _tolvane import Map, QubitPauliArray
from pauli_oracle import LETTERS, complex_vec, dense, letters_of, number, pauli_array, real_vec, states

BOUNDED = settings(max_examples=40, deadline=None)
SIZES = st.integers(0, 4)
TWINS = {"real": real_vec, "complex": complex_vec}


def coeff(twin):
    part = st.sampled_from([-2, -1, -0.5, 0, 0.5, 1, 3])
    return part if twin == "real" else st.builds(complex, part, part)


@st.composite
def combination(draw, n, twin, min_size=0, max_size=5):
    """(strings, coefficients) with strings drawn from a pool of at most three."""
    pool = draw(st.lists(st.text(alphabet=LETTERS, min_size=n, max_size=n), min_size=1, max_size=3))
    strings = draw(st.lists(st.sampled_from(pool), min_size=min_size, max_size=max_size))
    return strings, [draw(coeff(twin)) for _ in strings]


@st.composite
def state_combination(draw, n, twin, max_size=4):
    """(rows, coefficients); rows may repeat, each term adds on its own."""
    rows = draw(st.lists(st.lists(st.booleans(), min_size=n, max_size=n), max_size=max_size))
    return rows, [draw(coeff(twin)) for _ in rows]


def op_matrix(n, strings, coeffs):
    m = np.zeros((1 << n, 1 << n), dtype=complex)
    for s, c in zip(strings, coeffs):
        m += c * dense(s)
    return m


def state_vector(n, rows, coeffs):
    v = np.zeros(1 << n, dtype=complex)
    for r, c in zip(rows, coeffs):
        v[number(r)] += c
    return v


def operator_case(data):
    """(n, twin, strings, coefficients) of one drawn operator."""
    n = data.draw(SIZES)
    twin = data.draw(st.sampled_from(list(TWINS)))
    return (n, twin, *data.draw(combination(n, twin)))


def in_step(a, m):
    return len(m) == len(a) and all(a.mapped_lookup(m, a, i) == i for i in range(len(a)))


def product(n, twin, lhs, rhs):
    """lhs * rhs through lincomb_mul into an output that held other terms: (strings, coefficients)."""
    out = pauli_array(n, ["X" * n, "I" * n])
    m, oc = Map(), complex_vec([5, 1])
    out.refresh_map(m)
    vec = TWINS[twin]
    getattr(QubitPauliArray, f"lincomb_mul_{twin}")(
        pauli_array(n, lhs[0]), vec(lhs[1]), pauli_array(n, rhs[0]), vec(rhs[1]), out, m, oc
    )
    strings = [letters_of(out, i) for i in range(len(out))]
    # Each string once, no exact zero kept, the map in step with the array.
    assert len(set(strings)) == len(strings) == len(oc) and 0 not in list(oc) and in_step(out, m)
    return strings, list(oc)


@BOUNDED
@given(st.data())
def test_product_is_the_matrix_product_and_associates(data):
    n = data.draw(SIZES)
    twin = data.draw(st.sampled_from(list(TWINS)))
    a, b, c = (data.draw(combination(n, twin)) for _ in range(3))
    ab = product(n, twin, a, b)
    np.testing.assert_array_equal(op_matrix(n, *ab), op_matrix(n, *a) @ op_matrix(n, *b))
    # (A B) C = A (B C) term by term; the products are complex whatever the inputs were.
    left = product(n, "complex", ab, c)
    right = product(n, "complex", a, product(n, twin, b, c))
    assert dict(zip(*left)) == dict(zip(*right))


@BOUNDED
@given(st.data())
def test_apply_to_state_adds_m_v_into_the_output(data):
    n, twin, strings, coeffs = operator_case(data)
    rows, sc = data.draw(state_combination(n, twin))
    before = data.draw(state_combination(n, "complex"))
    # The output holds each basis state once, as the map requires, none with an exact zero.
    kept = {number(r): (r, c) for r, c in zip(*before) if c != 0}
    out = states(n, [r for r, _ in kept.values()])
    m, oc = Map(), complex_vec([c for _, c in kept.values()])
    out.refresh_map(m)
    vec = TWINS[twin]
    getattr(pauli_array(n, strings), f"apply_to_state_{twin}")(vec(coeffs), states(n, rows), vec(sc), out, m, oc)
    got_rows = [out.cmpnt_get_list(i) for i in range(len(out))]
    want = state_vector(n, [r for r, _ in kept.values()], [c for _, c in kept.values()])
    want = want + op_matrix(n, strings, coeffs) @ state_vector(n, rows, sc)
    np.testing.assert_array_equal(state_vector(n, got_rows, list(oc)), want)
    assert len({number(r) for r in got_rows}) == len(out) == len(oc) == np.count_nonzero(want)
    assert in_step(out, m)


@BOUNDED
@given(st.data())
def test_mat_elem_is_bra_dagger_m_ket(data):
    n, twin, strings, coeffs = operator_case(data)
    bra, bc = data.draw(state_combination(n, twin))
    ket, kc = data.draw(state_combination(n, twin))
    op = op_matrix(n, strings, coeffs)
    # The real twin reads the real part of every element.
    if twin == "real":
        op = op.real
    want = np.conj(state_vector(n, bra, bc)) @ op @ state_vector(n, ket, kc)
    vec = TWINS[twin]
    got = getattr(pauli_array(n, strings), f"mat_elem_{twin}")(vec(coeffs), states(n, bra), vec(bc), states(n, ket), vec(kc))
    assert type(got) is (float if twin == "real" else complex)
    assert got == want
