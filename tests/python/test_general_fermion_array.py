"""GeneralFermionOperatorArray: products kept as written, their storage growth and its warning,
and the products of linear combinations checked against dense occupation-basis matrices."""

import math
import random
import warnings

import numpy as np
import pytest

from _tolvane import (
    FermionSprings,
    GeneralFermionOperatorArray,
    Map,
    Modes,
    NormalFermionOperatorArray,
)
from fermion_oracle import product, random_subset, terms_matrix
from pauli_oracle import check_signature_and_doc, complex_vec, element_error, raises_unchanged, real_vec

G = GeneralFermionOperatorArray
GROWTH = (
    "Increased max_string_len from {} to {} to fit a fermion string with {} operators. This may copy "
    "existing strings. If you know the longest string in advance, set max_string_len when creating "
    "the object to avoid repeated resizing."
)
DIFFERENT_SPACES = "Qubits-based objects are based on different qubit spaces."


def ops_of(a):
    return [a.cmpnt_get_ops(i) for i in range(len(a))]


def state(a):
    """What a failed call must leave as it was."""
    return a.max_string_len, ops_of(a)


def array(n_mode, products, max_string_len=None, modes=None):
    """An array of (modes, flags) products on Count(n_mode) (or `modes`)."""
    a = G(modes or Modes.from_count(n_mode), max_string_len)
    a.resize(len(products))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for i, (m, f) in enumerate(products):
            a.cmpnt_set_from_ops(i, m, f)
    return a


def pairs(m, f):
    return list(zip(m, f))


def dense(n, a, coeffs):
    """The matrix of sum(c_i * product_i) over the terms the array and vector share."""
    out = np.zeros((1 << n, 1 << n), dtype=complex)
    for i in range(min(len(a), len(coeffs))):
        out += coeffs[i] * product(n, pairs(*a.cmpnt_get_ops(i)))
    return out


def random_product(rng, n, max_len):
    k = rng.randrange(max_len + 1)
    return [rng.randrange(n) for _ in range(k)], [rng.random() < 0.5 for _ in range(k)]


SIGNATURES = {
    "cmpnt_clear": "($self, i)",
    "cmpnt_set_from_ops": "($self, i, mode_inds, adj)",
    "cmpnt_set_from_spring": "($self, i_cmpnt, src, i_src)",
    "cmpnt_get_ops": "($self, i)",
    "cmpnt_to_string": "($self, i)",
    "cmpnt_copy_internal": "($self, i_dst, i_src)",
    "cmpnt_copy_external": "($self, i_dst, src, i_src)",
    "cmpnt_equal": "($self, i_lhs, rhs, i_rhs)",
    "from_ladder_product": "(modes, ops)",
    "lincomb_mul_real": "(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)",
    "lincomb_mul_complex": "(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)",
    "lincomb_to_normal_order_real": "(cmpnts, coeffs)",
    "lincomb_to_normal_order_complex": "(cmpnts, coeffs)",
}


@pytest.mark.parametrize("name", SIGNATURES)
def test_signature_and_doc(name):
    check_signature_and_doc(getattr(G, name), SIGNATURES[name], None)


def test_getters_are_read_only():
    a = G(Modes.from_count(2), 4)
    for name, value in (("modes", Modes.from_count(2)), ("max_string_len", 4)):
        assert getattr(a, name) == value
        with pytest.raises(AttributeError):
            setattr(a, name, value)
    # A copy of the register, not a view of it.
    assert a.modes is not a.modes


# ---- construction ---------------------------------------------------------------------------


@pytest.mark.parametrize(
    "modes, max_string_len, text, want_modes, want_len, want",
    [
        (None, None, None, Modes.from_count(0), 0, []),
        (Modes.from_pair_count_spin_minor(2), 5, None, Modes.from_pair_count_spin_minor(2), 5, []),
        # Sized to the longest string; the default register holds the highest mode.
        (None, 1, "F0^ F1 F2, F3", Modes.from_count(4), 3, ["F0^ F1 F2", "F3"]),
        (Modes.from_count(6), 2, "F3^ F1 F3^, F0", Modes.from_count(6), 3, ["F3^ F1 F3^", "F0"]),
        (None, None, "F65535", Modes.from_count(65536), 1, ["F65535"]),
    ],
)
def test_constructor_keeps_each_string_as_written_without_warning(
    modes, max_string_len, text, want_modes, want_len, want
):
    springs = FermionSprings(text) if text is not None else None
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        a = G(modes, max_string_len, springs)
    assert type(a) is G
    assert a.modes == want_modes and a.max_string_len == want_len
    assert [a.cmpnt_to_string(i) for i in range(len(a))] == want


def test_constructor_refusals():
    with pytest.raises(ValueError, match="^mode index out of bounds$"):
        G(Modes.from_count(3), None, FermionSprings("F0, F3"))
    with pytest.raises(OverflowError):
        G(None, -1)
    with pytest.raises(TypeError, match="argument 'springs'"):
        G(None, None, "F0")
    assert G.__text_signature__ == "(modes=None, max_string_len=None, springs=None)"


def test_subclass_construction_and_new_objects_of_the_own_class():
    class Sub(G):
        pass

    s = Sub(Modes.from_count(2), None, FermionSprings("F1 F0^"))
    assert type(s) is Sub
    assert type(s.cmpnts_clone(None)) is G
    assert type(G.from_ladder_product(Modes.from_count(1), [])) is G


# ---- the growth of string storage -------------------------------------------------------------


def grow_by_setting(a):
    a.cmpnt_set_from_ops(0, [0, 1, 2], [True, True, False])


def grow_by_spring(a):
    a.cmpnt_set_from_spring(0, FermionSprings("F0^ F1^ F2"), 0)


def grow_by_copy(a):
    a.cmpnt_copy_external(0, array(4, [([0, 1, 2], [True, True, False])]), 0)


def grow_by_reserve(a):
    a._reserve_string_length(3)


GROWING = [grow_by_setting, grow_by_spring, grow_by_copy, grow_by_reserve]


@pytest.mark.parametrize("grow", GROWING)
def test_growth_warns_once_at_the_callers_caller_and_widens_exactly(grow):
    a = array(4, [([], [])], max_string_len=2)

    def caller():
        grow(a)

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        caller()
        line = caller.__code__.co_firstlineno + 1
        # A product that fits now warns no more.
        grow(a)
    assert [(w.category, str(w.message)) for w in caught] == [(UserWarning, GROWTH.format(2, 3, 3))]
    # Stack level 2: the line in the function that called the growing call's caller.
    assert (caught[0].filename, caught[0].lineno) == (__file__, line)
    assert a.max_string_len == 3
    if grow is not grow_by_reserve:
        assert a.cmpnt_get_ops(0) == ([0, 1, 2], [True, True, False])


@pytest.mark.parametrize("grow", GROWING)
def test_growth_warning_as_error_changes_nothing(grow):
    a = array(4, [([], []), ([3], [False])], max_string_len=2)
    before = state(a)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match="^Increased max_string_len from 2 to 3 "):
            grow(a)
    assert state(a) == before


def test_growth_goes_to_exactly_the_length_asked():
    a = array(2, [([], [])], max_string_len=2)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        for k in (3, 4, 5, 2):
            a.cmpnt_set_from_ops(0, [1] * k, [True] * k)
    assert [str(w.message) for w in caught] == [GROWTH.format(k - 1, k, k) for k in (3, 4, 5)]
    assert a.max_string_len == 5 and a.cmpnt_get_ops(0) == ([1, 1], [True, True])


def test_reserve_without_warning_and_never_shrinking():
    a = array(3, [([2, 0], [True, False])], max_string_len=2)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert a._reserve_string_length(10, warn=False) is None
        assert a.max_string_len == 10
        a._reserve_string_length(5)
        assert a.max_string_len == 10
    assert a.cmpnt_get_ops(0) == ([2, 0], [True, False])
    with pytest.raises(TypeError):
        a._reserve_string_length(12, False)  # warn is keyword-only
    with pytest.raises(OverflowError):
        a._reserve_string_length(-1)
    assert G._reserve_string_length.__doc__.endswith(
        "Reserve string storage; internal initial allocations can suppress growth warnings."
    )


def test_mapped_insert_of_a_longer_product_widens_and_keeps_the_map_in_step():
    a = array(4, [([0], [True]), ([1, 2], [True, False]), ([3], [False])], max_string_len=2)
    m = Map()
    a.refresh_map(m)
    other = array(4, [([0, 1, 2], [True, True, False])])
    # A lookup never widens nor warns.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert a.mapped_lookup(m, other, 0) is None
        assert a.mapped_equal(m, array(4, [([0], [True])] * 2 + [([0, 1, 2], [True, True, False])])) is False
        with pytest.raises(UserWarning):
            a.mapped_insert(m, other, 0)
    assert a.max_string_len == 2 and len(m) == 3 and len(a) == 3
    with pytest.warns(UserWarning, match="from 2 to 3 "):
        assert a.mapped_insert(m, other, 0) == 3
    assert a.max_string_len == 3 and len(m) == 4
    for i in range(4):
        assert a.mapped_lookup(m, a.cmpnts_clone([i]), 0) == i
    # Found again: nothing grows.
    assert a.mapped_insert(m, other, 0) == 3 and len(a) == 4


# ---- single components ------------------------------------------------------------------------


def test_setters_check_lists_then_modes_then_index_and_change_nothing():
    a = array(4, [([1], [True])], max_string_len=1)
    spring = FermionSprings("F0^ F1, F9")
    before = state(a)
    failures = [
        (lambda: a.cmpnt_set_from_ops(99, [0, 1], [True]), ValueError, "modes and adj must have the same length"),
        (lambda: a.cmpnt_set_from_ops(99, [4], [True]), ValueError, "mode index out of bounds"),
        (lambda: a.cmpnt_set_from_ops(99, [0], [True]), IndexError, element_error(99, 1)),
        (lambda: a.cmpnt_set_from_ops(0, [-1], [True]), OverflowError, None),
        (lambda: a.cmpnt_set_from_ops(0, [0], [1]), TypeError, "argument 'adj': "),
        (lambda: a.cmpnt_set_from_ops(0, "0", [True]), TypeError, "argument 'mode_inds': "),
        (lambda: a.cmpnt_set_from_spring(99, spring, 5), IndexError, element_error(5, 2)),
        (lambda: a.cmpnt_set_from_spring(99, spring, 1), ValueError, "mode index out of bounds"),
        (lambda: a.cmpnt_set_from_spring(99, spring, 0), IndexError, element_error(99, 1)),
        (lambda: a.cmpnt_clear(1), IndexError, element_error(1, 1)),
        (lambda: a.cmpnt_copy_internal(0, 3), IndexError, element_error(3, 1)),
    ]
    raises_unchanged(failures, lambda: state(a), before)


def test_set_read_print_clear_and_copy():
    a = G(Modes.from_count(4), 3)
    a.resize(3)
    a.cmpnt_set_from_ops(0, [3, 1, 0], [True, False, True])
    a.cmpnt_set_from_spring(-1, FermionSprings("F2, F1^ F1^"), -1)
    assert ops_of(a) == [([3, 1, 0], [True, False, True]), ([], []), ([1, 1], [True, True])]
    assert [a.cmpnt_to_string(i) for i in range(3)] == ["F3^ F1 F0^", "", "F1^ F1^"]
    # A shorter product leaves no trace of the longer one it replaces.
    a.cmpnt_copy_internal(0, 2)
    assert a.cmpnt_get_ops(0) == ([1, 1], [True, True])
    a.cmpnt_copy_internal(1, 1)
    a.cmpnt_clear(2)
    assert ops_of(a) == [([1, 1], [True, True]), ([], []), ([], [])]
    assert a == array(4, [([1, 1], [True, True]), ([], []), ([], [])], max_string_len=7)


def test_copy_external_checks_registers_before_indices():
    a = array(4, [([0], [True])])
    other = array(4, [([1], [False])], modes=Modes.from_pair_count_spin_major(2))
    with pytest.raises(ValueError, match=f"^{DIFFERENT_SPACES}$"):
        a.cmpnt_copy_external(99, other, 99)
    with pytest.raises(IndexError, match=element_error(5, 1)):
        a.cmpnt_copy_external(0, a.cmpnts_clone(None), 5)
    with pytest.raises(RuntimeError, match="Already mutably borrowed"):
        a.cmpnt_copy_external(0, a, 0)
    a.cmpnt_copy_external(0, array(4, [([2], [False])]), 0)
    assert a.cmpnt_get_ops(0) == ([2], [False])


@pytest.mark.parametrize(
    "rhs, i_rhs, want",
    [
        # The same operators in the same order, whatever the storage width.
        (array(4, [([0, 1], [True, False])], max_string_len=8), 0, True),
        (array(4, [([1, 0], [False, True])]), 0, False),
        (array(4, [([0, 1], [True, True])]), 0, False),
        (array(4, [([0, 1, 1], [True, False, False])]), 0, False),
        (array(4, [([0, 1], [True, False])], modes=Modes.from_pair_count_spin_major(2)), 0, False),
    ],
)
def test_cmpnt_equal(rhs, i_rhs, want):
    a = array(4, [([0, 1], [True, False])], max_string_len=2)
    assert a.cmpnt_equal(0, rhs, i_rhs) is want
    with pytest.raises(IndexError):
        a.cmpnt_equal(0, array(4, [], modes=Modes.from_pair_count_spin_major(2)), 0)
    assert a.cmpnt_equal(-1, a, 0) is True


@pytest.mark.parametrize(
    "ops, want_len",
    [
        ([(1, True), (0, True)], 2),
        ([(0, False), (0, True), (0, False)], 3),
        ([], 0),
    ],
)
def test_from_ladder_product_keeps_the_product_as_given(ops, want_len):
    a = G.from_ladder_product(Modes.from_count(2), ops)
    assert len(a) == 1 and a.max_string_len == want_len
    assert pairs(*a.cmpnt_get_ops(0)) == ops


def test_from_ladder_product_refusals():
    failures = [
        ([(2, True)], ValueError, "mode index out of bounds"),
        ([(-1, True)], OverflowError, None),
        ([(0, True, 1)], ValueError, "expected a tuple of 2 items, got 3 items"),
        ([[0, True]], TypeError, "argument 'ops': "),
        ([(0, 1)], TypeError, "argument 'ops': "),
        ("F0", TypeError, "argument 'ops': "),
    ]
    for ops, exc, message in failures:
        with pytest.raises(exc) as info:
            G.from_ladder_product(Modes.from_count(2), ops)
        if message is not None:
            assert str(info.value).startswith(message)
    with pytest.raises(TypeError, match="argument 'modes'"):
        G.from_ladder_product(None, [])


# ---- products of linear combinations ----------------------------------------------------------


@pytest.mark.parametrize("n", [1, 2, 3, 4])
@pytest.mark.parametrize("twin", ["real", "complex"])
def test_product_matrix_is_the_product_of_the_matrices(n, twin):
    rng = random.Random(100 * n + len(twin))
    vec, draw = (real_vec, rng.random) if twin == "real" else (complex_vec, lambda: complex(rng.random(), rng.random()))
    mul = getattr(G, f"lincomb_mul_{twin}")
    for _ in range(4):
        lhs = array(n, [random_product(rng, n, 3) for _ in range(rng.randrange(1, 4))])
        rhs = array(n, [random_product(rng, n, 3) for _ in range(rng.randrange(1, 4))])
        lc, rc = vec([draw() for _ in range(len(lhs))]), vec([draw() for _ in range(len(rhs))])
        out, coeffs = mul(lhs, lc, rhs, rc)
        assert type(out) is G and type(coeffs) is type(lc)
        assert out.max_string_len == lhs.max_string_len + rhs.max_string_len
        assert np.allclose(dense(n, out, coeffs), dense(n, lhs, lc) @ dense(n, rhs, rc))


def test_product_is_unmerged_in_left_outer_order_and_reads_the_shared_terms():
    lhs = array(2, [([0], [True]), ([1], [False]), ([1], [True])], max_string_len=4)
    rhs = array(2, [([0], [False]), ([0], [False]), ([], [])], max_string_len=1)
    out, coeffs = G.lincomb_mul_real(lhs, real_vec([2.0, 3.0]), rhs, real_vec([5.0, 7.0, 11.0]))
    assert len(out) == 6 and out.max_string_len == 5
    assert [out.cmpnt_to_string(i) for i in range(6)] == ["F0^ F0", "F0^ F0", "F0^", "F1 F0", "F1 F0", "F1"]
    assert list(coeffs) == [10.0, 14.0, 22.0, 15.0, 21.0, 33.0]
    # A vector shorter than its array limits the terms, and the reverse.
    out, coeffs = G.lincomb_mul_real(lhs, real_vec([2.0]), rhs.cmpnts_clone([2]), real_vec([5.0, 7.0]))
    assert [out.cmpnt_to_string(i) for i in range(len(out))] == ["F0^"] and list(coeffs) == [10.0]


def test_product_refusals_and_signed_zeros():
    a = array(2, [([0], [True])])
    other = array(2, [([0], [True])], modes=Modes.from_pair_count_spin_minor(1))
    with pytest.raises(ValueError, match=f"^{DIFFERENT_SPACES}$"):
        G.lincomb_mul_real(a, real_vec([1.0]), other, real_vec([1.0]))
    # (-0 + 1j)(1 + 0j) has the real part -0.0, returned as +0.0; the real twin keeps its zeros.
    _, coeffs = G.lincomb_mul_complex(a, complex_vec([complex(-0.0, 1.0)]), a, complex_vec([1.0]))
    assert coeffs[0] == 1j and math.copysign(1.0, coeffs[0].real) == 1.0
    _, coeffs = G.lincomb_mul_complex(a, complex_vec([complex(-0.0, -0.0)]), a, complex_vec([1.0]))
    assert [math.copysign(1.0, p) for p in (coeffs[0].real, coeffs[0].imag)] == [1.0, 1.0]
    _, coeffs = G.lincomb_mul_real(a, real_vec([-0.0]), a, real_vec([1.0]))
    assert math.copysign(1.0, coeffs[0]) == -1.0


# ---- normal ordering --------------------------------------------------------------------------


def normal_terms(out, coeffs):
    return [(*map(tuple, out.cmpnt_get_sets(i)), coeffs[i]) for i in range(len(out))]


@pytest.mark.parametrize("n", [1, 2, 3, 4])
@pytest.mark.parametrize("twin", ["real", "complex"])
def test_normal_order_keeps_the_matrix_with_each_component_once(n, twin):
    rng = random.Random(7 * n + len(twin))
    vec, draw = (real_vec, rng.random) if twin == "real" else (complex_vec, lambda: complex(rng.random(), rng.random()))
    for _ in range(4):
        a = array(n, [random_product(rng, n, 5) for _ in range(rng.randrange(1, 5))])
        coeffs = vec([draw() for _ in range(len(a))])
        out, out_coeffs = getattr(G, f"lincomb_to_normal_order_{twin}")(a, coeffs)
        assert type(out) is NormalFermionOperatorArray and type(out_coeffs) is type(coeffs)
        assert out.modes == a.modes and len(out) == len(out_coeffs)
        terms = normal_terms(out, out_coeffs)
        assert len({(c, d) for c, d, _ in terms}) == len(terms)
        assert all(x != 0 for *_, x in terms)
        assert np.allclose(terms_matrix(n, terms), dense(n, a, coeffs))


@pytest.mark.parametrize(
    "products, coeffs, want",
    [
        ([([1, 0], [True, True])], [1.0], [((0, 1), (), -1.0)]),
        ([([0, 0], [False, True])], [2.0], [((), (), 2.0), ((0,), (0,), -2.0)]),
        ([([0, 0], [True, True])], [1.0], []),
        ([([0, 0], [False, False])], [1.0], []),
        ([([0, 0, 0], [True, False, True])], [1.0], [((0,), (), 1.0)]),
        ([([], [])], [3.0], [((), (), 3.0)]),
        # Equal components sum, and an exact zero removes the component.
        ([([0, 0], [False, True]), ([0, 0], [True, False])], [1.0, 1.0], [((), (), 1.0)]),
        # Only the terms that the array and the vector share are read.
        ([([1], [True]), ([0], [True])], [4.0], [((1,), (), 4.0)]),
        ([([1], [True])], [4.0, 5.0], [((1,), (), 4.0)]),
    ],
)
def test_normal_order_examples(products, coeffs, want):
    out, out_coeffs = G.lincomb_to_normal_order_real(array(2, products), real_vec(coeffs))
    assert normal_terms(out, out_coeffs) == want


def test_normal_order_signed_zeros():
    # (-0 + 1j) times the product's +1 has the real part -0.0, returned as +0.0.
    _, coeffs = G.lincomb_to_normal_order_complex(array(1, [([0], [True])]), complex_vec([complex(-0.0, 1.0)]))
    assert coeffs[0] == 1j and math.copysign(1.0, coeffs[0].real) == 1.0
    # A zero coefficient of either sign is an exact zero: its terms are removed.
    out, coeffs = G.lincomb_to_normal_order_real(array(1, [([0], [True])]), real_vec([-0.0]))
    assert len(out) == 0 and len(coeffs) == 0


@pytest.mark.parametrize("twin", ["real", "complex"])
def test_normal_order_undoes_the_general_form_of_a_normal_combination(twin):
    rng = random.Random(len(twin))
    n = 5
    cmpnts = {(random_subset(rng, n), random_subset(rng, n)) for _ in range(12)}
    normal = NormalFermionOperatorArray(Modes.from_count(n))
    normal.resize(len(cmpnts))
    for i, (cre, ann) in enumerate(sorted(cmpnts)):
        normal.cmpnt_set_from_sets(i, set(cre), set(ann))
    vec = real_vec if twin == "real" else complex_vec
    coeffs = vec([rng.random() + 1 for _ in cmpnts])
    m = Map()
    normal.refresh_map(m)
    general, general_coeffs = getattr(NormalFermionOperatorArray, f"lincomb_to_general_{twin}")(normal, m, coeffs)
    back, back_coeffs = getattr(G, f"lincomb_to_normal_order_{twin}")(general, general_coeffs)
    assert back == normal and list(back_coeffs) == list(coeffs)
