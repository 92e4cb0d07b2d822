"""Properties of fermionic operators on generated inputs: normal ordering keeps the
occupation-basis matrix, the normal array's constructor takes a product exactly when it orders to
one component with +1, and the mappings to qubits are homomorphisms, map(A B) = map(A) map(B)."""

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from _tolvane import (
    BravyiKitaevMapper,
    ComplexVec,
    FermionSprings,
    JordanWignerMapper,
    Map,
    Modes,
    NormalFermionOperatorArray,
    ParityMapper,
    QubitPauliArray,
    Qubits,
)
from fermion_oracle import cmpnt, product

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
