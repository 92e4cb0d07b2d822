"""Operators applied to states find each image's place in the output either through the output's
map or through a dense table of the register's basis states. Both must leave the same output to
the bit (terms, their order, signed zeros) and a map in step with it, and the module's own
apply_to_state_* must agree with both. Operators and states come from small pools, so images merge
and cancel; coefficients are dyadic with both zeros, so every sum is exact."""

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from _tolvane import FermionStateArray, Map, Modes, NormalFermionOperatorArray
from _tolvane_testing import ApplyHooks
from pauli_oracle import complex_vec, number, pauli_array, real_vec, states

BOUNDED = settings(max_examples=150, deadline=None)
PARTS = [-2.0, -1.0, -0.5, -0.0, 0.0, 0.5, 1.0, 3.0]
KINDS = {
    # hook, whether coefficients are real, whether the output is real
    "pauli": (ApplyHooks.pauli, False, False),
    "pauli_real": (ApplyHooks.pauli_real, True, False),
    "fermion": (ApplyHooks.fermion, False, False),
    "fermion_real": (ApplyHooks.fermion_real, True, True),
}


def coeff(real):
    part = st.sampled_from(PARTS)
    return part if real else st.builds(complex, part, part)


def words(n):
    return st.integers(0, (1 << n) - 1)


@st.composite
def case(draw, n_max=7):
    kind = draw(st.sampled_from(list(KINDS)))
    _, real, real_out = KINDS[kind]
    n = draw(st.integers(0, n_max))
    pool = draw(st.lists(st.tuples(words(n), words(n)), min_size=1, max_size=3))
    ops = draw(st.lists(st.sampled_from(pool), max_size=6))
    kets = draw(st.lists(words(n), min_size=1, max_size=4))
    state = draw(st.lists(st.sampled_from(kets), max_size=8))
    # The output holds some states already, each once (a zero coefficient too).
    held = draw(st.lists(words(n), unique=True, max_size=5))
    return {
        "kind": kind,
        "n": n,
        "a": [a for a, _ in ops],
        "b": [b for _, b in ops],
        "coeffs": [draw(coeff(real)) for _ in ops],
        "states": state,
        "state_coeffs": [draw(coeff(real)) for _ in state],
        "out_states": held,
        "out_coeffs": [draw(coeff(real_out)) for _ in held],
    }


def run(c, path):
    hook = KINDS[c["kind"]][0]
    args = [c[k] for k in ("n", "a", "b", "coeffs", "states", "state_coeffs", "out_states", "out_coeffs")]
    got_words, got_coeffs, in_step = hook(*args, path)
    assert in_step, f"map out of step after the {path} path"
    return got_words, bits_of(got_coeffs, KINDS[c["kind"]][2])


def bits_of(coeffs, real):
    """The coefficients' bytes: equal exactly when every part is the same double, sign of zero too."""
    return np.asarray(list(coeffs), dtype=float if real else complex).tobytes()


@BOUNDED
@given(case())
def test_dense_and_hashed_paths_agree_to_the_bit(c):
    plain = run(c, "plain")
    assert run(c, "fast") == plain
    assert run(c, "auto") == plain


# ---- the module's methods against the paths ----------------------------------------------------


def pauli_letters(n, x, z):
    return "".join("IXZY"[((x >> j) & 1) | (((z >> j) & 1) << 1)] for j in range(n))


def rows(n, ws):
    return [[bool((w >> j) & 1) for j in range(n)] for w in ws]


def modes_of(n, w):
    return {j for j in range(n) if (w >> j) & 1}


def word_of(bits):
    return number(bits)


def public_pauli(c, twin):
    n = c["n"]
    vec = real_vec if twin == "real" else complex_vec
    op = pauli_array(n, [pauli_letters(n, x, z) for x, z in zip(c["a"], c["b"])])
    out, m = states(n, rows(n, c["out_states"])), Map()
    out.refresh_map(m)
    oc = complex_vec(c["out_coeffs"])
    getattr(op, f"apply_to_state_{twin}")(
        vec(c["coeffs"]), states(n, rows(n, c["states"])), vec(c["state_coeffs"]), out, m, oc
    )
    return out, m, list(oc), False


def fermion_states(n, ws):
    s = FermionStateArray(Modes.from_count(n))
    s.resize(len(ws))
    for i, w in enumerate(ws):
        s.cmpnt_set_from_set(i, modes_of(n, w))
    return s


def public_fermion(c, twin):
    n = c["n"]
    vec = real_vec if twin == "real" else complex_vec
    op = NormalFermionOperatorArray(Modes.from_count(n))
    op.resize(len(c["a"]))
    for i, (cre, ann) in enumerate(zip(c["a"], c["b"])):
        op.cmpnt_set_from_sets(i, modes_of(n, cre), modes_of(n, ann))
    out, m = fermion_states(n, c["out_states"]), Map()
    out.refresh_map(m)
    oc = vec(c["out_coeffs"])
    getattr(NormalFermionOperatorArray, f"apply_to_state_{twin}")(
        op, vec(c["coeffs"]), fermion_states(n, c["states"]), vec(c["state_coeffs"]), out, m, oc
    )
    return out, m, list(oc), twin == "real"


@BOUNDED
@given(case())
def test_the_module_methods_agree_with_both_paths_and_keep_the_map_in_step(c):
    kind = c["kind"]
    public = public_pauli if kind.startswith("pauli") else public_fermion
    out, m, oc, real_out = public(c, "real" if kind.endswith("_real") else "complex")
    got = ([word_of(out.cmpnt_get_list(i)) for i in range(len(out))], bits_of(oc, real_out))
    assert got == run(c, "plain") == run(c, "fast")
    assert len(m) == len(out) and all(out.mapped_lookup(m, out, i) == i for i in range(len(out)))


# ---- outputs the dense table cannot stand in for, and registers it does not reach ----------------


@pytest.mark.parametrize(
    "n, out_states, out_coeffs",
    [
        # A state held twice: the map finds the first, and so must the fast path.
        (3, [5, 2, 5], [1.0, 2.0, 4.0]),
        # Registers past the table's reach take the map whatever is asked.
        (40, [1 << 39, 3], [1.0, -1.0]),
        (64, [(1 << 64) - 1], [0.5]),
    ],
)
@pytest.mark.parametrize("kind", list(KINDS))
def test_outputs_and_registers_the_table_cannot_serve(kind, n, out_states, out_coeffs):
    top = 1 << (n - 1)
    c = {
        "kind": kind,
        "n": n,
        "a": [top | 1, 0, top | 1],
        "b": [0, 1, 0],
        "coeffs": [1.0, 2.0, -1.0] if KINDS[kind][1] else [1 + 1j, -0.0, -1 - 1j],
        "states": [0, top, 5 % (1 << n), 0],
        "state_coeffs": [1.0, 0.5, -2.0, 3.0],
        "out_states": out_states,
        "out_coeffs": out_coeffs if KINDS[kind][2] else [complex(x) for x in out_coeffs],
    }
    if KINDS[kind][1]:
        c["state_coeffs"] = [float(x) for x in c["state_coeffs"]]
    plain = run(c, "plain")
    assert run(c, "fast") == plain == run(c, "auto")


def test_a_dense_state_cancels_into_an_output_that_held_its_negation():
    """Every image of a full basis cancels a term the output held: the output ends empty, with an
    empty map, on both paths."""
    n = 6
    x, z = 0b101, 0b011
    sign = {0: 1, 1: 1j, 2: -1, 3: -1j}
    ys = bin(x & z).count("1")
    image = {}
    for s in range(1 << n):
        e = (ys + 2 * bin(z & s).count("1")) % 4
        image[s ^ x] = -(sign[e] * (s + 1))
    c = {
        "kind": "pauli",
        "n": n,
        "a": [x],
        "b": [z],
        "coeffs": [1 + 0j],
        "states": list(range(1 << n)),
        "state_coeffs": [complex(s + 1) for s in range(1 << n)],
        "out_states": list(image),
        "out_coeffs": list(image.values()),
    }
    for path in ("plain", "fast", "auto"):
        assert run(c, path) == ([], b"")
