"""Dense NumPy matrices in the occupation basis as the oracle of fermionic operators and states.

Basis state number b has mode j occupied when bit j of b is set (mode 0 the least significant
bit). The ladder operators carry the sign of the occupied modes below theirs:
    a_j |b> = (-1)^(occupied modes below j) |b without j>   when j is occupied, else 0,
    a+_j |b> = (-1)^(occupied modes below j) |b with j>     when j is empty, else 0,
so they obey the canonical anticommutation relations. A normal-ordered component (cre, ann) is
a+_{c1} ... a+_{ck} a_{a1} ... a_{al} with both runs ascending. The 4^n components on n modes
are linearly independent and span every operator, so any matrix has exactly one expansion in
them: `normal_form` reads it off through their Gram matrix, which makes normal ordering checkable
without writing it twice. Keep n at 4 or below (the basis matrix has 16^n entries).
"""

import itertools

import numpy as np

# Register sizes small enough for the whole basis matrix.
SMALL_SIZES = [0, 1, 2, 3, 4]


def occupied(b, n):
    return [j for j in range(n) if (b >> j) & 1]


def ladder(n, mode, is_creation):
    """The 2^n x 2^n real matrix of a+_mode (is_creation) or a_mode."""
    assert 0 <= mode < n
    dim = 1 << n
    m = np.zeros((dim, dim))
    for b in range(dim):
        if bool((b >> mode) & 1) == is_creation:
            continue
        sign = -1.0 if bin(b & ((1 << mode) - 1)).count("1") % 2 else 1.0
        m[b ^ (1 << mode), b] = sign
    return m


def product(n, ops):
    """The matrix of the product of (mode, is_creation) pairs, read left to right."""
    m = np.eye(1 << n)
    for mode, is_creation in ops:
        m = m @ ladder(n, mode, is_creation)
    return m


def cmpnt_ops(cre, ann):
    """The ladder operators of the normal-ordered component (cre, ann), in canonical order."""
    return [(c, True) for c in sorted(cre)] + [(a, False) for a in sorted(ann)]


def cmpnt(n, cre, ann):
    """The matrix of the normal-ordered component with the creation modes `cre` and the
    annihilation modes `ann`."""
    return product(n, cmpnt_ops(cre, ann))


def all_cmpnts(n):
    """Every normal-ordered component on n modes as (cre, ann) tuples of ascending modes."""
    subsets = [s for k in range(n + 1) for s in itertools.combinations(range(n), k)]
    return [(c, a) for c in subsets for a in subsets]


def terms_matrix(n, terms):
    """The matrix of sum(coeff * component) over (cre, ann, coeff) terms."""
    m = np.zeros((1 << n, 1 << n), dtype=complex)
    for cre, ann, coeff in terms:
        m = m + coeff * cmpnt(n, cre, ann)
    return m


_BASES = {}


def _basis(n):
    """The components, and the map from a matrix's entries to its coefficients: the inverse of the
    components' Gram matrix times the transposed basis (made once per n)."""
    if n not in _BASES:
        cmpnts = all_cmpnts(n)
        basis = np.stack([cmpnt(n, c, a).ravel() for c, a in cmpnts], axis=1)
        solve = np.linalg.inv(basis.T @ basis) @ basis.T
        _BASES[n] = (cmpnts, basis, solve)
    return _BASES[n]


def normal_form(n, matrix, atol=1e-9):
    """The unique expansion of `matrix` in normal-ordered components: a dict from (cre, ann)
    (tuples of ascending modes) to the coefficient, components of coefficient within atol of
    zero left out. Coefficients are real when the matrix is."""
    cmpnts, basis, solve = _basis(n)
    flat = np.ravel(matrix)
    coeffs = solve @ flat
    assert np.allclose(basis @ coeffs, flat, atol=atol), "not spanned by the components"
    if np.all(np.abs(np.imag(coeffs)) <= atol):
        coeffs = np.real(coeffs)
    return {c: coeffs[k] for k, c in enumerate(cmpnts) if abs(coeffs[k]) > atol}


def basis_state(n, modes):
    """The occupation-basis vector with exactly `modes` occupied."""
    v = np.zeros(1 << n)
    v[sum(1 << j for j in modes)] = 1.0
    return v


def random_subset(rng, n):
    return tuple(j for j in range(n) if rng.random() < 0.5)


def random_cmpnt(rng, n):
    """A random normal-ordered component (cre, ann) on n modes."""
    return random_subset(rng, n), random_subset(rng, n)
