"""Properties of fermionic operators on generated inputs: normal ordering keeps the
occupation-basis matrix, the normal array's constructor takes a product exactly when it orders to
one component with +1, the mappings to qubits are homomorphisms, map(A B) = map(A) map(B), and
normal-ordered linear combinations multiply, take adjoints and act on states as their matrices do.
Coefficients are small dyadic numbers, so every comparison is exact."""

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from _tolvane import (
    BravyiKitaevMapper,
    ComplexVec,
    FermionSprings,
    FermionStateArray,
    GeneralFermionOperatorArray,
    JordanWignerMapper,
    Map,
    Modes,
    NormalFermionOperatorArray,
    ParityMapper,
    QubitPauliArray,
    Qubits,
)
from fermion_oracle import cmpnt, product
from pauli_oracle import complex_vec, real_vec

BOUNDED = settings(max_examples=40, deadline=None)
FERMIONIC = [JordanWignerMapper, ParityMapper, BravyiKitaevMapper]
NOT_ONE = "Fermion string does not normal-order to exactly one positive component"


def ladder_products(n, max_size=8):
    return st.lists(st.tuples(st.integers(0, n - 1), st.booleans()), max_size=max_size)


def spring_text(ops):
    return " ".join(f"F{m}{'^' if c else ''}" for m, c in ops)


def sets_of(a, i):
    return tuple(tuple(s) for s in a.cmpnt_get_sets(i))


# ---- normal ordering ----------------------------------------------------------------------------------


@BOUNDED
@given(st.data())
def test_normal_ordering_keeps_the_matrix(data):
    n = data.draw(st.integers(1, 4))
    ops = data.draw(ladder_products(n))
    a, coeffs = NormalFermionOperatorArray.from_ladder_product(Modes.from_count(n), ops)
    keys = [sets_of(a, i) for i in range(len(a))]
    assert len(set(keys)) == len(keys) == len(coeffs) and 0 not in list(coeffs)
    got = sum((coeffs[i] * cmpnt(n, *k) for i, k in enumerate(keys)), np.zeros((1 << n, 1 << n)))
    np.testing.assert_array_equal(got, product(n, ops))

    # The constructor takes the product as written exactly when it is one component with +1.
    if not ops:
        return
    single = len(a) == 1 and coeffs[0] == 1.0
    try:
        built = NormalFermionOperatorArray(Modes.from_count(n), FermionSprings(spring_text(ops)))
    except ValueError as e:
        assert str(e) == NOT_ONE and not single
    else:
        assert single and len(built) == 1 and sets_of(built, 0) == keys[0]


@settings(max_examples=20, deadline=None)
@given(st.data())
def test_contracted_products_on_many_modes_are_decided_directly(data):
    """Runs of one mode's operators, shuffled together: each mode a+ a a+ ... collapses, so the
    product is one component or, once a run goes from a to a+, two; the constructor never has to
    expand the 2^k terms of the full ordering to tell."""
    n = data.draw(st.integers(20, 40))
    runs = [data.draw(st.lists(st.booleans(), min_size=1, max_size=3)) for _ in range(n)]
    # Alternating runs, starting as drawn.
    runs = [[r[0] if k % 2 == 0 else not r[0] for k in range(len(r))] for r in runs]
    ops = data.draw(st.permutations([(m, c) for m, run in enumerate(runs) for c in run]))
    # Keep each mode's operators in their run's order.
    seen = {}
    ordered = []
    for m, _ in ops:
        k = seen.get(m, 0)
        ordered.append((m, runs[m][k]))
        seen[m] = k + 1
    # Gathering the operators by mode costs one sign per pair of modes out of order; the
    # collapsed runs (a+, a or a+ a per mode, modes ascending) then reach the canonical order
    # by moving each creator past the annihilators of lower modes.
    cre = {m for m, run in enumerate(runs) if run[0]}
    ann = {m for m, run in enumerate(runs) if not run[-1]}
    swaps = sum(p[0] > q[0] for i, p in enumerate(ordered) for q in ordered[i + 1 :])
    swaps += sum(p < q for p in ann for q in cre)
    accepted = not any(not run[0] and run[-1] for run in runs) and swaps % 2 == 0
    text = spring_text(ordered)
    if not accepted:
        with pytest.raises(ValueError, match=NOT_ONE):
            NormalFermionOperatorArray(Modes.from_count(n), FermionSprings(text))
        return
    built = NormalFermionOperatorArray(Modes.from_count(n), FermionSprings(text))
    assert sets_of(built, 0) == (tuple(sorted(cre)), tuple(sorted(ann)))


# ---- mappings -----------------------------------------------------------------------------------------


def mapped_terms(result):
    a, m, v = result
    return {str(a.cmpnt_to_string(i)): v[i] for i in range(len(a))}


@BOUNDED
@given(st.data())
def test_mappings_commute_with_products(data):
    cls = data.draw(st.sampled_from(FERMIONIC))
    n = data.draw(st.integers(1, 6))
    ordering = data.draw(st.none() | st.permutations(range(n)))
    mapper = cls(Qubits.from_count(n), ordering)
    lhs, rhs = data.draw(ladder_products(n, 4)), data.draw(ladder_products(n, 4))
    a, _, av = mapper.apply_complex(lhs)
    b, _, bv = mapper.apply_complex(rhs)
    out, m, oc = QubitPauliArray(Qubits.from_count(n)), Map(), ComplexVec()
    QubitPauliArray.lincomb_mul_complex(a, av, b, bv, out, m, oc)
    assert mapped_terms(mapper.apply_complex(lhs + rhs)) == mapped_terms((out, m, oc))


# ---- normal-ordered linear combinations ----------------------------------------------------------------

TWINS = {"real": real_vec, "complex": complex_vec}


def coeff(twin):
    part = st.sampled_from([-2, -1, -0.5, 0, 0.5, 1, 3])
    return part if twin == "real" else st.builds(complex, part, part)


def subsets(n):
    return st.sets(st.integers(0, n - 1), max_size=n) if n else st.just(set())


@st.composite
def normal_op(draw, n, twin):
    """(array, coefficients) with components drawn from a pool of at most three, so that products
    merge and cancel."""
    pool = draw(st.lists(st.tuples(subsets(n), subsets(n)), min_size=1, max_size=3))
    picked = draw(st.lists(st.sampled_from(pool), max_size=4))
    a = NormalFermionOperatorArray(Modes.from_count(n))
    a.resize(len(picked))
    for i, (cre, ann) in enumerate(picked):
        a.cmpnt_set_from_sets(i, cre, ann)
    return a, TWINS[twin]([draw(coeff(twin)) for _ in picked])


@st.composite
def state_combination(draw, n, twin):
    """(FermionStateArray, coefficients); states may repeat, each term adds on its own."""
    rows = draw(st.lists(subsets(n), max_size=4))
    s = FermionStateArray(Modes.from_count(n))
    s.resize(len(rows))
    for i, occupied in enumerate(rows):
        s.cmpnt_set_from_set(i, occupied)
    return s, TWINS[twin]([draw(coeff(twin)) for _ in rows])


def normal_terms(a, v):
    return {sets_of(a, i): v[i] for i in range(len(a))}


def normal_matrix(n, a, v):
    return sum((v[i] * cmpnt(n, *sets_of(a, i)) for i in range(len(a))), np.zeros((1 << n, 1 << n), dtype=complex))


def state_vector(n, s, v):
    out = np.zeros(1 << n, dtype=complex)
    for i in range(len(s)):
        out[sum(1 << j for j in s.cmpnt_get_set(i))] += v[i]
    return out


def mul(twin, lhs, rhs):
    return getattr(NormalFermionOperatorArray, f"lincomb_mul_{twin}")(*lhs, *rhs)


def adjoint(twin, op):
    return getattr(NormalFermionOperatorArray, f"lincomb_adjoint_{twin}")(*op)


@BOUNDED
@given(st.data())
def test_normal_products_associate_and_reverse_under_the_adjoint(data):
    n = data.draw(st.integers(0, 4))
    twin = data.draw(st.sampled_from(list(TWINS)))
    a, b, c = (data.draw(normal_op(n, twin)) for _ in range(3))
    ab = mul(twin, a, b)
    np.testing.assert_array_equal(normal_matrix(n, *ab), normal_matrix(n, *a) @ normal_matrix(n, *b))
    assert normal_terms(*mul(twin, ab, c)) == normal_terms(*mul(twin, a, mul(twin, b, c)))
    # (A B)^dagger = B^dagger A^dagger, and the adjoint is the conjugate transpose.
    assert normal_terms(*adjoint(twin, ab)) == normal_terms(*mul(twin, adjoint(twin, b), adjoint(twin, a)))
    np.testing.assert_array_equal(normal_matrix(n, *adjoint(twin, a)), normal_matrix(n, *a).conj().T)


@BOUNDED
@given(st.data())
def test_normal_operators_on_states_agree_with_their_products_and_matrices(data):
    n = data.draw(st.integers(0, 4))
    twin = data.draw(st.sampled_from(list(TWINS)))
    a, b = data.draw(normal_op(n, twin)), data.draw(normal_op(n, twin))
    ket, bra = data.draw(state_combination(n, twin)), data.draw(state_combination(n, twin))

    def apply(op, state):
        out, m = FermionStateArray(Modes.from_count(n)), Map()
        w = TWINS[twin]([])
        getattr(NormalFermionOperatorArray, f"apply_to_state_{twin}")(*op, *state, out, m, w)
        return out, w

    # A (B v) = (A B) v, and both are the matrix times the vector.
    image = apply(a, apply(b, ket))
    np.testing.assert_array_equal(state_vector(n, *image), state_vector(n, *apply(mul(twin, a, b), ket)))
    np.testing.assert_array_equal(
        state_vector(n, *image), normal_matrix(n, *a) @ normal_matrix(n, *b) @ state_vector(n, *ket)
    )
    # <bra| A |ket> = conj(<ket| A^dagger |bra>) = bra^dagger M ket.
    elem = getattr(NormalFermionOperatorArray, f"mat_elem_{twin}")
    got = elem(*a, *bra, *ket)
    assert got == np.conj(elem(*adjoint(twin, a), *ket, *bra))
    assert got == np.conj(state_vector(n, *bra)) @ normal_matrix(n, *a) @ state_vector(n, *ket)


@st.composite
def general_op(draw, n, twin):
    """(GeneralFermionOperatorArray, coefficients) of products drawn from a pool of at most three."""
    pool = draw(st.lists(ladder_products(n, 5), min_size=1, max_size=3))
    picked = draw(st.lists(st.sampled_from(pool), max_size=4))
    a = GeneralFermionOperatorArray(Modes.from_count(n), max(map(len, picked), default=0))
    a.resize(len(picked))
    for i, ops in enumerate(picked):
        a.cmpnt_set_from_ops(i, [m for m, _ in ops], [c for _, c in ops])
    return a, TWINS[twin]([draw(coeff(twin)) for _ in picked]), picked


@BOUNDED
@given(st.data())
def test_normal_ordering_of_combinations_keeps_the_matrix_and_products(data):
    n = data.draw(st.integers(1, 4))
    twin = data.draw(st.sampled_from(list(TWINS)))
    (a, av, a_ops), (b, bv, _) = data.draw(general_op(n, twin)), data.draw(general_op(n, twin))
    order = getattr(GeneralFermionOperatorArray, f"lincomb_to_normal_order_{twin}")
    na = order(a, av)
    keys = [sets_of(na[0], i) for i in range(len(na[0]))]
    assert len(set(keys)) == len(keys) == len(na[1]) and 0 not in list(na[1])
    want = sum((av[i] * product(n, ops) for i, ops in enumerate(a_ops)), np.zeros((1 << n, 1 << n), dtype=complex))
    np.testing.assert_array_equal(normal_matrix(n, *na), want)
    # Ordering the product as written gives the product of the ordered factors.
    ab = getattr(GeneralFermionOperatorArray, f"lincomb_mul_{twin}")(a, av, b, bv)
    assert normal_terms(*order(*ab)) == normal_terms(*mul(twin, na, order(b, bv)))
