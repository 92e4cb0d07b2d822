"""Times the module's bulk paths from Python: NumPy in and out of the
coefficient vectors, text parsing, and per-call overhead of small methods.

Run after building: PYTHONPATH=build/release/binding python bench/bench_module.py
"""
import timeit

import numpy as np

import _tolvane as tv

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


if __name__ == "__main__":
    main()
