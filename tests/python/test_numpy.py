"""Reading one-dimensional NumPy arrays into the coefficient vectors."""

import numpy as np
import pytest
from hypothesis import given
from hypothesis import strategies as st

from _tolvane import ComplexSignVec, ComplexVec, RealVec, SignVec

# Each reader with the one dtype it takes and how its result reads back.
READERS = {
    "SignVec.from_phases": (SignVec.from_phases, np.bool_, lambda v: [str(e) == "-1" for e in v]),
    "ComplexSignVec.from_phases": (ComplexSignVec.from_phases, np.uint8, lambda v: [e.to_phase() for e in v]),
    "RealVec.from_array": (RealVec.from_array, np.float64, lambda v: v.to_array()),
    "ComplexVec.from_array": (ComplexVec.from_array, np.complex128, lambda v: v.to_array()),
}

SAMPLES = {
    np.bool_: [True, False, True, True],
    np.uint8: [0, 1, 2, 3],
    np.float64: [1.5, -2.0, 0.0, 7.25],
    np.complex128: [1 + 2j, -1j, 0.5, 3 - 4j],
}

DTYPES = [
    np.bool_, np.uint8, np.int8, np.int64, np.uint64, np.float32, np.float64, np.complex64, np.complex128
]


@pytest.mark.parametrize("reader", list(READERS))
@pytest.mark.parametrize("dtype", DTYPES, ids=lambda d: np.dtype(d).name)
def test_dtypes_accepted_and_refused(reader, dtype):
    read, wanted, back = READERS[reader]
    a = np.array([1, 0, 1], dtype=dtype)
    if dtype is wanted:
        v = read(a)
        assert len(v) == 3
        assert back(v) == [wanted(x).item() for x in a]
    else:
        with pytest.raises(TypeError, match="^argument 'source': "):
            read(a)


def samples_of(wanted):
    return np.array(SAMPLES[wanted], dtype=wanted)


def expected(wanted, values):
    return [x.item() & 3 if wanted is np.uint8 else x.item() for x in values]


REFUSED_SHAPES = [
    # (description, make from the 1-D sample array)
    ("two dimensions", lambda a: a.reshape(2, 2)),
    ("one row of two dimensions", lambda a: a.reshape(1, 4)),
    ("zero dimensions", lambda a: a[0:1].reshape(())),
    ("scalar", lambda a: a[0]),
    ("list", lambda a: a.tolist()),
    ("tuple", lambda a: tuple(a.tolist())),
    ("None", lambda a: None),
    ("memoryview", lambda a: memoryview(a.tobytes())),
    ("byte-swapped", lambda a: a.astype(a.dtype.newbyteorder())),
]


@pytest.mark.parametrize("reader", list(READERS))
@pytest.mark.parametrize("what, make", REFUSED_SHAPES, ids=[r[0] for r in REFUSED_SHAPES])
def test_other_shapes_and_objects_are_refused(reader, what, make):
    read, wanted, _ = READERS[reader]
    if what == "byte-swapped" and np.dtype(wanted).itemsize == 1:
        pytest.skip("one-byte dtypes have no byte order")
    with pytest.raises(TypeError, match="^argument 'source': "):
        read(make(samples_of(wanted)))


VIEWS = [
    # (description, view of the 1-D sample array [a0, a1, a2, a3])
    ("contiguous", lambda a: a),
    ("reversed", lambda a: a[::-1]),
    ("every second", lambda a: a[::2]),
    ("every second, reversed", lambda a: a[::-2]),
    ("column of a matrix", lambda a: np.ascontiguousarray(np.stack([a, a[::-1]], axis=1))[:, 1]),
    ("empty", lambda a: a[:0]),
    ("read-only", lambda a: np.frombuffer(a.tobytes(), dtype=a.dtype)),
    ("unaligned", lambda a: np.frombuffer(b"\0" + a.tobytes(), dtype=a.dtype, offset=1)),
    ("fortran column", lambda a: np.asfortranarray(np.stack([a[::-1], a]))[1]),
]


@pytest.mark.parametrize("reader", list(READERS))
@pytest.mark.parametrize("what, view", VIEWS, ids=[v[0] for v in VIEWS])
def test_views_read_in_logical_order(reader, what, view):
    read, wanted, back = READERS[reader]
    a = view(samples_of(wanted))
    assert a.ndim == 1
    v = read(source=a)
    assert back(v) == expected(wanted, a)


def test_the_result_owns_its_elements():
    a = np.array([1.0, 2.0])
    v = RealVec.from_array(a)
    a[0] = 9.0
    del a
    assert v.to_array() == [1.0, 2.0]


def test_subclass_of_ndarray_is_accepted():
    class Tagged(np.ndarray):
        pass

    a = np.array([1.0, -1.0]).view(Tagged)
    assert RealVec.from_array(a).to_array() == [1.0, -1.0]
    m = np.ma.masked_array([0, 3], mask=[False, True], dtype=np.uint8)
    assert [e.to_phase() for e in ComplexSignVec.from_phases(m)] == [0, 3]


LIES = [
    # (real dtype of the data, what the subclass's `dtype` claims, accepted)
    (np.float64, "float64", True),
    (np.float64, np.dtype(np.int8), True),
    (np.int64, np.dtype(np.float64), False),
    (np.int8, np.dtype(np.float64), False),
    (np.float32, np.dtype(np.float64), False),
]


@pytest.mark.parametrize("real, claim, accepted", LIES)
def test_a_subclass_overriding_dtype_is_judged_by_its_real_dtype(real, claim, accepted):
    # The buffer is laid out by the array's real dtype, whatever the override says.
    class Liar(np.ndarray):
        @property
        def dtype(self):
            return claim

    a = np.array([1, 2], dtype=real).view(Liar)
    if accepted:
        assert RealVec.from_array(a).to_array() == [1.0, 2.0]
    else:
        with pytest.raises(TypeError, match="^argument 'source': "):
            RealVec.from_array(a)


def test_bool_bytes_other_than_one_read_as_true():
    raw = np.array([0, 1, 2, 255], dtype=np.uint8).view(np.bool_)
    assert str(SignVec.from_phases(raw)) == "[+1, -1, -1, -1]"


def test_phase_examples():
    assert str(SignVec.from_phases(np.array([True, False]))) == "[-1, +1]"
    codes = np.array([0, 1, 2, 3, 4, 7], dtype=np.uint8)
    assert str(ComplexSignVec.from_phases(codes)) == "[+1, +i, -1, -i, +1, -i]"
    assert len(SignVec.from_phases(np.array([], dtype=bool))) == 0


def test_special_floats_pass_unchanged():
    a = np.array([np.nan, -0.0, np.inf, -np.inf])
    out = RealVec.from_array(a).to_array()
    assert np.array_equal(np.array(out), a, equal_nan=True)
    assert np.signbit(out[1])


def test_readers_are_static_and_return_base_instances():
    class MyVec(RealVec):
        pass

    v = MyVec(1).from_array(np.zeros(2))
    assert type(v) is RealVec and v.to_array() == [0.0, 0.0]
    with pytest.raises(TypeError):
        RealVec.from_array()


@given(
    st.lists(st.floats(allow_nan=False), max_size=20),
    st.integers(-3, 3).filter(bool),
    st.integers(0, 4),
)
def test_strided_float_views_against_numpy(values, step, offset):
    base = np.array(values, dtype=np.float64)
    view = base[offset::step]
    assert RealVec.from_array(view).to_array() == view.tolist()


@given(st.lists(st.integers(0, 255), max_size=40), st.integers(-3, 3).filter(bool))
def test_strided_code_views_against_numpy(codes, step):
    view = np.array(codes, dtype=np.uint8)[::step]
    assert [e.to_phase() for e in ComplexSignVec.from_phases(view)] == [c & 3 for c in view.tolist()]


# ---- arrays made by the bridge (through the test-only extension) ----------------------

MADE = [
    # (hook, shape, values, dtype)
    ("float64", [2, 3], [1.0, 2.0, 3.0, 4.0, 5.0, -0.0], np.float64),
    ("float64", [3], [np.nan, np.inf, -1.5], np.float64),
    ("complex128", [1, 2], [1j, 2 - 3j], np.complex128),
    ("uint8", [2, 2], [0, 1, 254, 255], np.uint8),
    ("bool", [3], [1, 0, 1], np.bool_),
    ("float64", [0, 4], [], np.float64),
    ("complex128", [0], [], np.complex128),
]


@pytest.mark.parametrize("hook, shape, values, dtype", MADE)
def test_made_arrays_own_their_data(hook, shape, values, dtype):
    from _tolvane_testing import NumpyHooks

    a = getattr(NumpyHooks, hook)(shape, values)
    assert type(a) is np.ndarray
    assert a.dtype == np.dtype(dtype) and a.dtype.isnative
    assert list(a.shape) == shape
    assert a.flags.owndata and a.base is None and a.flags.c_contiguous and a.flags.writeable
    expected = np.array(values, dtype=dtype).reshape(shape)
    assert np.array_equal(a, expected, equal_nan=True)
    assert np.array_equal(np.signbit(a.real), np.signbit(expected.real)) if a.dtype.kind == "f" else True
    # A made array reads back through the readers when it has one dimension.
    if a.ndim == 1 and hook in ("float64", "complex128"):
        reader = RealVec.from_array if hook == "float64" else ComplexVec.from_array
        assert np.array_equal(np.array(reader(a).to_array(), dtype=dtype), a, equal_nan=True)


def test_made_arrays_are_independent():
    from _tolvane_testing import NumpyHooks

    a = NumpyHooks.float64([2], [1.0, 2.0])
    b = NumpyHooks.float64([2], [1.0, 2.0])
    a[0] = 5.0
    assert b.tolist() == [1.0, 2.0]


# ---- importing NumPy ------------------------------------------------------------------


def run_python(code):
    import os
    import subprocess
    import sys

    r = subprocess.run([sys.executable, "-c", code], env=dict(os.environ), capture_output=True, text=True)
    assert r.returncode == 0, r.stderr


def test_numpy_is_imported_on_first_use():
    run_python(
        "import sys, _tolvane\n"
        "v = _tolvane.RealVec.parse('1'); _tolvane.SignVec(3) == _tolvane.SignVec(3)\n"
        "assert 'numpy' not in sys.modules\n"
        "try:\n"
        "    _tolvane.RealVec.from_array([1.0])\n"
        "except TypeError as e:\n"
        "    assert str(e).startswith(\"argument 'source': \")\n"
        "assert 'numpy' in sys.modules\n"
    )


def test_a_failed_import_is_raised_and_retried():
    run_python(
        "import sys, _tolvane\n"
        "sys.modules['numpy'] = None\n"
        "try:\n"
        "    _tolvane.RealVec.from_array(1.0)\n"
        "except ImportError:\n"
        "    pass\n"
        "else:\n"
        "    raise AssertionError('no ImportError')\n"
        "del sys.modules['numpy']\n"
        "import numpy\n"
        "assert _tolvane.RealVec.from_array(numpy.ones(2)).to_array() == [1.0, 1.0]\n"
    )
