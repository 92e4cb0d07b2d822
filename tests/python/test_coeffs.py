"""The scalar coefficient classes: construction, text, products, powers and comparison."""

import copy
import inspect

import numpy as np
import pytest
from hypothesis import given
from hypothesis import strategies as st

from _tolvane import ComplexSign, ComplexSignVec, ComplexVec, RealVec, Sign, SignVec

PHASE_TEXT = {0: "+1", 1: "+i", 2: "-1", 3: "-i"}
I_POWERS = {0: 1, 1: 1j, 2: -1, 3: -1j}

INT32 = st.integers(-(2**31), 2**31 - 1)
BYTE = st.integers(0, 255)


def value_of(cs):
    """The complex number a ComplexSign stands for, read from its text."""
    return {"+1": 1, "+i": 1j, "-1": -1, "-i": -1j}[str(cs)]


# ---- construction and argument conversion ----------------------------------------

CONVERSION_FAILURES = [
    # (constructor, args, kwargs, exception, message prefix or None)
    (Sign, (1,), {}, TypeError, "argument 'is_minus_one': "),
    (Sign, (0,), {}, TypeError, "argument 'is_minus_one': "),
    (Sign, (None,), {}, TypeError, "argument 'is_minus_one': "),
    (Sign, (), {}, TypeError, None),
    (Sign, (True, False), {}, TypeError, None),
    (Sign, (), {"minus": True}, TypeError, None),
    (ComplexSign, (1.0,), {}, TypeError, "argument 'power_of_i': "),
    (ComplexSign, ("1",), {}, TypeError, "argument 'power_of_i': "),
    (ComplexSign, (256,), {}, OverflowError, None),
    (ComplexSign, (-1,), {}, OverflowError, None),
    (ComplexSign, (2**70,), {}, OverflowError, None),
    (SignVec, (-1,), {}, OverflowError, None),
    (ComplexSignVec, (2**64,), {}, OverflowError, None),
    (RealVec, (1.5,), {}, TypeError, "argument 'n_element': "),
    (ComplexVec, ("2",), {}, TypeError, "argument 'n_element': "),
]


@pytest.mark.parametrize("cls, args, kwargs, exc, prefix", CONVERSION_FAILURES)
def test_conversion_failures(cls, args, kwargs, exc, prefix):
    with pytest.raises(exc) as info:
        cls(*args, **kwargs)
    # Only TypeErrors are rewritten; OverflowError keeps its own text.
    if prefix is not None:
        assert str(info.value).startswith(prefix)
    elif exc is OverflowError:
        assert not str(info.value).startswith("argument '")


@pytest.mark.parametrize(
    "make, text, phase",
    [
        (lambda: Sign(True), "-1", True),
        (lambda: Sign(False), "+1", False),
        (lambda: Sign(is_minus_one=np.bool_(True)), "-1", True),
        (lambda: ComplexSign(True), "+i", 1),
        (lambda: ComplexSign(power_of_i=4), "+1", 4),
        (lambda: ComplexSign(255), "-i", 255),
        (lambda: ComplexSign(np.uint8(6)), "-1", 6),
    ],
)
def test_construction_text_and_raw_phase(make, text, phase):
    obj = make()
    assert str(obj) == repr(obj) == text
    assert obj.to_phase() == phase
    assert type(obj.to_phase()) is type(phase)


def test_signatures_and_docs():
    assert str(inspect.signature(Sign)) == "(is_minus_one)"
    assert str(inspect.signature(ComplexSign)) == "(power_of_i)"
    assert Sign.__doc__ == "A Sign wrapper for Python."
    assert ComplexSign.__doc__ == "A ComplexSign wrapper for Python."
    assert Sign.to_phase.__doc__ == "Get the raw phase bool."
    assert ComplexSign.to_phase.__doc__ == "Get the raw phase byte."
    assert str(inspect.signature(ComplexSign.__deepcopy__)) == "(self, /, _memo)"


# ---- products and powers ----------------------------------------------------------


@given(BYTE, BYTE)
def test_complex_sign_product_keeps_the_unreduced_byte_sum(a, b):
    p = ComplexSign(a) * ComplexSign(b)
    assert type(p) is ComplexSign
    assert p.to_phase() == (a + b) % 256
    # The value is still the product of the powers of i.
    assert value_of(p) == I_POWERS[a % 4] * I_POWERS[b % 4]
    # Equality is on the stored byte, not on the value.
    assert (p == ComplexSign((a + b) % 4)) == ((a + b) % 256 < 4)


@given(BYTE, INT32)
def test_complex_sign_power_reduces(k, e):
    r = ComplexSign(k) ** e
    assert r.to_phase() == (k * e) % 4
    assert str(r) == PHASE_TEXT[(k * e) % 4]
    assert value_of(r) == I_POWERS[(k % 4) * (e % 4) % 4]


@pytest.mark.parametrize(
    "a, b, phase, text",
    [(1, 3, 4, "+1"), (3, 3, 6, "-1"), (255, 1, 0, "+1"), (128, 128, 0, "+1"), (2, 0, 2, "-1")],
)
def test_complex_sign_product_examples(a, b, phase, text):
    p = ComplexSign(a) * ComplexSign(b)
    assert (p.to_phase(), str(p)) == (phase, text)
    assert p != ComplexSign(phase % 4) or phase < 4


@pytest.mark.parametrize(
    "expr, phase",
    [
        (lambda: ComplexSign(1) ** -1, 3),
        (lambda: ComplexSign(5) ** 1, 1),
        (lambda: ComplexSign(6) ** 0, 0),
        (lambda: pow(ComplexSign(1), 2, 7), 2),
        (lambda: pow(ComplexSign(1), 3, None), 3),
        (lambda: ComplexSign(3) ** True, 3),
        (lambda: ComplexSign(1) ** -(2**31), 0),
    ],
)
def test_power_examples(expr, phase):
    r = expr()
    assert type(r) is ComplexSign and r.to_phase() == phase


@pytest.mark.parametrize(
    "expr",
    [
        lambda: ComplexSign(1) ** 2.0,
        lambda: ComplexSign(1) ** 2**40,
        lambda: ComplexSign(1) ** (-(2**31) - 1),
        lambda: ComplexSign(1) ** "2",
        lambda: pow(ComplexSign(1), 2, 2**40),
        lambda: pow(ComplexSign(1), 2, 7.0),
        lambda: 2 ** ComplexSign(1),
        lambda: Sign(True) ** 2,
    ],
)
def test_bad_powers_end_in_type_error(expr):
    # The slot answers NotImplemented; Python raises its own TypeError.
    with pytest.raises(TypeError):
        expr()


def test_in_place_power_rebinds():
    a = ComplexSign(1)
    b = a
    a **= 3
    assert a is not b and a.to_phase() == 3 and b.to_phase() == 1


@given(st.booleans(), st.booleans())
def test_sign_product_is_xor(x, y):
    p = Sign(x) * Sign(y)
    assert type(p) is Sign and p.to_phase() == (x != y)


@pytest.mark.parametrize(
    "make_pair",
    [lambda: (Sign(True), Sign(True)), lambda: (ComplexSign(3), ComplexSign(254))],
)
def test_in_place_product_updates_self(make_pair):
    a, b = make_pair()
    keep = a
    expected = (a * b).to_phase()
    a *= b
    assert a is keep and a.to_phase() == expected
    assert b.to_phase() == (True if isinstance(b, Sign) else 254)


@pytest.mark.parametrize("make", [lambda: Sign(True), lambda: ComplexSign(3)])
def test_in_place_product_with_itself_makes_a_new_object(make):
    a = make()
    old = a
    a *= a
    # The exclusive borrow of self refuses the shared borrow of the operand,
    # so Python falls back to `a = a * a`.
    assert a is not old
    assert str(old) == ("-1" if isinstance(old, Sign) else "-i")
    assert a.to_phase() == (False if isinstance(a, Sign) else 6)


@pytest.mark.parametrize(
    "expr",
    [
        lambda: Sign(True) * ComplexSign(2),
        lambda: ComplexSign(2) * Sign(True),
        lambda: Sign(True) * 1,
        lambda: 1 * Sign(True),
        lambda: ComplexSign(1) * 1j,
        lambda: -1 * ComplexSign(1),
    ],
)
def test_no_mixed_products(expr):
    with pytest.raises(TypeError):
        expr()


def test_in_place_product_with_a_foreign_operand():
    s = Sign(True)
    with pytest.raises(TypeError):
        s *= ComplexSign(2)
    assert s.to_phase() is True


def test_products_of_subclass_instances_are_of_the_base_class():
    class MySign(Sign):
        pass

    class MyPhase(ComplexSign):
        pass

    assert type(MySign(True) * MySign(True)) is Sign
    assert type(MyPhase(1) * ComplexSign(1)) is ComplexSign
    assert type(MyPhase(1) ** 2) is ComplexSign
    m = MySign(True)
    m *= Sign(True)
    assert type(m) is MySign and m.to_phase() is False


# ---- comparison -------------------------------------------------------------------

EQUALITY = [
    # (lhs, rhs, equal)
    (lambda: Sign(True), lambda: Sign(True), True),
    (lambda: Sign(True), lambda: Sign(False), False),
    (lambda: Sign(False), lambda: ComplexSign(0), False),
    (lambda: ComplexSign(0), lambda: Sign(False), False),
    (lambda: Sign(True), lambda: 1, False),
    (lambda: Sign(False), lambda: True, False),
    (lambda: ComplexSign(4), lambda: ComplexSign(0), False),
    (lambda: ComplexSign(1) * ComplexSign(3), lambda: ComplexSign(0), False),
    (lambda: ComplexSign(1) * ComplexSign(3), lambda: ComplexSign(4), True),
    (lambda: ComplexSign(200), lambda: ComplexSign(200), True),
    (lambda: ComplexSign(2), lambda: -1, False),
]


@pytest.mark.parametrize("lhs, rhs, equal", EQUALITY)
def test_equality(lhs, rhs, equal):
    a, b = lhs(), rhs()
    assert (a == b) is equal and (b == a) is equal
    assert (a != b) is (not equal) and (b != a) is (not equal)


@pytest.mark.parametrize("make", [lambda: Sign(True), lambda: ComplexSign(7)])
def test_an_object_equals_itself(make):
    # Its own slot answers NotImplemented (self is held exclusively), and
    # Python's identity fallback decides.
    a = make()
    assert a == a
    assert not (a != a)
    assert a.__eq__(a) is NotImplemented


@pytest.mark.parametrize("make", [lambda: Sign(True), lambda: ComplexSign(1)])
def test_no_ordering_and_no_hash(make):
    a, b = make(), make()
    for op in (lambda: a < b, lambda: a <= b, lambda: a > b, lambda: a >= b):
        with pytest.raises(TypeError):
            op()
    with pytest.raises(TypeError):
        hash(a)
    with pytest.raises(TypeError):
        {a}


class Boom:
    def __eq__(self, other):
        raise KeyError("boom")


class Unsure:
    """Compares to an object without a truth value."""

    def __eq__(self, other):
        return self

    def __bool__(self):
        raise KeyError("no truth")


@pytest.mark.parametrize("make", [lambda: Sign(True), lambda: RealVec(1)])
@pytest.mark.parametrize("other", [Boom, Unsure])
def test_not_equal_propagates_errors_of_equality_and_of_its_truth(make, other):
    with pytest.raises(KeyError):
        make() != other()


def test_comparison_while_a_method_holds_the_vector():
    v, w = RealVec(1), RealVec(1)
    seen = []

    class Probe:
        """Compares v and w while a method of v converts this argument."""

        def __float__(self):
            seen.append((v == w, w == v, v != w, v == v))
            return 2.0

        def __index__(self):
            seen.append((v == w, w == v, v != w, v == v))
            return 0

    # Held exclusively: both slots answer NotImplemented and identity decides,
    # although the elements are equal; nothing is raised.
    v.fill_slice(slice(None), Probe())
    assert seen == [(False, False, True, True)] and v.to_array() == [2.0]
    # Held shared: the elements are compared.
    seen.clear()
    w[0] = 2.0
    assert len(v.copy_slice(slice(Probe(), None))) == 1
    assert seen == [(True, True, False, True)]


def test_subclass_instances_compare_by_payload():
    class MyPhase(ComplexSign):
        pass

    assert MyPhase(6) == ComplexSign(6)
    assert ComplexSign(6) != MyPhase(2)


# ---- copies -----------------------------------------------------------------------


@pytest.mark.parametrize("make", [lambda: Sign(True), lambda: ComplexSign(9)])
def test_copies_are_independent_and_equal(make):
    a = make()
    for c in (copy.copy(a), copy.deepcopy(a), a.__deepcopy__(_memo=None)):
        assert c is not a and c == a and type(c) is type(a)
        c *= c.__class__(True) if isinstance(c, Sign) else ComplexSign(1)
        assert c != a
    with pytest.raises(TypeError):
        a.__deepcopy__()


def test_copy_of_a_subclass_instance_is_of_the_base_class():
    class MySign(Sign):
        pass

    assert type(copy.copy(MySign(True))) is Sign


# ---- Unity and UnityVec ----------------------------------------------------------
# Never added to _tolvane; the test-only extension hands out their classes.


def test_unity():
    from _tolvane_testing import Unity

    a, b = Unity(), Unity()
    assert str(a) == repr(a) == ""
    assert a == b and not (a != b) and a == a
    p = a * b
    assert type(p) is Unity and p is not a and p is not b
    keep = a
    a *= b
    assert a is keep
    assert type(copy.copy(b)) is Unity and copy.deepcopy(b) == b
    for bad in (lambda: a * Sign(True), lambda: a * 1, lambda: a < b, lambda: hash(a), lambda: Unity(1)):
        with pytest.raises(TypeError):
            bad()
    assert Unity.__doc__ == "A Unity wrapper for Python."
    assert str(inspect.signature(Unity)) == "()"


@pytest.mark.parametrize(
    "args, text", [((), "[]"), ((None,), "[]"), ((0,), "[]"), ((2,), "[1, 1]"), ((3,), "[1, 1, 1]")]
)
def test_unity_vec_text(args, text):
    from _tolvane_testing import UnityVec

    v = UnityVec(*args)
    assert str(v) == repr(v) == text
    c = copy.deepcopy(v)
    assert type(c) is UnityVec and c is not v and str(c) == text


def test_unity_vec_has_no_length_access_or_comparison():
    from _tolvane_testing import UnityVec

    v = UnityVec(2)
    with pytest.raises(TypeError):
        len(v)
    with pytest.raises(TypeError):
        v[0]
    # Identity comparison and hashing like a plain object.
    assert v != UnityVec(2) and v == v and hash(v) == hash(v)
    with pytest.raises(OverflowError):
        UnityVec(-1)
    with pytest.raises(TypeError, match="^argument 'n_element': "):
        UnityVec(1.0)
    assert UnityVec.__doc__ == "A UnityVec wrapper for Python."
