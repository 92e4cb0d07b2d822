"""The binding layer, through the test-only extension `_tolvane_testing`."""

import copy
import gc
import inspect
import random

import pytest

t = pytest.importorskip("_tolvane_testing")
Cell, Row, Frozen = t.Cell, t.Row, t.Frozen

GOOD = dict(index=-1, count=2, flag=False, real=1.5, cplx=1j, text="x", indices=[1, 2], members=set())


def kinds(**changes):
    return Cell.kinds(**{**GOOD, **changes})


# ---- signatures and docs ------------------------------------------------------


@pytest.mark.parametrize(
    "obj, text",
    [
        (Cell, "(value)"),
        (Row, "(n_element=0)"),
        (Cell.get, "(self, /)"),
        (Cell.scaled, "(self, /, factor, *, offset=None)"),
        (Cell.sum_of, "(a, b)"),
    ],
)
def test_text_signatures(obj, text):
    assert str(inspect.signature(obj)) == text


def test_docs_drop_the_signature_line():
    assert Row.__text_signature__ == "(n_element=0)"
    assert Frozen.__text_signature__ is None
    assert Cell.__doc__ == "A cell holding one integer."
    assert Cell.scaled.__doc__ == "value * factor + offset"
    assert Frozen.__doc__ == "Fixed values of a small enumeration."
    assert Cell.value.__doc__ == "The value."


# ---- binding by position and keyword -----------------------------------------------


def test_arguments_bind_by_position_or_keyword():
    c = Cell(value=3)
    assert c.scaled(2) == 6
    assert c.scaled(factor=2, offset=5) == 11
    assert Row().__len__() == 0 and len(Row(None)) == 0 and len(Row(n_element=2)) == 2


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: Cell(), "missing required argument 'value'"),
        (lambda: Cell(1, 2), "at most 1 positional argument"),
        (lambda: Cell(1, value=1), "multiple values for argument 'value'"),
        (lambda: Cell(valu=1), "unexpected keyword argument 'valu'"),
        (lambda: Cell(1).scaled(2, 5), "at most 1 positional argument"),
        (lambda: Cell(1).get(1), "takes no arguments"),
    ],
)
def test_binding_errors_are_type_errors(call, message):
    with pytest.raises(TypeError, match=message):
        call()


# ---- argument kinds -------------------------------------------------------------------


def test_every_kind_converts():
    assert kinds() == (-1, 2, False, 1.5, 1j, "x", True, [1, 2], 0)

    class Cplx:
        def __complex__(self):
            return 2 - 1j

    class Text(str):
        pass

    got = kinds(flag=True, real=3, cplx=Cplx(), text=Text("y"), indices=None, members=frozenset({4, 5}))
    assert got == (-1, 2, True, 3.0, 2 - 1j, "y", False, [], 2)
    assert kinds(cplx=2.5)[4] == 2.5 + 0j
    assert kinds(indices=(3, -4))[7] == [3, -4]


class _Meta(type):
    def __complex__(cls):
        return 5j


class _FloatPlus(float):
    def __float__(self):
        return 7.0


class _ComplexPlus(complex):
    def __complex__(self):
        return 3j


def _numbers_and_non_numbers():
    """Objects at the edges of what complex() takes, each named."""
    by_static = type("ByStatic", (), {"__complex__": staticmethod(lambda: 2j)})
    by_class = type("ByClass", (), {"__complex__": classmethod(lambda cls: complex(len(cls.__name__)))})
    inherited = type("Inherited", (by_static,), {})
    on_instance = type("OnInstance", (), {})()
    on_instance.__complex__ = lambda: 4j
    blocked = type("Blocked", (), {"__complex__": None, "__float__": lambda self: 1.0})
    float_and_complex = type("Both", (), {"__float__": lambda self: 1.0, "__complex__": lambda self: 1j})
    index_only = type("IndexOnly", (), {"__index__": lambda self: 2**60 + 1})
    huge_index = type("HugeIndex", (), {"__index__": lambda self: 10**400})
    bad_float = type("BadFloat", (), {"__float__": lambda self: "1"})
    bad_complex = type("BadComplex", (), {"__complex__": lambda self: 1.0})
    return {
        "true": True,
        "huge int": 10**400,
        "float subclass overriding __float__": _FloatPlus(1.0),
        "complex subclass": type("Plain", (complex,), {})(1 + 2j),
        "complex subclass overriding __complex__": _ComplexPlus(1 + 1j),
        "complex subclass with a metaclass": _Meta("MetaComplex", (complex,), {})(2j),
        "static __complex__": by_static(),
        "class __complex__": by_class(),
        "inherited __complex__": inherited(),
        "__complex__ of the metaclass": _Meta("WithMeta", (), {})(),
        "__complex__ of the instance": on_instance,
        "__complex__ = None": blocked(),
        "__complex__ before __float__": float_and_complex(),
        "__index__ alone": index_only(),
        "__index__ past float": huge_index(),
        "__float__ giving str": bad_float(),
        "__complex__ giving float": bad_complex(),
        "bytes": b"1",
        "None": None,
        "list": [1],
    }


CASES = _numbers_and_non_numbers()


@pytest.mark.parametrize("name", CASES)
def test_complex_arguments_convert_as_complex_does(name):
    obj = CASES[name]
    try:
        expected = complex(obj)
    except Exception as e:  # noqa: BLE001 - the same kind of failure is expected
        with pytest.raises(type(e)) as info:
            kinds(cplx=obj)
        if type(e) is TypeError:
            assert str(info.value).startswith("argument 'cplx': ")
    else:
        got = kinds(cplx=obj)[4]
        assert type(got) is complex and got == expected


@pytest.mark.parametrize("text", ["1j", "1", ""])
def test_text_is_no_complex_number(text):
    # complex() parses text; an argument that takes a number does not.
    with pytest.raises(TypeError, match="^argument 'cplx': must be complex number, not str$"):
        kinds(cplx=text)


def test_sequence_length_is_not_trusted_for_memory():
    # A sequence may claim far more items than it yields; the claim must not
    # turn into one huge allocation before the items are read.
    class Liar:
        def __len__(self):
            return 2**62

        def __getitem__(self, i):
            if i < 2:
                return i
            raise IndexError(i)

    with pytest.raises(IndexError):
        kinds(indices=Liar())


@pytest.mark.parametrize(
    "name, value",
    [
        ("index", 1.0),
        ("index", "1"),
        ("count", 2.0),
        ("flag", 1),
        ("flag", None),
        ("real", "1.0"),
        ("cplx", "1j"),
        ("text", b"x"),
        ("indices", "12"),
        ("indices", [1, "a"]),
        ("indices", 3),
        ("members", [1, 2]),
    ],
)
def test_type_errors_name_the_argument(name, value):
    with pytest.raises(TypeError) as info:
        kinds(**{name: value})
    assert str(info.value).startswith(f"argument '{name}': ")


@pytest.mark.parametrize(
    "name, value", [("count", -1), ("count", 2**64), ("index", 2**63), ("index", -(2**63) - 1)]
)
def test_integers_out_of_range_raise_overflow_error_unchanged(name, value):
    with pytest.raises(OverflowError) as info:
        kinds(**{name: value})
    assert not str(info.value).startswith("argument")


def test_narrow_integers():
    assert Cell.narrow(255, -(2**31)) == (255, -(2**31))
    assert Cell.narrow(True, 0) == (1, 0)
    for args in [(256, 0), (-1, 0), (0, 2**31)]:
        with pytest.raises(OverflowError):
            Cell.narrow(*args)


def test_numpy_bool_is_a_flag():
    np = pytest.importorskip("numpy")
    assert kinds(flag=np.bool_(True))[2] is True
    assert kinds(flag=np.True_)[2] is True and kinds(flag=np.False_)[2] is False
    with pytest.raises(TypeError, match="argument 'flag'"):
        kinds(flag=np.int8(1))


def test_a_look_alike_of_the_numpy_bool_is_no_flag_and_does_not_displace_it():
    # In a fresh process: the converter remembers the NumPy type the first time
    # it sees one, so an impostor seen first must not be taken for it.
    import os
    import subprocess
    import sys

    pytest.importorskip("numpy")
    code = (
        "import _tolvane_testing as t\n"
        "for name in ['bool_', 'bool']:\n"
        "    fake = type(name, (), {'__module__': 'numpy', '__bool__': lambda s: True})()\n"
        "    try:\n"
        "        t.Cell.kinds(0, 0, fake, 0.0, 0j, '', [], set())\n"
        "    except TypeError as e:\n"
        "        assert str(e).startswith(\"argument 'flag': \"), e\n"
        "    else:\n"
        "        raise AssertionError('impostor taken as a flag')\n"
        "import numpy as np\n"
        "assert t.Cell.kinds(0, 0, np.True_, 0.0, 0j, '', [], set())[2] is True\n"
    )
    r = subprocess.run([sys.executable, "-c", code], env=dict(os.environ), capture_output=True, text=True)
    assert r.returncode == 0, r.stderr


def test_rewrite_keeps_the_cause_not_the_conversion_error():
    root = ValueError("root")

    class Bad:
        def __complex__(self):
            raise TypeError("inner") from root

    with pytest.raises(TypeError) as info:
        kinds(cplx=Bad())
    assert str(info.value) == "argument 'cplx': inner"
    assert info.value.__cause__ is root

    class Plain:
        def __complex__(self):
            raise TypeError("inner")

    with pytest.raises(TypeError) as info:
        kinds(cplx=Plain())
    assert info.value.__cause__ is None

    class Other:
        def __complex__(self):
            raise KeyError("k")

    with pytest.raises(KeyError):
        kinds(cplx=Other())


def test_arguments_convert_in_order_and_indices_normalise_last():
    r = Row(2)
    # A bad value is reported before an index that is out of range.
    with pytest.raises(TypeError, match="argument 'value'"):
        r.put(10, "a")
    with pytest.raises(TypeError, match="argument 'index'"):
        r.put("a", "b")
    with pytest.raises(IndexError):
        r.put(10, 1)
    with pytest.raises(TypeError, match="argument 'value'"):
        r[10] = "a"
    with pytest.raises(TypeError, match="argument 'index'"):
        r[1:2]


def test_instances_of_the_wrong_class_are_refused():
    with pytest.raises(TypeError, match="argument 'other': 'Row' object cannot be converted to 'Cell'"):
        Cell(1).add_from(Row(1))


# ---- index normalisation ---------------------------------------------------------------


@pytest.mark.parametrize(
    "index, length, expected",
    [(0, 3, 0), (2, 3, 2), (-1, 3, 2), (-3, 3, 0), (3, 3, 3), (-4, 3, -1), (-7, 5, -2), (-1, 0, -1),
     (0, 0, 0), (2**63 - 1, 5, 2**63 - 1), (-(2**63), 5, -(2**63) + 5)],
)
def test_normalize_index(index, length, expected):
    if 0 <= index < length or -length <= index < 0:
        assert Cell.normalize_all([index], length) == [expected]
    else:
        with pytest.raises(IndexError) as info:
            Cell.normalize_all([index], length)
        assert str(info.value) == (
            f"Element index {expected} is out-of-bounds for container of length {length}."
        )


def test_normalize_index_matches_pythons_rule():
    rng = random.Random(7)
    lo, hi = -(2**63), 2**63 - 1
    for _ in range(3000):
        n = rng.choice([0, 1, 2, 5, 1000, 2**40, 2**63, 2**64 - 1])
        i = rng.choice([rng.randint(-n - 3, n + 3), rng.randint(lo, hi), rng.choice([lo, hi, -1, 0])])
        i = min(max(i, lo), hi)
        adjusted = i + n if i < 0 else i
        if 0 <= adjusted < n:
            assert Cell.normalize_all([i], n) == [adjusted]
        else:
            with pytest.raises(IndexError, match=f"^Element index {adjusted} is out-of-bounds "):
                Cell.normalize_all([i], n)


def test_index_lists_stop_at_the_first_bad_element():
    assert Cell.normalize_all(None, 3) == [0, 1, 2]
    assert Cell.normalize_all([1, -1, 1], 3) == [1, 2, 1]
    with pytest.raises(IndexError, match="Element index 5 "):
        Cell.normalize_all([0, 5, -9], 3)
    assert Cell.normalize_pairs([(0, 7), (-1, 3)], 2) == [(0, 7), (1, 3)]
    with pytest.raises(IndexError, match="Element index -1 "):
        Cell.normalize_pairs([(0, 1), (-3, 1)], 2)
    with pytest.raises(TypeError, match="argument 'pairs'"):
        Cell.normalize_pairs([(0, 1, 2)], 2)


def test_error_converters():
    with pytest.raises(IndexError) as info:
        Cell.fail_index(5, 1)
    assert str(info.value) == "Component index 5 is out-of-bounds for component list with 1 component."
    with pytest.raises(ValueError) as info:
        Cell.fail_parse("Mismatched brackets.")
    assert str(info.value) == "Bad parse: Mismatched brackets."


# ---- borrows ------------------------------------------------------------------------------


def test_borrow_conflicts():
    c = Cell(2)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        c.add_from(c)
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        c.swap_with(c)
    assert c.get() == 2
    assert Cell.sum_of(c, c) == 4  # two shared borrows of one object
    d = Cell(5)
    c.swap_with(d)
    assert (c.get(), d.get()) == (5, 2)


def test_arguments_taken_by_copy_are_borrowed_while_copied():
    a, b = Cell(2), Cell(3)
    a.add_copy(b)
    assert (a.get(), b.get()) == (5, 3)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        a.add_copy(a)
    with pytest.raises(TypeError, match="argument 'other'"):
        a.add_copy(Row(1))


def test_borrow_held_during_call_and_released_on_every_exit():
    c = Cell(0)
    with pytest.raises(RuntimeError, match="Already mutably borrowed"):
        c.call_while_held(c.get)
    with pytest.raises(RuntimeError, match="Already borrowed"):
        c.call_while_held(lambda: c.set(7))
    with pytest.raises(ZeroDivisionError):
        c.call_while_held(lambda: 1 / 0)
    # Every failed call above released its borrow.
    c.set(9)
    assert c.call_while_held(lambda: "ok") == "ok" and c.get() == 10


# ---- guard ------------------------------------------------------------------------------------


def test_abort_is_not_an_exception():
    with pytest.raises(BaseException) as info:
        try:
            Cell.fail_abort("broken invariant")
        except Exception:  # must not catch it
            pytest.fail("the abort exception was caught as Exception")
    err = info.value
    assert not isinstance(err, Exception)
    assert str(err) == "broken invariant"
    with pytest.raises(type(err)) as again:
        Cell.fail_other()
    assert str(again.value) == "unexpected"
    with pytest.raises(type(err), match="."):
        Cell.fail_abort("")


@pytest.mark.parametrize("fail", [Cell.fail_alloc, Cell.fail_length])
def test_allocation_failures_are_memory_errors(fail):
    with pytest.raises(MemoryError):
        fail()


def test_allocation_failure_can_abort_instead():
    with pytest.raises(BaseException) as info:
        Cell.fail_alloc_aborting()
    assert not isinstance(info.value, Exception)
    assert str(info.value) == "memory allocation failed"


# ---- classes ---------------------------------------------------------------------------------------


def test_subclasses_work_and_results_are_of_the_base_class():
    class Named(Cell):
        def __new__(cls, value, name):
            return super().__new__(cls, value)

        def __init__(self, value, name):
            self.name = name

    n = Named(3, "n")
    n.loop = n
    assert n.name == "n" and n.get() == 3
    assert Cell.sum_of(n, Cell(1)) == 4
    assert type(n.__copy__()) is Cell and type(copy.copy(n)) is Cell
    assert type(n * n) is Cell and (n * n).get() == 9
    del n
    gc.collect()


@pytest.mark.parametrize("cls", [Cell, Row, Frozen])
def test_classes_are_immutable(cls):
    # Replacing __new__ would make instances without a payload.
    for name, value in [("__new__", lambda c: object.__new__(c)), ("get", None), ("extra", 1)]:
        with pytest.raises(TypeError, match="immutable type"):
            setattr(cls, name, value)
    with pytest.raises(TypeError):
        del cls.__doc__
    assert not hasattr(cls, "extra")


def test_subclasses_stay_mutable_but_cannot_skip_the_payload():
    class Sub(Cell):
        pass

    Sub.extra = 1
    Sub.doubled = lambda self: 2 * self.get()
    assert Sub(4).doubled() == 8
    Sub.__new__ = lambda c, value: object.__new__(c)
    with pytest.raises(TypeError, match="not safe"):
        Sub(1)


def test_class_without_constructor():
    assert str(Frozen.ZERO) == "ZERO" and Frozen.ONE.code == 1
    assert type(Frozen.ONE) is Frozen
    with pytest.raises(TypeError):
        Frozen()
    with pytest.raises(TypeError):
        type("Sub", (Frozen,), {})


def test_getter_is_read_only():
    c = Cell(4)
    assert c.value == 4
    with pytest.raises(AttributeError):
        c.value = 5


# ---- member blocks ------------------------------------------------------------------------------


def test_a_shared_block_joins_each_class_with_its_own_traits():
    # One family of two methods, attached to Cell and Row with different traits.
    assert (Cell(5).tally(), Cell(-2).tally(), Row(3).tally()) == (5, 0, 3)
    assert Cell(5).tally_above(4) and not Row(3).tally_above(3)
    assert str(inspect.signature(Row.tally_above)) == "(self, /, n)"
    # Cell's traits choose a set of descriptions, Row's none.
    assert Cell.tally.__doc__ == "How much the value holds."
    assert Row.tally.__doc__ is None and Row.tally.__text_signature__ == "($self)"
    # The class's own members stay beside the block's.
    assert Cell(2).get() == 2 and Row(2).__len__() == 2


def test_two_blocks_giving_one_method_stop_the_build():
    with pytest.raises(RuntimeError, match="two member blocks give the method tally") as info:
        Cell.build_clash()
    assert "builtins.Clash" in str(info.value)


# ---- slots -----------------------------------------------------------------------------------------


def test_rich_comparison():
    a = Cell(2)
    assert a == Cell(2) and not (a != Cell(2))
    assert a != Cell(3) and not (a == Cell(3))
    # Compared with itself the exclusive borrow of self refuses the other
    # operand; Python's identity fallback answers.
    assert a.__eq__(a) is NotImplemented
    assert a == a and not (a != a)
    assert a.__eq__(1) is NotImplemented
    assert a != 1 and not (a == 1)
    assert a.__ne__(1) is True
    with pytest.raises(TypeError):
        a < Cell(3)
    with pytest.raises(TypeError):
        hash(a)


def test_not_equal_propagates_errors_of_the_other_side():
    class Angry:
        def __eq__(self, other):
            raise KeyError("no")

    with pytest.raises(KeyError):
        Cell(1) != Angry()


def test_same_object_equality_option():
    r = Row(2)
    assert r.__eq__(r) is True
    assert r == Row(2) and r != Row(3)


def test_number_slots():
    a, b = Cell(3), Cell(4)
    assert (a * b).get() == 12 and (a.get(), b.get()) == (3, 4)
    with pytest.raises(TypeError):
        a * 2
    with pytest.raises(TypeError):
        2 * a
    alias = a
    a *= b
    assert a is alias and a.get() == 12
    alias = a
    a *= a  # in-place refused by the borrow, falls back to a = a * a
    assert a is not alias and a.get() == 144 and alias.get() == 12


def test_power_slot_answers_not_implemented_for_bad_operands():
    assert (Cell(3) ** 2).get() == 9
    assert pow(Cell(3), 3, 5).get() == 2
    assert type(Cell(2) ** 0) is Cell
    for exp in [2.0, 2**40, "2"]:
        with pytest.raises(TypeError):
            Cell(2) ** exp
    with pytest.raises(TypeError):
        pow(Cell(2), 2, 2.0)
    with pytest.raises(TypeError):
        2 ** Cell(2)


def test_item_access_and_sequence_protocol():
    r = Row(3)
    r[0], r[-1] = 5, 7
    assert len(r) == 3 and r[-1] == 7 and r[0] == 5
    assert list(r) == [5, 0, 7] and [x for x in r] == [5, 0, 7]
    assert str(r) == repr(r) == "[5, 0, 7]" and str(Row()) == "[]"
    with pytest.raises(IndexError, match="Element index 3 is out-of-bounds for container of length 3."):
        r[3]
    with pytest.raises(IndexError, match="Element index -1 "):
        r[-4]
    for key in [0, "a", slice(None)]:
        with pytest.raises(NotImplementedError, match="can't delete item"):
            del r[key]


def test_slice_resolution_matches_python():
    for s in [slice(None), slice(None, None, -1), slice(1, 100), slice(3, 1), slice(-2, None, 2)]:
        start, step, count = Cell.slice_of(s, 4)
        assert list(range(4))[s] == [int(start + k * step) for k in range(int(count))]
    with pytest.raises(ValueError):
        Cell.slice_of(slice(0, 2, 0), 4)
    with pytest.raises(TypeError, match="argument 'slice'"):
        Cell.slice_of(1, 4)
