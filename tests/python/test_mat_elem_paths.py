"""Matrix elements and subspace projections take two paths: the plain loop over every pair of
states, and the walk over the pairs that some operator term connects. Both must give the same
bits, signed zeros included (NaN compared without its payload), and the walk must step aside
wherever an unconnected pair would add NaN to the plain sum (an infinite or NaN coefficient, or
a product of two coefficients that overflows). The test-only hooks force each path on plain
words (one per state or per operator part); the public methods take their own path and must
agree with both."""

import math
import struct

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from _tolvane import ComplexVec, FermionStateArray, Map, Modes, NormalFermionOperatorArray, QubitPauliArray, RealVec
from _tolvane_testing import ApplyHooks
from _tolvane_testing import MatElemHooks as H
from pauli_oracle import aborted, pauli_array, states

BOUNDED = settings(max_examples=60, deadline=None)
INF, NAN = math.inf, math.nan


def bits(x):
    """The bits of a number, part by part; every NaN is one value."""
    parts = (x.real, x.imag) if isinstance(x, complex) else (x,)
    return tuple("nan" if math.isnan(p) else struct.pack("<d", p) for p in parts)


def assert_same_bits(a, b):
    if isinstance(a, (list, tuple, np.ndarray)):
        assert len(a) == len(b)
        assert [bits(complex(x) if isinstance(x, complex) else x) for x in a] == [
            bits(complex(y) if isinstance(y, complex) else y) for y in b
        ]
    else:
        assert bits(a) == bits(b)


def twin_value(twin, x):
    return complex(x) if twin == "complex" else float(x.real if isinstance(x, complex) else x)


# ---- generated cases ---------------------------------------------------------------------------

DYADIC = [-2.0, -1.0, -0.5, -0.0, 0.0, 0.5, 1.0, 3.0]


def coeff(twin, real_only=False):
    part = st.sampled_from(DYADIC)
    if twin == "real":
        return part
    return st.builds(complex, part, st.sampled_from([0.0, -0.0]) if real_only else part)


@st.composite
def register_and_pool(draw):
    """A register size and a pool of at most five state words on it: narrow registers take the
    dense index, wide ones the hashed one."""
    n = draw(st.sampled_from([0, 1, 2, 3, 5, 20, 64]))
    word = st.integers(0, (1 << n) - 1)
    return n, draw(st.lists(word, min_size=1, max_size=5))


@st.composite
def operator_words(draw, n, pool, max_terms=6):
    """(a words, b words): flip words mostly differences of pool states, so that terms connect,
    and the other word random on the register."""
    word = st.integers(0, (1 << n) - 1)
    flip = st.one_of(st.tuples(st.sampled_from(pool), st.sampled_from(pool)).map(lambda p: p[0] ^ p[1]), word)
    k = draw(st.integers(0, max_terms))
    return [draw(flip) for _ in range(k)], [draw(word) for _ in range(k)]


@st.composite
def combination(draw, pool, twin, max_size=6):
    """(words, coefficients): states from the pool, so they repeat; as many coefficients, or one
    more or fewer (terms are read up to the shorter)."""
    words = draw(st.lists(st.sampled_from(pool), max_size=max_size))
    extra = draw(st.sampled_from([0, 0, 1, -1]))
    count = max(0, len(words) + extra)
    return words, [draw(coeff(twin)) for _ in range(count)]


def both_paths(call, *args):
    """(plain, fast) of a hook; its own choice ("auto") must give the plain path's bits too."""
    plain, fast, chosen = (call(*args, path) for path in ("plain", "fast", "auto"))
    for got, want in zip(chosen, plain) if isinstance(plain, tuple) else [(chosen, plain)]:
        assert_same_bits(got, want)
    return plain, fast


def pauli_op_from_parts(n, x, z):
    """Pauli x / z words as one-word X and Z parts; Y where both are set."""
    letters = ["".join("IXZY"[((a >> j) & 1) | (((b >> j) & 1) << 1)] for j in range(n)) for a, b in zip(x, z)]
    return pauli_array(n, letters)


def state_rows(n, words):
    return [[bool((w >> j) & 1) for j in range(n)] for w in words]


def vec(twin, values):
    if twin == "real":
        return RealVec.from_array(np.array(values, dtype=float))
    return ComplexVec.from_array(np.array(values, dtype=complex))


def normal_op(n, cre, ann):
    a = NormalFermionOperatorArray(Modes.from_count(n))
    a.resize(len(cre))
    for i, (c, d) in enumerate(zip(cre, ann)):
        a.cmpnt_set_from_sets(i, {j for j in range(n) if (c >> j) & 1}, {j for j in range(n) if (d >> j) & 1})
    return a


def fermion_states(n, words):
    s = FermionStateArray(Modes.from_count(n))
    s.resize(len(words))
    for i, w in enumerate(words):
        s.cmpnt_set_from_set(i, {j for j in range(n) if (w >> j) & 1})
    return s


def public_mat_elem(kind, twin, n, a, b, oc, bra, bc, ket, kc):
    if kind == "pauli":
        op, bs, ks = pauli_op_from_parts(n, a, b), states(n, state_rows(n, bra)), states(n, state_rows(n, ket))
    else:
        op, bs, ks = normal_op(n, a, b), fermion_states(n, bra), fermion_states(n, ket)
    return getattr(op, f"mat_elem_{twin}")(vec(twin, oc), bs, vec(twin, bc), ks, vec(twin, kc))


@BOUNDED
@given(st.data())
def test_mat_elem_paths_agree_bit_for_bit(data):
    kind = data.draw(st.sampled_from(["pauli", "normal"]))
    twin = data.draw(st.sampled_from(["real", "complex"]))
    n, pool = data.draw(register_and_pool())
    a, b = data.draw(operator_words(n, pool))
    if kind == "normal":
        # A normal-ordered component's flip word is creation ^ annihilation.
        a = [f ^ w for f, w in zip(a, b)]
    oc = [data.draw(coeff(twin)) for _ in a]
    bra, bc = data.draw(combination(pool, twin))
    ket, kc = data.draw(combination(pool, twin))
    hook = getattr(H, f"{kind}_mat_elem_{twin}")
    plain, fast = both_paths(hook, n, a, b, oc, bra, bc, ket, kc)
    assert_same_bits(fast, plain)
    if n <= 5:
        assert_same_bits(public_mat_elem(kind, twin, n, a, b, oc, bra, bc, ket, kc), plain)


@BOUNDED
@given(st.data())
def test_projection_paths_agree_bit_for_bit(data):
    twin = data.draw(st.sampled_from(["real", "complex"]))
    n, pool = data.draw(register_and_pool())
    x, z = data.draw(operator_words(n, pool))
    # Coefficients with no imaginary part (a -0 counts as none) make the complex instance mirror.
    oc = [data.draw(coeff(twin, real_only=data.draw(st.booleans()))) for _ in x]
    distinct = list(dict.fromkeys(data.draw(st.permutations(pool))))
    plain, fast = both_paths(getattr(H, f"project_ortho_{twin}"), n, x, z, oc, distinct)
    assert_same_bits(fast, plain)
    vectors = data.draw(st.lists(combination(pool, twin), max_size=4))
    words = [w for w, _ in vectors]
    coeffs = [c + [twin_value(twin, 1.0)] * max(0, len(w) - len(c)) for w, c in vectors]
    (hp, sp), (hf, sf) = both_paths(getattr(H, f"project_nonortho_{twin}"), n, x, z, oc, words, coeffs)
    assert_same_bits(hf, hp)
    assert_same_bits(sf, sp)
    if n <= 5:
        op = pauli_op_from_parts(n, x, z)
        m = getattr(QubitPauliArray, f"lincomb_project_into_ortho_subspace_{twin}")(
            op, vec(twin, oc), states(n, state_rows(n, distinct))
        )
        assert_same_bits(list(m.ravel()), plain)
        arrays = [states(n, state_rows(n, w)) for w in words]
        maps = [Map() for _ in words]
        for arr, mp in zip(arrays, maps):
            arr.refresh_map(mp)
        h, s = getattr(QubitPauliArray, f"lincomb_project_into_nonortho_subspace_{twin}")(
            op, vec(twin, oc), arrays, maps, [vec(twin, c) for c in coeffs]
        )
        assert_same_bits(list(h.ravel()), hp)
        assert_same_bits(list(s.ravel()), sp)


@pytest.mark.parametrize(
    "call",
    [
        lambda path: H.pauli_mat_elem_real(1, [1], [0], [1.0], [0], [1.0], [1], [1.0], path),
        lambda path: H.project_ortho_real(1, [1], [0], [1.0], [0, 1], path),
        lambda path: ApplyHooks.pauli_real(1, [1], [0], [1.0], [0], [1.0], [], [], path),
    ],
    ids=["mat_elem", "projection", "apply"],
)
def test_hooks_name_their_path_alike(call):
    # One parser: the three names reach the same result, and any other name is refused rather
    # than taken as the module's own choice.
    results = [call(path) for path in ("auto", "plain", "fast")]
    assert results[0] == results[1] == results[2]
    assert "path must be" in aborted(lambda: call("Fast"))


def test_unconnected_entries_keep_the_signed_zeros_of_the_loop():
    # X on qubit 0 with a real coefficient: the complex instance mirrors, so each entry above the
    # diagonal is the conjugate of the one below: 2-0i over 2+0i, +0-0i over the unconnected +0+0i.
    m, plain = (H.project_ortho_complex(2, [1], [0], [2 + 0j], [0b00, 0b01, 0b10], p) for p in ("fast", "plain"))
    assert_same_bits(m, plain)
    expected = {1: complex(2, -0.0), 3: 2 + 0j, 2: complex(0, -0.0), 6: 0j}
    assert {i: bits(m[i]) for i in expected} == {i: bits(v) for i, v in expected.items()}


# ---- larger inputs: the bit-set order and the hashed index --------------------------------------


@pytest.mark.parametrize(
    "kind, n, n_state, dense, n_term, kets",
    [
        ("pauli", 12, 4096, True, 150, "repeated"),
        ("pauli", 20, 1500, False, 150, "repeated"),
        ("normal", 12, 4096, True, 150, "repeated"),
        ("normal", 20, 1500, False, 150, "repeated"),
        # No ket repeats: positions found without a chain to follow.
        ("pauli", 12, 4096, True, 150, "distinct"),
        # Every state of the register in order: the position is the state's word.
        ("pauli", 12, 4096, True, 150, "in order"),
        ("normal", 12, 4096, True, 150, "in order"),
        # A few tens of kets per bra among thousands: the bit set read through its words' bits.
        ("pauli", 12, 4096, True, 24, "distinct"),
        ("normal", 12, 4096, True, 24, "repeated"),
    ],
)
def test_paths_agree_on_many_states_and_terms(kind, n, n_state, dense, n_term, kets):
    rng = np.random.default_rng(5)
    words = (np.arange(n_state) if dense else rng.choice(1 << n, n_state, replace=False)).astype(np.uint64)
    if kets != "in order":
        words = rng.permutation(np.concatenate([words, words[:50]] if kets == "repeated" else [words]))
    words = words.tolist()
    coeffs = (rng.standard_normal(len(words)) + 1j * rng.standard_normal(len(words))).tolist()
    half = n_term // 2
    a = rng.integers(0, 1 << n, n_term).tolist()
    # Half the flip words connect states that are there; some terms share a flip word.
    a[:half] = [words[i] ^ words[j] for i, j in rng.integers(0, len(words), (half, 2))]
    a[half : half + n_term // 10] = a[: n_term // 10]
    b = rng.integers(0, 1 << n, n_term).tolist()
    if kind == "normal":
        # Annihilate modes the states hold, so that components act on them at all.
        b = [
            words[i] & (w & int(m))
            for i, w, m in zip(rng.integers(0, len(words), n_term), b, rng.integers(0, 1 << n, n_term))
        ]
        a = [f ^ w for f, w in zip(a, b)]
    oc = (rng.standard_normal(n_term) + 1j * rng.standard_normal(n_term)).tolist()
    for twin in ("real", "complex"):
        cs = coeffs if twin == "complex" else [c.real for c in coeffs]
        ocs = oc if twin == "complex" else [c.real for c in oc]
        hook = getattr(H, f"{kind}_mat_elem_{twin}")
        plain, fast = both_paths(hook, n, a, b, ocs, words, cs, words, cs)
        assert_same_bits(fast, plain)
        assert plain != 0


# ---- where the loop must be kept -----------------------------------------------------------------

# (name, twin, bra coefficients, ket coefficients) of bra and ket on the states 00 and 01, which
# the operator (X on qubit 1, or a+_1) takes to states that are not there: every pair is
# unconnected and adds 0 * (b k), and the walk would find nothing to add.
KEPT = [
    ("infinite ket coefficient", "real", [1.0, 1.0], [INF, 1.0]),
    ("NaN bra coefficient", "real", [NAN, 1.0], [1.0, 1.0]),
    ("finite product overflows", "real", [1e200, 1.0], [1.0, 1e200]),
    ("infinite imaginary part", "complex", [1 + 0j, 1 + 0j], [complex(0, INF), 1 + 0j]),
    ("NaN real part", "complex", [1 + 0j, complex(NAN, 1)], [1 + 0j, 1 + 0j]),
    ("finite complex product overflows", "complex", [1e154 + 1e154j, 1 + 0j], [1 + 0j, 1e154 - 1e154j]),
]


@pytest.mark.parametrize("kind", ["pauli", "normal"])
@pytest.mark.parametrize("name, twin, bc, kc", KEPT, ids=[k[0] for k in KEPT])
def test_the_loop_is_kept_where_an_unconnected_pair_adds_nan(kind, name, twin, bc, kc):
    # X1 as X and Z words (2, 0), a+_1 as creation and annihilation words (2, 0).
    a, b = [2], [0]
    oc = [twin_value(twin, 1.0)]
    hook = getattr(H, f"{kind}_mat_elem_{twin}")
    plain, fast = both_paths(hook, 2, a, b, oc, [0, 1], bc, [0, 1], kc)
    assert_same_bits(fast, plain)
    assert any(math.isnan(p) for p in ((plain.real, plain.imag) if twin == "complex" else (plain,)))
    if twin == "complex":
        # The projection sums each pair of vectors the same way.
        (hp, _), (hf, _) = both_paths(H.project_nonortho_complex, 2, a, b, oc, [[0, 1], [0, 1]], [bc, kc])
        assert_same_bits(hf, hp)


def test_products_near_the_largest_double_that_stay_finite_take_the_walk():
    # 1e154 * 1e154 is below the largest double but above half of it: each product is formed
    # and found finite, so the walk is taken, and it must still give the loop's bits.
    bc, kc = [1e154 + 0j, 0.5 + 0j], [0.5 + 0j, 1e154 + 0j]
    plain, fast = both_paths(H.pauli_mat_elem_complex, 1, [0], [1], [1 + 0j], [0, 1], bc, [0, 1], kc)
    assert_same_bits(fast, plain)
    assert math.isfinite(plain.real) and math.isfinite(plain.imag)
