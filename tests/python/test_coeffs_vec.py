"""The coefficient-vector classes SignVec, ComplexSignVec, RealVec and ComplexVec."""

import copy
import inspect
import math
from dataclasses import dataclass
from typing import Any, Callable

import pytest
from hypothesis import given
from hypothesis import strategies as st

from _tolvane import ComplexSign, ComplexSignVec, ComplexVec, RealVec, Sign, SignVec


@dataclass
class Kind:
    cls: type
    one: Any  # how a fresh element reads
    samples: Callable[[], list]  # element objects to store
    key: Callable  # element as read -> comparable value
    wrong: Any  # a value of the wrong type


KINDS = {
    "SignVec": Kind(SignVec, "+1", lambda: [Sign(True), Sign(False), Sign(True)], str, 1),
    "ComplexSignVec": Kind(
        ComplexSignVec, "+1", lambda: [ComplexSign(1), ComplexSign(2), ComplexSign(3)], str, Sign(True)
    ),
    "RealVec": Kind(RealVec, 1.0, lambda: [2.5, -1.0, 0.0], lambda x: x, "x"),
    "ComplexVec": Kind(ComplexVec, 1 + 0j, lambda: [1 + 2j, -3j, 0.5], lambda x: x, "x"),
}


@pytest.fixture(params=list(KINDS))
def kind(request):
    return KINDS[request.param]


def contents(kind, v):
    # Iteration goes through the sequence protocol and stops at IndexError.
    return [kind.key(e) for e in v]


def build(kind, items):
    v = kind.cls()
    for x in items:
        v.append(x)
    return v


def sample_vec(kind):
    items = kind.samples()
    return build(kind, items), [kind.key(x) if not isinstance(x, (float, complex)) else x for x in items]


# ---- construction, length, growth -------------------------------------------------


@pytest.mark.parametrize("args, n", [((), 0), ((None,), 0), ((0,), 0), ((3,), 3), ((), 0)])
def test_new_vectors_hold_ones(kind, args, n):
    v = kind.cls(*args)
    assert len(v) == n
    assert contents(kind, v) == [kind.one] * n


def test_constructor_by_keyword_and_signature(kind):
    assert len(kind.cls(n_element=2)) == 2
    assert str(inspect.signature(kind.cls)) == "(n_element=0)"
    assert kind.cls.__doc__ == f"A {kind.cls.__name__} wrapper for Python."


def test_resize_keeps_a_prefix_and_pads_with_ones(kind):
    v, items = sample_vec(kind)
    v.resize(5)
    assert contents(kind, v) == items + [kind.one] * 2
    v.resize(1)
    assert contents(kind, v) == items[:1]
    # Places dropped and regrown read as ones, not as the old values.
    v.resize(3)
    assert contents(kind, v) == items[:1] + [kind.one] * 2
    v.resize(0)
    assert len(v) == 0


def test_append_and_extend(kind):
    v, items = sample_vec(kind)
    w, _ = sample_vec(kind)
    v.extend_external(w)
    assert contents(kind, v) == items * 2 and contents(kind, w) == items
    v.resize(2)
    v.extend_internal()
    assert contents(kind, v) == items[:2] * 2
    e = kind.cls()
    e.extend_internal()
    assert len(e) == 0
    e.extend_external(value=kind.cls(2))
    assert contents(kind, e) == [kind.one] * 2


def test_same_as_is_identity(kind):
    v, _ = sample_vec(kind)
    w, _ = sample_vec(kind)
    assert v.same_as(v) and v.same_as(other=v)
    assert not v.same_as(w)
    with pytest.raises(TypeError, match="^argument 'other': "):
        v.same_as([1])


# ---- item access ----------------------------------------------------------------


def test_item_access(kind):
    v, items = sample_vec(kind)
    assert kind.key(v[-1]) == items[-1]
    assert kind.key(v[-3]) == items[0]
    assert kind.key(v[True]) == items[1]


@pytest.mark.parametrize(
    "length, index, exc, message",
    [
        (3, 3, IndexError, "Element index 3 is out-of-bounds for container of length 3."),
        (3, -4, IndexError, "Element index -1 is out-of-bounds for container of length 3."),
        (0, 0, IndexError, "Element index 0 is out-of-bounds for container of length 0."),
        (0, -1, IndexError, "Element index -1 is out-of-bounds for container of length 0."),
        (3, -(2**63), IndexError, None),
        (3, 2**63, OverflowError, None),
        (3, slice(0, 1), TypeError, "argument 'index': "),
        (3, 1.0, TypeError, "argument 'index': "),
        (3, "0", TypeError, "argument 'index': "),
    ],
)
def test_bad_indices(kind, length, index, exc, message):
    v = kind.cls(length)
    good = kind.samples()[0]
    for op in (lambda: v[index], lambda: v.__setitem__(index, good), lambda: v.imul_elem(index, good)):
        with pytest.raises(exc) as info:
            op()
        if message is not None:
            assert str(info.value).startswith(message)
        if exc is OverflowError:
            assert not str(info.value).startswith("argument")
    assert contents(kind, v) == [kind.one] * length


def test_a_wrong_value_is_reported_before_a_bad_index(kind):
    v = kind.cls(2)
    with pytest.raises(TypeError, match="^argument 'value': "):
        v[10] = kind.wrong
    with pytest.raises(TypeError, match="^argument 'other': "):
        v.imul_elem(10, kind.wrong)
    with pytest.raises(TypeError, match="^argument 'value': "):
        v.append(kind.wrong)
    assert len(v) == 2


@pytest.mark.parametrize("index", [0, -1, slice(None), "x", None])
@pytest.mark.parametrize("n", [0, 2])
def test_deleting_an_element_is_refused(kind, n, index):
    v = kind.cls(n)
    with pytest.raises(NotImplementedError, match="^can't delete item$"):
        del v[index]
    assert len(v) == n


def test_set_and_read_back(kind):
    v = kind.cls(3)
    items = kind.samples()
    for i, x in enumerate(items):
        v[i - 3] = x
    assert contents(kind, v) == contents(kind, build(kind, items))


# ---- element kinds --------------------------------------------------------------


def test_complex_sign_elements_are_stored_as_their_code():
    v = ComplexSignVec()
    v.append(ComplexSign(5))
    v.append(ComplexSign(255))
    assert str(v) == "[+i, -i]"
    assert [e.to_phase() for e in v] == [1, 3]
    v[0] = ComplexSign(6)
    assert v[0].to_phase() == 2 and type(v[0]) is ComplexSign


def test_sign_elements_read_as_new_sign_objects():
    s = Sign(True)
    v = SignVec()
    v.append(s)
    assert v[0] is not s and v[0] == s and type(v[0]) is Sign


@pytest.mark.parametrize(
    "items, index, factor, expected",
    [
        ([Sign(True)], 0, Sign(True), ["+1"]),
        ([Sign(False), Sign(True)], -1, Sign(False), ["+1", "-1"]),
        ([ComplexSign(1)], 0, ComplexSign(3), ["+1"]),
        ([ComplexSign(1)], 0, ComplexSign(255), ["+1"]),
        ([ComplexSign(2), ComplexSign(3)], 1, ComplexSign(6), ["-1", "+i"]),
        ([1.5, 2.0], 1, -2, [1.5, -4.0]),
        ([1 + 2j], 0, 3 - 1j, [5 + 5j]),
        ([1 + 2j], 0, 2.0, [2 + 4j]),
    ],
)
def test_imul_elem(items, index, factor, expected):
    cls = {Sign: SignVec, ComplexSign: ComplexSignVec, float: RealVec, complex: ComplexVec}[type(items[0])]
    v = cls()
    for x in items:
        v.append(x)
    v.imul_elem(index, other=factor)
    assert [e if isinstance(e, (float, complex)) else str(e) for e in v] == expected


def test_number_elements_convert_like_python_numbers():
    class Half:
        def __float__(self):
            return 0.5

    class Rot:
        def __complex__(self):
            return 1j

    class Idx:
        def __index__(self):
            return 7

    r = RealVec()
    for x in (1, True, Half(), Idx(), 2.5):
        r.append(x)
    assert r.to_array() == [1.0, 1.0, 0.5, 7.0, 2.5]
    c = ComplexVec()
    for x in (1, Half(), Rot(), 2 - 1j):
        c.append(x)
    assert c.to_array() == [1, 0.5, 1j, 2 - 1j]
    with pytest.raises(TypeError, match="^argument 'value': "):
        r.append(1j)


# ---- borrow conflicts -----------------------------------------------------------


class Hook:
    """A number whose conversion runs `action`."""

    def __init__(self, action):
        self.action = action

    def __float__(self):
        self.action()
        return 1.0

    def __complex__(self):
        self.action()
        return 1j

    def __index__(self):
        self.action()
        return 1


BORROW_CONFLICTS = [
    # (class, call on v, message)
    (SignVec, lambda v: v.extend_external(v), "Already mutably borrowed"),
    (ComplexSignVec, lambda v: v.extend_external(value=v), "Already mutably borrowed"),
    (RealVec, lambda v: v.extend_external(v), "Already mutably borrowed"),
    (ComplexVec, lambda v: v.extend_external(v), "Already mutably borrowed"),
    # self is held exclusively while the argument converts
    (RealVec, lambda v: v.append(Hook(lambda: len(v))), "Already mutably borrowed"),
    (RealVec, lambda v: v.__setitem__(0, Hook(lambda: v.append(1.0))), "Already borrowed"),
    (ComplexVec, lambda v: v.fill_slice(slice(None), Hook(lambda: v.resize(0))), "Already borrowed"),
    (ComplexVec, lambda v: v.scale_slice(slice(None), Hook(lambda: v[0])), "Already mutably borrowed"),
    (SignVec, lambda v: v.resize(Hook(lambda: v[0])), "Already mutably borrowed"),
    (
        ComplexSignVec,
        lambda v: v.imul_elem(Hook(lambda: v.extend_internal()), ComplexSign(1)),
        "Already borrowed",
    ),
    # slice bounds run Python code while self is held (shared or exclusive)
    (RealVec, lambda v: v.copy_slice(slice(Hook(lambda: v.append(2.0)), None)), "Already borrowed"),
    (
        RealVec,
        lambda v: v.fill_slice(slice(Hook(lambda: v.to_array()), None), 0.0),
        "Already mutably borrowed",
    ),
]


@pytest.mark.parametrize("cls, call, message", BORROW_CONFLICTS)
def test_borrow_conflicts_leave_the_vector_unchanged(cls, call, message):
    kind = next(k for k in KINDS.values() if k.cls is cls)
    v, items = sample_vec(kind)
    with pytest.raises(RuntimeError, match=f"^{message}$"):
        call(v)
    assert contents(kind, v) == items


def test_shared_borrows_coexist():
    v = RealVec(2)
    assert v.same_as(v)
    v.append(Hook(lambda: None))
    # A conversion may read another vector, and read self once the call is over.
    w = RealVec(1)
    v.append(Hook(lambda: w.to_array()))
    assert len(v) == 4


# ---- sizes that cannot be held -------------------------------------------------------

HUGE = [
    (RealVec, 2**62),
    (ComplexVec, 2**62),
    (SignVec, 2**62),
    (ComplexSignVec, 2**63 + 1),
    (ComplexSignVec, 2**64 - 1),
]


@pytest.mark.parametrize("cls, n", HUGE)
def test_unallocatable_sizes_raise_memory_error_and_change_nothing(cls, n):
    with pytest.raises(MemoryError):
        cls(n)
    kind = next(k for k in KINDS.values() if k.cls is cls)
    v, items = sample_vec(kind)
    with pytest.raises(MemoryError):
        v.resize(n)
    assert contents(kind, v) == items
    v.append(kind.samples()[0])
    assert len(v) == len(items) + 1


# ---- comparison -------------------------------------------------------------------

VEC_EQUALITY = [
    # (lhs, rhs, equal)
    (lambda: RealVec.parse("0.0"), lambda: RealVec.parse("-0.0"), True),
    (lambda: RealVec.parse("nan"), lambda: RealVec.parse("nan"), False),
    (lambda: RealVec.parse("1, 2"), lambda: RealVec.parse("1, 2"), True),
    (lambda: RealVec.parse("1, 2"), lambda: RealVec.parse("1, 2, 1"), False),
    (lambda: RealVec(0), lambda: RealVec(0), True),
    (lambda: RealVec(1), lambda: ComplexVec(1), False),
    (lambda: RealVec(1), lambda: [1.0], False),
    (lambda: ComplexVec.parse("0+0i"), lambda: ComplexVec.parse("-0-0i"), True),
    (lambda: ComplexVec.parse("1+nani"), lambda: ComplexVec.parse("1+nani"), False),
    (lambda: ComplexVec.parse("1+2i"), lambda: ComplexVec.parse("1+2.5i"), False),
    (lambda: SignVec.parse("1, -1"), lambda: SignVec.parse("+1, -1"), True),
    (lambda: SignVec(64), lambda: SignVec(65), False),
    (lambda: SignVec(3), lambda: ComplexSignVec(3), False),
    (lambda: ComplexSignVec.parse("i, -1"), lambda: ComplexSignVec.parse("i, -1"), True),
    (lambda: ComplexSignVec.parse("i, -1"), lambda: ComplexSignVec.parse("i, 1"), False),
    (lambda: ComplexSignVec(32), lambda: ComplexSignVec(33), False),
]


@pytest.mark.parametrize("lhs, rhs, equal", VEC_EQUALITY)
def test_vector_equality(lhs, rhs, equal):
    a, b = lhs(), rhs()
    assert (a == b) is equal and (b == a) is equal
    assert (a != b) is (not equal) and (b != a) is (not equal)


def test_a_vector_equals_itself_before_its_elements_are_looked_at():
    v = RealVec.parse("1, nan")
    assert v == v and not (v != v)
    assert v.__eq__(v) is True
    c = ComplexVec.parse("nan")
    assert c == c


def test_shrinking_clears_the_dropped_bits():
    a = SignVec.parse("-1, -1, -1")
    a.resize(1)
    b = SignVec.parse("-1")
    assert a == b
    a.resize(3)
    assert a == SignVec.parse("-1, 1, 1")


def test_vectors_are_unordered_and_unhashable(kind):
    a, b = kind.cls(1), kind.cls(1)
    for op in (lambda: a < b, lambda: a <= b, lambda: a > b, lambda: a >= b):
        with pytest.raises(TypeError):
            op()
    with pytest.raises(TypeError):
        hash(a)


def test_subclass_instances_compare_and_copy_as_the_base_class():
    class MyVec(RealVec):
        pass

    m = MyVec(2)
    assert m == RealVec(2) and RealVec(2) == m
    assert type(m.copy_slice(slice(None))) is RealVec
    assert type(MyVec.parse("1")) is RealVec


# ---- text, parsing, copies --------------------------------------------------------


@pytest.mark.parametrize(
    "make, text",
    [
        (lambda: SignVec(), "[]"),
        (lambda: SignVec(3), "[+1, +1, +1]"),
        (lambda: SignVec.parse("1, -1, +1"), "[+1, -1, +1]"),
        (lambda: ComplexSignVec(2), "[+1, +1]"),
        (lambda: ComplexSignVec.parse("1, i, -1, -i"), "[+1, +i, -1, -i]"),
        (lambda: ComplexSignVec.parse("(i, X0), (-1, Z1)"), "[+i, -1]"),
    ],
)
def test_phase_vector_text(make, text):
    v = make()
    assert str(v) == repr(v) == text


def test_number_vectors_have_the_default_text():
    assert repr(RealVec(1)).startswith("<builtins.RealVec object at ")
    assert not hasattr(RealVec, "__copy__") and not hasattr(ComplexVec, "__deepcopy__")


@pytest.mark.parametrize(
    "cls, text, expected",
    [
        (SignVec, "1, -1, +1", ["+1", "-1", "+1"]),
        (SignVec, "01,-001", ["+1", "-1"]),
        (ComplexSignVec, "i, -1", ["+i", "-1"]),
        (RealVec, "1.5, -2", [1.5, -2.0]),
        (RealVec, "(0.5, X0), (1, Z1)", [0.5, 1.0]),
        (ComplexVec, "(1+2i, X0), (i, Z1)", [1 + 2j, 1j]),
        (ComplexVec, "1j, 2", [1j, 2]),
    ],
)
def test_parse(cls, text, expected):
    v = cls.parse(text)
    assert type(v) is cls
    assert [e if isinstance(e, (float, complex)) else str(e) for e in v] == expected


@pytest.mark.parametrize(
    "cls, text, piece, target",
    [
        (SignVec, "2", "2", "Sign"),
        (SignVec, "[+1, -1]", "[+1", "Sign"),
        (SignVec, "", "", "Sign"),
        (SignVec, "   ", "   ", "Sign"),
        (ComplexSignVec, "2", "2", "ComplexSign"),
        (ComplexSignVec, "i, 1+i", " 1+i", "ComplexSign"),
        (RealVec, "", "", "double"),
        (RealVec, "1, x", " x", "double"),
        (RealVec, "1,", "", "double"),
        (ComplexVec, "1, 2, j j", " j j", "Complex"),
    ],
)
def test_parse_failures(cls, text, piece, target):
    with pytest.raises(ValueError) as info:
        cls.parse(source=text)
    assert str(info.value) == f'Value {piece} of type "string_view" is not representable as type "{target}"'


@pytest.mark.parametrize("cls", [SignVec, ComplexSignVec, RealVec, ComplexVec])
@pytest.mark.parametrize("source", [None, 1, b"1", ["1"]])
def test_parse_needs_a_str(cls, source):
    with pytest.raises(TypeError, match="^argument 'source': "):
        cls.parse(source)


@pytest.mark.parametrize("cls", [SignVec, ComplexSignVec])
def test_phase_vector_copies(cls):
    kind = next(k for k in KINDS.values() if k.cls is cls)
    v, items = sample_vec(kind)
    for c in (copy.copy(v), copy.deepcopy(v), v.__deepcopy__(None)):
        assert c == v and not c.same_as(v) and type(c) is cls
        c.append(kind.samples()[0])
        assert contents(kind, v) == items
    with pytest.raises(TypeError):
        v.__deepcopy__()


# ---- RealVec and ComplexVec: export and tests ----------------------------------------


def test_to_array():
    assert RealVec().to_array() == []
    r = RealVec.parse("1.5, -0")
    out = r.to_array()
    assert out == [1.5, 0.0] and math.copysign(1, out[1]) == -1 and all(type(x) is float for x in out)
    out = ComplexVec.parse("1+2i").to_array()
    assert out == [1 + 2j] and type(out[0]) is complex and type(out) is list


@pytest.mark.parametrize(
    "make, atol, expected",
    [
        (lambda: RealVec.parse("0.5, -0.5"), 0.5, True),
        (lambda: RealVec.parse("0.5, 0.6"), 0.5, False),
        (lambda: RealVec(), 0.0, True),
        (lambda: RealVec(), -1.0, True),
        (lambda: RealVec.parse("nan"), 0.0, True),
        (lambda: RealVec.parse("0"), -1.0, False),
        (lambda: RealVec.parse("-inf"), 1e308, False),
        (lambda: ComplexVec.parse("3+4i"), 5.0, True),
        (lambda: ComplexVec.parse("3+4i"), 4.9, False),
        (lambda: ComplexVec.parse("1e300+1e300i"), 1.4e300, False),
        (lambda: ComplexVec.parse("1e300+1e300i"), 1.5e300, True),
    ],
)
def test_all_insignificant(make, atol, expected):
    assert make().all_insignificant(atol) is expected


def test_all_insignificant_converts_atol():
    assert RealVec.parse("1").all_insignificant(atol=1)
    with pytest.raises(TypeError, match="^argument 'atol': "):
        RealVec().all_insignificant("1")


# ---- slices --------------------------------------------------------------------------

SLICE_EXAMPLES = [
    # (method, args, result of the call, contents afterwards); the vector is [1, 2, 3, 4]
    ("copy_slice", (slice(None, None, -1),), [4.0, 3.0, 2.0, 1.0], None),
    ("copy_slice", (slice(1, 100),), [2.0, 3.0, 4.0], None),
    ("copy_slice", (slice(3, 1),), [], None),
    ("copy_slice", (slice(-100, -2),), [1.0, 2.0], None),
    ("copy_slice", (slice(None, None, 3),), [1.0, 4.0], None),
    ("fill_slice", (slice(None, None, 2), 0), None, [0.0, 2.0, 0.0, 4.0]),
    ("fill_slice", (slice(-1, None, -2), 7.5), None, [1.0, 7.5, 3.0, 7.5]),
    ("scale_slice", (slice(None), 2), None, [2.0, 4.0, 6.0, 8.0]),
    ("scale_slice", (slice(2, 0, -1), -1.0), None, [1.0, -2.0, -3.0, 4.0]),
    ("norm_slice", (slice(None), True), 30.0, None),
    ("norm_slice", (slice(None), False), 10.0, None),
    ("norm_slice", (slice(0, 4, 2), False), 4.0, None),
]


@pytest.mark.parametrize("method, args, result, after", SLICE_EXAMPLES)
def test_slice_examples(method, args, result, after):
    v = RealVec.parse("1, 2, 3, 4")
    r = getattr(v, method)(*args)
    if method == "copy_slice":
        assert type(r) is RealVec and r.to_array() == result
    else:
        assert r == result
    assert v.to_array() == (after if after is not None else [1.0, 2.0, 3.0, 4.0])


def test_norm_of_an_empty_selection_is_negative_zero():
    for v in (RealVec.parse("1, 2"), ComplexVec(3), RealVec()):
        for squared in (True, False):
            n = v.norm_slice(slice(2, 0), squared)
            assert n == 0.0 and math.copysign(1.0, n) == -1.0


def test_complex_slices():
    c = ComplexVec.parse("3+4i, 1-1i")
    assert c.norm_slice(slice(0, 1), squared=True) == 25.0
    assert c.norm_slice(slice(0, 1), squared=False) == 5.0
    c.scale_slice(slice(None), 1j)
    assert c.to_array() == [-4 + 3j, 1 + 1j]
    c.fill_slice(slice(1, None), scalar=2)
    assert c.to_array() == [-4 + 3j, 2 + 0j]
    assert c.copy_slice(slice=slice(None, None, -1)).to_array() == [2, -4 + 3j]


SLICE_FAILURES = [
    # (call on [1, 2, 3, 4], exception, message prefix); nothing changes
    (lambda v: v.fill_slice(slice(0, 2, 0), 0.0), ValueError, "slice step cannot be zero"),
    (lambda v: v.copy_slice(slice(None, None, 0)), ValueError, "slice step cannot be zero"),
    (lambda v: v.scale_slice(slice("a", None), 2.0), TypeError, "slice indices must be integers"),
    (lambda v: v.norm_slice(slice(0, 1.5), True), TypeError, "slice indices must be integers"),
    (lambda v: v.fill_slice(1, 0.0), TypeError, "argument 'slice': "),
    (lambda v: v.fill_slice([0, 1], 0.0), TypeError, "argument 'slice': "),
    (lambda v: v.fill_slice(1, "x"), TypeError, "argument 'slice': "),
    (lambda v: v.copy_slice(range(2)), TypeError, "argument 'slice': "),
    (lambda v: v.fill_slice(slice(None), "x"), TypeError, "argument 'scalar': "),
    (lambda v: v.scale_slice(slice(0, 2, 0), "x"), TypeError, "argument 'scalar': "),
    (lambda v: v.norm_slice(slice(None), 1), TypeError, "argument 'squared': "),
    (lambda v: v.norm_slice(slice(None), None), TypeError, "argument 'squared': "),
    (lambda v: v.norm_slice(slice(None)), TypeError, None),
]


@pytest.mark.parametrize("call, exc, prefix", SLICE_FAILURES)
def test_slice_failures(call, exc, prefix):
    v = RealVec.parse("1, 2, 3, 4")
    with pytest.raises(exc) as info:
        call(v)
    if prefix is not None:
        assert str(info.value).startswith(prefix)
    assert v.to_array() == [1.0, 2.0, 3.0, 4.0]


BOUND = st.one_of(st.none(), st.integers(-12, 12), st.integers(-(2**70), 2**70))
STEP = st.one_of(st.none(), st.integers(-5, 5).filter(bool), st.sampled_from([2**63, -(2**63), 2**70]))
FLOATS = st.floats(-1e6, 1e6, allow_nan=False)


@given(st.lists(FLOATS, max_size=10), BOUND, BOUND, STEP, FLOATS)
def test_slice_members_match_python_slicing(values, start, stop, step, scalar):
    s = slice(start, stop, step)
    v = RealVec()
    for x in values:
        v.append(x)
    assert v.copy_slice(s).to_array() == values[s]
    expected_norm = -0.0
    for x in values[s]:
        expected_norm += x * x
    assert v.norm_slice(s, True) == expected_norm

    scaled = list(values)
    positions = range(len(values))[s]
    for i in positions:
        scaled[i] = scaled[i] * scalar
    v.scale_slice(s, scalar)
    assert v.to_array() == scaled

    filled = list(scaled)
    filled[s] = [scalar] * len(positions)
    v.fill_slice(s, scalar)
    assert v.to_array() == filled


# ---- a model test of the mutating members ------------------------------------------------

OPS = st.lists(
    st.one_of(
        st.tuples(st.just("append"), st.sampled_from([0, 1, 2, 3])),
        st.tuples(st.just("set"), st.integers(-6, 6), st.sampled_from([0, 1, 2, 3])),
        st.tuples(st.just("imul"), st.integers(-6, 6), st.sampled_from([0, 1, 2, 3])),
        st.tuples(st.just("resize"), st.integers(0, 70)),
        st.tuples(st.just("extend_internal")),
        st.tuples(st.just("extend_external"), st.lists(st.sampled_from([0, 1, 2, 3]), max_size=4)),
    ),
    max_size=12,
)


@given(OPS)
def test_complex_sign_vec_against_a_list_of_codes(ops):
    v, model = ComplexSignVec(), []
    for op in ops:
        name = op[0]
        if name == "append":
            v.append(ComplexSign(op[1] + 4))
            model.append(op[1])
        elif name in ("set", "imul"):
            i, k = op[1], op[2]
            if -len(model) <= i < len(model):
                if name == "set":
                    v[i] = ComplexSign(k)
                    model[i] = k
                else:
                    v.imul_elem(i, ComplexSign(k))
                    model[i] = (model[i] + k) % 4
            else:
                with pytest.raises(IndexError):
                    v[i] = ComplexSign(k)
        elif name == "resize":
            v.resize(op[1])
            model = (model + [0] * op[1])[: op[1]]
        elif name == "extend_internal":
            v.extend_internal()
            model = model * 2
        else:
            w = ComplexSignVec()
            for k in op[1]:
                w.append(ComplexSign(k))
            v.extend_external(w)
            model += op[1]
        assert [e.to_phase() for e in v] == model
    texts = ", ".join(["1", "i", "-1", "-i"][k] for k in model)
    expected = ComplexSignVec.parse(texts) if model else ComplexSignVec()
    assert v == expected


# ---- introspection ---------------------------------------------------------------------

DOCS = [
    # (classes, method, signature, description)
    ("all", "same_as", "(self, /, other)", "Return whether the two instances are the same."),
    ("all", "imul_elem", "(self, /, index, other)", "Multiply in-place by `other` at `index`."),
    ("all", "append", "(self, /, value)", "Append `value` to `self`."),
    (
        "all",
        "extend_external",
        "(self, /, value)",
        "Extend `self` with `value` where `value` is different to `self`.",
    ),
    ("all", "extend_internal", "(self, /)", "Extend `self` with `self`."),
    ("all", "resize", "(self, /, n)", "Set the number of elements."),
    ("all", "parse", "(source)", "Try to read from a string"),
    ("phase", "from_phases", "(source)", "Get a new instance from a python array of phases."),
    ("phase", "__copy__", "(self, /)", "Return shallow copy."),
    ("phase", "__deepcopy__", "(self, /, _memo)", "Return deep copy."),
    ("number", "from_array", "(source)", None),
    ("number", "to_array", "(self, /)", "Get `self` as a Python list."),
    (
        "number",
        "all_insignificant",
        "(self, /, atol)",
        "Determine whether this vector is nearly zero in all elements.",
    ),
    ("number", "copy_slice", "(self, /, slice)", "Copy a slice into an independent contiguous vector."),
    ("number", "scale_slice", "(self, /, slice, scalar)", "Scale the selected coefficients in-place."),
    ("number", "fill_slice", "(self, /, slice, scalar)", "Fill the selected coefficients in-place."),
    (
        "number",
        "norm_slice",
        "(self, /, slice, squared)",
        "Sum coefficient magnitudes or their squares over a slice.",
    ),
]
FAMILIES = {"all": [SignVec, ComplexSignVec, RealVec, ComplexVec], "phase": [SignVec, ComplexSignVec],
            "number": [RealVec, ComplexVec]}


@pytest.mark.parametrize("family, name, signature, doc", DOCS)
def test_method_signatures_and_docs(family, name, signature, doc):
    for cls in FAMILIES["all"]:
        if cls not in FAMILIES[family]:
            assert not hasattr(cls, name)
            continue
        method = getattr(cls, name)
        assert str(inspect.signature(method)) == signature
        assert method.__doc__ == doc or (doc is None and not method.__doc__)
