"""Times the module's bulk paths from Python: NumPy in and out of the
coefficient vectors, text parsing, per-call overhead of small methods, and
the Pauli linear-combination and single-string work side by side with other
libraries where they are installed (Qiskit, stim; never required).

Run after building: PYTHONPATH=build/release/binding python bench/bench_module.py
(the peers in /work/peers-venv: PYTHONPATH=... /work/peers-venv/bin/python ...).
Single-threaded unless a line says otherwise; every figure is the best of
repeated runs, every peer case first checks that both sides agree.
"""
import os
import sys
import timeit

import numpy as np

import _tolvane as tv

try:
    from qiskit.quantum_info import PauliList, SparsePauliOp, Statevector
except ImportError:
    SparsePauliOp = None
try:
    import stim
except ImportError:
    stim = None

N = 1_000_000


def report(name, stmt, number, per=1):
    best = min(timeit.repeat(stmt, number=number, repeat=5)) / number
    unit = best / per
    print(f"{name:<56} {best * 1e3:10.3f} ms   {unit * 1e9:8.1f} ns/item")


def main():
    reals = np.random.default_rng(1).standard_normal(N)
    cplx = reals + 1j * reals[::-1]
    phases = np.random.default_rng(2).integers(0, 4, N, dtype=np.uint8)
    rv = tv.RealVec.from_array(reals)
    cv = tv.ComplexVec.from_array(cplx)
    text = ", ".join(repr(float(x)) for x in reals[:100_000])
    states = ", ".join("[1, 0, 1, 1, 0, 0, 1]" for _ in range(100_000))

    report("RealVec.from_array (1M float64)", lambda: tv.RealVec.from_array(reals), 5, N)
    report("ComplexVec.from_array (1M complex128)", lambda: tv.ComplexVec.from_array(cplx), 5, N)
    report("RealVec.from_array (1M, reversed view)", lambda: tv.RealVec.from_array(reals[::-1]), 5, N)
    report("ComplexSignVec.from_phases (1M uint8)", lambda: tv.ComplexSignVec.from_phases(phases), 5, N)
    report("RealVec.to_array (1M)", rv.to_array, 3, N)
    report("ComplexVec.norm_slice (1M, squared)", lambda: cv.norm_slice(slice(None), True), 20, N)
    report("RealVec.parse (100k values)", lambda: tv.RealVec.parse(text), 3, 100_000)
    report("BinarySprings (100k states)", lambda: tv.BinarySprings(states), 3, 100_000)
    report("RealVec item read (per call)", lambda: rv[12345], 200_000)
    report("ComplexSign product (per call)", lambda: tv.ComplexSign(1) * tv.ComplexSign(3), 200_000)
    def paulis(n):
        text = ", ".join(f"X{i % 20} Z{20 + (7 * i) % 20} Y{40 + i % 13}" for i in range(n))
        return tv.QubitPauliArray(None, tv.PauliSprings(text))

    gates = [(tv.CliffordGate.H, q) for q in range(53)] + [(tv.CliffordGate.CX, q, (q + 1) % 53) for q in range(53)]
    circuit, big = tv.CliffordGateList.from_iterable(gates), paulis(100_000)
    report("conj_clifford_list (100k strings, 106 gates)", lambda: big.conj_clifford_list(circuit), 3, 100_000 * 106)
    report("compatibility_matrix (4000 strings)", paulis(4000).compatibility_matrix, 3, 4000 * 4000)
    bench_single_strings_and_states()
    bench_lincombs()
    bench_fermion_lincombs()
    bench_apply_to_sparse_states()
    bench_single_products_vs_stim()


def bench_single_strings_and_states():
    rng = np.random.default_rng(3)
    letters = rng.integers(0, 4, (100_000, 130))
    text = ", ".join(" ".join(f"{'IXYZ'[c]}{j}" for j, c in enumerate(row) if c) or "I0" for row in letters)
    paulis = tv.QubitPauliArray(tv.Qubits.from_count(130), tv.PauliSprings(text))
    report("QubitPauliArray.cmpnts_mul_pairwise (100k, 130 qubits)", lambda: paulis.cmpnts_mul_pairwise(paulis), 5, 100_000)
    report("QubitPauliArray.cmpnt_phase_of_mul (per call)", lambda: paulis.cmpnt_phase_of_mul(3, paulis, 7), 200_000)
    one = tv.QubitPauliArray(tv.Qubits.from_count(20), tv.PauliSprings("X0 Y5 Z19"))
    report("QubitPauliArray.cmpnt_to_sparse_matrix (20 qubits)", lambda: one.cmpnt_to_sparse_matrix(0, False), 3, 2**20)
    amps = list(rng.standard_normal(2**20))
    states, m, c = tv.QubitStateArray(tv.Qubits.from_count(20)), tv.Map(), tv.RealVec()
    report("QubitStateArray.from_dense_real (2^20 values)", lambda: states.from_dense_real(m, c, amps, False), 3, 2**20)
    report("QubitStateArray.to_dense_real (2^20 values)", lambda: states.to_dense_real(c, False), 3, 2**20)
    report("QubitStateArray.vdot_real (2^20 states each side)", lambda: states.vdot_real(m, c, states, c), 3, 2**20)


def best_of(stmt, number=1, repeat=5):
    return min(timeit.repeat(stmt, number=number, repeat=repeat)) / number


def compare(name, ours, peer, peer_name):
    """One line: our time, the peer's and how many times faster we are."""
    scale, unit = (1e9, "ns") if ours < 1e-4 else (1e3, "ms")
    print(f"{name:<56} {ours * scale:10.3f} {unit}   {peer_name} {peer * scale:10.3f} {unit}   "
          f"ratio {peer / ours:6.2f}x")


def random_letters(rng, n_term, n_qubit):
    return rng.integers(0, 4, (n_term, n_qubit))


def pauli_array(letters):
    text = ", ".join(" ".join(f"{'IXYZ'[c]}{j}" for j, c in enumerate(row) if c) for row in letters)
    return tv.QubitPauliArray(tv.Qubits.from_count(letters.shape[1]), tv.PauliSprings(text))


def random_coeffs(rng, n):
    return rng.uniform(-1, 1, n) + 1j * rng.uniform(-1, 1, n)


def qiskit_op(letters, coeffs):
    # Qiskit numbers qubits as we number positions; Y is X and Z together.
    x = (letters == 1) | (letters == 2)
    z = (letters == 2) | (letters == 3)
    return SparsePauliOp(PauliList.from_symplectic(z, x), coeffs)


def qiskit_terms(op):
    """Qiskit's terms as {(x bytes, z bytes): coefficient}, phases folded in."""
    coeffs = op.coeffs * (-1j) ** op.paulis.phase
    xs, zs = np.packbits(op.paulis.x, axis=1), np.packbits(op.paulis.z, axis=1)
    return {(x.tobytes(), z.tobytes()): c for x, z, c in zip(xs, zs, coeffs)}


def our_term_key(arr, i):
    codes = np.array(["IXYZ".index(str(p)) for p in arr.cmpnt_get_list(i)])
    return (np.packbits((codes == 1) | (codes == 2)).tobytes(), np.packbits((codes == 2) | (codes == 3)).tobytes())


def products_agree(out, oc, op, rng, n_sample=2000):
    """Same number of terms, and a sample of ours found in Qiskit's result
    with the same coefficient (up to rounding: Qiskit orders its products
    differently)."""
    theirs = qiskit_terms(op)
    if len(out) != len(theirs):
        return False
    ours = oc.to_array()
    for i in rng.choice(len(out), min(n_sample, len(out)), replace=False) if len(out) else []:
        c = theirs.get(our_term_key(out, int(i)))
        if c is None or abs(c - ours[i]) > 1e-12 * max(1.0, abs(c)):
            return False
    return True


def bench_lincombs():
    rng = np.random.default_rng(17)
    if SparsePauliOp is None:
        print("Qiskit is not installed: the Qiskit cases are skipped")
    for n_qubit in (50, 130, 8):
        la, lb = random_letters(rng, 1000, n_qubit), random_letters(rng, 1000, n_qubit)
        ca, cb = random_coeffs(rng, 1000), random_coeffs(rng, 1000)
        a, b = pauli_array(la), pauli_array(lb)
        ac, bc = tv.ComplexVec.from_array(ca), tv.ComplexVec.from_array(cb)

        def ours():
            # A fresh output per call, as a user's call makes one.
            out, m, oc = tv.QubitPauliArray(tv.Qubits.from_count(n_qubit)), tv.Map(), tv.ComplexVec()
            tv.QubitPauliArray.lincomb_mul_complex(a, ac, b, bc, out, m, oc)
            return out, oc

        name = f"lincomb_mul_complex (1000 x 1000 terms, {n_qubit} qubits)"
        # Best of many calls where a call takes a few milliseconds: single timings swing by 2x here.
        reps = {"number": 10, "repeat": 5} if n_qubit <= 12 else {"number": 1, "repeat": 3}
        t_ours = best_of(ours, **reps)
        if SparsePauliOp is None:
            print(f"{name:<56} {t_ours * 1e3:10.3f} ms")
            continue
        qa, qb = qiskit_op(la, ca), qiskit_op(lb, cb)
        out, oc = ours()
        if not products_agree(out, oc, qa.dot(qb).simplify(atol=0), rng):
            print(f"{name:<56} DISAGREES with Qiskit: not timed")
            continue
        compare(name, t_ours, best_of(lambda: qa.dot(qb).simplify(atol=0), repeat=3), "Qiskit")

    letters, coeffs = random_letters(rng, 200, 16), random_coeffs(rng, 200)
    arr, vec = pauli_array(letters), tv.ComplexVec.from_array(coeffs)
    name = "lincomb_to_sparse_complex (200 terms, 16 qubits)"

    def ours_sparse():
        return tv.QubitPauliArray.lincomb_to_sparse_complex(arr, vec, False)

    t_ours = best_of(ours_sparse)
    if SparsePauliOp is None:
        print(f"{name:<56} {t_ours * 1e3:10.3f} ms")
    else:
        op = qiskit_op(letters, coeffs)
        mine, theirs = ours_sparse(), op.to_matrix(sparse=True, force_serial=True)
        diff = abs(mine - theirs)
        if mine.shape != theirs.shape or mine.nnz != theirs.nnz or (diff.nnz and diff.max() > 1e-12):
            print(f"{name:<56} DISAGREES with Qiskit: not timed")
        else:
            del mine, theirs, diff
            compare(name, t_ours, best_of(lambda: op.to_matrix(sparse=True, force_serial=True)), "Qiskit 1 thread")
            threads = os.cpu_count()
            compare(name, t_ours, best_of(lambda: op.to_matrix(sparse=True)), f"Qiskit {threads} threads")

    n_qubit = 20
    h = pauli_array(random_letters(rng, 1000, n_qubit))
    bench_on_states("", h, tv.ComplexVec.from_array(random_coeffs(rng, 1000)),
                    lambda: tv.QubitStateArray(tv.Qubits.from_count(n_qubit)), n_qubit, rng)


def bench_apply_dense_state():
    """H|psi> of a 200-term operator on a dense 16-qubit state against Qiskit's sparse matrix
    times the vector, both single-threaded (Qiskit's matrix built in each timed call, as ours
    builds nothing ahead). The two results are first compared entry by entry."""
    rng = np.random.default_rng(29)
    n_qubit, n_term = 16, 200
    letters, coeffs = random_letters(rng, n_term, n_qubit), random_coeffs(rng, n_term)
    h, hc = pauli_array(letters), tv.ComplexVec.from_array(coeffs)
    psi = random_coeffs(rng, 2**n_qubit)
    st, sm, sc = tv.QubitStateArray(tv.Qubits.from_count(n_qubit)), tv.Map(), tv.ComplexVec()
    st.from_dense_complex(sm, sc, psi, False)

    def ours():
        out, m, oc = tv.QubitStateArray(tv.Qubits.from_count(n_qubit)), tv.Map(), tv.ComplexVec()
        h.apply_to_state_complex(hc, st, sc, out, m, oc)
        return out, m, oc

    name = f"apply_to_state_complex ({n_term} terms, dense {n_qubit} qubits)"
    t_ours = best_of(ours, repeat=3)
    if SparsePauliOp is None:
        print(f"{name:<56} {t_ours * 1e3:10.3f} ms")
        return
    op = qiskit_op(letters, coeffs)

    def qiskit():
        return op.to_matrix(sparse=True, force_serial=True) @ psi

    out, m, oc = ours()
    mine = out.to_dense_complex(oc, False)
    theirs = qiskit()
    if np.max(np.abs(mine - theirs)) > 1e-12 * max(1.0, np.max(np.abs(theirs))):
        print(f"{name:<56} DISAGREES with Qiskit: not timed")
        return
    compare(name, t_ours, best_of(qiskit, repeat=3), "Qiskit 1 thread")


def bench_on_states(label, h, hc, new_states, n, rng, n_state=300):
    """Application and matrix elements of the operator (h, hc) on n_state random basis states of
    the 2^n, checked against each other (<s|H s> both ways); `new_states()` makes an empty state
    array on the operator's register."""
    dense = np.zeros(2**n, dtype=complex)
    dense[rng.choice(2**n, n_state, replace=False)] = random_coeffs(rng, n_state)
    st, sm, sc = new_states(), tv.Map(), tv.ComplexVec()
    st.from_dense_complex(sm, sc, dense, False)

    def apply():
        out, m, oc = new_states(), tv.Map(), tv.ComplexVec()
        h.apply_to_state_complex(hc, st, sc, out, m, oc)
        return out, m, oc

    out, m, oc = apply()
    via_apply = st.vdot_complex(sm, sc, out, oc)
    via_elem = h.mat_elem_complex(hc, st, sc, st, sc)
    agree = abs(via_apply - via_elem) <= 1e-9 * max(1.0, abs(via_elem))
    print(f"({label}application and matrix elements {'agree' if agree else 'DISAGREE'})")
    n_term = len(h)
    report(f"{label}apply_to_state_complex ({n_term} terms, {n_state} states)", apply, 1, n_term * n_state)
    report(f"{label}mat_elem_complex ({n_term} terms, {n_state} x {n_state} states)",
           lambda: h.mat_elem_complex(hc, st, sc, st, sc), 1, n_term * n_state)


def bench_apply_to_sparse_states():
    """apply_to_state_complex of 1000 terms on random sparse basis states, into a fresh output per
    call: two-body normal-ordered terms on 20 modes (300 and 2048 states) and Pauli strings on 20
    and 30 qubits (300 states), all found through the output's map. States are written out bit by
    bit, so no register-sized array is made."""
    rng = np.random.default_rng(37)
    n_term = 1000
    ops = {
        "normal": lambda n: two_body(rng, n, n_term),
        "Pauli": lambda n: (pauli_array(random_letters(rng, n_term, n)),
                            tv.ComplexVec.from_array(random_coeffs(rng, n_term))),
    }
    for label, n, n_state in (("normal", 20, 300), ("normal", 20, 2048), ("Pauli", 20, 300), ("Pauli", 30, 300)):
        h, hc = ops[label](n)
        if label == "normal":
            reg, cls, unit = tv.Modes.from_count(n), tv.FermionStateArray, "modes"
        else:
            reg, cls, unit = tv.Qubits.from_count(n), tv.QubitStateArray, "qubits"
        words = rng.choice(2**n, n_state, replace=False)
        text = ", ".join("[" + ", ".join(str((int(w) >> j) & 1) for j in range(n)) + "]" for w in words)
        st, sc = cls(reg, tv.BinarySprings(text)), tv.ComplexVec.from_array(random_coeffs(rng, n_state))

        def apply(h=h, hc=hc, st=st, sc=sc, cls=cls, reg=reg):
            out, m, oc = cls(reg), tv.Map(), tv.ComplexVec()
            h.apply_to_state_complex(hc, st, sc, out, m, oc)
            return out

        # A call takes milliseconds, where one timing swings: the best of many.
        report(f"{label} apply_to_state_complex ({n_term} terms, {n} {unit}, {n_state} states)", apply, 3,
               n_term * n_state)


def dense_states(n, psi):
    """(states, map, coefficients) holding the nonzero entries of psi, in index order."""
    st, sm, sc = tv.QubitStateArray(tv.Qubits.from_count(n)), tv.Map(), tv.ComplexVec()
    st.from_dense_complex(sm, sc, psi, False)
    return st, sm, sc


def bench_expectation_vs_qiskit():
    """<psi|H|psi> of a 200-term operator on a dense state: every basis state a bra and a ket."""
    rng = np.random.default_rng(29)
    for n_qubit in (12, 16):
        letters, coeffs = random_letters(rng, 200, n_qubit), rng.uniform(-1, 1, 200) + 0j
        arr, vec = pauli_array(letters), tv.ComplexVec.from_array(coeffs)
        psi = random_coeffs(rng, 2**n_qubit)
        st, _, sc = dense_states(n_qubit, psi)
        name = f"<psi|H|psi> mat_elem_complex (200 terms, {n_qubit} qubits, dense)"

        def ours():
            return arr.mat_elem_complex(vec, st, sc, st, sc)

        # Best of many calls where a call takes a few milliseconds: single timings swing by 2x here.
        reps = {"number": 10, "repeat": 5} if n_qubit <= 12 else {"number": 1, "repeat": 3}
        t_ours = best_of(ours, **reps)
        if SparsePauliOp is None:
            print(f"{name:<56} {t_ours * 1e3:10.3f} ms")
            continue
        op, sv = qiskit_op(letters, coeffs), Statevector(psi)
        mine, theirs = ours(), sv.expectation_value(op)
        if abs(mine - theirs) > 1e-9 * max(1.0, abs(theirs)):
            print(f"{name:<56} DISAGREES with Qiskit: not timed")
            continue
        compare(name, t_ours, best_of(lambda: sv.expectation_value(op), **reps), "Qiskit")


def bench_mat_elem_growth():
    """mat_elem_complex of a 200-term operator on 2048 and on 8192 random basis states of 20
    qubits or modes: the time should grow with the connected pairs, not with all pairs."""
    rng = np.random.default_rng(31)
    n = 20
    cases = [
        ("Pauli", "qubits", pauli_array(random_letters(rng, 200, n)),
         lambda: tv.QubitStateArray(tv.Qubits.from_count(n))),
        ("normal", "modes", two_body(rng, n, 200)[0], lambda: tv.FermionStateArray(tv.Modes.from_count(n))),
    ]
    for label, unit, h, new_states in cases:
        hc = tv.ComplexVec.from_array(random_coeffs(rng, 200))
        calls = []
        for n_state in (2048, 8192):
            dense = np.zeros(2**n, dtype=complex)
            dense[rng.choice(2**n, n_state, replace=False)] = random_coeffs(rng, n_state)
            st, sm, sc = new_states(), tv.Map(), tv.ComplexVec()
            st.from_dense_complex(sm, sc, dense, False)
            calls.append(lambda st=st, sc=sc: h.mat_elem_complex(hc, st, sc, st, sc))
        # A call takes about a millisecond, where one timing swings: the best of a few calls per
        # timing, the two sizes timed in turn so that a slow spell of the machine meets both.
        times = [min(t) for t in zip(*([best_of(call, number=5, repeat=1) for call in calls] for _ in range(7)))]
        print(f"{label + f' mat_elem_complex (200 terms, {n} {unit}), 2048 -> 8192 states':<56} "
              f"{times[0] * 1e3:10.3f} ms -> {times[1] * 1e3:.3f} ms   growth {times[1] / times[0]:5.2f}x (states x4)")


def two_body(rng, n_mode, n_term):
    """Random two-body normal-ordered products a+_p a+_q a_r a_s (p < q, r < s) with random
    complex coefficients."""
    texts = []
    for _ in range(n_term):
        p, q = sorted(rng.choice(n_mode, 2, replace=False))
        r, s = sorted(rng.choice(n_mode, 2, replace=False))
        texts.append(f"F{p}^ F{q}^ F{r} F{s}")
    arr = tv.NormalFermionOperatorArray(tv.Modes.from_count(n_mode), tv.FermionSprings(", ".join(texts)))
    return arr, tv.ComplexVec.from_array(random_coeffs(rng, n_term))


def bench_fermion_lincombs():
    rng = np.random.default_rng(23)
    cls = tv.NormalFermionOperatorArray
    for n_mode in (20, 64, 130):
        a, ac = two_body(rng, n_mode, 300)
        b, bc = two_body(rng, n_mode, 300)
        report(f"normal lincomb_commutator_complex (300 x 300, {n_mode} modes)",
               lambda: cls.lincomb_commutator_complex(a, ac, b, bc), 1, 2 * 300 * 300)
    h, hc = two_body(rng, 64, 100_000)
    report("normal lincomb_is_hermitian_complex (100k terms)",
           lambda: cls.lincomb_is_hermitian_complex(h, hc, 1e-12), 1, 100_000)
    report("normal lincomb_conserves_particle_number (100k terms)",
           lambda: cls.lincomb_conserves_particle_number_complex(h, hc, 1e-12), 1, 100_000)

    n_mode = 20
    h, hc = two_body(rng, n_mode, 1000)
    bench_on_states("normal ", h, hc, lambda: tv.FermionStateArray(tv.Modes.from_count(n_mode)), n_mode, rng)


def bench_single_products_vs_stim():
    """One product or commutation test per call, both sides through Python:
    a new string with its phase, an in-place product, a commutation test."""
    if stim is None:
        print("stim is not installed: the stim cases are skipped")
        return
    rng = np.random.default_rng(23)
    number = 100_000
    for n_qubit in (64, 128, 1024):
        letters = random_letters(rng, 2, n_qubit)
        arr = pauli_array(letters)
        other = pauli_array(letters[1:])
        sa, sb = (stim.PauliString("".join("_XYZ"[c] for c in row)) for row in letters)
        product, phase = arr.cmpnt_mul(0, arr, 1)
        stim_product = sa * sb
        agree = [str(p) for p in product.cmpnt_get_list(0)] == ["IXYZ"[stim_product[j]] for j in range(n_qubit)]
        agree &= 1j ** phase.to_phase() == stim_product.sign
        agree &= arr.cmpnt_commutes_with(0, arr, 1) == sa.commutes(sb)
        if not agree:
            print(f"single products on {n_qubit} qubits DISAGREE with stim: not timed")
            continue
        compare(f"cmpnt_mul, new string ({n_qubit} qubits, per call)",
                best_of(lambda: arr.cmpnt_mul(0, arr, 1), number), best_of(lambda: sa * sb, number), "stim")
        work = sa.copy()

        def stim_imul():
            nonlocal work
            work *= sb

        compare(f"cmpnt_imul_external ({n_qubit} qubits, per call)",
                best_of(lambda: arr.cmpnt_imul_external(0, other, 0), number), best_of(stim_imul, number), "stim")
        compare(f"cmpnt_commutes_with ({n_qubit} qubits, per call)",
                best_of(lambda: arr.cmpnt_commutes_with(0, arr, 1), number),
                best_of(lambda: sa.commutes(sb), number), "stim")


if __name__ == "__main__":
    if "--peers" in sys.argv:
        bench_lincombs()
        bench_expectation_vs_qiskit()
        bench_mat_elem_growth()
        bench_apply_dense_state()
        bench_single_products_vs_stim()
    else:
        main()
