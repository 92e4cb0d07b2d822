"""Sparse matrices handed to SciPy as csr_matrix."""

import functools

import numpy as np
import pytest

_tolvane_testing = pytest.importorskip("_tolvane_testing")
scipy_sparse = pytest.importorskip("scipy.sparse")
SparseHooks = _tolvane_testing.SparseHooks

LETTERS = {
    0: np.eye(2, dtype=complex),
    1: np.array([[0, 1], [1, 0]], dtype=complex),
    2: np.array([[0, -1j], [1j, 0]]),
    3: np.array([[1, 0], [0, -1]], dtype=complex),
}


def dense(letters, big_endian=False):
    """Position j is bit j of the basis number (the leftmost factor of the
    Kronecker product is the most significant bit), reversed for big-endian."""
    factors = [LETTERS[code] for code in letters]
    if not big_endian:
        factors = factors[::-1]
    return functools.reduce(np.kron, factors, np.eye(1, dtype=complex))


def test_triplets_become_csr_matrix():
    m = SparseHooks.from_triplets(2, 3, [1, 1, 0, 1], [2, 0, 1, 2], [1 + 1j, 5, 2, -1])
    assert isinstance(m, scipy_sparse.csr_matrix)
    assert m.shape == (2, 3)
    assert m.dtype == np.complex128
    assert list(m.indptr) == [0, 1, 3]
    assert list(m.indices) == [1, 0, 2]
    np.testing.assert_array_equal(m.toarray(), [[0, 2, 0], [5, 0, 1j]])


def test_empty_matrix():
    m = SparseHooks.from_triplets(3, 3, [], [], [])
    assert m.shape == (3, 3)
    assert m.nnz == 0
    assert list(m.indptr) == [0, 0, 0, 0]
    assert m.dtype == np.complex128


@pytest.mark.parametrize("big_endian", [False, True])
def test_pauli_string_and_lincomb_match_kronecker_products(big_endian):
    rng = np.random.default_rng(5)
    n = 4
    strings = [list(rng.integers(0, 4, n)) for _ in range(6)]
    coeffs = [complex(*rng.integers(-2, 3, 2)) for _ in strings]
    want = sum(c * dense(s, big_endian) for c, s in zip(coeffs, strings))
    got = SparseHooks.pauli_lincomb(n, [[int(x) for x in s] for s in strings], coeffs, big_endian)
    assert got.shape == (16, 16)
    np.testing.assert_array_equal(got.toarray(), want)
    one = SparseHooks.pauli_string(n, [int(x) for x in strings[0]], big_endian)
    assert one.nnz == 16
    np.testing.assert_array_equal(one.toarray(), dense(strings[0], big_endian))


def test_too_many_qubits_is_index_error():
    with pytest.raises(IndexError):
        SparseHooks.pauli_lincomb(64, [], [], False)
    with pytest.raises(IndexError):
        SparseHooks.pauli_string(64, [1], False)


def test_missing_scipy_raises_its_import_error(monkeypatch):
    monkeypatch.setitem(__import__("sys").modules, "scipy.sparse", None)
    with pytest.raises(ModuleNotFoundError):
        SparseHooks.from_triplets(1, 1, [0], [0], [1])
