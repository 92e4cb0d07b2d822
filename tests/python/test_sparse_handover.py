"""What the hand-over of sparse matrices gives SciPy, and how it fails."""

import functools
import os
import subprocess
import sys

import numpy as np
import pytest

_tolvane_testing = pytest.importorskip("_tolvane_testing")
scipy_sparse = pytest.importorskip("scipy.sparse")
SparseHooks = _tolvane_testing.SparseHooks

PAULI = [
    np.eye(2),
    np.array([[0, 1], [1, 0]]),
    np.array([[0, -1j], [1j, 0]]),
    np.array([[1, 0], [0, -1]]),
]


class Recorder:
    """Stands in for scipy.sparse.csr_matrix and keeps what it was called with."""

    def __init__(self):
        self.calls = []
        self.result = object()

    def __call__(self, *args, **kwargs):
        self.calls.append((args, kwargs))
        return self.result


@pytest.fixture
def recorder(monkeypatch):
    r = Recorder()
    monkeypatch.setattr(scipy_sparse, "csr_matrix", r)
    return r


# ---- results ---------------------------------------------------------------------------------


@pytest.mark.parametrize("seed", range(8))
def test_random_triplets_match_dense_sum(seed):
    """Triplets in random order with many repeated positions: the result is the
    dense sum, complex128 even when every value was real, one entry per
    position pushed (the builder's sums, zeros included, arrive unchanged)."""
    rng = np.random.default_rng(seed)
    n_row, n_col = (int(x) for x in rng.integers(0, 7, 2))
    n = int(rng.integers(0, 40)) if n_row and n_col else 0
    rows = [int(x) for x in rng.integers(0, max(n_row, 1), n)]
    cols = [int(x) for x in rng.integers(0, max(n_col, 1), n)]
    if seed % 2:
        values = [float(x) for x in rng.integers(-2, 3, n)]
    else:
        values = [complex(*map(int, rng.integers(-2, 3, 2))) for _ in range(n)]
    want = np.zeros((n_row, n_col), dtype=complex)
    np.add.at(want, (np.array(rows, dtype=int), np.array(cols, dtype=int)), values)

    m = SparseHooks.from_triplets(n_row, n_col, rows, cols, values)
    assert type(m) is scipy_sparse.csr_matrix
    assert m.shape == (n_row, n_col)
    assert m.dtype == np.complex128
    assert m.nnz == len(set(zip(rows, cols)))
    assert m.has_sorted_indices
    np.testing.assert_array_equal(m.toarray(), want)


@pytest.mark.parametrize("shape", [(0, 0), (0, 4), (4, 0), (1, 1), (3, 5)])
def test_matrix_without_entries(shape):
    m = SparseHooks.from_triplets(*shape, [], [], [])
    assert m.shape == shape
    assert m.dtype == np.complex128
    assert m.nnz == 0
    assert list(m.indptr) == [0] * (shape[0] + 1)
    assert m.indices.size == 0 and m.data.size == 0


def test_real_coefficients_give_complex128():
    # Y makes imaginary entries from real coefficients.
    strings = [[2, 0, 1], [3, 3, 0], [2, 2, 2], [0, 0, 0]]
    coeffs = [0.5, -2.0, 1.25, 3.0]
    # Position 0 is the least significant bit: the rightmost Kronecker factor.
    dense = [functools.reduce(np.kron, [PAULI[k] for k in reversed(s)]) for s in strings]
    want = sum(c * d for c, d in zip(coeffs, dense))
    m = SparseHooks.pauli_lincomb_real(3, strings, coeffs, False)
    assert m.dtype == np.complex128
    assert m.shape == (8, 8)
    np.testing.assert_array_equal(m.toarray(), want)


# ---- the call SciPy receives -------------------------------------------------------------------


def test_arrays_reach_scipy_exactly_as_given(recorder):
    """Unsorted and repeated columns, words past 2^63 and words whose bits read
    as NaNs as float64 all arrive untouched, in (values, cols, row pointers)
    order, with the shape as a tuple of ints; SciPy's result is returned."""
    cols = [2**64 - 1, 0x7FF0_0000_0000_0001, 0xFFF8_0000_0000_0001, 3, 3, 0]
    row_ptrs = [0, 2**63, 6]
    values = [1 + 2j, -0.0, complex("nan"), 1e300j, 5, -7.5]
    shape = (2**64 - 1, 2**40)

    got = SparseHooks.from_parts(*shape, row_ptrs, cols, values)
    assert got is recorder.result
    [(args, kwargs)] = recorder.calls
    assert kwargs == {}
    (data, indices, indptr), passed_shape = args
    for a, dtype in [(data, np.complex128), (indices, np.uint64), (indptr, np.uint64)]:
        assert type(a) is np.ndarray and a.ndim == 1 and a.dtype == dtype
    assert indices.tolist() == cols
    assert indptr.tolist() == row_ptrs
    np.testing.assert_array_equal(data, values)
    assert np.signbit(data[1].real)
    assert passed_shape == shape and type(passed_shape) is tuple
    assert all(type(n) is int for n in passed_shape)


def test_no_entries_reach_scipy_as_empty_arrays(recorder):
    SparseHooks.from_triplets(3, 2, [], [], [])
    [((data, indices, indptr), shape)] = [c[0] for c in recorder.calls]
    assert data.dtype == np.complex128 and data.shape == (0,)
    assert indices.dtype == np.uint64 and indices.shape == (0,)
    assert indptr.dtype == np.uint64 and indptr.tolist() == [0, 0, 0, 0]
    assert shape == (3, 2)


@pytest.mark.parametrize("n_qubit, n_term", [(0, 0), (1, 2), (5, 9), (10, 40)])
def test_lincomb_indices_come_in_the_type_scipy_keeps(n_qubit, n_term):
    """A linear combination's matrix reaches SciPy with int32 indices, which
    it takes without a copy, and the result is the matrix SciPy makes of the
    same entries given as uint64: same arrays, same dtypes, same flags."""
    rng = np.random.default_rng(n_qubit + n_term)
    strings = [[int(x) for x in rng.integers(0, 4, n_qubit)] for _ in range(n_term)]
    coeffs = [complex(*map(int, rng.integers(-2, 3, 2))) for _ in range(n_term)]
    got = SparseHooks.pauli_lincomb(n_qubit, strings, coeffs, bool(n_term % 2))
    want = scipy_sparse.csr_matrix(
        (got.data.copy(), got.indices.astype(np.uint64), got.indptr.astype(np.uint64)), shape=got.shape
    )
    for a, b in [(got.data, want.data), (got.indices, want.indices), (got.indptr, want.indptr)]:
        assert a.dtype == b.dtype
        np.testing.assert_array_equal(a, b)
    assert got.indices.dtype == np.int32
    assert got.data.flags.writeable and got.indices.flags.writeable
    # The memory lives as long as the arrays do, beyond the matrix itself.
    data, indices = got.data, got.indices
    del got
    np.testing.assert_array_equal(data, want.data)
    np.testing.assert_array_equal(indices, want.indices)


@pytest.mark.parametrize("n_qubit", [0, 1, 4, 9])
@pytest.mark.parametrize("big_endian", [False, True])
def test_string_indices_come_in_the_type_scipy_keeps(n_qubit, big_endian):
    """One string's matrix as well: int32 indices, and exactly the matrix
    SciPy makes of the same entries given as uint64."""
    letters = [int(x) for x in np.random.default_rng(n_qubit).integers(0, 4, n_qubit)]
    got = SparseHooks.pauli_string(n_qubit, letters, big_endian)
    want = scipy_sparse.csr_matrix(
        (got.data.copy(), got.indices.astype(np.uint64), got.indptr.astype(np.uint64)), shape=got.shape
    )
    for a, b in [(got.data, want.data), (got.indices, want.indices), (got.indptr, want.indptr)]:
        assert a.dtype == b.dtype
        np.testing.assert_array_equal(a, b)
    assert got.indices.dtype == np.int32 and got.indptr.dtype == np.int32
    dense = np.ones((1, 1))
    for code in letters if big_endian else letters[::-1]:
        dense = np.kron(dense, PAULI[code])
    np.testing.assert_array_equal(got.toarray(), dense)


def test_string_arrays_reach_scipy_as_int32(recorder):
    SparseHooks.pauli_string(2, [1, 2], False)
    [((data, indices, indptr), shape)] = [c[0] for c in recorder.calls]
    assert data.dtype == np.complex128 and data.tolist() == [-1j, -1j, 1j, 1j]
    assert indices.dtype == np.int32 and indices.tolist() == [3, 2, 1, 0]
    assert indptr.dtype == np.int32 and indptr.tolist() == [0, 1, 2, 3, 4]
    assert shape == (4, 4)


def test_lincomb_arrays_reach_scipy_as_int32(recorder):
    SparseHooks.pauli_lincomb(2, [[1, 0], [0, 3]], [1, 2j], False)
    [((data, indices, indptr), shape)] = [c[0] for c in recorder.calls]
    assert data.dtype == np.complex128 and data.tolist() == [2j, 1, 1, 2j, -2j, 1, 1, -2j]
    assert indices.dtype == np.int32 and indices.tolist() == [0, 1, 0, 1, 2, 3, 2, 3]
    assert indptr.dtype == np.int32 and indptr.tolist() == [0, 2, 4, 6, 8]
    assert shape == (4, 4)


# ---- failures ----------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "blocked",
    [
        {"scipy.sparse": None},
        {"scipy": None, "scipy.sparse": "absent"},
        {"scipy": None, "scipy.sparse": None},
    ],
    ids=["scipy.sparse", "scipy", "both"],
)
def test_missing_scipy_raises_module_not_found_and_is_retried(monkeypatch, blocked):
    with monkeypatch.context() as mp:
        for name, entry in blocked.items():
            if entry == "absent":
                mp.delitem(sys.modules, name)
            else:
                mp.setitem(sys.modules, name, entry)
        with pytest.raises(ModuleNotFoundError):
            SparseHooks.from_triplets(1, 1, [0], [0], [1])
    # SciPy is looked up again by the next call: nothing of the failure stays.
    m = SparseHooks.from_triplets(1, 1, [0], [0], [1])
    assert m.toarray().tolist() == [[1]]


def test_module_imports_without_scipy():
    """Run in a fresh interpreter, where the modules are not yet loaded."""
    code = "\n".join(
        [
            "import sys",
            "sys.modules['scipy'] = None",
            "sys.modules['scipy.sparse'] = None",
            "import _tolvane, _tolvane_testing",
            "try:",
            "    _tolvane_testing.SparseHooks.from_triplets(1, 1, [], [], [])",
            "except ModuleNotFoundError:",
            "    print('missing')",
        ]
    )
    path = os.pathsep.join(
        {os.path.dirname(_tolvane_testing.__file__), os.path.dirname(__import__("_tolvane").__file__)}
    )
    env = dict(os.environ, PYTHONPATH=path)
    out = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "missing"


def test_importing_the_module_does_not_import_scipy():
    code = "import sys, _tolvane; print('scipy' in sys.modules, 'scipy.sparse' in sys.modules)"
    env = dict(os.environ, PYTHONPATH=os.path.dirname(__import__("_tolvane").__file__))
    out = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, check=True)
    assert out.stdout.split() == ["False", "False"]


def test_scipy_failures_are_raised_as_they_are(monkeypatch):
    # SciPy's own check of the arrays.
    with pytest.raises(ValueError):
        SparseHooks.from_parts(2, 2, [0, 5, 5], [1], [2.5])
    # An exception of the constructor is passed on as the same object.
    boom = KeyError("boom")

    def refuse(*args):
        raise boom

    monkeypatch.setattr(scipy_sparse, "csr_matrix", refuse)
    with pytest.raises(KeyError) as info:
        SparseHooks.from_triplets(1, 1, [0], [0], [1])
    assert info.value is boom
    monkeypatch.delattr(scipy_sparse, "csr_matrix")
    with pytest.raises(AttributeError, match="csr_matrix"):
        SparseHooks.from_triplets(1, 1, [0], [0], [1])


@pytest.mark.parametrize("row_ptrs", [[], [1], [1, 1], [2**64 - 1, 0]])
def test_broken_row_pointers_abort_before_scipy(recorder, row_ptrs):
    with pytest.raises(BaseException) as info:
        try:
            SparseHooks.from_parts(1, 1, row_ptrs, [], [])
        except Exception:
            pytest.fail("the abort was caught as Exception")
    err = info.value
    assert not isinstance(err, Exception)
    assert type(err).__name__ == "AbortError"
    assert str(err) == "sparse matrix row pointers are empty or do not start at 0"
    assert recorder.calls == []
