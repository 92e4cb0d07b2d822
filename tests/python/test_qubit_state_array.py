"""QubitStateArray: basis states built from text, set and read position by position, acted on by
Pauli strings, converted to and from dense vectors, and inner products. Dense NumPy vectors and
matrices are the oracle (pauli_oracle.py): basis state b is the unit vector numbered sum b_j 2^j
(little-endian) or sum b_j 2^(n-1-j) (big-endian)."""

import inspect
import math
import random

import numpy as np
import pytest

from _tolvane import (
    BinarySprings,
    ComplexSign,
    ComplexVec,
    Map,
    PauliSprings,
    QubitPauliArray,
    QubitStateArray,
    Qubits,
    RealVec,
)
from pauli_oracle import (
    PHASE_TEXT,
    SIZES,
    aborted,
    apply_to_bits,
    check_signature_and_doc,
    complex_vec,
    dense,
    element_error,
    number,
    pauli_array,
    random_bits,
    random_letters,
    raises_unchanged,
    real_vec,
    state_text,
    states,
)

U64_MAX = 2**64 - 1


def bit_error(index, n):
    return f"Bit index {index} is out-of-bounds for bit matrix with {n} bit{'' if n == 1 else 's'} per row."


def rows_of(a):
    return [a.cmpnt_get_list(i) for i in range(len(a))]


def unit(n, k):
    v = np.zeros(2**n, dtype=complex)
    v[k] = 1
    return v


# ---- class, signatures and docs ------------------------------------------------------------------------


DOCS = {
    "relabel": ("($self, qubits)", "Redefine the virtual register on which `self` is based."),
    "standardize": (
        "($self, n_qubit)",
        "Physically reorder contents so that the qubits on which `self` is based are a simple count from 0 "
        "in the standard register.",
    ),
    "cmpnt_clear": ("($self, i)", ""),
    "cmpnt_set_bit": ("($self, i_cmpnt, i_qubit, bit)", ""),
    "cmpnt_get_bit": ("($self, i_cmpnt, i_qubit)", ""),
    "cmpnt_set_from_list": (
        "($self, i, bits)",
        "Set the indexed cmpnt to the given sequence of bools.\n"
        "Errors if length of `bits` is greater than the number of qubits,\n"
        "and pads the upper indices with 0 in the case that the length of `bits` is smaller.",
    ),
    "cmpnt_set_from_set": ("($self, i, bits)", ""),
    "cmpnt_set_from_spring": ("($self, i, src, i_src)", "Set the indexed cmpnt with the indexed spring."),
    "cmpnt_get_list": ("($self, i)", "Get the indexed cmpnt as a list of bits."),
    "cmpnt_get_set": ("($self, i)", ""),
    "cmpnt_copy_internal": (
        "($self, i_dst, i_src)",
        "Perform a copy from the `i_src` cmpnt into the `i_dst` cmpnt of `self`.",
    ),
    "cmpnt_copy_external": (
        "($self, i_dst, src, i_src)",
        "Perform a copy from the `i_src` cmpnt of `src` into the `i_dst` cmpnt of `self`.",
    ),
    "cmpnt_equal": ("($self, i_lhs, rhs, i_rhs)", "Return whether the two referenced cmpnts are equal."),
    "cmpnt_count": ("($self, i, bit)", "Get the number of occurrences of `bit` in the indexed cmpnt."),
    "cmpnt_to_string": ("($self, i)", "Get the string representation of the indexed cmpnt."),
    "cmpnt_pauli_string_imul": (
        "($self, index, paulis, i_pauli)",
        "Multiply in-place by a Pauli string and return the associated ComplexSign phase.",
    ),
    "to_dense_real": ("($self, coeffs, big_endian)", "Convert to a real dense vector"),
    "to_dense_complex": ("($self, coeffs, big_endian)", "Convert to a complex dense vector"),
    "from_dense_real": ("($self, map, coeffs, source, big_endian)", "Convert from a real dense vector"),
    "from_dense_complex": ("($self, map, coeffs, source, big_endian)", "Convert from a complex dense vector"),
    "vdot_real": ("($self, map, coeffs, rhs_cmpnts, rhs_coeffs)", "Compute the inner product"),
    "vdot_complex": ("($self, map, coeffs, rhs_cmpnts, rhs_coeffs)", "Compute the inner product"),
}


@pytest.mark.parametrize("name", DOCS)
def test_signature_and_doc(name):
    # A method without a description carries its signature alone.
    check_signature_and_doc(getattr(QubitStateArray, name), *DOCS[name])


def test_class_doc_getter_and_module_place():
    import _tolvane

    assert str(inspect.signature(QubitStateArray)) == "(qubits=None, springs=None)"
    assert QubitStateArray.__doc__ == "A list of computational basis state strings"
    assert QubitStateArray.qubits.__doc__ == "Get the qubit space on which this term is based."
    names = _tolvane.__all__
    assert names.index("QubitStateArray") == names.index("QubitPauliArray") + 1


# ---- construction ---------------------------------------------------------------------------------------


CONSTRUCTED = [
    # (qubits, springs text, register, rows as digit strings)
    (None, None, Qubits.from_count(0), []),
    (None, "[0, 0, 0]", Qubits.from_count(3), ["000"]),
    (None, "[0, 1], [1, 1]", Qubits.from_count(2), ["01", "11"]),
    (None, "[], []", Qubits.from_count(0), ["", ""]),
    (Qubits.from_count(2), "[1, 1, 0]", Qubits.from_count(2), ["11"]),
    (Qubits.from_inds([7, 2, 5]), "[1], [0, 0, 1]", Qubits.from_inds([7, 2, 5]), ["100", "001"]),
    (Qubits.from_count(4), None, Qubits.from_count(4), []),
]


@pytest.mark.parametrize("qubits, text, register, rows", CONSTRUCTED)
def test_constructor(qubits, text, register, rows):
    springs = BinarySprings(text) if text is not None else None
    for a in (QubitStateArray(qubits, springs), QubitStateArray(springs=springs, qubits=qubits)):
        assert type(a) is QubitStateArray and a.qubits == register
        assert ["".join("1" if b else "0" for b in r) for r in rows_of(a)] == rows


def test_constructor_refusals_and_the_widest_default_register():
    with pytest.raises(IndexError, match=f"^{bit_error(2, 2)}$"):
        QubitStateArray(Qubits.from_count(2), BinarySprings("[0, 0, 1]"))
    with pytest.raises(IndexError, match=f"^{bit_error(0, 0)}$"):
        QubitStateArray(Qubits.from_count(0), BinarySprings("[1]"))
    for args, name in [((3, None), "qubits"), ((None, "[1]"), "springs")]:
        with pytest.raises(TypeError, match=f"^argument '{name}': "):
            QubitStateArray(*args)
    wide = QubitStateArray(springs=BinarySprings("[" + ", ".join(["0"] * 65535 + ["1"]) + "]"))
    assert wide.qubits == Qubits.from_count(65536) and wide.cmpnt_get_set(0) == {65535}


def test_subclass_instances():
    class Mine(QubitStateArray):
        pass

    m = Mine(Qubits.from_count(2), BinarySprings("[1, 0]"))
    p = pauli_array(2, ["XI"])
    assert type(m) is Mine
    assert m.cmpnt_pauli_string_imul(0, p, 0) == ComplexSign(0)
    assert states(2, [[False, False]]).cmpnt_equal(0, m, 0)


# ---- single states -----------------------------------------------------------------------------------------


@pytest.mark.parametrize("n", [1, 63, 64, 65, 130])
def test_bits_by_position_and_negative_index(n):
    rng = random.Random(n)
    a = states(n, [[False] * n, [False] * n])
    model = [False] * n
    for _ in range(60):
        j = rng.randrange(-n, n)
        b = rng.random() < 0.6
        a.cmpnt_set_bit(-1, j, b)
        model[j] = b
        assert a.cmpnt_get_bit(1, j) is b
    assert a.cmpnt_get_list(1) == model and a.cmpnt_get_list(0) == [False] * n
    for call, message in [
        (lambda: a.cmpnt_set_bit(0, n, True), element_error(n, n)),
        (lambda: a.cmpnt_get_bit(0, -n - 1), element_error(-1, n)),
        (lambda: a.cmpnt_get_bit(2, 0), element_error(2, 2)),
    ]:
        with pytest.raises(IndexError, match=f"^{message}$"):
            call()
    with pytest.raises(TypeError, match="^argument 'bit': "):
        a.cmpnt_set_bit(0, 0, 1)


@pytest.mark.parametrize("n", SIZES)
def test_whole_states_round_trip_through_list_set_text_springs_and_counts(n):
    rng = random.Random(3 * n + 1)
    rows = [random_bits(rng, n) for _ in range(3)] + [[True] * n, [False] * n]
    a = states(n, rows)
    for i, r in enumerate(rows):
        assert a.cmpnt_get_list(i) == r
        assert a.cmpnt_get_set(i) == {j for j, b in enumerate(r) if b}
        assert a.cmpnt_to_string(i) == state_text(r)
        assert a.cmpnt_count(i, True) == sum(r) and a.cmpnt_count(i, False) == n - sum(r)
    # Each form writes the state back; the text of a state read as springs restores it.
    b = states(n, [[True] * n] * 4)
    b.cmpnt_set_from_list(0, rows[0])
    b.cmpnt_set_from_set(1, frozenset(j for j, x in enumerate(rows[1]) if x))
    b.cmpnt_set_from_spring(2, BinarySprings(", ".join(a.cmpnt_to_string(i) for i in range(5))), 2)
    b.cmpnt_set_from_list(3, rows[3][: n // 2])
    assert rows_of(b) == rows[:3] + [rows[3][: n // 2] + [False] * (n - n // 2)]
    b.cmpnt_clear(-1)
    assert b.cmpnt_get_list(3) == [False] * n


def test_state_setters_refuse_before_changing():
    a = states(3, [[True, False, True]])
    failures = [
        (lambda: a.cmpnt_set_from_list(0, [True] * 4), IndexError, bit_error(3, 3)),
        (lambda: a.cmpnt_set_from_set(0, {0, 3}), IndexError, bit_error(3, 3)),
        (lambda: a.cmpnt_set_from_set(0, {-1}), OverflowError, None),
        (lambda: a.cmpnt_set_from_set(0, [0, 1]), TypeError, "argument 'bits': "),
        (lambda: a.cmpnt_set_from_list(0, "101"), TypeError, "argument 'bits': "),
        (lambda: a.cmpnt_set_from_list(0, [True, 1]), TypeError, "argument 'bits': "),
        # A spring reaching past the register, after positions that fit, and a spring index past
        # the springs leave the state as it was.
        (lambda: a.cmpnt_set_from_spring(0, BinarySprings("[0, 1, 0, 1]"), 0), IndexError, bit_error(3, 3)),
        (lambda: a.cmpnt_set_from_spring(0, BinarySprings("[1], [0]"), 2), IndexError,
         "String index 2 is out-of-bounds for string list with 2 strings."),
        (lambda: a.cmpnt_set_from_spring(0, BinarySprings("[1]"), -1), OverflowError, None),
        (lambda: a.cmpnt_set_from_spring(1, BinarySprings("[1]"), 0), IndexError, element_error(1, 1)),
    ]
    raises_unchanged(failures, lambda: a.cmpnt_get_list(0), [True, False, True])


def test_empty_inputs_clear_the_state_on_every_register():
    for n in (0, 3):
        a = states(n, [[True] * n] * 2)
        a.cmpnt_set_from_list(0, [])
        a.cmpnt_set_from_set(1, set())
        assert rows_of(a) == [[False] * n] * 2
        assert a.cmpnt_count(0, True) == 0 and a.cmpnt_count(0, False) == n
    assert states(0, [[]]).cmpnt_to_string(0) == "[]"


def test_copies_equality_and_register_order():
    a = states(65, [[True] * 65, [False] * 64 + [True], [False] * 65])
    b = states(65, [[j % 2 == 0 for j in range(65)]])
    a.cmpnt_copy_internal(2, 0)
    assert a.cmpnt_equal(2, a, 0) and not a.cmpnt_equal(1, a, 0)
    a.cmpnt_copy_internal(-2, 1)
    assert a.cmpnt_get_list(1) == [False] * 64 + [True]
    a.cmpnt_copy_external(-1, b, 0)
    assert a.cmpnt_equal(2, b, -1) and b.cmpnt_equal(0, a, 2)
    # Unequal registers: the copy refuses before looking at the indices, the comparison answers False.
    c3 = states(Qubits.from_count(3), [[True] * 3])
    other = states(Qubits.from_offset(1, 3), [[True] * 3])
    with pytest.raises(ValueError, match="^Qubits-based objects are based on different qubit spaces.$"):
        c3.cmpnt_copy_external(7, other, 7)
    assert c3.cmpnt_equal(0, other, 0) is False
    with pytest.raises(IndexError):
        c3.cmpnt_equal(0, other, 1)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        c3.cmpnt_copy_external(0, c3, 0)


# ---- a Pauli string acting on a state ----------------------------------------------------------------------


@pytest.mark.parametrize("n", SIZES + [2, 3])
def test_pauli_string_on_states(n):
    rng = random.Random(50 + n)
    letters = [random_letters(rng, n) for _ in range(10)] + ["Y" * n, "Z" * n, "I" * n]
    rows = [random_bits(rng, n) for _ in letters]
    a = states(n, rows)
    p = pauli_array(n, letters)
    for i, (s, bits) in enumerate(zip(letters, rows)):
        k, after = apply_to_bits(s, bits)
        if n <= 3:  # the whole matrix on the whole basis vector
            assert np.array_equal(dense(s) @ unit(n, number(bits)), (1j) ** k * unit(n, number(after)))
        phase = a.cmpnt_pauli_string_imul(i, p, i)
        assert phase == ComplexSign(k) and str(phase) == PHASE_TEXT[k]
        assert a.cmpnt_get_list(i) == after


PART_EXAMPLES = [
    # (state, string, state after, phase)
    ("[0]", "Y0", [True], 1),
    ("[1]", "Y0", [False], 3),
    ("[0, 1]", "X0 Z1", [True, True], 2),
    ("[1, 0]", "I0", [True, False], 0),
]


@pytest.mark.parametrize("state, string, after, k", PART_EXAMPLES)
def test_pauli_string_worked_examples(state, string, after, k):
    a = QubitStateArray(Qubits.from_count(len(after)), BinarySprings(f"[0], {state}"))
    p = QubitPauliArray(Qubits.from_count(len(after)), PauliSprings(f"Z0, {string}"))
    assert a.cmpnt_pauli_string_imul(-1, p, -1) == ComplexSign(k)
    assert a.cmpnt_get_list(1) == after


def test_pauli_string_index_before_register():
    a = states(2, [[True, False]])
    other = pauli_array(Qubits.from_offset(4, 2), ["XI"])
    with pytest.raises(IndexError):
        a.cmpnt_pauli_string_imul(1, other, 0)
    with pytest.raises(ValueError, match="^Qubits-based objects are based on different qubit spaces.$"):
        a.cmpnt_pauli_string_imul(0, other, 0)
    with pytest.raises(TypeError, match="^argument 'paulis': "):
        a.cmpnt_pauli_string_imul(0, a, 0)
    assert a.cmpnt_get_list(0) == [True, False]


# ---- register -------------------------------------------------------------------------------------------


def test_relabel_and_standardize():
    a = states(Qubits.from_inds([2, 0]), [[True, False]])
    with pytest.raises(IndexError, match=r"^Mode counts 3 and 2 differ\.$"):
        a.relabel(Qubits.from_count(3))
    assert a.qubits == Qubits.from_inds([2, 0])
    a.standardize(3)
    assert a.qubits == Qubits.from_count(3) and a.cmpnt_get_list(0) == [False, False, True]
    b = states(4, [[True, False, True, True]])
    b.standardize(2)
    assert b.qubits == Qubits.from_count(2) and b.cmpnt_get_list(0) == [True, False]
    b.relabel(Qubits.from_inds([9, 4]))
    assert b.qubits == Qubits.from_inds([9, 4]) and b.cmpnt_get_list(0) == [True, False]
    # A label with no place on the new register, and sizes that cannot be held, change nothing.
    with pytest.raises(IndexError, match="^Mode index 9 is out-of-bounds for component list with 5 modes per component.$"):
        b.standardize(5)
    for n_qubit in (U64_MAX, 2**63):
        with pytest.raises(MemoryError):
            b.standardize(n_qubit)
    assert b.qubits == Qubits.from_inds([9, 4]) and b.cmpnt_get_list(0) == [True, False]
    with pytest.raises(OverflowError):
        b.standardize(-1)


# ---- dense vectors -------------------------------------------------------------------------------------------


def dense_model(rows, values, n, big_endian):
    v = np.zeros(2**n, dtype=complex)
    for r, c in zip(rows, values):
        v[number(r, big_endian)] = c  # a later equal state replaces the earlier one
    return v


@pytest.mark.parametrize("n", [0, 1, 2, 3, 4])
@pytest.mark.parametrize("big_endian", [False, True])
def test_to_dense_and_back(n, big_endian):
    rng = random.Random(n)
    rows = [random_bits(rng, n) for _ in range(5)]
    rows.append(rows[0])  # a repeated state keeps its last coefficient
    reals = [rng.choice([0.5, -2.0, 3.25, 0.0]) for _ in rows]
    cplx = [complex(x, rng.choice([0.0, 1.5, -1.0])) for x in reals]
    a = states(n, rows)
    got_r = a.to_dense_real(real_vec(reals + [9.0]), big_endian)  # values past the states are ignored
    got_c = a.to_dense_complex(complex_vec(cplx), big_endian)
    assert len(got_r) == 2**n and all(type(x) is float for x in got_r)
    assert all(type(x) is complex for x in got_c)
    assert np.array_equal(got_r, dense_model(rows, reals, n, big_endian).real)
    assert np.array_equal(got_c, dense_model(rows, cplx, n, big_endian))
    # Back: one state per non-zero value, in ascending number, and the map in step.
    for read, values, vec in [("from_dense_real", got_r, RealVec()), ("from_dense_complex", got_c, ComplexVec())]:
        b, m = states(n, [[True] * n]), Map()
        getattr(b, read)(m, vec, values, big_endian)
        kept = [k for k, x in enumerate(values) if x != 0]
        assert [number(r, big_endian) for r in rows_of(b)] == kept
        assert vec.to_array() == [values[k] for k in kept] and len(m) == len(kept)
        again = getattr(b, read.replace("from", "to"))(vec, big_endian)
        assert list(again) == list(values)


def test_dense_worked_examples():
    a = states(2, [[True, False]])
    assert a.to_dense_real(real_vec([0.5]), False) == [0.0, 0.5, 0.0, 0.0]
    assert a.to_dense_real(real_vec([0.5]), True) == [0.0, 0.0, 0.5, 0.0]
    twice = states(2, [[True, False], [True, False]])
    assert twice.to_dense_real(real_vec([1.0, 2.0]), False)[1] == 2.0
    none = states(0, [[]])
    assert none.to_dense_real(real_vec([3.0]), False) == none.to_dense_real(real_vec([3.0]), True) == [3.0]
    b, m, c = states(2, []), Map(), RealVec()
    b.from_dense_real(m, c, [0.0, 2.0, 0.0, -1.0, 7.0], False)  # cut at 2^n
    assert rows_of(b) == [[True, False], [True, True]] and c.to_array() == [2.0, -1.0]
    b.from_dense_real(m, c, [0.0, 2.0, -0.0, -1.0], True)
    assert rows_of(b) == [[False, True], [True, True]]
    z, zm, zc = states(0, []), Map(), RealVec()
    z.from_dense_real(zm, zc, [math.nan], True)
    assert len(z) == 1 and math.isnan(zc.to_array()[0]) and len(zm) == 1
    q, qm, qc = states(1, []), Map(), ComplexVec()
    q.from_dense_complex(qm, qc, [0j, 1j, 5], False)  # plain numbers are complex numbers too
    assert rows_of(q) == [[True]] and qc.to_array() == [1j]


def test_dense_refusals():
    for n in (64, 65, 130):
        wide = states(n, [[True] * n])
        for to in (wide.to_dense_real, wide.to_dense_complex):
            with pytest.raises(IndexError, match=f"^Element index {n} is out-of-bounds for a container with 64 elements.$"):
                to(real_vec([1.0]) if to == wide.to_dense_real else complex_vec([1]), False)
    with pytest.raises(MemoryError):
        states(63, [[True] * 63]).to_dense_real(real_vec([1.0]), False)
    assert "shorter" in aborted(lambda: states(2, [[True, True]] * 2).to_dense_real(real_vec([1.0]), False))
    a, m, c = states(1, [[True]]), Map(), RealVec()
    for call, name in [
        (lambda: a.from_dense_real(m, c, "10", False), "source"),
        (lambda: a.from_dense_real(c, c, [1.0], False), "map"),
        (lambda: a.from_dense_complex(m, c, [1.0], False), "coeffs"),
        (lambda: a.to_dense_real(real_vec([1.0]), 0), "big_endian"),
    ]:
        with pytest.raises(TypeError, match=f"^argument '{name}': "):
            call()
    assert rows_of(a) == [[True]]


@pytest.mark.parametrize("n", [64, 65, 130])
def test_from_dense_on_wide_registers(n):
    source = [0.0, 1.5, 0.0, -2.0, 0.0, 0.0, 0.0, 4.0]
    a, m, c = states(n, []), Map(), RealVec()
    a.from_dense_real(m, c, source, False)  # every value counts: state k holds the bits of k
    assert [a.cmpnt_get_set(i) for i in range(len(a))] == [{0}, {0, 1}, {0, 1, 2}]
    assert c.to_array() == [1.5, -2.0, 4.0] and len(m) == 3
    if n == 64:
        a.from_dense_real(m, c, source, True)  # bit j of k goes to position 63 - j
        assert [a.cmpnt_get_set(i) for i in range(len(a))] == [{63}, {63, 62}, {63, 62, 61}]
    else:
        # Big-endian numbers over more than 64 positions do not exist: refused before anything is cleared.
        with pytest.raises(IndexError, match=f"^Element index {n} is out-of-bounds for a container with 64 elements.$"):
            a.from_dense_real(m, c, source, True)
        assert len(a) == 3 and c.to_array() == [1.5, -2.0, 4.0] and len(m) == 3


# ---- inner products --------------------------------------------------------------------------------------------


@pytest.mark.parametrize("n", [1, 2, 3, 4])
def test_vdot_against_numpy(n):
    rng = random.Random(200 + n)
    for _ in range(5):
        # Distinct states on the left (its map finds each once); repeats allowed on the right.
        picks = rng.sample(range(2**n), rng.randrange(0, 2**n + 1))
        lvals = [complex(rng.uniform(-2, 2), rng.uniform(-2, 2)) for _ in picks]
        left_dense = np.zeros(2**n, dtype=complex)
        left_dense[picks] = lvals
        lhs, lm, lc = states(n, []), Map(), ComplexVec()
        lhs.from_dense_complex(lm, lc, list(left_dense), False)
        rrows = [random_bits(rng, n) for _ in range(rng.randrange(0, 6))]
        rvals = [complex(rng.uniform(-2, 2), rng.uniform(-2, 2)) for _ in rrows]
        rhs = states(n, rrows)
        right_dense = np.zeros(2**n, dtype=complex)
        for r, v in zip(rrows, rvals):
            right_dense[number(r)] += v  # each repeat contributes once
        got = lhs.vdot_complex(lm, lc, rhs, complex_vec(rvals))
        assert type(got) is complex and np.isclose(got, np.vdot(left_dense, right_dense), rtol=0, atol=1e-12)
        real = lhs.vdot_real(lm, real_vec([v.real for v in lc.to_array()]), rhs, real_vec([v.real for v in rvals]))
        assert type(real) is float
        assert np.isclose(real, np.dot(left_dense.real, right_dense.real), rtol=0, atol=1e-12)


def test_vdot_edge_cases():
    a, m, c = states(130, []), Map(), ComplexVec()
    a.from_dense_complex(m, c, [0, 1j, 0, 2], False)
    assert a.vdot_complex(m, c, a, c) == (5 + 0j)  # the bra conjugated: conj(i) i + 2 * 2
    empty = states(130, [])
    r = a.vdot_real(m, real_vec([1.0, 2.0]), empty, RealVec())
    assert r == 0.0 and math.copysign(1.0, r) == -1.0  # an empty real sum is -0.0
    assert a.vdot_complex(m, c, empty, ComplexVec()) == 0j
    # A state not found adds +0.0: -0.0 + 0.0 is +0.0.
    missing = states(130, [[False] * 129 + [True]])
    r = a.vdot_real(m, real_vec([1.0, 2.0]), missing, real_vec([-0.0]))
    assert r == 0.0 and math.copysign(1.0, r) == 1.0
    # No register test: rows of the same words match position by position.
    other = states(Qubits.from_offset(3, 130), [[True, False] + [False] * 128])
    assert a.vdot_complex(m, c, other, complex_vec([3])) == 1j.conjugate() * 3


def test_vdot_refuses_a_map_out_of_step():
    a = states(3, [[True, False, False], [False, True, False]])
    three, c = Map(), RealVec()
    states(3, []).from_dense_real(three, c, [0.0, 1.0, 2.0, 0.0, 3.0], False)
    for m in (Map(), three):  # fewer and more entries than states
        with pytest.raises(ValueError, match="^Map is not in step with the component array.$"):
            a.vdot_real(m, real_vec([1.0, 1.0]), a, real_vec([1.0, 1.0]))
        with pytest.raises(ValueError, match="^Map is not in step with the component array.$"):
            a.vdot_complex(m, complex_vec([1, 1]), a, complex_vec([1, 1]))
