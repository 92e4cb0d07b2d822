"""FermionStateArray: occupation-number basis states built from text, set and read mode by mode,
converted to and from dense vectors, and inner products. The state methods are those of
QubitStateArray over another register (test_qubit_state_array.py covers them on wide registers);
here the class's own surface and where the fermion side differs: the `Modes` register, whose kind
takes part in equality, and the `Mode` error of dense vectors."""

import inspect
import math
import random

import numpy as np
import pytest

from _tolvane import (
    BinarySprings,
    ComplexVec,
    FermionStateArray,
    Map,
    Modes,
    Qubits,
    QubitStateArray,
    RealVec,
)
from fermion_oracle import basis_state
from pauli_oracle import aborted, complex_vec, element_error, raises_unchanged, real_vec, state_text

DIFFERENT_SPACES = "^Qubits-based objects are based on different qubit spaces.$"


def bit_error(index, n):
    return f"Bit index {index} is out-of-bounds for bit matrix with {n} bit{'' if n == 1 else 's'} per row."


def mode_error(n):
    return f"Mode index {n} is out-of-bounds for component list with 64 modes per component."


def occupations(modes, rows):
    """An array on `modes` (a register or a count) holding the basis states `rows` (lists of bools)."""
    if isinstance(modes, int):
        modes = Modes.from_count(modes)
    if not rows:
        return FermionStateArray(modes)
    return FermionStateArray(modes, BinarySprings(", ".join(state_text(r) for r in rows)))


def rows_of(a):
    return [a.cmpnt_get_list(i) for i in range(len(a))]


# ---- class, signatures and docs --------------------------------------------------------------------------

DOCS = {
    "cmpnt_clear": ("($self, i)", "Set the indexed component to the vacuum state string."),
    "cmpnt_set_bit": ("($self, i_cmpnt, i_mode, bit)", "Set the occupation on a single mode."),
    "cmpnt_get_bit": ("($self, i_cmpnt, i_mode)", "Get the occupation on a single mode."),
    "cmpnt_set_from_list": (
        "($self, i, bits)",
        "Set the indexed component to the given sequence of occupation flags.",
    ),
    "cmpnt_set_from_set": ("($self, i, bits)", "Set the indexed component from the set of occupied mode indices."),
    "cmpnt_set_from_spring": ("($self, i, src, i_src)", "Set the indexed component with the indexed parsed spring."),
    "cmpnt_get_list": ("($self, i)", "Get the indexed component as a list of occupation flags."),
    "cmpnt_get_set": ("($self, i)", "Get the indexed component as a set of occupied mode indices."),
    "cmpnt_copy_internal": ("($self, i_dst, i_src)", "Copy a component within `self`."),
    "cmpnt_copy_external": ("($self, i_dst, src, i_src)", "Copy a component from another array."),
    "cmpnt_equal": ("($self, i_lhs, rhs, i_rhs)", "Return whether the two referenced components are equal."),
    "cmpnt_count": ("($self, i, bit)", "Get the number of occurrences of `bit` in the indexed component."),
    "cmpnt_to_string": ("($self, i)", "Get the string representation of the indexed component."),
    "to_dense_real": ("($self, coeffs, big_endian)", "Convert to a real dense vector."),
    "to_dense_complex": ("($self, coeffs, big_endian)", "Convert to a complex dense vector."),
    "from_dense_real": ("($self, map, coeffs, source, big_endian)", "Convert from a real dense vector."),
    "from_dense_complex": ("($self, map, coeffs, source, big_endian)", "Convert from a complex dense vector."),
    "vdot_real": ("($self, map, coeffs, rhs_cmpnts, rhs_coeffs)", "Compute the real inner product."),
    "vdot_complex": ("($self, map, coeffs, rhs_cmpnts, rhs_coeffs)", "Compute the complex inner product."),
}


@pytest.mark.parametrize("name", DOCS)
def test_signature_and_doc(name):
    sig, desc = DOCS[name]
    method = getattr(FermionStateArray, name)
    assert method.__text_signature__ == sig
    assert method.__doc__ == desc


def test_class_surface_and_module_place():
    import _tolvane

    assert str(inspect.signature(FermionStateArray)) == "(modes=None, springs=None)"
    assert FermionStateArray.__doc__ == "A list of fermionic occupation-number basis state strings."
    assert FermionStateArray.modes.__doc__ == "Get the mode space on which this array is based."
    # The qubit state array's register methods have no fermion counterpart, nor do copies.
    for name in ("relabel", "standardize", "cmpnt_pauli_string_imul", "qubits", "__copy__", "__deepcopy__"):
        assert not hasattr(FermionStateArray, name)
    names = _tolvane.__all__
    assert names.index("FermionStateArray") == names.index("FermionSprings") + 1


# ---- construction ----------------------------------------------------------------------------------------

CONSTRUCTED = [
    # (modes, springs text, register, rows as digit strings)
    (None, None, Modes.from_count(0), []),
    (None, "[0, 1, 1]", Modes.from_count(3), ["011"]),
    (None, "[], [0, 0]", Modes.from_count(2), ["00", "00"]),
    (Modes.from_count(2), "[1]", Modes.from_count(2), ["10"]),
    (Modes.from_pair_count_spin_major(2), "[1, 0, 1], [0, 0, 0, 1]", Modes.from_pair_count_spin_major(2),
     ["1010", "0001"]),
    (Modes.from_pair_count_spin_minor(1), None, Modes.from_pair_count_spin_minor(1), []),
]


@pytest.mark.parametrize("modes, text, register, rows", CONSTRUCTED)
def test_constructor(modes, text, register, rows):
    springs = BinarySprings(text) if text is not None else None
    for a in (FermionStateArray(modes, springs), FermionStateArray(springs=springs, modes=modes)):
        assert type(a) is FermionStateArray and a.modes == register
        assert ["".join("1" if b else "0" for b in r) for r in rows_of(a)] == rows


def test_constructor_refusals_and_the_widest_default_register():
    with pytest.raises(IndexError, match=f"^{bit_error(4, 4)}$"):
        FermionStateArray(Modes.from_pair_count_spin_minor(2), BinarySprings("[1], [0, 0, 0, 0, 1]"))
    with pytest.raises(IndexError, match=f"^{bit_error(0, 0)}$"):
        FermionStateArray(Modes.from_count(0), BinarySprings("[1]"))
    for args, name in [((Qubits.from_count(3), None), "modes"), ((None, "[1]"), "springs")]:
        with pytest.raises(TypeError, match=f"^argument '{name}': "):
            FermionStateArray(*args)
    wide = FermionStateArray(springs=BinarySprings("[" + ", ".join(["0"] * 65535 + ["1"]) + "]"))
    assert wide.modes == Modes.from_count(65536) and wide.cmpnt_get_set(0) == {65535}


def test_subclass_instances():
    class Mine(FermionStateArray):
        pass

    m = Mine(Modes.from_count(2), BinarySprings("[1, 0]"))
    assert type(m) is Mine and m.modes == Modes.from_count(2)
    assert occupations(2, [[True, False]]).cmpnt_equal(0, m, 0)
    m.cmpnt_copy_external(0, occupations(2, [[False, True]]), 0)
    assert m.cmpnt_get_set(0) == {1}
    assert type(m.cmpnts_clone(None)) is FermionStateArray


# ---- single states ---------------------------------------------------------------------------------------


def test_pair_registers_count_every_mode():
    a = occupations(Modes.from_pair_count_spin_major(2), [[False] * 4])
    a.cmpnt_set_bit(0, 3, True)
    a.cmpnt_set_bit(0, -4, True)
    assert a.cmpnt_get_list(0) == [True, False, False, True]
    assert a.cmpnt_get_bit(0, 3) is True and a.cmpnt_count(0, False) == 2
    assert a.cmpnt_to_string(0) == "[1, 0, 0, 1]"
    for call in (lambda: a.cmpnt_set_bit(0, 4, True), lambda: a.cmpnt_get_bit(0, 4)):
        with pytest.raises(IndexError, match=f"^{element_error(4, 4)}$"):
            call()


@pytest.mark.parametrize("n", [0, 1, 5, 64, 65, 130])
def test_states_round_trip_through_list_set_text_and_springs(n):
    rng = random.Random(n)
    rows = [[rng.random() < 0.5 for _ in range(n)] for _ in range(3)] + [[True] * n]
    a = occupations(n, rows)
    b = occupations(n, [[True] * n] * 4)
    b.cmpnt_set_from_list(0, rows[0])
    b.cmpnt_set_from_set(1, {j for j, x in enumerate(rows[1]) if x})
    b.cmpnt_set_from_spring(2, BinarySprings(", ".join(a.cmpnt_to_string(i) for i in range(4))), 2)
    b.cmpnt_clear(3)
    assert rows_of(b) == rows[:3] + [[False] * n]
    for i, r in enumerate(rows):
        assert a.cmpnt_get_set(i) == {j for j, x in enumerate(r) if x}
        assert a.cmpnt_count(i, True) == sum(r) and a.cmpnt_count(i, False) == n - sum(r)
    # Empty inputs clear a state, on a register of no modes too.
    b.cmpnt_set_from_list(0, [])
    b.cmpnt_set_from_set(1, frozenset())
    assert b.cmpnt_get_list(0) == b.cmpnt_get_list(1) == [False] * n


def test_setters_refuse_before_changing():
    a = occupations(3, [[True, False, True]])
    failures = [
        (lambda: a.cmpnt_set_from_list(0, [False] * 4), IndexError, bit_error(3, 3)),
        (lambda: a.cmpnt_set_from_set(0, {0, 5}), IndexError, bit_error(5, 3)),
        (lambda: a.cmpnt_set_from_list(0, [True, 1]), TypeError, "argument 'bits': "),
        (lambda: a.cmpnt_set_bit(0, 0, 0), TypeError, "argument 'bit': "),
        # Positions that fit before one that does not, and a string index past the strings: the
        # state stays as it was.
        (lambda: a.cmpnt_set_from_spring(0, BinarySprings("[0, 1, 0, 1]"), 0), IndexError, bit_error(3, 3)),
        (lambda: a.cmpnt_set_from_spring(0, BinarySprings("[0]"), 1), IndexError,
         "String index 1 is out-of-bounds for string list with 1 string."),
        (lambda: a.cmpnt_set_from_spring(0, BinarySprings("[0]"), -1), OverflowError, None),
        (lambda: a.cmpnt_clear(1), IndexError, element_error(1, 1)),
    ]
    raises_unchanged(failures, lambda: a.cmpnt_get_list(0), [True, False, True])


def test_registers_of_another_kind_are_other_spaces():
    four = occupations(4, [[True, False, True, False]])
    pairs = occupations(Modes.from_pair_count_spin_major(2), [[True, False, True, False]])
    with pytest.raises(ValueError, match=DIFFERENT_SPACES):
        pairs.cmpnt_copy_external(9, four, 9)  # before the indices
    assert pairs.cmpnt_equal(0, four, 0) is False and four.cmpnt_equal(0, four, 0) is True
    assert pairs != four and pairs == occupations(Modes.from_pair_count_spin_major(2), [[True, False, True]])
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        four.cmpnt_copy_external(0, four, 0)
    # A qubit state array is another class.
    with pytest.raises(TypeError, match="^argument 'src': "):
        four.cmpnt_copy_external(0, QubitStateArray(Qubits.from_count(4), BinarySprings("[1]")), 0)


# ---- dense vectors ---------------------------------------------------------------------------------------


@pytest.mark.parametrize("n", [0, 1, 2, 4])
@pytest.mark.parametrize("big_endian", [False, True])
def test_dense_against_the_occupation_basis(n, big_endian):
    rng = random.Random(10 * n + big_endian)
    picks = [tuple(j for j in range(n) if rng.random() < 0.5) for _ in range(5)]
    values = [complex(rng.choice([1.5, -2.0, 0.0]), rng.choice([0.0, 0.5])) for _ in picks]
    want = np.zeros(2**n, dtype=complex)
    for modes, v in zip(picks, values):
        vec = basis_state(n, modes if not big_endian else [n - 1 - j for j in modes])
        want[vec == 1] = v  # a later equal state replaces the earlier one
    a = occupations(n, [[j in m for j in range(n)] for m in picks])
    assert np.array_equal(a.to_dense_complex(complex_vec(values), big_endian), want)
    assert np.array_equal(a.to_dense_real(real_vec([v.real for v in values]), big_endian), want.real)
    b, m, c = occupations(n, [[True] * n]), Map(), ComplexVec()
    b.from_dense_complex(m, c, list(want), big_endian)
    assert len(m) == len(b) == len(c) == np.count_nonzero(want)
    assert np.array_equal(b.to_dense_complex(c, big_endian), want)


def test_dense_worked_examples():
    none = occupations(0, [[]])
    assert none.to_dense_real(real_vec([3.0]), False) == none.to_dense_real(real_vec([3.0]), True) == [3.0]
    a, m, c = occupations(1, []), Map(), ComplexVec()
    a.from_dense_complex(m, c, [0j, 1j], False)
    assert rows_of(a) == [[True]] and c.to_array() == [1j] and len(m) == 1
    r, rm, rc = occupations(Modes.from_pair_count_spin_minor(1), []), Map(), RealVec()
    r.from_dense_real(rm, rc, [0.0, 0.0, 0.0, -1.0, 5.0], True)  # values past 2^m are not read
    assert rows_of(r) == [[True, True]] and rc.to_array() == [-1.0]


def test_dense_refusals():
    for n in (64, 65, 130):
        wide = occupations(n, [[True] * n])
        with pytest.raises(IndexError, match=f"^{mode_error(n)}$"):
            wide.to_dense_real(real_vec([1.0]), False)
        with pytest.raises(IndexError, match=f"^{mode_error(n)}$"):
            wide.to_dense_complex(complex_vec([1]), True)
    with pytest.raises(MemoryError):
        occupations(63, [[True] * 63]).to_dense_complex(complex_vec([1]), False)
    assert "shorter" in aborted(lambda: occupations(2, [[True, True]] * 2).to_dense_real(real_vec([1.0]), False))


@pytest.mark.parametrize("n", [64, 65])
def test_big_endian_numbers_stop_at_64_modes(n):
    source = [0.0, 2.0, 0.0, -1.0]
    a, m, c = occupations(n, []), Map(), RealVec()
    a.from_dense_real(m, c, source, False)
    assert [a.cmpnt_get_set(i) for i in range(len(a))] == [{0}, {0, 1}]
    if n == 64:
        a.from_dense_real(m, c, source, True)
        assert [a.cmpnt_get_set(i) for i in range(len(a))] == [{63}, {62, 63}]
    else:
        # Refused before anything is cleared.
        with pytest.raises(IndexError, match=f"^{mode_error(n)}$"):
            a.from_dense_real(m, c, source, True)
        assert len(a) == len(m) == 2 and c.to_array() == [2.0, -1.0]


# ---- inner products --------------------------------------------------------------------------------------


def test_vdot_against_numpy():
    rng = random.Random(7)
    n = 3
    for _ in range(6):
        left = np.array([complex(rng.choice([0, 1, -2]), rng.choice([0, 0.5])) for _ in range(2**n)])
        lhs, lm, lc = occupations(n, []), Map(), ComplexVec()
        lhs.from_dense_complex(lm, lc, list(left), False)
        picks = [rng.randrange(2**n) for _ in range(rng.randrange(0, 6))]
        rvals = [complex(rng.uniform(-1, 1), rng.uniform(-1, 1)) for _ in picks]
        right = np.zeros(2**n, dtype=complex)
        for k, v in zip(picks, rvals):
            right[k] += v
        rhs = occupations(n, [[bool((k >> j) & 1) for j in range(n)] for k in picks])
        got = lhs.vdot_complex(lm, lc, rhs, complex_vec(rvals))
        assert type(got) is complex and np.isclose(got, np.vdot(left, right), rtol=0, atol=1e-12)
        real = lhs.vdot_real(lm, real_vec([v.real for v in lc.to_array()]), rhs, real_vec([v.real for v in rvals]))
        assert type(real) is float and np.isclose(real, np.dot(left.real, right.real), rtol=0, atol=1e-12)


def test_vdot_edge_cases():
    a, m, c = occupations(2, []), Map(), RealVec()
    a.from_dense_real(m, c, [0.0, 1.0, 2.0], False)
    empty = occupations(2, [])
    r = a.vdot_real(m, c, empty, RealVec())
    assert r == 0.0 and math.copysign(1.0, r) == -1.0
    assert a.vdot_complex(m, complex_vec([1, 1]), empty, ComplexVec()) == 0j
    # No register test: a pair register of as many modes matches word for word.
    pairs = occupations(Modes.from_pair_count_spin_major(1), [[False, True]])
    assert a.vdot_real(m, c, pairs, real_vec([3.0])) == 6.0
    with pytest.raises(ValueError, match="^Map is not in step with the component array.$"):
        a.vdot_real(Map(), c, a, c)
