"""QubitPauliArray component methods: single strings set, read, copied, compared, multiplied with
their phases, tested for commutation, counted, printed and turned into a SciPy matrix. Dense NumPy
matrices are the oracle (pauli_oracle.py)."""

import random

import numpy as np
import pytest

from _tolvane import ComplexSign, ComplexSignVec, PauliMatrix, PauliSprings, QubitPauliArray, Qubits
from pauli_oracle import (
    LETTERS,
    PHASE_TEXT,
    SIZES,
    as_power_of_i,
    check_signature_and_doc,
    commute,
    dense,
    element_error,
    letters_of,
    pauli_array,
    random_letters,
    raises_unchanged,
    spring_text,
    string_product,
)

P = {c: getattr(PauliMatrix, c) for c in LETTERS}


def mode_error(index, n):
    return f"Mode index {index} is out-of-bounds for component list with {n} mode{'' if n == 1 else 's'} per component."


# ---- signatures and docs ---------------------------------------------------------------------------


def multiply_doc(rhs, tail):
    return (
        f"Multiply the `i_lhs` cmpnt of `self` by the `i_rhs` cmpnt of `{rhs}` and store the resulting cmpnt in\n"
        f"cmpnt `i_lhs` of `self`{tail}"
    )


DOCS = {
    "cmpnt_clear": ("($self, i)", "Set the indexed cmpnt to the identity string."),
    "cmpnt_set_pauli": ("($self, i_cmpnt, i_qubit, pauli)", "Set the Pauli matrix on a single qubit."),
    "cmpnt_get_pauli": ("($self, i_cmpnt, i_qubit)", "Get the Pauli matrix on a single qubit."),
    "cmpnt_set_from_list": (
        "($self, i, paulis)",
        "Set the indexed cmpnt to the given sequence of pauli matrices.\n"
        "Errors if length of `paulis` is greater than the number of qubits,\n"
        "and pads the upper indices with I in the case that the length of `paulis` is smaller.",
    ),
    "cmpnt_set_from_dict": (
        "($self, i, paulis)",
        "Set the indexed cmpnt with the given dict mapping qubit indices to pauli matrices.\n"
        "All qubit indices which do not appear in the key set of `paulis` is set to I.",
    ),
    "cmpnt_set_from_spring": ("($self, i, src, i_src)", "Set the indexed cmpnt with the indexed spring."),
    "cmpnt_get_list": ("($self, i)", "Get the indexed cmpnt as a list of pauli matrices."),
    "cmpnt_get_dict": ("($self, i)", "Get the indexed cmpnt as a dict from qubit indices to pauli matrices."),
    "cmpnt_copy_internal": (
        "($self, i_dst, i_src)",
        "Perform a copy from the `i_src` cmpnt into the `i_dst` cmpnt of `self`.",
    ),
    "cmpnt_copy_external": (
        "($self, i_dst, src, i_src)",
        "Perform a copy from the `i_src` cmpnt of `src` into the `i_dst` cmpnt of `self`.",
    ),
    "cmpnt_equal": ("($self, i_lhs, rhs, i_rhs)", "Return whether the two referenced cmpnts are equal."),
    "cmpnt_mul": (
        "($self, i_lhs, rhs, i_rhs)",
        "Multiply the `i_lhs` cmpnt of `self` by the `i_rhs` cmpnt of `rhs` and return the resulting cmpnt as\n"
        "a single element array along with the complex sign phase of the product.",
    ),
    "cmpnts_mul_pairwise": (
        "($self, rhs)",
        "Multiply each Pauli string in `self` by the corresponding Pauli string in `rhs`\n"
        "Computes the element-wise product of two equally-sized QubitPauliArray instances,\n"
        "returning the result QubitPauliArray and a ComplexSignVec of phases.",
    ),
    "cmpnt_matrices_imul_internal": ("($self, i_lhs, i_rhs)", multiply_doc("self", "")),
    "cmpnt_matrices_imul_external": ("($self, i_lhs, rhs, i_rhs)", multiply_doc("rhs", "")),
    "cmpnt_imul_internal": (
        "($self, i_lhs, i_rhs)",
        multiply_doc("self", ", returning only the complex sign phase of the product."),
    ),
    "cmpnt_imul_external": (
        "($self, i_lhs, rhs, i_rhs)",
        multiply_doc("rhs", ", returning only the complex sign phase of the product."),
    ),
    "cmpnt_phase_of_mul": ("($self, i_lhs, rhs, i_rhs)", "Get the complex sign phase of the cmpnt product."),
    "cmpnt_commutes_with": (
        "($self, i_lhs, rhs, i_rhs)",
        "Determine whether the `i_lhs` cmpnt of `self` commutes with the `i_rhs` cmpnt of `rhs`.",
    ),
    "cmpnt_count": ("($self, i, pauli)", "Get the number of occurrences of `pauli` in the indexed cmpnt."),
    "cmpnt_to_string": ("($self, i)", "Get the string representation of the indexed cmpnt."),
    "cmpnt_to_sparse_matrix": ("($self, i, big_endian)", "Get the indexed cmpnt as a complex sparse matrix."),
}


@pytest.mark.parametrize("name", DOCS)
def test_signature_and_doc(name):
    check_signature_and_doc(getattr(QubitPauliArray, name), *DOCS[name])


# ---- letters and whole strings -------------------------------------------------------------------


@pytest.mark.parametrize("n", SIZES)
def test_whole_strings_round_trip_through_list_dict_text_and_counts(n):
    rng = random.Random(n)
    strings = [random_letters(rng, n) for _ in range(4)] + ["I" * n]
    a = pauli_array(n, strings)
    for i, s in enumerate(strings):
        assert letters_of(a, i) == s
        d = a.cmpnt_get_dict(i)
        assert list(d) == [j for j, c in enumerate(s) if c != "I"]  # ascending positions
        assert "".join(str(d.get(j, "I")) for j in range(n)) == s
        assert a.cmpnt_to_string(i) == spring_text(s).replace("I0", "")
        for c in LETTERS:
            assert a.cmpnt_count(i, P[c]) == s.count(c)
    # Each form writes the string back: list, dict, and a list shorter than the register.
    b = pauli_array(n, ["I" * n] * 3)
    for i, s in enumerate(strings[:3]):
        if i == 0:
            b.cmpnt_set_from_list(i, [P[c] for c in s])
        elif i == 1:
            b.cmpnt_set_from_dict(i, {j: P[c] for j, c in enumerate(s) if c != "I"})
        else:
            b.cmpnt_set_from_list(i, [P[c] for c in s[: n // 2]])
            s = s[: n // 2] + "I" * (n - n // 2)
        assert letters_of(b, i) == s
    b.cmpnt_clear(-1)
    assert letters_of(b, 2) == "I" * n


@pytest.mark.parametrize("n", [1, 63, 64, 65, 130])
def test_single_letters_by_position_and_negative_index(n):
    rng = random.Random(7 * n)
    a = pauli_array(n, ["I" * n, "I" * n])
    model = ["I"] * n
    for _ in range(40):
        j = rng.randrange(-n, n)
        c = rng.choice(LETTERS)
        a.cmpnt_set_pauli(-1, j, P[c])
        model[j] = c
        assert a.cmpnt_get_pauli(1, j) == P[c]
    assert letters_of(a, 1) == "".join(model)
    assert letters_of(a, 0) == "I" * n
    with pytest.raises(IndexError, match=f"^{element_error(n, n)}$"):
        a.cmpnt_set_pauli(0, n, P["X"])
    with pytest.raises(IndexError, match=f"^{element_error(-1, n)}$"):
        a.cmpnt_get_pauli(0, -n - 1)
    with pytest.raises(IndexError, match=f"^{element_error(2, 2)}$"):
        a.cmpnt_get_pauli(2, 0)


def test_string_setters_refuse_before_changing():
    a = pauli_array(3, ["XYZ"])
    failures = [
        (lambda: a.cmpnt_set_from_list(0, [P["X"]] * 4), IndexError, mode_error(3, 3)),
        (lambda: a.cmpnt_set_from_dict(0, {0: P["Z"], 3: P["X"]}), IndexError, mode_error(3, 3)),
        (lambda: a.cmpnt_set_from_dict(0, {-1: P["X"]}), OverflowError, None),
        (lambda: a.cmpnt_set_from_dict(0, {"0": P["X"]}), TypeError, "argument 'paulis': "),
        (lambda: a.cmpnt_set_from_dict(0, {0: 1}), TypeError, "argument 'paulis': "),
        (lambda: a.cmpnt_set_from_dict(0, [(0, P["X"])]), TypeError, "argument 'paulis': "),
        (lambda: a.cmpnt_set_from_list(0, "XYZ"), TypeError, "argument 'paulis': "),
        (lambda: a.cmpnt_set_from_list(0, [P["X"], 2]), TypeError, "argument 'paulis': "),
        (lambda: a.cmpnt_set_from_list(1, []), IndexError, element_error(1, 1)),
        # Arguments are converted before any index is looked at.
        (lambda: a.cmpnt_set_pauli(5, 0, "X"), TypeError, "argument 'pauli': "),
        (lambda: a.cmpnt_count(0, 1), TypeError, "argument 'pauli': "),
    ]
    raises_unchanged(failures, lambda: letters_of(a, 0), "XYZ")


def test_empty_inputs_give_the_identity_on_every_register():
    for n in (0, 3):
        a = pauli_array(n, ["X" * n] * 2)
        a.cmpnt_set_from_list(0, [])
        a.cmpnt_set_from_dict(1, {})
        assert letters_of(a, 0) == letters_of(a, 1) == "I" * n
        assert len(a.cmpnt_get_list(0)) == n
        assert a.cmpnt_to_string(0) == "" and a.cmpnt_get_dict(0) == {}
        assert a.cmpnt_count(0, P["I"]) == n and a.cmpnt_count(0, P["X"]) == 0


# ---- strings from springs --------------------------------------------------------------------------------


SPRINGS = [
    # (spring text, letters on 5 qubits, unreduced phase byte)
    ("X0 Y0", "ZIIII", 1),
    ("Y0 X0", "ZIIII", 3),
    ("X0 X0", "IIIII", 0),
    ("I4", "IIIII", 0),
    ("Y1 Z1 X0", "XXIII", 1),
    ("Z2 Y0 Z0", "XIZII", 1),
    ("X0 Y0 X0", "YIIII", 2),
    # X then Y on each of five positions: the quarter turns add up to 5, which stands for +i.
    (" ".join(f"X{j} Y{j}" for j in range(5)), "ZZZZZ", 5),
]


@pytest.mark.parametrize("text, letters, k", SPRINGS)
def test_set_from_spring_multiplies_the_letters_in_order(text, letters, k):
    src = PauliSprings(f"Z1, {text}")
    a = pauli_array(5, ["YYYYY", "YYYYY"])
    phase = a.cmpnt_set_from_spring(-1, src, 1)
    assert letters_of(a, 1) == letters and letters_of(a, 0) == "YYYYY"
    assert phase.to_phase() == k and phase == ComplexSign(k)
    assert str(phase) == PHASE_TEXT[k % 4]
    if k >= 4:
        assert phase != ComplexSign(k % 4)
    # The dense product of the one-letter factors gives the same string and phase.
    m = np.eye(32, dtype=complex)
    for tok in text.split():
        one = ["I"] * 5
        one[int(tok[1:])] = tok[0]
        m = m @ dense("".join(one))
    assert as_power_of_i(m, dense(letters)) == k % 4


def test_set_from_spring_refuses_before_writing():
    src = PauliSprings("X0, Z0 X2, Y1")
    a = pauli_array(2, ["YZ"])
    cases = [
        (lambda: a.cmpnt_set_from_spring(0, src, 1), IndexError, mode_error(2, 2)),
        (lambda: a.cmpnt_set_from_spring(0, src, 3), IndexError,
         "String index 3 is out-of-bounds for string list with 3 strings."),
        (lambda: a.cmpnt_set_from_spring(0, src, 2**64), OverflowError, None),
        (lambda: a.cmpnt_set_from_spring(0, src, -1), OverflowError, None),
        (lambda: a.cmpnt_set_from_spring(1, src, 0), IndexError, element_error(1, 1)),
        (lambda: a.cmpnt_set_from_spring(0, "X0", 0), TypeError, "argument 'src': "),
    ]
    raises_unchanged(cases, lambda: letters_of(a, 0), "YZ")
    assert a.cmpnt_set_from_spring(0, src, 2) == ComplexSign(0) and letters_of(a, 0) == "IY"


# ---- products, phases and commutation against the dense matrices -------------------------------------


def random_pairs(n, seed, count=12):
    rng = random.Random(seed)
    pairs = [(random_letters(rng, n), random_letters(rng, n)) for _ in range(count)]
    if n:
        pairs += [("X" + "I" * (n - 1), "Y" + "I" * (n - 1)), ("Y" + "I" * (n - 1), "X" + "I" * (n - 1))]
    return pairs


@pytest.mark.parametrize("n", SIZES + [2, 3])
def test_products_and_phases(n):
    pairs = random_pairs(n, 100 + n)
    lhs = pauli_array(n, [p for p, _ in pairs])
    rhs = pauli_array(n, [q for _, q in pairs])
    products, phases = lhs.cmpnts_mul_pairwise(rhs)
    assert type(phases) is ComplexSignVec and len(phases) == len(pairs)
    for i, (p, q) in enumerate(pairs):
        k, r = string_product(p, q)
        if n <= 3:  # the whole matrices
            assert as_power_of_i(dense(p) @ dense(q), dense(r)) == k
        one, phase = lhs.cmpnt_mul(i, rhs, i)
        assert type(one) is QubitPauliArray and one.qubits == lhs.qubits and len(one) == 1
        assert letters_of(one, 0) == r and phase == ComplexSign(k)
        assert letters_of(products, i) == r and phases[i] == ComplexSign(k)
        assert lhs.cmpnt_phase_of_mul(i, rhs, i) == ComplexSign(k)
        assert lhs.cmpnt_commutes_with(i, rhs, i) == commute(p, q)
        if n <= 3:
            assert lhs.cmpnt_commutes_with(i, rhs, i) == np.array_equal(dense(p) @ dense(q), dense(q) @ dense(p))
    # In place, with and without the phase, from another array and from within one.
    a = pauli_array(n, [p for p, _ in pairs])
    b = pauli_array(n, [p for p, _ in pairs])
    both = pauli_array(n, [s for pair in pairs for s in pair])
    for i, (p, q) in enumerate(pairs):
        k, r = string_product(p, q)
        assert a.cmpnt_imul_external(i, rhs, i) == ComplexSign(k) and letters_of(a, i) == r
        b.cmpnt_matrices_imul_external(i, rhs, i)
        assert letters_of(b, i) == r
        assert both.cmpnt_imul_internal(2 * i, 2 * i + 1) == ComplexSign(k) and letters_of(both, 2 * i) == r
        both.cmpnt_matrices_imul_internal(2 * i + 1, 2 * i)  # Q R = i^m P Q Q: the letters of P
        assert letters_of(both, 2 * i + 1) == p


def test_worked_products_and_a_string_with_itself():
    a = pauli_array(2, ["XI", "YI", "XX", "ZZ", "ZI", "YZ"])
    assert letters_of(a.cmpnt_mul(0, a, 1)[0], 0) == "ZI" and a.cmpnt_mul(0, a, 1)[1] == ComplexSign(1)
    assert a.cmpnt_mul(1, a, 0)[1] == ComplexSign(3)
    assert not a.cmpnt_commutes_with(0, a, 4) and a.cmpnt_commutes_with(2, a, 3)
    assert all(a.cmpnt_commutes_with(i, a, i) for i in range(6))
    assert a.cmpnt_imul_internal(-1, -1) == ComplexSign(0) and letters_of(a, 5) == "II"
    a.cmpnt_matrices_imul_internal(3, 3)
    assert letters_of(a, 3) == "II"


def test_pairwise_products_of_empty_arrays_and_of_unequal_lengths():
    products, phases = pauli_array(3, []).cmpnts_mul_pairwise(pauli_array(3, []))
    assert len(products) == 0 and len(phases) == 0 and products.qubits == Qubits.from_count(3)
    with pytest.raises(ValueError, match="^Input arrays must have the same length$"):
        pauli_array(3, ["XII"]).cmpnts_mul_pairwise(pauli_array(3, []))


# ---- copies and equality ---------------------------------------------------------------------------


def test_copies_and_equality():
    a = pauli_array(65, ["X" * 65, "Z" * 64 + "Y", "I" * 65])
    b = pauli_array(65, ["Y" * 65])
    a.cmpnt_copy_internal(2, 0)
    assert letters_of(a, 2) == "X" * 65 and a.cmpnt_equal(2, a, 0) and not a.cmpnt_equal(1, a, 0)
    a.cmpnt_copy_internal(1, -2)  # the same string: nothing changes
    assert letters_of(a, 1) == "Z" * 64 + "Y"
    a.cmpnt_copy_external(-1, b, 0)
    assert letters_of(a, 2) == "Y" * 65 and a.cmpnt_equal(2, b, -1) and b.cmpnt_equal(0, a, 2)


class Sub(QubitPauliArray):
    pass


def test_subclass_operands_and_base_class_results():
    a = Sub(Qubits.from_count(1), PauliSprings("X0"))
    b = Sub(Qubits.from_count(1), PauliSprings("Z0"))
    one, phase = a.cmpnt_mul(0, b, 0)
    assert type(one) is QubitPauliArray and phase == ComplexSign(3)
    assert type(a.cmpnts_mul_pairwise(b)[0]) is QubitPauliArray


# ---- registers, index order and borrows ---------------------------------------------------------------


COUNT3 = Qubits.from_count(3)
OTHER3 = Qubits.from_inds([2, 0, 1])
REGISTER_ERROR = "Qubits-based objects are based on different qubit spaces."

# (method, args with `other` for the second array, error when the registers differ and an index is
# out of range): the register test stands before the indices or after them, as each method says.
ORDER = [
    ("cmpnt_copy_external", (0, "other", 5), ValueError),
    ("cmpnts_mul_pairwise", ("other",), ValueError),
    ("cmpnt_commutes_with", (5, "other", 0), ValueError),
    ("cmpnt_mul", (5, "other", 0), IndexError),
    ("cmpnt_matrices_imul_external", (0, "other", 5), IndexError),
    ("cmpnt_imul_external", (5, "other", 0), IndexError),
    ("cmpnt_phase_of_mul", (0, "other", 5), IndexError),
    ("cmpnt_equal", (0, "other", 5), IndexError),
]


@pytest.mark.parametrize("name, args, exc", ORDER)
def test_register_test_order(name, args, exc):
    a = pauli_array(COUNT3, ["XYZ"])
    other = pauli_array(OTHER3, ["XYZ"] * 2)
    with pytest.raises(exc):
        getattr(a, name)(*[other if x == "other" else x for x in args])
    assert letters_of(a, 0) == "XYZ"
    valid = [other if x == "other" else 0 for x in args]
    if name == "cmpnt_equal":
        assert a.cmpnt_equal(*valid) is False  # unequal registers answer False
        assert not pauli_array(COUNT3, ["III"]).cmpnt_equal(0, pauli_array(OTHER3, ["III"]), 0)
    else:
        with pytest.raises(ValueError, match=f"^{REGISTER_ERROR}$"):
            getattr(a, name)(*valid)


@pytest.mark.parametrize(
    "name, args",
    [
        ("cmpnt_copy_external", (0, "self", 0)),
        ("cmpnt_matrices_imul_external", (0, "self", 0)),
        ("cmpnt_imul_external", (0, "self", 0)),
    ],
)
def test_self_as_the_other_array_of_an_exclusive_method(name, args):
    a = pauli_array(2, ["XY"])
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        getattr(a, name)(*[a if x == "self" else x for x in args])
    assert letters_of(a, 0) == "XY"


def test_argument_types():
    a = pauli_array(2, ["XY"])
    for call, name in [
        (lambda: a.cmpnt_mul(0, "XY", 0), "rhs"),
        (lambda: a.cmpnt_copy_external(0, PauliSprings("X0"), 0), "src"),
        (lambda: a.cmpnt_to_sparse_matrix(0, 1), "big_endian"),
        (lambda: a.cmpnt_clear(1.0), "i"),
    ]:
        with pytest.raises(TypeError, match=f"^argument '{name}': "):
            call()
    with pytest.raises(OverflowError):
        a.cmpnt_clear(2**63)


# ---- sparse matrix of one string ---------------------------------------------------------------------


@pytest.mark.parametrize("n", [0, 1, 2, 3, 4])
@pytest.mark.parametrize("big_endian", [False, True])
def test_sparse_matrix_of_one_string(n, big_endian):
    rng = random.Random(n)
    strings = [random_letters(rng, n) for _ in range(6)] + ["Y" * n, "I" * n]
    a = pauli_array(n, strings)
    for i, s in enumerate(strings):
        m = a.cmpnt_to_sparse_matrix(i, big_endian)
        assert m.shape == (2**n, 2**n) and m.dtype == np.complex128
        # One stored entry per row, columns in order: contents, not SciPy's index dtype.
        assert list(m.indptr) == list(range(2**n + 1))
        assert np.array_equal(m.toarray(), dense(s, big_endian))


def test_sparse_matrix_worked_example_and_wide_registers():
    z0 = pauli_array(2, ["ZI"])
    assert list(z0.cmpnt_to_sparse_matrix(0, False).diagonal()) == [1, -1, 1, -1]
    assert list(z0.cmpnt_to_sparse_matrix(0, True).diagonal()) == [1, 1, -1, -1]
    for n in (64, 65, 130):
        with pytest.raises(IndexError, match=f"^Element index {n} is out-of-bounds for a container with 64 elements.$"):
            pauli_array(n, ["X" * n]).cmpnt_to_sparse_matrix(0, False)
    with pytest.raises(MemoryError):
        pauli_array(63, ["X" * 63]).cmpnt_to_sparse_matrix(0, True)
