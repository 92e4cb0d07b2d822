"""Calls whose result size is known before they start refuse what cannot be held at once: normal
ordering and products of normal combinations (2^k terms for k contracted pairs or free common
modes), pairwise Pauli products of huge lists and orthogonal projections onto huge subspaces.

Each refusal runs in a child process under an address-space limit a little above what the child
already uses, so an expansion that grows term by term instead of failing up front ends there,
not on the machine; the child also checks that its peak memory hardly moved and that the operands
are unchanged. Below the limits the same calls still compute, checked against the dense
occupation-basis reference where the register is small."""

import math
import os
import resource
import subprocess
import sys

import pytest

from _tolvane import (
    ComplexVec,
    GeneralFermionOperatorArray,
    Map,
    Modes,
    NormalFermionOperatorArray,
    QubitPauliArray,
    Qubits,
    QubitStateArray,
)
from fermion_oracle import normal_form, product
from pauli_oracle import complex_vec, pauli_array, real_vec
from test_normal_fermion_array import array as normal

G = GeneralFermionOperatorArray
N = NormalFermionOperatorArray
VECS = {"real": real_vec, "complex": complex_vec}


def pairs(k):
    """a_0 ... a_{k-1} a+_0 ... a+_{k-1}: k contracted pairs, 2^k terms once normal-ordered."""
    return [(j, False) for j in range(k)] + [(j, True) for j in range(k)]


def state(a):
    """What a refusal must leave as it was: a clone of an array (compared whole), the values of a
    vector or a list."""
    if isinstance(a, (N, G, QubitPauliArray, QubitStateArray)):
        return a.cmpnts_clone(None)
    return [a[i] for i in range(len(a))]


# ---- the refusals, one child process each --------------------------------------------------------


def ordering_operands(k, twin):
    return (G.from_ladder_product(Modes.from_count(64), pairs(k)), VECS[twin]([1.0]))


def product_operands(k, twin):
    lhs = normal(64, [((), tuple(range(k)))])
    rhs = normal(64, [(tuple(range(k)), ())])
    return (lhs, VECS[twin]([1.0]), rhs, VECS[twin]([2.0]))


def huge_pauli_list(n):
    a = QubitPauliArray(Qubits.from_count(0))
    a.resize(n)
    return a


def huge_subspace(twin):
    op = QubitPauliArray(Qubits.from_count(0))
    op.resize(1)
    states = QubitStateArray(Qubits.from_count(0))
    states.resize(2**62)  # rows of no qubits take no room; every row repeats the first
    return (op, VECS[twin]([1.0]), states)


# name: (call, operands, error)
REFUSALS = {
    **{
        f"from_ladder_product_{k}": (lambda ops: N.from_ladder_product(Modes.from_count(64), ops), lambda k=k: (pairs(k),), e)
        for k, e in ((40, MemoryError), (64, OverflowError))
    },
    **{
        f"to_normal_order_{twin}_{k}": (getattr(G, f"lincomb_to_normal_order_{twin}"), lambda k=k, t=twin: ordering_operands(k, t), e)
        for twin in VECS
        for k, e in ((40, MemoryError), (64, OverflowError))
    },
    **{
        f"{name}_{twin}_{k}": (getattr(N, f"lincomb_{name}_{twin}"), lambda k=k, t=twin: product_operands(k, t), e)
        for name in ("mul", "commutator", "anticommutator")
        for twin in VECS
        for k, e in ((40, MemoryError), (64, OverflowError))
    },
    **{
        f"cmpnts_mul_pairwise_{n}": (lambda a: a.cmpnts_mul_pairwise(a), lambda n=n: (huge_pauli_list(n),), MemoryError)
        for n in (2**63, 2**63 - 1)
    },
    **{
        f"project_into_ortho_subspace_{twin}": (
            getattr(QubitPauliArray, f"lincomb_project_into_ortho_subspace_{twin}"),
            lambda t=twin: huge_subspace(t),
            MemoryError,
        )
        for twin in VECS
    },
}

# Room the child may take beyond what it holds when the call starts, and the most its peak may grow.
HEADROOM = 1 << 30
PEAK_GROWTH = 64 << 20


def vm_size():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise RuntimeError("no VmSize")


def child(name):
    """Runs refusal `name` under the limit and prints the outcome; called in a fresh process."""
    call, make, error = REFUSALS[name]
    operands = make()
    before = [state(a) for a in operands]
    resource.setrlimit(resource.RLIMIT_AS, (vm_size() + HEADROOM, resource.RLIM_INFINITY))
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    try:
        call(*operands)
        outcome = "computed"
    except BaseException as e:  # the abort class derives from BaseException
        outcome = type(e).__name__
    grown = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024 - peak
    resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    unchanged = [state(a) for a in operands] == before
    print(f"{outcome} {grown} {unchanged}")


@pytest.mark.parametrize("name", sorted(REFUSALS))
def test_refused_at_once_with_nothing_changed(name):
    here = os.path.dirname(os.path.abspath(__file__))
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([here, os.environ.get("PYTHONPATH", "")]))
    code = f"import test_expansion_refusals as t; t.child({name!r})"
    # A refusal that scans or expands instead of failing first would run on: the timeout ends it.
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    outcome, grown, unchanged = run.stdout.split()
    assert outcome == REFUSALS[name][2].__name__
    assert int(grown) < PEAK_GROWTH
    assert unchanged == "True"


# ---- just below the limits the same calls compute ------------------------------------------------


def expected_pairs(k):
    """The normal form of a_0 ... a_{k-1} a+_0 ... a+_{k-1}: bringing each a+_j next to its a_j
    costs C(k, 2) swaps, each a_j a+_j is 1 - n_j, and n_S written as a+_S a_S costs C(|S|, 2)
    more, so component (S, S) has the sign (-1)^(C(k, 2) + |S| + C(|S|, 2))."""
    out = {}
    for mask in range(1 << k):
        s = tuple(j for j in range(k) if (mask >> j) & 1)
        out[(s, s)] = (-1.0) ** (math.comb(k, 2) + len(s) + math.comb(len(s), 2))
    return out


def as_dict(cmpnts, coeffs):
    return {tuple(tuple(x) for x in cmpnts.cmpnt_get_sets(i)): coeffs[i] for i in range(len(cmpnts))}


@pytest.mark.parametrize("k", [1, 2, 3, 4])
def test_the_expected_pairs_are_the_dense_normal_form(k):
    assert normal_form(k, product(k, pairs(k))) == pytest.approx(expected_pairs(k))


@pytest.mark.parametrize("k, n_mode", [(3, 4), (16, 16), (16, 130)])
def test_sixteen_contracted_pairs_still_expand(k, n_mode):
    want = expected_pairs(k)
    modes = Modes.from_count(n_mode)
    got = as_dict(*N.from_ladder_product(modes, pairs(k)))
    assert got == want
    for twin, vec in VECS.items():
        general = G.from_ladder_product(modes, pairs(k))
        assert as_dict(*getattr(G, f"lincomb_to_normal_order_{twin}")(general, vec([1.0]))) == want
        # The same expansion as one product of two components.
        lhs, rhs = normal(n_mode, [((), tuple(range(k)))]), normal(n_mode, [(tuple(range(k)), ())])
        prod = as_dict(*getattr(N, f"lincomb_mul_{twin}")(lhs, vec([1.0]), rhs, vec([1.0])))
        assert prod == want
    assert len(got) == 2**k


def test_smaller_pairwise_products_and_projections_compute():
    a = huge_pauli_list(2**16)
    out, phases = a.cmpnts_mul_pairwise(a)
    assert len(out) == len(phases) == 2**16
    assert str(phases[2**16 - 1]) == "+1"
    op = huge_pauli_list(1)
    one = QubitStateArray(Qubits.from_count(0))
    one.resize(1)
    m = QubitPauliArray.lincomb_project_into_ortho_subspace_real(op, real_vec([3.0]), one)
    assert m.tolist() == [[3.0]]
    # Two rows of no qubits are the same state: the repeat is found once the result can be held.
    one.resize(2)
    with pytest.raises(ValueError):
        QubitPauliArray.lincomb_project_into_ortho_subspace_real(op, real_vec([3.0]), one)


# ---- a product that merges keeps its room to what the words of its register allow ----------------


def wide_merging_product_child():
    """All 256 strings on the first 4 of 200,000 qubits, times themselves: 65,536 products that
    merge into 256 strings of 6,250 words each. Room for every product would be 3.3 GB a part."""
    strings = [["IXYZ"[(k >> (2 * j)) & 3] for j in range(4)] for k in range(256)]
    a = pauli_array(200_000, strings)
    coeffs = complex_vec([1.0] * 256)
    out, m, out_coeffs = QubitPauliArray(Qubits.from_count(200_000)), Map(), ComplexVec()
    resource.setrlimit(resource.RLIMIT_AS, (vm_size() + HEADROOM, resource.RLIM_INFINITY))
    QubitPauliArray.lincomb_mul_complex(a, coeffs, a, coeffs, out, m, out_coeffs)
    print(len(out), out_coeffs[0])


def test_a_wide_merging_product_computes_under_a_memory_limit():
    here = os.path.dirname(os.path.abspath(__file__))
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([here, os.environ.get("PYTHONPATH", "")]))
    code = "import test_expansion_refusals as t; t.wide_merging_product_child()"
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    # Each string is hit once by each of the 256 left factors, with a phase: the identity's 256
    # products are all +1.
    assert run.stdout.split() == ["256", "(256+0j)"]
