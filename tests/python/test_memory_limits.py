"""Calls that run out of memory half way, as under an address-space limit (`ulimit -v`, as batch
schedulers set it), leave their output as a NumPy ufunc with `out=` does: the array, its `Map` and
its coefficients in step, holding exactly the terms added before the one that failed, each whole.
The same triple then takes further calls as if nothing had failed.

Each call runs in a child process under a limit a little above what the child holds once its
inputs are built; the limit is lifted again before the output is checked. Normal ordering near
its limit must end in its usual time with a result or MemoryError, never copy the running product
over and over."""

import os
import random
import resource
import subprocess
import sys

import pytest

from _tolvane import FermionStateArray, Map, Modes, NormalFermionOperatorArray, QubitPauliArray, Qubits, QubitStateArray
from pauli_oracle import complex_vec, letters_of, pauli_array, real_vec, states

N = NormalFermionOperatorArray
VECS = {"real": real_vec, "complex": complex_vec}
MB = 1 << 20
K = 10  # 2^K operator terms on 2^K states: 2^(2K) distinct images or products


def status_bytes(field):
    """A size the kernel reports for this process (VmSize, VmPeak), in bytes."""
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    raise RuntimeError(f"no {field}")


def limited(headroom, call):
    """call() under an address-space limit `headroom` bytes above the process's size; the error's
    type name, or None when it computed."""
    resource.setrlimit(resource.RLIMIT_AS, (status_bytes("VmSize") + headroom, resource.RLIM_INFINITY))
    try:
        call()
        return None
    except BaseException as e:  # the abort class derives from BaseException
        return type(e).__name__
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


# ---- the outputs and the calls that fill them ----------------------------------------------------


def fermion_output(n_mode, twin):
    return FermionStateArray(Modes.from_count(n_mode)), Map(), VECS[twin]([])


def qubit_output(n_qubit, twin):
    return QubitStateArray(Qubits.from_count(n_qubit)), Map(), complex_vec([])


def dense_states(array_cls, register, n_bit, low_zero, twin):
    """Every basis state of n_bit bits whose lowest `low_zero` bits are clear, each with
    coefficient 1, in increasing order."""
    s, m, c = array_cls(register), Map(), VECS[twin]([])
    mask = (1 << low_zero) - 1
    getattr(s, f"from_dense_{twin}")(m, c, [0.0 if i & mask else 1.0 for i in range(1 << n_bit)], False)
    return s, c


def creation_products(n_mode, modes, twin):
    """a+_S for every subset S of `modes`, each with coefficient 1."""
    op = N(Modes.from_count(n_mode))
    op.resize(1 << len(modes))
    for mask in range(1 << len(modes)):
        op.cmpnt_set_from_sets(mask, {m for j, m in enumerate(modes) if (mask >> j) & 1}, set())
    return op, VECS[twin]([1.0] * (1 << len(modes)))


def fermion_states(n_mode, modes, twin):
    s = FermionStateArray(Modes.from_count(n_mode))
    s.resize(1 << len(modes))
    for mask in range(1 << len(modes)):
        s.cmpnt_set_from_set(mask, {m for j, m in enumerate(modes) if (mask >> j) & 1})
    return s, VECS[twin]([1.0] * (1 << len(modes)))


def x_strings(n_qubit, qubits, letter):
    """`letter` on every subset of `qubits`."""
    out = []
    for mask in range(1 << len(qubits)):
        row = ["I"] * n_qubit
        for j, q in enumerate(qubits):
            if (mask >> j) & 1:
                row[q] = letter
        out.append("".join(row))
    return pauli_array(n_qubit, out)


def qubit_states(n_qubit, qubits, twin):
    rows = [[False] * n_qubit for _ in range(1 << len(qubits))]
    for mask, row in enumerate(rows):
        for j, q in enumerate(qubits):
            row[q] = bool((mask >> j) & 1)
    return states(n_qubit, rows), VECS[twin]([1.0] * len(rows))


def fermion_apply(n_mode, op_modes, state_modes):
    def make(twin):
        op, oc = creation_products(n_mode, op_modes, twin)
        if len(state_modes) > K:
            st, sc = dense_states(FermionStateArray, Modes.from_count(n_mode), n_mode, state_modes[0], twin)
        else:
            st, sc = fermion_states(n_mode, state_modes, twin)
        out = fermion_output(n_mode, twin)
        return (lambda o: getattr(N, f"apply_to_state_{twin}")(op, oc, st, sc, *o)), out

    return make


def pauli_apply(n_qubit, op_qubits, state_qubits):
    def make(twin):
        op = x_strings(n_qubit, op_qubits, "X")
        oc = VECS[twin]([1.0] * len(op))
        if len(state_qubits) > K:
            st, sc = dense_states(QubitStateArray, Qubits.from_count(n_qubit), n_qubit, state_qubits[0], twin)
        else:
            st, sc = qubit_states(n_qubit, state_qubits, twin)
        out = qubit_output(n_qubit, twin)
        return (lambda o: getattr(op, f"apply_to_state_{twin}")(oc, st, sc, *o)), out

    return make


def pauli_mul(twin):
    lhs, rhs = x_strings(64, range(K), "X"), x_strings(64, range(16, 16 + K), "Z")
    lc, rc = VECS[twin]([1.0] * len(lhs)), VECS[twin]([1.0] * len(rhs))
    out = (QubitPauliArray(Qubits.from_count(64)), Map(), complex_vec([]))
    return (lambda o: getattr(QubitPauliArray, f"lincomb_mul_{twin}")(lhs, lc, rhs, rc, *o)), out


def scaled_iadd(twin):
    rhs, rc = dense_states(FermionStateArray, Modes.from_count(20), 20, 0, twin)
    out = fermion_output(20, twin)
    return (lambda o: getattr(o[0], f"scaled_iadd_{twin}")(o[2], o[1], rhs, rc, 1.0)), out


def from_dense(twin):
    out = fermion_output(22, twin)
    source = [1.0] * (1 << 21)
    return (lambda o: getattr(o[0], f"from_dense_{twin}")(o[1], o[2], source, False)), out


# name: (make(twin) -> (call(out), out), register width, headroom in bytes). The state
# applications find their images through the map (64 modes or qubits) or through the dense table
# (20 bits, with as many states as a quarter of the basis).
CASES = {
    "fermion_apply_mapped": (fermion_apply(64, list(range(K)), list(range(16, 16 + K))), 64, 24 * MB),
    "fermion_apply_dense": (fermion_apply(20, [0, 1], list(range(2, 20))), 20, 24 * MB),
    "pauli_apply_mapped": (pauli_apply(64, list(range(K)), list(range(16, 16 + K))), 64, 24 * MB),
    "pauli_apply_dense": (pauli_apply(20, [0, 1], list(range(2, 20))), 20, 24 * MB),
    # The product first takes room for 2^20 strings and coefficients (32 MB), then runs out in the map.
    "pauli_mul": (pauli_mul, 64, 48 * MB),
    "scaled_iadd": (scaled_iadd, 20, 24 * MB),
    "from_dense": (from_dense, 22, 24 * MB),
}


# ---- what a failed call must leave ---------------------------------------------------------------


def expect_in_step(out):
    arr, m, c = out
    assert len(arr) == len(m) == len(c)
    fresh = Map()
    arr.refresh_map(fresh)
    assert arr.mapped_equal(m, arr) and arr.mapped_equal(fresh, arr)
    n = len(arr)
    for i in set(random.Random(1).sample(range(n), min(n, 300))) | set(range(max(0, n - 20), n)):
        assert arr.mapped_lookup(m, arr, i) == arr.mapped_lookup(fresh, arr, i) == i


def expect_whole(values):
    """Every term of the calls above adds a coefficient of modulus one, never a zero or a part."""
    assert all(abs(v) == 1.0 and complex(v).imag in (0.0, 1.0, -1.0) for v in values)


def second_call(name, twin, n_bit, out):
    """A small call on the same triple, checked against its reference: the identity applied to
    (the first held state, 0.5) and (the state of every bit set, never held after a failure, 0.25)
    adds 0.5 to the one and appends the other; a product replaces the triple by (I, 2) times
    (X0, 1) + (Z1, -1)."""
    arr, m, c = out
    vec = VECS[twin]
    if name == "pauli_mul":
        lhs, rhs = pauli_array(64, ["I" * 64]), pauli_array(64, ["X" + "I" * 63, "IZ" + "I" * 62])
        getattr(QubitPauliArray, f"lincomb_mul_{twin}")(lhs, vec([2.0]), rhs, vec([1.0, -1.0]), arr, m, c)
        assert [letters_of(arr, i)[:2] for i in range(len(arr))] == ["XI", "IZ"]
        assert c.to_array() == [2, -2]
        expect_in_step(out)
        return
    before = c.to_array()
    first = arr.cmpnt_get_list(0) if len(arr) else [0] * n_bit
    full = [1] * n_bit
    assert all(arr.cmpnt_get_list(i) != full for i in range(len(arr)))
    if isinstance(arr, FermionStateArray):
        st, op = FermionStateArray(Modes.from_count(n_bit)), N(Modes.from_count(n_bit))
        op.resize(1)
        call = lambda sc: getattr(N, f"apply_to_state_{twin}")(op, vec([1.0]), st, sc, arr, m, c)
    else:
        st, op = QubitStateArray(Qubits.from_count(n_bit)), pauli_array(n_bit, ["I" * n_bit])
        call = lambda sc: getattr(op, f"apply_to_state_{twin}")(vec([1.0]), st, sc, arr, m, c)
    st.resize(2)
    st.cmpnt_set_from_list(0, [bool(b) for b in first])
    st.cmpnt_set_from_list(1, [True] * n_bit)
    call(vec([0.5, 0.25]))
    want = (before[:1] and [before[0] + 0.5]) or [0.5]
    want += before[1:] + [0.25]
    assert c.to_array() == want
    assert arr.cmpnt_get_list(len(arr) - 1) == full
    expect_in_step(out)


def child(name, twin):
    make, n_bit, headroom = CASES[name]
    call, out = make(twin)
    outcome = limited(headroom, lambda: call(out))
    assert outcome == "MemoryError", outcome
    expect_in_step(out)
    expect_whole(out[2].to_array())
    second_call(name, twin, n_bit, out)
    print("ok", len(out[0]))


def run_child(code, timeout):
    here = os.path.dirname(os.path.abspath(__file__))
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([here, os.environ.get("PYTHONPATH", "")]))
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=timeout)
    assert run.returncode == 0, run.stderr
    return run.stdout


@pytest.mark.parametrize("twin", list(VECS))
@pytest.mark.parametrize("name", sorted(CASES))
def test_a_call_that_runs_out_of_memory_leaves_its_output_in_step(name, twin):
    out = run_child(f"import test_memory_limits as t; t.child({name!r}, {twin!r})", 120)
    assert out.startswith("ok")


# ---- normal ordering near its limit ends ---------------------------------------------------------


PAIRS = 18  # a_0 ... a_17 a+_0 ... a+_17 on 64 modes: 2^18 terms


def ordering_sweep_child():
    ops = [(j, False) for j in range(PAIRS)] + [(j, True) for j in range(PAIRS)]
    modes = Modes.from_count(64)
    start = status_bytes("VmSize")
    N.from_ladder_product(modes, ops)
    need = status_bytes("VmPeak") - start
    outcomes = []
    # The limits around the need, where the room's doubling fails but the terms may still fit,
    # in steps of 2.5 per cent; the last two are clear of it.
    for fortieth in list(range(36, 49)) + [60, 80]:
        result = []
        outcome = limited(need * fortieth // 40, lambda: result.append(N.from_ladder_product(modes, ops)))
        if outcome is None:
            assert len(result[0][0]) == len(result[0][1]) == 1 << PAIRS
            outcome = "computed"
        result.clear()
        outcomes.append(outcome)
    print(" ".join(outcomes))


def test_normal_ordering_near_its_limit_computes_or_refuses_in_its_usual_time():
    # Each run takes about 0.2 s. Copying the running product on every claim of room took 5 to 10 s
    # a run in this window (and past 120 s for 2^22 terms): the timeout ends that.
    outcomes = run_child("import test_memory_limits as t; t.ordering_sweep_child()", 30).split()
    assert set(outcomes) <= {"computed", "MemoryError"}
    assert outcomes[0] == "MemoryError" and outcomes[-1] == "computed"
