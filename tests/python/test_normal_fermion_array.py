"""NormalFermionOperatorArray: construction from sparse strings and ladder products, and the
component methods (set, read, copy, compare, count, print, adjoint, product). Dense occupation-basis
matrices are the oracle (fermion_oracle.py)."""

import inspect
import random

import numpy as np
import pytest

from _tolvane import FermionSprings, Modes, NormalFermionOperatorArray, RealVec, SignVec
from fermion_oracle import (
    SMALL_SIZES,
    cmpnt,
    cmpnt_ops,
    normal_form,
    product,
    random_cmpnt,
)
from pauli_oracle import element_error, raises_unchanged

NOT_ONE = "Fermion string does not normal-order to exactly one positive component"
MODE_OOB = "mode index out of bounds"
SPACES = "Qubits-based objects are based on different qubit spaces."


def bit_error(index, n):
    return f"Bit index {index} is out-of-bounds for bit matrix with {n} bit{'' if n == 1 else 's'} per row."


def array(n, cmpnts, cls=NormalFermionOperatorArray):
    """An array on Count(n) holding the (cre, ann) components in order."""
    a = cls(Modes.from_count(n))
    a.resize(len(cmpnts))
    for i, (cre, ann) in enumerate(cmpnts):
        a.cmpnt_set_from_sets(i, set(cre), set(ann))
    return a


def sets_of(a):
    return [tuple(tuple(s) for s in a.cmpnt_get_sets(i)) for i in range(len(a))]


def signs_of(v):
    return [-1 if str(v[i]) == "-1" else 1 for i in range(len(v))]


def spring_text(ops):
    return " ".join(f"F{m}{'^' if c else ''}" for m, c in ops)


def random_ops(rng, n, max_len=6):
    return [(rng.randrange(n), rng.random() < 0.5) for _ in range(rng.randrange(max_len + 1))]


def terms_of(a, coeffs):
    return {tuple(tuple(s) for s in a.cmpnt_get_sets(i)): coeffs[i] for i in range(len(a))}


# ---- construction -----------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "text, modes, want_modes, want",
    [
        (None, None, Modes.from_count(0), []),
        (None, Modes.from_pair_count_spin_minor(3), Modes.from_pair_count_spin_minor(3), []),
        ("F0^ F3, F1", None, Modes.from_count(4), [((0,), (3,)), ((), (1,))]),
        ("F0^ F1^", None, Modes.from_count(2), [((0, 1), ())]),
        ("F3 F1^ F2", Modes.from_count(5), Modes.from_count(5), [((1,), (2, 3))]),  # two moves: +1
        ("F0^ F0 F0^", None, Modes.from_count(1), [((0,), ())]),
        ("F0^ F0", None, Modes.from_count(1), [((0,), (0,))]),
        (",", None, Modes.from_count(0), [((), ())]),
        ("F65535", None, Modes.from_count(65536), [((), (65535,))]),
    ],
)
def test_construction_from_springs(text, modes, want_modes, want):
    springs = None if text is None else FermionSprings(text)
    a = NormalFermionOperatorArray(modes, springs)
    assert a.modes == want_modes
    assert sets_of(a) == want
    if text is not None:
        assert str(springs) == str(FermionSprings(text))  # the springs are only read


@pytest.mark.parametrize(
    "text, modes, exc, message",
    [
        ("F1^ F0^", None, ValueError, NOT_ONE),
        ("F0 F0^", None, ValueError, NOT_ONE),
        ("F0^ F0^", None, ValueError, NOT_ONE),
        ("F0, F1 F0", None, ValueError, NOT_ONE),
        ("F2", Modes.from_count(2), ValueError, MODE_OOB),
        ("F1^ F0^, F5", Modes.from_count(2), ValueError, NOT_ONE),  # the first failing string decides
        ("F0", 3, TypeError, "argument 'modes': "),
        (None, Modes.from_count(1), None, None),
    ],
)
def test_construction_refusals(text, modes, exc, message):
    if exc is None:
        with pytest.raises(TypeError, match="^argument 'springs': "):
            NormalFermionOperatorArray(modes, "F0")
        return
    with pytest.raises(exc) as info:
        NormalFermionOperatorArray(modes, FermionSprings(text))
    assert str(info.value).startswith(message)


@pytest.mark.parametrize("n", [1, 2, 3, 4])
def test_springs_accepted_exactly_when_one_positive_component(n):
    rng = random.Random(n)
    for _ in range(150):
        ops = random_ops(rng, n)
        form = normal_form(n, product(n, ops))
        one = len(form) == 1 and abs(next(iter(form.values())) - 1.0) < 1e-9
        springs = FermionSprings(spring_text(ops) if ops else ",")
        if one:
            a = NormalFermionOperatorArray(Modes.from_count(n), springs)
            assert sets_of(a) == list(form)
        else:
            with pytest.raises(ValueError, match=f"^{NOT_ONE}$"):
                NormalFermionOperatorArray(Modes.from_count(n), springs)


def test_subclass_construction_and_results_of_the_module_class():
    class Mine(NormalFermionOperatorArray):
        pass

    a = Mine(Modes.from_count(2), FermionSprings("F0^ F1"))
    assert type(a) is Mine and sets_of(a) == [((0,), (1,))]
    product_array, signs = a.cmpnt_mul(0, a, 0)
    assert type(product_array) is NormalFermionOperatorArray and type(signs) is SignVec


# ---- from_ladder_product ------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "ops, want",
    [
        ([(1, True), (0, True)], {((0, 1), ()): -1.0}),
        ([(0, False), (0, True)], {((), ()): 1.0, ((0,), (0,)): -1.0}),
        ([], {((), ()): 1.0}),
        ([(0, True), (0, True)], {}),
        ([(0, False), (1, False)], {((), (0, 1)): 1.0}),
        ([(1, False), (0, False)], {((), (0, 1)): -1.0}),
        ([(0, True), (0, False), (0, True)], {((0,), ()): 1.0}),
    ],
)
def test_from_ladder_product_examples(ops, want):
    a, coeffs = NormalFermionOperatorArray.from_ladder_product(Modes.from_count(2), ops)
    assert type(a) is NormalFermionOperatorArray and type(coeffs) is RealVec
    assert a.modes == Modes.from_count(2)
    assert len(a) == len(coeffs) == len(want)
    assert terms_of(a, coeffs) == want


@pytest.mark.parametrize("n", [1, 2, 3, 4])
def test_from_ladder_product_matches_the_dense_normal_form(n):
    rng = random.Random(100 + n)
    for _ in range(100):
        ops = random_ops(rng, n, max_len=8)
        a, coeffs = NormalFermionOperatorArray.from_ladder_product(Modes.from_count(n), ops)
        got = terms_of(a, coeffs)
        want = normal_form(n, product(n, ops))
        assert len(got) == len(a)  # each component once
        assert set(got) == set(want)
        for key, c in got.items():
            assert c == pytest.approx(want[key]) and c == round(c)


@pytest.mark.parametrize(
    "modes, ops, exc, message",
    [
        (Modes.from_count(2), [(2, True)], ValueError, MODE_OOB),
        (Modes.from_count(2), [(0, True), (5, False), (-1, True)], OverflowError, None),
        (Modes.from_count(2), [(-1, True)], OverflowError, None),
        (Modes.from_count(0), [(0, False)], ValueError, MODE_OOB),
        (Modes.from_count(2), [[0, True]], TypeError, "argument 'ops': "),
        (Modes.from_count(2), [(0, 1)], TypeError, "argument 'ops': "),
        (Modes.from_count(2), [(0,)], ValueError, "expected a tuple of 2 items, got 1 items"),
        (Modes.from_count(2), [(0, True, 1)], ValueError, "expected a tuple of 2 items, got 3 items"),
        (Modes.from_count(2), "F0", TypeError, "argument 'ops': "),
        (None, [], TypeError, "argument 'modes': "),
    ],
)
def test_from_ladder_product_refusals(modes, ops, exc, message):
    with pytest.raises(exc) as info:
        NormalFermionOperatorArray.from_ladder_product(modes, ops)
    if message is not None:
        assert str(info.value).startswith(message)


def test_long_products_expand_fully():
    # F0 F0^ F1 F1^ ... = (1 - n_0)(1 - n_1)...: 2^p components; the product of k number operators
    # is (-1)^C(k, 2) times its canonical component.
    p = 10
    ops = [op for j in range(p) for op in ((j, False), (j, True))]
    a, coeffs = NormalFermionOperatorArray.from_ladder_product(Modes.from_count(p), ops)
    assert len(a) == 2**p
    for i in range(len(a)):
        cre, ann = a.cmpnt_get_sets(i)
        k = len(cre)
        assert cre == ann and coeffs[i] == (-1.0) ** (k + k * (k - 1) // 2)


# ---- setting and reading components ------------------------------------------------------------


def test_set_and_get_sets_lists_and_single_operators():
    a = NormalFermionOperatorArray(Modes.from_count(4))
    a.resize(3)
    a.cmpnt_set_from_sets(0, {0, 2}, frozenset({1}))
    assert a.cmpnt_get_sets(0) == ([0, 2], [1]) and a.cmpnt_to_string(0) == "F0^ F2^ F1"
    a.cmpnt_set_from_lists(-2, [True, False, True], [])
    assert a.cmpnt_get_sets(1) == ([0, 2], [])
    a.cmpnt_set_from_lists(1, (False, True), [False, False, False, True])
    assert a.cmpnt_get_sets(1) == ([1], [3])
    a.cmpnt_set_cre(2, -1, True)
    a.cmpnt_set_ann(2, 0, True)
    assert a.cmpnt_get_sets(2) == ([3], [0])
    assert [a.cmpnt_get_cre(2, m) for m in range(4)] == [False, False, False, True]
    assert [a.cmpnt_get_ann(2, m) for m in range(-4, 0)] == [True, False, False, False]
    a.cmpnt_set_cre(2, 3, False)
    assert a.cmpnt_get_sets(2) == ([], [0])
    a.cmpnt_clear(0)
    assert a.cmpnt_get_sets(0) == ([], []) and a.cmpnt_to_string(0) == ""
    assert sets_of(a) == [((), ()), ((1,), (3,)), ((), (0,))]


def test_setters_on_a_register_of_no_modes():
    a = NormalFermionOperatorArray(Modes.from_count(0))
    a.resize(1)
    a.cmpnt_set_from_lists(0, [], [])
    a.cmpnt_set_from_sets(0, set(), set())
    assert a.cmpnt_get_sets(0) == ([], [])
    with pytest.raises(IndexError, match=f"^{bit_error(0, 0)}$"):
        a.cmpnt_set_from_sets(0, {0}, set())


def test_setter_refusals_leave_the_array_as_it_was():
    a = array(4, [((1,), (2,)), ((0,), ())])
    springs = FermionSprings("F1^ F0^, F0 F0^, F2^ F3, F7")
    failures = [
        (lambda: a.cmpnt_set_from_sets(0, {7}, set()), IndexError, bit_error(7, 4)),
        (lambda: a.cmpnt_set_from_sets(0, {1}, {9}), IndexError, bit_error(9, 4)),
        (lambda: a.cmpnt_set_from_sets(2, {1}, {9}), IndexError, element_error(2, 2)),
        (lambda: a.cmpnt_set_from_sets(0, {-1}, set()), OverflowError, None),
        (lambda: a.cmpnt_set_from_sets(0, [1], set()), TypeError, "argument 'cre': "),
        (lambda: a.cmpnt_set_from_sets(0, set(), {"a"}), TypeError, "argument 'ann': "),
        (lambda: a.cmpnt_set_from_lists(0, [True] * 5, []), IndexError, bit_error(4, 4)),
        (lambda: a.cmpnt_set_from_lists(0, [True], [False] * 5), IndexError, bit_error(4, 4)),
        (lambda: a.cmpnt_set_from_lists(0, [1], []), TypeError, "argument 'cre': "),
        (lambda: a.cmpnt_set_from_lists(0, "10", []), TypeError, "argument 'cre': "),
        # The string is read and judged before i_cmpnt is looked at.
        (lambda: a.cmpnt_set_from_spring(5, springs, 0), ValueError, NOT_ONE),
        (lambda: a.cmpnt_set_from_spring(5, springs, 1), ValueError, NOT_ONE),
        (lambda: a.cmpnt_set_from_spring(5, springs, 3), ValueError, MODE_OOB),
        (lambda: a.cmpnt_set_from_spring(5, springs, 2), IndexError, element_error(5, 2)),
        (lambda: a.cmpnt_set_from_spring(5, springs, 4), IndexError, element_error(4, 4)),
        (lambda: a.cmpnt_set_from_spring(0, springs, -5), IndexError, element_error(-1, 4)),
        (lambda: a.cmpnt_set_cre(0, 4, True), IndexError, element_error(4, 4)),
        (lambda: a.cmpnt_set_ann(-3, 0, True), IndexError, element_error(-1, 2)),
        (lambda: a.cmpnt_set_cre(0, 0, 1), TypeError, "argument 'value': "),
        (lambda: a.cmpnt_get_ann(0, 4), IndexError, element_error(4, 4)),
        (lambda: a.cmpnt_clear(2), IndexError, element_error(2, 2)),
        (lambda: a.cmpnt_get_sets(-3), IndexError, element_error(-1, 2)),
        (lambda: a.cmpnt_to_string(2), IndexError, element_error(2, 2)),
        (lambda: a.cmpnt_count_n_body(2**63), OverflowError, None),
    ]
    raises_unchanged(failures, lambda: sets_of(a), [((1,), (2,)), ((0,), ())])
    a.cmpnt_set_from_spring(-1, springs, 2)
    assert sets_of(a) == [((1,), (2,)), ((2,), (3,))]


@pytest.mark.parametrize(
    "cre, ann, text, n_body, change",
    [
        ((), (), "", 0, 0),
        ((0,), (), "F0^", 0, 1),
        ((), (0,), "F0", 0, -1),
        ((0,), (1,), "F0^ F1", 1, 0),
        ((0, 1), (), "F0^ F1^", 1, 2),
        ((0, 1), (2,), "F0^ F1^ F2", 1, 1),
        ((0, 1), (2, 3), "F0^ F1^ F2 F3", 2, 0),
        ((0, 3), (1,), "F0^ F3^ F1", 1, 1),
        ((2,), (2,), "F2^ F2", 1, 0),
        ((), (0, 1, 2), "F0 F1 F2", 1, -3),
    ],
)
def test_text_n_body_and_particle_number_change(cre, ann, text, n_body, change):
    a = array(4, [((), ()), (cre, ann)])
    assert a.cmpnt_to_string(1) == a.cmpnt_to_string(-1) == text
    assert a.cmpnt_count_n_body(1) == n_body
    assert a.cmpnt_particle_number_change(1) == change
    if text:
        assert sets_of(NormalFermionOperatorArray(Modes.from_count(4), FermionSprings(text)))[0] == (cre, ann)


def test_wide_registers_cross_word_boundaries():
    a = array(130, [((0, 63, 64, 129), (5, 127))])
    assert a.cmpnt_to_string(0) == "F0^ F63^ F64^ F129^ F5 F127"
    assert a.cmpnt_count_n_body(0) == 3 and a.cmpnt_particle_number_change(0) == 2
    assert a.cmpnt_get_cre(0, 64) and a.cmpnt_get_ann(0, -3) and not a.cmpnt_get_cre(0, 65)
    signs = a.dagger_get_signs()
    assert a.cmpnt_get_sets(0) == ([5, 127], [0, 63, 64, 129]) and signs_of(signs) == [-1]


# ---- adjoint ---------------------------------------------------------------------------------------


def test_dagger_examples_and_twice_restores():
    a = array(4, [((0, 1), ()), ((0,), (1,)), ((0, 1), (2, 3))])
    signs = a.dagger_get_signs()
    assert type(signs) is SignVec and signs_of(signs) == [-1, 1, 1]
    assert [a.cmpnt_to_string(i) for i in range(3)] == ["F0 F1", "F1^ F0", "F2^ F3^ F0 F1"]
    assert signs_of(a.dagger_get_signs()) == [-1, 1, 1]
    assert sets_of(a) == [((0, 1), ()), ((0,), (1,)), ((0, 1), (2, 3))]
    empty = NormalFermionOperatorArray(Modes.from_count(3))
    assert len(empty.dagger_get_signs()) == 0


@pytest.mark.parametrize("n", SMALL_SIZES)
def test_dagger_matches_the_dense_adjoint(n):
    rng = random.Random(n)
    cmpnts = [random_cmpnt(rng, n) for _ in range(40)]
    a = array(n, cmpnts)
    signs = signs_of(a.dagger_get_signs())
    for i, (cre, ann) in enumerate(cmpnts):
        new_cre, new_ann = a.cmpnt_get_sets(i)
        assert (new_cre, new_ann) == (list(ann), list(cre))
        assert np.array_equal(cmpnt(n, cre, ann).T, signs[i] * cmpnt(n, new_cre, new_ann))


# ---- products ------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "lhs, rhs, want",
    [
        (((), (0,)), ((0,), ()), [(((), ()), 1), (((0,), (0,)), -1)]),
        (((0,), (0,)), ((0,), (0,)), [(((0,), (0,)), 1)]),
        (((0,), (0,)), ((0,), ()), [(((0,), ()), 1)]),
        (((), (1,)), ((0,), ()), [(((0,), (1,)), -1)]),
        (((1,), ()), ((0,), ()), [(((0, 1), ()), -1)]),
        (((0,), ()), ((0,), ()), []),
        (((), (0,)), ((), (0,)), []),
        # Two free common modes: component r keeps mode 0 when bit 1 of r is set, mode 1 when bit 0 is.
        (((), (0, 1)), ((0, 1), ()), [(((), ()), -1), (((1,), (1,)), 1), (((0,), (0,)), 1), (((0, 1), (0, 1)), 1)]),
    ],
)
def test_cmpnt_mul_examples(lhs, rhs, want):
    a = array(2, [lhs, rhs])
    out, signs = a.cmpnt_mul(0, a, -1)
    assert type(out) is NormalFermionOperatorArray and out.modes == a.modes
    assert list(zip(sets_of(out), signs_of(signs))) == want


@pytest.mark.parametrize("n", [1, 2, 3, 4])
def test_cmpnt_mul_matches_the_dense_product(n):
    rng = random.Random(200 + n)
    left = array(n, [random_cmpnt(rng, n) for _ in range(25)])
    right = array(n, [random_cmpnt(rng, n) for _ in range(25)])
    for i in range(len(left)):
        for j in range(len(right)):
            out, signs = left.cmpnt_mul(i, right, j)
            assert len(out) == len(signs)
            got = np.zeros((1 << n, 1 << n))
            for (cre, ann), s in zip(sets_of(out), signs_of(signs)):
                got += s * cmpnt(n, cre, ann)
            (lc, la), (rc, ra) = left.cmpnt_get_sets(i), right.cmpnt_get_sets(j)
            assert np.array_equal(got, product(n, cmpnt_ops(lc, la) + cmpnt_ops(rc, ra)))
            assert len(set(sets_of(out))) == len(out)  # no component twice


def test_cmpnt_mul_refusals():
    a = array(4, [((0,), ())])
    other = NormalFermionOperatorArray(Modes.from_pair_count_spin_major(2))
    # The registers are compared before the indices are looked at.
    with pytest.raises(ValueError, match=f"^{SPACES}$"):
        a.cmpnt_mul(5, other, 7)
    with pytest.raises(IndexError, match=f"^{element_error(1, 1)}$"):
        a.cmpnt_mul(0, a, 1)
    # 2^64 components have no count; 2^40 no storage.
    for k, error in ((64, OverflowError), (40, MemoryError)):
        wide = array(k, [((), tuple(range(k))), (tuple(range(k)), ())])
        with pytest.raises(error):
            wide.cmpnt_mul(0, wide, 1)


# ---- copies and comparison -----------------------------------------------------------------------


def test_copies_and_equality():
    a = array(4, [((0,), (1,)), ((2,), ())])
    b = array(4, [((3,), (3,))])
    a.cmpnt_copy_internal(0, -1)
    assert sets_of(a) == [((2,), ()), ((2,), ())]
    a.cmpnt_copy_internal(1, 1)
    a.cmpnt_copy_external(1, b, 0)
    assert sets_of(a) == [((2,), ()), ((3,), (3,))]
    assert a.cmpnt_equal(1, b, -1) and not a.cmpnt_equal(0, b, 0) and a.cmpnt_equal(0, a, 0)
    other = NormalFermionOperatorArray(Modes.from_pair_count_spin_major(2), FermionSprings("F3^ F3"))
    assert not a.cmpnt_equal(1, other, 0)  # unequal registers: False, not an error
    failures = [
        (lambda: a.cmpnt_equal(2, other, 0), IndexError, element_error(2, 2)),
        (lambda: a.cmpnt_equal(0, other, 1), IndexError, element_error(1, 1)),
        (lambda: a.cmpnt_copy_external(5, other, 5), ValueError, SPACES),
        (lambda: a.cmpnt_copy_external(2, b, 0), IndexError, element_error(2, 2)),
        (lambda: a.cmpnt_copy_external(0, b, 1), IndexError, element_error(1, 1)),
        (lambda: a.cmpnt_copy_external(0, a, 1), RuntimeError, "Already mutably borrowed"),
        (lambda: a.cmpnt_copy_internal(0, 2), IndexError, element_error(2, 2)),
        (lambda: a.cmpnt_copy_external(0, FermionSprings("F0"), 0), TypeError, "argument 'src': "),
    ]
    raises_unchanged(failures, lambda: sets_of(a), [((2,), ()), ((3,), (3,))])


def test_modes_getter_is_a_copy():
    a = NormalFermionOperatorArray(Modes.from_pair_count_spin_minor(2))
    m = a.modes
    assert m == Modes.from_pair_count_spin_minor(2) and m is not a.modes


# ---- signatures and docs -----------------------------------------------------------------------------

SIGNATURES = {
    "cmpnt_clear": "($self, i)",
    "cmpnt_set_from_sets": "($self, i, cre, ann)",
    "cmpnt_set_from_lists": "($self, i, cre, ann)",
    "cmpnt_set_from_spring": "($self, i_cmpnt, src, i_src)",
    "cmpnt_get_sets": "($self, i)",
    "cmpnt_set_cre": "($self, i_cmpnt, i_mode, value)",
    "cmpnt_set_ann": "($self, i_cmpnt, i_mode, value)",
    "cmpnt_get_cre": "($self, i_cmpnt, i_mode)",
    "cmpnt_get_ann": "($self, i_cmpnt, i_mode)",
    "cmpnt_to_string": "($self, i)",
    "cmpnt_count_n_body": "($self, i)",
    "cmpnt_particle_number_change": "($self, i)",
    "dagger_get_signs": "($self)",
    "cmpnt_copy_internal": "($self, i_dst, i_src)",
    "cmpnt_copy_external": "($self, i_dst, src, i_src)",
    "cmpnt_equal": "($self, i_lhs, rhs, i_rhs)",
    "cmpnt_mul": "($self, i_lhs, rhs, i_rhs)",
}


def test_signatures_and_docs():
    cls = NormalFermionOperatorArray
    assert str(inspect.signature(cls)) == "(modes=None, springs=None)"
    assert cls.__doc__ == "A list of normal-ordered fermion ladder-operator products."
    assert cls.from_ladder_product.__text_signature__ == "(modes, ops)"
    assert cls.from_ladder_product.__doc__ == (
        "Create from a single arbitrary ladder-operator product, returning normal-ordered terms."
    )
    for name, sig in SIGNATURES.items():
        method = getattr(cls, name)
        assert method.__text_signature__ == sig and method.__doc__ is None
    assert cls.modes.__doc__ is None
    assert not hasattr(cls, "__copy__") and cls.__str__ is object.__str__
    a = cls(modes=Modes.from_count(2), springs=FermionSprings("F1"))
    assert a.cmpnt_get_sets(i=0) == ([], [1])
