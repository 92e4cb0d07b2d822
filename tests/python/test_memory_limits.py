"""Running out of memory, as under an address-space limit (`ulimit -v`, as batch schedulers set
it), is a clean MemoryError in every thread, also when it is the thread's first C++ error and when
libraries with thread-local storage were loaded after the module.

A call that runs out half way leaves its output as a NumPy ufunc with `out=` does: the array, its
`Map` and its coefficients in step, holding exactly the first terms of the full result, each
whole; the same triple then takes further calls as if nothing had failed. The calls that are all
or nothing stay so: `from_dense`, the sign canonicalisations, and an insertion that widens the
general array.

Each call runs in a child process under a limit a little above what the child holds once its
inputs are built; the limit is lifted again before the output is checked. Normal ordering near
its limit ends with a result or MemoryError without moving its terms over and over."""

import os
import random
import resource
import subprocess
import sys
import threading
import warnings

import numpy as np

import pytest

from _tolvane import (
    ComplexSignVec,
    FermionStateArray,
    GeneralFermionOperatorArray,
    Map,
    Modes,
    NormalFermionOperatorArray,
    PauliMatrix,
    QubitPauliArray,
    Qubits,
    QubitStateArray,
    SignVec,
    SymplecticPart,
)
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
    """All or nothing, unlike the others: the output holds two states before the call and must
    hold them still after it fails."""
    out = fermion_output(22, twin)
    getattr(out[0], f"from_dense_{twin}")(out[1], out[2], [0.0, 1.0, 0.0, -1.0], False)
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
ALL_OR_NOTHING = {"from_dense"}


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


def snapshot(out):
    arr, m, c = out
    return [arr.cmpnt_get_list(i) for i in range(len(arr))], len(m), c.to_array()


def expect_first_terms(make, twin, out):
    """The call failed half way, where it is built to: the output holds terms, and they are exactly
    the first terms of the result computed without a limit, words and coefficients."""
    arr, _, c = out
    n = len(arr)
    call, full = make(twin)
    call(full)
    assert 0 < n < len(full[0])
    assert arr.cmpnts_eq(range(n), full[0], range(n))
    assert c.to_array() == full[2].to_array()[:n]


def child(name, twin):
    make, n_bit, headroom = CASES[name]
    call, out = make(twin)
    before = snapshot(out)
    outcome = limited(headroom, lambda: call(out))
    assert outcome == "MemoryError", outcome
    expect_in_step(out)
    expect_whole(out[2].to_array())
    if name in ALL_OR_NOTHING:
        assert snapshot(out) == before
    else:
        expect_first_terms(make, twin, out)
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
    """Each limit's outcome with the claims that grew the room of a running product on the way,
    computed or not: each may move every term held."""
    from _tolvane_testing import OrderingHooks as H

    ops = [(j, False) for j in range(PAIRS)] + [(j, True) for j in range(PAIRS)]
    start = status_bytes("VmSize")
    before = H.room_growths()
    assert H.normal_order(64, ops) == 1 << PAIRS
    need = status_bytes("VmPeak") - start
    outcomes = [f"unlimited:{H.room_growths() - before}"]
    # The limits around the need, where the room's doubling fails but the terms may still fit,
    # in steps of 2.5 per cent; the last two are clear of it.
    for fortieth in list(range(36, 49)) + [60, 80]:
        before = H.room_growths()
        result = []
        outcome = limited(need * fortieth // 40, lambda: result.append(H.normal_order(64, ops))) or "computed"
        assert outcome != "computed" or result == [1 << PAIRS]
        outcomes.append(f"{outcome}:{H.room_growths() - before}")
    print(" ".join(outcomes))


def test_normal_ordering_near_its_limit_computes_or_refuses_without_moving_its_terms_over_and_over():
    # Counted, not timed: settling for exactly the room needed once a doubling fails made a growth
    # of nearly every later claim, thousands where the ordering makes a few a product.
    runs = [o.split(":") for o in run_child("import test_memory_limits as t; t.ordering_sweep_child()", 120).split()]
    unlimited = int(runs[0][1])
    outcomes = [name for name, _ in runs[1:]]
    assert set(outcomes) <= {"computed", "MemoryError"}
    assert outcomes[0] == "MemoryError" and outcomes[-1] == "computed"
    assert all(int(n) <= unlimited for _, n in runs[1:]), runs


# ---- a thread's first C++ error is running out of memory -------------------------------------------


def canonical_strings():
    """3000 strings on 200 qubits, each of X or each of Z letters: the reduction never meets +i or
    -i, and its record runs to tens of megabytes."""
    rng = random.Random(5)
    rows = ["".join(("X" if k % 2 else "Z") if rng.random() < 0.5 else "I" for _ in range(200)) for k in range(3000)]
    return pauli_array(200, rows)


def first_error_call(name):
    if name == "to_dense_complex":
        s = QubitStateArray(Qubits.from_count(22))
        s.resize(1)
        c = complex_vec([1.0])
        return lambda: s.to_dense_complex(c, False)
    if name.startswith("canonicalize_all"):
        a = canonical_strings()
        if name == "canonicalize_all_sign":
            s = SignVec.from_phases(np.zeros(len(a), bool))
            return lambda: a.canonicalize_all_sign(s)
        s = ComplexSignVec.from_phases(np.zeros(len(a), np.uint8))
        return lambda: a.canonicalize_all_complex_sign(s)
    if name == "pauli_cmpnt_get_list":
        # A new Python object a letter: the list's items take the memory a few bytes at a time.
        n = 1 << 21
        a = QubitPauliArray(Qubits.from_count(n))
        a.resize(1)
        a.cmpnt_set_from_list(0, [PauliMatrix.X] * n)
        return lambda: a.cmpnt_get_list(0)
    raise ValueError(name)


def first_error_child(name, headroom_mb, in_thread, later_libraries):
    """Builds the inputs (no C++ error on the way), then makes the one call under the limit; with
    `later_libraries`, loads them just before it, so that nothing reaches thread-local storage in
    between."""
    where = tls_libraries_dir()
    call = first_error_call(name)
    libraries = load_tls_libraries(where) if later_libraries else []
    outcome = []
    run = lambda: outcome.append(limited(headroom_mb * MB, call) or "computed")
    if in_thread:
        t = threading.Thread(target=run)
        t.start()
        t.join()
    else:
        run()
    print(outcome[0], len(libraries))


# name: headrooms in MB. The process ends only when the thread's storage is reached with almost
# nothing left, so each call's first C++ error comes where its allocations have taken the memory a
# little at a time (Python objects, one by one), and each sweep crosses limits at which the process
# ends when the guard does not reach the storage on entry.
FIRST_ERROR_SWEEPS = {
    "to_dense_complex": range(40, 241, 20),
    "canonicalize_all_sign": range(8, 57, 8),
    "canonicalize_all_complex_sign": range(8, 57, 8),
    "pauli_cmpnt_get_list": range(8, 113, 8),
}


N_TLS_LIBRARIES = 64


def tls_libraries_dir():
    """Where the build put the small libraries that each hold a block of thread-local storage."""
    import _tolvane_testing

    return os.path.join(os.path.dirname(_tolvane_testing.__file__), "tls_probes")


def load_tls_libraries(where):
    """Loads them all: more than glibc keeps spare slots for, so every thread's table of blocks must
    grow at its next access to one (with 16, the main thread often had room left from earlier
    growth)."""
    import ctypes

    names = sorted(f for f in os.listdir(where) if ".so" in f)
    assert len(names) == N_TLS_LIBRARIES, names
    return [ctypes.CDLL(os.path.join(where, f)) for f in names]


# Where the call runs (code run first, on a new thread, after loading libraries): the main thread;
# a new thread; the main thread of a process that imported the module on another thread; the main
# thread once libraries with thread-local storage were loaded after the import.
WHERE = {
    "main": ("", False, False),
    "thread": ("", True, False),
    "main_imported_elsewhere": (
        "import threading; t = threading.Thread(target=__import__, args=('_tolvane',)); t.start(); t.join(); ",
        False,
        False,
    ),
    "main_after_later_libraries": ("", False, True),
}


@pytest.mark.parametrize("where", list(WHERE))
@pytest.mark.parametrize("name", sorted(FIRST_ERROR_SWEEPS))
def test_running_out_of_memory_as_a_threads_first_error_raises_memory_error(name, where):
    # One fresh process a limit: once a thread has raised anything, the fault cannot show.
    here = os.path.dirname(os.path.abspath(__file__))
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([here, os.environ.get("PYTHONPATH", "")]))
    # One malloc arena for every thread: a new thread's arena, reserved whole, would otherwise be
    # counted in the size the limit is set above and leave it tens of megabytes of slack.
    env["MALLOC_ARENA_MAX"] = "1"
    first, in_thread, later_libraries = WHERE[where]
    code = first + f"import test_memory_limits as t; t.first_error_child({name!r}, {{mb}}, {in_thread}, {later_libraries})"
    children = [
        (mb, subprocess.Popen([sys.executable, "-c", code.format(mb=mb)], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True))
        for mb in FIRST_ERROR_SWEEPS[name]
    ]
    ended = {mb: (p.communicate(timeout=120), p.returncode) for mb, p in children}
    for mb, ((out, err), rc) in ended.items():
        outcome, n_libraries = out.split() if rc == 0 else ("", "")
        assert rc == 0 and outcome in ("MemoryError", "computed"), (mb, rc, err[-500:])
        assert int(n_libraries) == (N_TLS_LIBRARIES if later_libraries else 0)


# ---- the sign canonicalisations change nothing when memory runs out ----------------------------------


def canonicalize_sweep_child(name):
    a = canonical_strings()
    phases = np.array([k % 3 == 0 for k in range(len(a))])
    call = {
        "canonicalize_all_sign": lambda a, s: a.canonicalize_all_sign(s),
        "canonicalize_sign": lambda a, s: a.canonicalize_sign(
            s, [(q, part) for part in (SymplecticPart.X, SymplecticPart.Z) for q in range(200)], range(len(a)), []
        ),
    }[name]
    outcomes = []
    for mb in range(4, 65, 4):
        strings, s = a.cmpnts_clone(range(len(a))), SignVec.from_phases(phases)
        outcome = limited(mb * MB, lambda: call(strings, s)) or "computed"
        if outcome == "MemoryError":
            assert strings == a and s == SignVec.from_phases(phases), mb
        outcomes.append(outcome)
    print(" ".join(outcomes))


@pytest.mark.parametrize("name", ["canonicalize_all_sign", "canonicalize_sign"])
def test_a_sign_canonicalisation_that_runs_out_of_memory_changes_nothing(name):
    outcomes = run_child(f"import test_memory_limits as t; t.canonicalize_sweep_child({name!r})", 120).split()
    assert outcomes[0] == "MemoryError" and outcomes[-1] == "computed", outcomes


# ---- an insertion that widens the general array ----------------------------------------------------


def widening_sweep_child(longer_len):
    """A component longer than any held widens the array; under a limit the insertion either happens
    or leaves the array, its width and its map exactly as they were. Rows that gain words (20
    operators) are copied and the map filed again; rows that gain none (8 operators of 6 bits still
    fit one word) keep their storage and take the new row in place."""
    modes = Modes.from_count(64)
    n = 3 << 15  # as many as the map's slots take: one more entry makes it grow
    base = GeneralFermionOperatorArray(modes, 3)
    base.resize(n)
    for i in range(n):
        base.cmpnt_set_from_ops(i, [i % 64, (i >> 6) % 64, (i >> 12) % 64], [True, False, True])
    longer = GeneralFermionOperatorArray(modes, longer_len)
    longer.resize(1)
    longer.cmpnt_set_from_ops(0, list(range(longer_len)), [True] * longer_len)
    outcomes = []
    for mb in range(1, 25):
        arr, m = base.cmpnts_clone(range(n)), Map()
        arr.refresh_map(m)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", UserWarning)
            outcome = limited(mb * MB, lambda: arr.mapped_insert(m, longer, 0)) or "computed"
        if outcome == "MemoryError":
            assert arr.max_string_len == 3 and arr == base
        else:
            assert arr.max_string_len == longer_len and len(arr) == n + 1 and arr.cmpnt_get_ops(n) == longer.cmpnt_get_ops(0)
        assert len(m) == len(arr)
        fresh = Map()
        arr.refresh_map(fresh)
        assert arr.mapped_equal(m, arr) and arr.mapped_equal(fresh, arr)
        for i in random.Random(mb).sample(range(len(arr)), 200) + [len(arr) - 1]:
            assert arr.mapped_lookup(m, arr, i) == i
        outcomes.append(outcome)
    print(" ".join(outcomes))


@pytest.mark.parametrize("longer_len", [20, 8])
def test_an_insertion_that_widens_the_general_array_keeps_its_map_in_step(longer_len):
    outcomes = run_child(f"import test_memory_limits as t; t.widening_sweep_child({longer_len})", 120).split()
    assert outcomes[0] == "MemoryError" and outcomes[-1] == "computed", outcomes
