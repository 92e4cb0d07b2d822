"""Normal-ordered fermionic operators as linear combinations: products, commutators and
anticommutators, adjoints, the hermiticity and particle-number tests, n-body orders and active
modes, application to occupation-number states and matrix elements. Dense occupation-basis
matrices are the oracle (fermion_oracle.py). Coefficients are small integers and halves, so every
sum is exact and matrices compare with ==."""

import math
import random

import numpy as np
import pytest

from _tolvane import (
    ComplexVec,
    FermionStateArray,
    GeneralFermionOperatorArray,
    Map,
    Modes,
    NormalFermionOperatorArray,
    RealVec,
)
from fermion_oracle import SMALL_SIZES, cmpnt, cmpnt_ops, product, random_cmpnt, terms_matrix
from pauli_oracle import aborted, check_signature_and_doc, complex_vec, raises_unchanged, real_vec

Array = NormalFermionOperatorArray
DIFFERENT_SPACES = "Qubits-based objects are based on different qubit spaces."
MAP_OUT_OF_STEP = "Map is not in step with the component array."
COUNTS_DIFFER = "Component and coefficient counts must match."

# The two twins: the vector class, how a vector is made, and random coefficients of its kind.
TWINS = {
    "real": (RealVec, real_vec, lambda rng: rng.choice([-2, -1, -0.5, 0.5, 1, 3])),
    "complex": (ComplexVec, complex_vec, lambda rng: complex(rng.choice([-2, -1, 0, 1, 2]), rng.choice([-1, 0, 1]))),
}


def method(name, twin):
    return getattr(Array, f"{name}_{twin}")


def vec(twin, values):
    return TWINS[twin][1](values)


def array(modes, cmpnts):
    """An array on `modes` (a register or a count) holding the (cre, ann) components in order."""
    if isinstance(modes, int):
        modes = Modes.from_count(modes)
    a = Array(modes)
    a.resize(len(cmpnts))
    for i, (cre, ann) in enumerate(cmpnts):
        a.cmpnt_set_from_sets(i, set(cre), set(ann))
    return a


def parse(text):
    """(cre, ann) of a component text such as "F0^ F2^ F1"."""
    cre = tuple(int(t[1:-1]) for t in text.split() if t.endswith("^"))
    ann = tuple(int(t[1:]) for t in text.split() if not t.endswith("^"))
    return cre, ann


def op(modes, terms, twin="real"):
    """(array, vector) of the (text, coefficient) terms, in order."""
    return array(modes, [parse(t) for t, _ in terms]), vec(twin, [c for _, c in terms])


def terms_of(a, v):
    """The terms as (text, coefficient) pairs, in order."""
    return [(a.cmpnt_to_string(i), v[i]) for i in range(len(a))]


def sets_of(a):
    return [tuple(tuple(sorted(s)) for s in a.cmpnt_get_sets(i)) for i in range(len(a))]


def matrix(n, a, v):
    """The matrix of the operator, reading the terms that array and vector both hold."""
    return terms_matrix(n, [(c, an, v[i]) for i, (c, an) in enumerate(sets_of(a)[: len(v)])])


def random_op(rng, n, twin, n_term=5, pool=4):
    """Components drawn from a small pool (so products merge and cancel) with random coefficients."""
    cmpnts = [random_cmpnt(rng, n) for _ in range(pool)]
    picked = [rng.choice(cmpnts) for _ in range(rng.randrange(n_term + 1))]
    return array(n, picked), vec(twin, [TWINS[twin][2](rng) for _ in picked])


def states(modes, rows):
    """A FermionStateArray on `modes` (a register or a count) holding the basis states `rows`
    (tuples of occupied modes)."""
    if isinstance(modes, int):
        modes = Modes.from_count(modes)
    s = FermionStateArray(modes)
    s.resize(len(rows))
    for i, occupied in enumerate(rows):
        s.cmpnt_set_from_set(i, set(occupied))
    return s


def state_triple(modes, rows, coeffs, twin):
    s = states(modes, rows)
    m = Map()
    s.refresh_map(m)
    return s, m, vec(twin, coeffs)


def dense_state(n, s, v):
    """The dense vector of the state terms that array and vector both hold (equal states summed)."""
    out = np.zeros(1 << n, dtype=complex)
    for i in range(min(len(s), len(v))):
        out[sum(1 << j for j in s.cmpnt_get_set(i))] += v[i]
    return out


def random_state(rng, n, twin, n_term=4):
    rows = [tuple(j for j in range(n) if rng.random() < 0.5) for _ in range(rng.randrange(n_term + 1))]
    return states(n, rows), vec(twin, [TWINS[twin][2](rng) for _ in rows])


# ---- signatures and docs -----------------------------------------------------------------------------

PRODUCT_SIG = "(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)"
DOCS = {
    "lincomb_mul": (PRODUCT_SIG, None, None),
    "lincomb_commutator": (PRODUCT_SIG, None, None),
    "lincomb_anticommutator": (PRODUCT_SIG, None, None),
    "lincomb_adjoint": ("(cmpnts, coeffs)", None, None),
    "lincomb_is_hermitian": ("(cmpnts, coeffs, atol)", None, None),
    "lincomb_conserves_particle_number": ("(cmpnts, coeffs, atol)", None, None),
    "lincomb_max_n_body": ("(cmpnts, coeffs)", None, None),
    "lincomb_active_modes": ("(cmpnts, coeffs)", None, None),
    "lincomb_to_general": ("(cmpnts, map, coeffs)", None, None),
    "apply_to_state": (
        "($self, coeffs, state_cmpnts, state_coeffs, out_cmpnts, out_map, out_coeffs)",
        "Apply this normal-ordered operator to a real state.",
        "Apply this normal-ordered operator to a complex state.",
    ),
    "mat_elem": (
        "($self, coeffs, bra_cmpnts, bra_coeffs, ket_cmpnts, ket_coeffs)",
        "Evaluate a real matrix element between real states.",
        "Evaluate a complex matrix element between complex states.",
    ),
}


@pytest.mark.parametrize("name", DOCS)
def test_signatures_and_docs(name):
    sig, real_doc, complex_doc = DOCS[name]
    check_signature_and_doc(method(name, "real"), sig, real_doc)
    check_signature_and_doc(method(name, "complex"), sig, complex_doc)


# ---- products ------------------------------------------------------------------------------------------

PRODUCTS = {
    "lincomb_mul": lambda l, r: l @ r,
    "lincomb_commutator": lambda l, r: l @ r - r @ l,
    "lincomb_anticommutator": lambda l, r: l @ r + r @ l,
}


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("name", PRODUCTS)
@pytest.mark.parametrize("n", SMALL_SIZES)
def test_products_against_dense_matrices(name, twin, n):
    """Each result is the operator of the dense product, held as distinct components with no zero
    coefficient: equal components merged, cancelled ones removed."""
    rng = random.Random(f"{name} {twin} {n}")
    for _ in range(12):
        lhs, rhs = random_op(rng, n, twin), random_op(rng, n, twin)
        a, v = method(name, twin)(*lhs, *rhs)
        assert type(a) is Array and type(v) is TWINS[twin][0]
        assert a.modes == Modes.from_count(n) and len(a) == len(v)
        assert len(set(sets_of(a))) == len(a)
        assert all(v[i] != 0 for i in range(len(v)))
        want = PRODUCTS[name](matrix(n, *lhs), matrix(n, *rhs))
        assert np.array_equal(matrix(n, a, v), want)


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize(
    "name, lhs, rhs, want",
    [
        ("lincomb_mul", [("F0", 1)], [("F0^", 1)], [("", 1), ("F0^ F0", -1)]),
        ("lincomb_mul", [("F0^ F0", 1)], [("F0^ F0", 1)], [("F0^ F0", 1)]),
        ("lincomb_mul", [("F0^", 1)], [("F0^", 1)], []),
        ("lincomb_mul", [("F1", 1)], [("F0^", 1)], [("F0^ F1", -1)]),
        ("lincomb_mul", [("F1^", 1)], [("F0^", 1)], [("F0^ F1^", -1)]),
        ("lincomb_commutator", [("F0", 1)], [("F0^", 1)], [("", 1), ("F0^ F0", -2)]),
        ("lincomb_anticommutator", [("F0", 1)], [("F0^", 1)], [("", 1)]),
        ("lincomb_anticommutator", [("F0^", 1)], [("F0", 1)], [("", 1)]),
        ("lincomb_commutator", [("F0^ F1", 2), ("F2", 1)], [("F0^ F1", 2), ("F2", 1)], []),
        ("lincomb_mul", [], [("F0", 1)], []),
        ("lincomb_mul", [("F0", 1)], [], []),
        ("lincomb_anticommutator", [], [], []),
    ],
)
def test_product_worked_examples(name, lhs, rhs, want, twin):
    a, v = method(name, twin)(*op(3, lhs, twin), *op(3, rhs, twin))
    assert terms_of(a, v) == want


@pytest.mark.parametrize("twin", TWINS)
def test_products_read_up_to_the_shorter_of_array_and_vector(twin):
    lhs_a, _ = op(2, [("F0^", 1), ("F1^", 1), ("F0", 1)], twin)
    rhs = op(2, [("F1", 1)], twin)
    # The third component has no coefficient; a fourth coefficient has no component.
    a, v = method("lincomb_mul", twin)(lhs_a, vec(twin, [1, 2]), *rhs)
    assert terms_of(a, v) == [("F0^ F1", 1), ("F1^ F1", 2)]
    a, v = method("lincomb_mul", twin)(*rhs, lhs_a, vec(twin, [1, 2, 3, 4]))
    assert terms_of(a, v) == [("F0^ F1", -1), ("", 2), ("F1^ F1", -2), ("F0 F1", -3)]


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("name", PRODUCTS)
def test_products_on_different_registers_raise(name, twin):
    # Four modes each, but registers of another kind.
    lhs = op(Modes.from_count(4), [("F0", 1)], twin)
    rhs = op(Modes.from_pair_count_spin_major(2), [("F0^", 1)], twin)
    for args in [(*lhs, *rhs), (*rhs, *lhs)]:
        with pytest.raises(ValueError, match=f"^{DIFFERENT_SPACES}$"):
            method(name, twin)(*args)


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("name", PRODUCTS)
def test_products_on_registers_of_several_words(name, twin):
    """Modes 0..3 spread to 0, 40, 80, 120 keep their order, so the products keep their signs."""
    rng = random.Random(f"wide {name} {twin}")
    spread = {j: 40 * j for j in range(4)}

    def widen(a):
        return array(130, [(tuple(spread[j] for j in c), tuple(spread[j] for j in an)) for c, an in sets_of(a)])

    for _ in range(12):
        lhs, rhs = random_op(rng, 4, twin), random_op(rng, 4, twin)
        a, v = method(name, twin)(*lhs, *rhs)
        b, w = method(name, twin)(widen(lhs[0]), lhs[1], widen(rhs[0]), rhs[1])
        assert sets_of(b) == sets_of(widen(a)) and [w[i] for i in range(len(w))] == [v[i] for i in range(len(v))]


def test_products_on_pair_registers_keep_the_register():
    modes = Modes.from_pair_count_spin_minor(2)
    a, v = Array.lincomb_mul_real(*op(modes, [("F3", 1)]), *op(modes, [("F3^", 1)]))
    assert a.modes == modes and terms_of(a, v) == [("", 1), ("F3^ F3", -1)]


@pytest.mark.parametrize(
    "call",
    [
        lambda o: Array.lincomb_mul_complex(*o, *o),
        lambda o: Array.lincomb_commutator_complex(*op(1, [("F0", 1)], "complex"), *o),
        lambda o: Array.lincomb_anticommutator_complex(*o, *o),
        lambda o: Array.lincomb_adjoint_complex(*o),
    ],
)
def test_complex_results_show_no_negative_zero(call):
    # (1 - 0j)(1 - 0j) has the imaginary part -0.0, as has the conjugate of 1 + 0j; a sign flip
    # turns +0.0 into -0.0.
    for value in [complex(1, -0.0), complex(-1, 0.0), complex(-0.0, 1), complex(1, 0.0)]:
        a, v = call(op(1, [("F0^ F0", value)], "complex"))
        assert len(v) > 0
        parts = [p for i in range(len(v)) for p in (v[i].real, v[i].imag)]
        assert 0 in parts and all(math.copysign(1, p) == 1 for p in parts if p == 0)


def test_real_results_keep_their_values():
    a, v = Array.lincomb_adjoint_real(*op(2, [("F0^ F1^", 0.0), ("F0^", -0.0), ("F1", math.nan)]))
    assert math.copysign(1, v[0]) == -1 and math.copysign(1, v[1]) == -1 and math.isnan(v[2])


# ---- adjoint ------------------------------------------------------------------------------------------


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", SMALL_SIZES)
def test_adjoint_against_dense_matrices(twin, n):
    """One term per component in order, the creation and annihilation sets exchanged; the operator is
    the conjugate transpose."""
    rng = random.Random(f"adjoint {twin} {n}")
    for _ in range(12):
        a, v = random_op(rng, n, twin)
        b, w = method("lincomb_adjoint", twin)(a, v)
        assert sets_of(b) == [(ann, cre) for cre, ann in sets_of(a)]
        assert np.array_equal(matrix(n, b, w), matrix(n, a, v).conj().T)


@pytest.mark.parametrize(
    "twin, terms, want",
    [
        ("real", [("F0^ F1^", 1)], [("F0 F1", -1)]),
        ("real", [("F0^ F1", 1)], [("F1^ F0", 1)]),
        ("real", [("F0^ F1^ F2 F3", 1)], [("F2^ F3^ F0 F1", 1)]),
        ("complex", [("F0^ F1^", 2 + 3j)], [("F0 F1", -2 + 3j)]),
        # Repeated components and zero coefficients keep their places.
        ("real", [("F0^", 1), ("F0^", 0), ("", 2), ("F0^", -1)], [("F0", 1), ("F0", 0), ("", 2), ("F0", -1)]),
    ],
)
def test_adjoint_worked_examples(twin, terms, want):
    assert terms_of(*method("lincomb_adjoint", twin)(*op(4, terms, twin))) == want


# ---- hermiticity and particle number -------------------------------------------------------------------


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize(
    "terms, atol, want",
    [
        ([("F0^ F1", 1), ("F1^ F0", 1)], 0, True),
        ([("F0^ F1", 1)], 0, False),
        ([("F0^ F1^", 1), ("F0 F1", -1)], 0, True),
        ([("F0^ F1^", 1), ("F0 F1", 1)], 0, False),
        ([("F0^ F1", 1), ("F1^ F0", 0.5)], 0, False),
        ([("F0^ F1", 1), ("F1^ F0", 0.5)], 0.5, True),
        ([("F0^ F1", 1), ("F1^ F0", 0.5)], math.nan, False),
        ([("F0^ F0", math.nan)], 1e300, False),
        ([("F0^ F0", 2), ("", -1)], math.nan, True),
        ([], math.nan, True),
        # Repeated components are judged as the sum they stand for.
        ([("F0^ F1", 1), ("F1^ F0", 0.5), ("F1^ F0", 0.5)], 0, True),
    ],
)
def test_hermiticity_worked_examples(twin, terms, atol, want):
    assert method("lincomb_is_hermitian", twin)(*op(2, terms, twin), atol) is want


@pytest.mark.parametrize(
    "terms, want",
    [
        ([("F0^ F0", 1j)], False),
        ([("F0^ F1", 1j), ("F1^ F0", -1j)], True),
        ([("F0^ F1", 1 + 2j), ("F1^ F0", 1 - 2j), ("F0^ F0", 3)], True),
    ],
)
def test_complex_hermiticity_conjugates(terms, want):
    assert Array.lincomb_is_hermitian_complex(*op(2, terms, "complex"), 0.0) is want


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", SMALL_SIZES[1:])
def test_hermiticity_and_conservation_against_dense_matrices(twin, n):
    rng = random.Random(f"tests {twin} {n}")
    number = sum(cmpnt(n, (p,), (p,)) for p in range(n))
    for _ in range(20):
        a, v = random_op(rng, n, twin)
        m = matrix(n, a, v)
        assert method("lincomb_is_hermitian", twin)(a, v, 0.0) is bool(np.array_equal(m, m.conj().T))
        want = bool(np.array_equal(m @ number, number @ m))
        assert method("lincomb_conserves_particle_number", twin)(a, v, 0.0) is want
        # A + A^dagger is Hermitian, its repeated components summed.
        b, w = method("lincomb_adjoint", twin)(a, v)
        assert method("lincomb_is_hermitian", twin)(*op(n, terms_of(a, v) + terms_of(b, w), twin), 0.0)


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize(
    "terms, atol, want",
    [
        ([("F0^ F1", 1)], 0, True),
        ([("F0^ F0", 2), ("F0^ F1^ F2 F3", 1)], 0, True),
        ([("F0^", 1)], 0.5, False),
        ([("F0^", 0.1)], 0.5, True),
        # Two creators and no annihilator: the commutator carries twice the coefficient.
        ([("F0^ F1^", 0.3)], 0.5, False),
        ([("F0^ F1^", 0.25)], 0.5, True),
        # Terms that cancel leave nothing that changes the particle number.
        ([("F0^", 1), ("F1^ F0", 2), ("F0^", -1)], 0, True),
        ([], math.nan, True),
        ([("F0^ F1", 1), ("", 3)], math.nan, True),
        ([("F0^", 1)], math.nan, False),
        # A NaN or an infinite coefficient fails, on a conserving component too.
        ([("F0^ F0", math.nan)], 1e300, False),
        ([("F0^ F0", math.inf)], math.inf, False),
    ],
)
def test_conservation_worked_examples(twin, terms, atol, want):
    assert method("lincomb_conserves_particle_number", twin)(*op(4, terms, twin), atol) is want


@pytest.mark.parametrize("twin", TWINS)
def test_conservation_takes_on_no_rounding(twin):
    """Coefficients whose products with the number operator round differently in the two orders
    still conserve exactly."""
    rng = random.Random(f"rounding {twin}")
    cmpnts = [((0, 2), (1, 3)), ((1,), (2,)), ((0,), (0,)), ((), ()), ((0, 1, 2), (1, 2, 3))]
    coeffs = [complex(rng.uniform(-1, 1), rng.uniform(-1, 1)) if twin == "complex" else rng.uniform(-1, 1) for _ in cmpnts]
    a = array(4, cmpnts)
    assert method("lincomb_conserves_particle_number", twin)(a, vec(twin, coeffs), 0.0)
    # A register of no modes holds only the identity.
    assert method("lincomb_conserves_particle_number", twin)(array(0, [((), ())]), vec(twin, [1]), 0.0)


# ---- n-body order and active modes -----------------------------------------------------------------


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize(
    "cmpnts, coeffs, n_body, active",
    [
        ([], [], 0, set()),
        ([], [1, 2], 0, set()),
        (["F0^ F1", "F0^ F1^ F2 F3"], [1, 0], 2, {0, 1, 2, 3}),
        (["F0^ F3", "F1"], [1, 1, 7], 1, {0, 1, 3}),
        (["", "F2^ F2"], [0, 0], 1, {2}),
        (["F0^ F1^ F2"], [1], 1, {0, 1, 2}),
        ([""], [1], 0, set()),
    ],
)
def test_n_body_and_active_modes(twin, cmpnts, coeffs, n_body, active):
    a = array(4, [parse(t) for t in cmpnts])
    v = vec(twin, coeffs)
    assert method("lincomb_max_n_body", twin)(a, v) == n_body
    got = method("lincomb_active_modes", twin)(a, v)
    assert type(got) is set and got == active


def test_active_modes_past_one_word():
    a = array(Modes.from_pair_count_spin_major(100), [((199, 64), (3,)), ((), (63,))])
    assert Array.lincomb_active_modes_real(a, real_vec([1, 1])) == {3, 63, 64, 199}
    assert Array.lincomb_max_n_body_real(a, real_vec([1, 1])) == 1


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize(
    "name, extra",
    [
        ("lincomb_adjoint", ()),
        ("lincomb_is_hermitian", (0.0,)),
        ("lincomb_max_n_body", ()),
        ("lincomb_active_modes", ()),
    ],
)
def test_a_short_vector_aborts_where_every_component_is_read(name, twin, extra):
    a, v = op(2, [("F0^", 1), ("F1", 2)], twin)
    short = vec(twin, [1])
    message = aborted(lambda: method(name, twin)(a, short, *extra))
    assert "shorter" in message
    assert terms_of(a, v) == [("F0^", 1), ("F1", 2)] and len(short) == 1


# ---- general form ----------------------------------------------------------------------------------


def general_terms(g, v):
    """The terms of a general array as ((mode, is_creation) pairs, coefficient), in order."""
    return [(list(zip(*g.cmpnt_get_ops(i))), v[i]) for i in range(len(g))]


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", SMALL_SIZES)
def test_to_general_against_dense_matrices(twin, n):
    """One product per term read, creators then annihilators ascending, nothing merged; the operator
    is unchanged."""
    rng = random.Random(f"general {twin} {n}")
    for _ in range(12):
        a, v = random_op(rng, n, twin)
        v = vec(twin, [v[i] for i in range(len(v))] + [7] * rng.randrange(2))
        a.resize(len(a) + rng.randrange(2))  # a component without a coefficient
        g, w = method("lincomb_to_general", twin)(a, Map(), v)
        assert type(g) is GeneralFermionOperatorArray and type(w) is TWINS[twin][0]
        assert g.modes == Modes.from_count(n) and g.max_string_len == 2 * n
        read = sets_of(a)[: len(v)]
        assert general_terms(g, w) == [(cmpnt_ops(c, an), v[i]) for i, (c, an) in enumerate(read)]
        dense = sum((c * product(n, ops) for ops, c in general_terms(g, w)), np.zeros((1 << n, 1 << n)))
        assert np.array_equal(dense, matrix(n, a, v))


@pytest.mark.parametrize("twin", TWINS)
def test_to_general_worked_examples(twin):
    modes = Modes.from_pair_count_spin_minor(2)
    a, v = op(modes, [("F0^ F2^ F1", 0.5), ("", 2), ("F0^ F2^ F1", 0)], twin)
    m = Map()
    a.refresh_map(m)
    for map_ in [m, Map()]:
        g, w = method("lincomb_to_general", twin)(a, map_, v)
        assert g.modes == modes and g.max_string_len == 8
        assert general_terms(g, w) == [([(0, True), (2, True), (1, False)], 0.5), ([], 2), ([(0, True), (2, True), (1, False)], 0)]
    with pytest.raises(TypeError, match="^argument 'map': "):
        method("lincomb_to_general", twin)(a, v, v)


def test_to_general_storage_is_twice_the_mode_count():
    g, w = Array.lincomb_to_general_real(Array(Modes.from_count(2**40)), Map(), real_vec([1]))
    assert g.max_string_len == 2**41 and len(g) == len(w) == 0
    for modes in [Modes.from_count(2**63), Modes.from_pair_count_spin_minor(2**62)]:
        with pytest.raises(OverflowError):
            Array.lincomb_to_general_real(Array(modes), Map(), real_vec([]))


def test_to_general_complex_zeros_show_no_sign():
    g, w = Array.lincomb_to_general_complex(array(1, [((), (0,))]), Map(), complex_vec([complex(-0.0, -0.0)]))
    assert [math.copysign(1, p) for p in (w[0].real, w[0].imag)] == [1, 1]


# ---- states ----------------------------------------------------------------------------------------------


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", SMALL_SIZES)
def test_apply_to_state_against_dense_matrices(twin, n):
    """The image is added into what the output holds, as distinct states with no zero coefficient."""
    rng = random.Random(f"apply {twin} {n}")
    for _ in range(12):
        a, v = random_op(rng, n, twin)
        s, sv = random_state(rng, n, twin)
        out, m, w = state_triple(n, [], [], twin)
        method("apply_to_state", twin)(a, v, s, sv, out, m, w)
        image = matrix(n, a, v) @ dense_state(n, s, sv)
        assert np.array_equal(dense_state(n, out, w), image)
        assert len(set(map(frozenset, (out.cmpnt_get_set(i) for i in range(len(out)))))) == len(out) == len(m)
        assert all(w[i] != 0 for i in range(len(w)))
        # A second call adds the image again; its negative then removes every state.
        method("apply_to_state", twin)(a, v, s, sv, out, m, w)
        assert np.array_equal(dense_state(n, out, w), 2 * image)
        minus = vec(twin, [-2 * v[i] for i in range(len(v))])
        method("apply_to_state", twin)(a, minus, s, sv, out, m, w)
        assert len(out) == len(w) == len(m) == 0


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize(
    "terms, state, want",
    [
        ([("F0^ F1", 1)], (1,), [((0,), 1)]),
        ([("F1^ F0", 1)], (0,), [((1,), 1)]),
        ([("F1^", 1)], (0,), [((0, 1), -1)]),
        ([("F0", 1)], (1,), []),
        ([("F0^ F0", 3), ("", -3)], (0,), []),
    ],
)
def test_apply_to_state_worked_examples(twin, terms, state, want):
    out, m, w = state_triple(2, [], [], twin)
    method("apply_to_state", twin)(*op(2, terms, twin), states(2, [state]), vec(twin, [1]), out, m, w)
    assert [(tuple(sorted(out.cmpnt_get_set(i))), w[i]) for i in range(len(out))] == want


def test_apply_to_state_on_no_modes_and_on_64():
    out, m, w = state_triple(0, [], [], "real")
    Array.apply_to_state_real(*op(0, [("", 2)]), states(0, [()]), real_vec([1.5]), out, m, w)
    assert len(out) == 1 and w[0] == 3.0
    out, m, w = state_triple(64, [], [], "complex")
    Array.apply_to_state_complex(*op(64, [("F63^ F0", 1j)], "complex"), states(64, [(0, 5)]), complex_vec([2]), out, m, w)
    assert out.cmpnt_get_set(0) == {5, 63} and w[0] == -2j


def test_apply_to_state_adds_into_what_the_output_holds():
    out, m, w = state_triple(2, [(0,), (1,)], [1, 5], "real")
    Array.apply_to_state_real(*op(2, [("F0^ F1", -1)]), states(2, [(1,)]), real_vec([1]), out, m, w)
    assert [(out.cmpnt_get_set(i), w[i]) for i in range(len(out))] == [({1}, 5.0)]
    assert len(m) == 1 and out.mapped_lookup(m, states(2, [(1,)]), 0) == 0


@pytest.mark.parametrize("twin", TWINS)
def test_apply_to_state_refusals(twin):
    apply = method("apply_to_state", twin)
    a, v = op(4, [("F0^", 1)], twin)
    s, sv = states(4, [(1,)]), vec(twin, [1])
    out, m, w = state_triple(4, [(2,)], [1], twin)
    other = Modes.from_pair_count_spin_major(2)
    wide = op(65, [("F0^", 1)], twin)

    def read():
        return [out.cmpnt_get_set(i) for i in range(len(out))], len(m), [w[i] for i in range(len(w))]

    raises_unchanged(
        [
            # Registers first, before the output triple is looked at.
            (lambda: apply(*op(other, [("F0^", 1)], twin), s, sv, out, Map(), w), ValueError, DIFFERENT_SPACES),
            (lambda: apply(a, v, states(other, [()]), sv, out, Map(), w), ValueError, DIFFERENT_SPACES),
            (lambda: apply(a, v, s, sv, states(other, []), Map(), vec(twin, [])), ValueError, DIFFERENT_SPACES),
            (lambda: apply(a, v, s, sv, out, Map(), w), ValueError, MAP_OUT_OF_STEP),
            (lambda: apply(a, v, s, sv, out, m, vec(twin, [1, 2])), ValueError, COUNTS_DIFFER),
            # One object as an input and an output.
            (lambda: apply(a, v, out, w, out, m, w), RuntimeError, "Already borrowed"),
            (lambda: apply(a, w, s, sv, out, m, w), RuntimeError, "Already borrowed"),
            (lambda: apply(a, v, s, sv, out, m, (ComplexVec if twin == "real" else RealVec)(1)), TypeError, "argument 'out_coeffs': "),
        ],
        read,
        read(),
    )
    # More than 64 modes aborts before anything is added, even with nothing to apply.
    for terms in [wide, (wide[0], vec(twin, []))]:
        wide_out, wide_map, wide_coeffs = state_triple(65, [(3,)], [1], twin)
        message = aborted(lambda: apply(*terms, states(65, [(1,)]), sv, wide_out, wide_map, wide_coeffs))
        assert "64" in message
        assert len(wide_out) == len(wide_map) == len(wide_coeffs) == 1 and wide_coeffs[0] == 1


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("n", SMALL_SIZES)
def test_mat_elem_against_dense_matrices(twin, n):
    rng = random.Random(f"mat_elem {twin} {n}")
    for _ in range(12):
        a, v = random_op(rng, n, twin)
        bra, ket = random_state(rng, n, twin), random_state(rng, n, twin)
        got = method("mat_elem", twin)(a, v, *bra, *ket)
        assert type(got) is (float if twin == "real" else complex)
        assert got == dense_state(n, *bra).conj() @ matrix(n, a, v) @ dense_state(n, *ket)


@pytest.mark.parametrize(
    "twin, bra, want",
    [("real", 1, 1.0), ("complex", 1j, -1j), ("real", 0, 0.0)],
)
def test_mat_elem_worked_examples(twin, bra, want):
    a, v = op(2, [("F0^ F1", 1)], twin)
    got = method("mat_elem", twin)(a, v, states(2, [(0,)]), vec(twin, [bra]), states(2, [(1,)]), vec(twin, [1]))
    assert got == want
    assert method("mat_elem", twin)(a, v, states(2, [(1,)]), vec(twin, [bra]), states(2, [(1,)]), vec(twin, [1])) == 0


@pytest.mark.parametrize("twin", TWINS)
def test_mat_elem_edge_cases(twin):
    mat_elem = method("mat_elem", twin)
    a, v = op(2, [("F0^ F1", 1), ("", 2)], twin)
    one, coeff = states(2, [(1,)]), vec(twin, [1])
    # An empty bra or ket, and the register of no modes, where the identity is all there is.
    assert mat_elem(a, v, states(2, []), vec(twin, []), one, coeff) == 0
    assert mat_elem(a, v, one, coeff, states(2, []), vec(twin, [])) == 0
    assert mat_elem(*op(0, [("", 2)], twin), states(0, [()]), vec(twin, [3]), states(0, [()]), coeff) == 6
    # Registers that differ, also with an empty bra.
    other = states(Modes.from_pair_count_spin_minor(1), [])
    for args in [(other, vec(twin, []), one, coeff), (one, coeff, other, vec(twin, []))]:
        with pytest.raises(ValueError, match=f"^{DIFFERENT_SPACES}$"):
            mat_elem(a, v, *args)
    # 64 modes work; 65 abort, also with no term to read.
    assert mat_elem(*op(64, [("F63^ F0", 1)], twin), states(64, [(63,)]), coeff, states(64, [(0,)]), coeff) == 1
    for ops in [op(65, [("F0^", 1)], twin), op(65, [], twin)]:
        assert "64" in aborted(lambda: mat_elem(*ops, states(65, []), vec(twin, []), states(65, []), vec(twin, [])))
