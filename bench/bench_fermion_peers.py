"""Times the fermion-to-qubit mappers from Python against OpenFermion, where it is installed
(an optional peer, never a test dependency): a random Hermitian two-body Hamiltonian on 12, 16
and 20 modes mapped whole by Jordan-Wigner and Bravyi-Kitaev, every product mapped and summed
into one Pauli combination. Each case is timed only after both sides give the same qubit
operator.

Run after building: PYTHONPATH=build/release/binding python bench/bench_fermion_peers.py
"""
import timeit

import numpy as np

import _tolvane as tv

try:
    import openfermion as of
except ImportError:
    of = None

N_TERMS = 2000


def best_of(stmt, repeat=3):
    return min(timeit.repeat(stmt, number=1, repeat=repeat))


def random_hamiltonian(rng, n, n_terms):
    """(ladder operators, coefficient) pairs: random one- and two-body products, each followed by
    its adjoint, so that the sum is Hermitian."""
    terms = []
    for _ in range(n_terms):
        if rng.random() < 0.2:
            p, q = rng.integers(0, n, 2)
            ops = [(int(p), True), (int(q), False)]
        else:
            p, q, r, s = rng.integers(0, n, 4)
            ops = [(int(p), True), (int(q), True), (int(r), False), (int(s), False)]
        c = complex(rng.standard_normal(), rng.standard_normal())
        terms.append((ops, c))
        terms.append(([(m, not cre) for m, cre in reversed(ops)], c.conjugate()))
    return terms


def map_whole(mapper, n, terms):
    """The Hamiltonian's image: every product mapped, scaled and added into one combination."""
    out, out_map, out_coeffs = tv.QubitPauliArray(tv.Qubits.from_count(n)), tv.Map(), tv.ComplexVec()
    for ops, c in terms:
        arr, _, coeffs = mapper.apply_complex(ops)
        out.scaled_iadd_complex(out_coeffs, out_map, arr, coeffs, c)
    return out, out_coeffs


def our_terms(arr, coeffs, atol=1e-10):
    out = {}
    for i, c in enumerate(coeffs.to_array()):
        if abs(c) > atol:
            key = tuple((int(tok[1:]), tok[0]) for tok in arr.cmpnt_to_string(i).split())
            out[key] = c
    return out


def agree(ours, theirs, atol=1e-9):
    theirs = {k: v for k, v in theirs.terms.items() if abs(v) > atol}
    if set(ours) != set(theirs):
        return False
    return all(abs(ours[k] - theirs[k]) <= atol for k in ours)


def main():
    rng = np.random.default_rng(5)
    if of is None:
        print("OpenFermion is not installed: only our times are shown")
    for n in (12, 16, 20):
        terms = random_hamiltonian(rng, n, N_TERMS)
        peer_op = None
        if of is not None:
            peer_op = of.FermionOperator()
            for ops, c in terms:
                peer_op += of.FermionOperator(tuple((m, int(cre)) for m, cre in ops), c)
        cases = [
            ("Jordan-Wigner", tv.JordanWignerMapper, lambda op: of.jordan_wigner(op)),
            ("Bravyi-Kitaev", tv.BravyiKitaevMapper, lambda op, n=n: of.bravyi_kitaev(op, n_qubits=n)),
        ]
        for label, cls, peer in cases:
            mapper = cls(tv.Qubits.from_count(n))
            name = f"{label}, {len(terms)} products on {n} modes"
            ours = best_of(lambda: map_whole(mapper, n, terms))
            if of is None:
                print(f"{name:<48} {ours * 1e3:10.3f} ms")
                continue
            if not agree(our_terms(*map_whole(mapper, n, terms)), peer(peer_op)):
                print(f"{name:<48} DISAGREES with OpenFermion: not timed")
                continue
            theirs = best_of(lambda: peer(peer_op), repeat=1)
            print(f"{name:<48} {ours * 1e3:10.3f} ms   OpenFermion {theirs * 1e3:10.3f} ms   "
                  f"ratio {theirs / ours:7.1f}x")


if __name__ == "__main__":
    main()
