"""Times the fermion-to-qubit mappers and normal ordering from Python against OpenFermion, where
it is installed (an optional peer, never a test dependency): a random Hermitian two-body
Hamiltonian on 12, 16 and 20 modes mapped whole by Jordan-Wigner and Bravyi-Kitaev, every product
mapped and summed into one Pauli combination as a user would (the mapper takes one product per
call), and a sum of random ladder-operator products normal-ordered in one call. OpenFermion is
handed its operator built beforehand; our products are converted from the Python lists inside the
timed loop. Each case is timed only after both sides give the same operator.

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


def random_products(rng, n, n_terms, length=4):
    """(ladder operators, coefficient) pairs: products of `length` operators with random modes
    and kinds, in no particular order."""
    return [
        ([(int(m), bool(f)) for m, f in zip(rng.integers(0, n, length), rng.integers(0, 2, length))],
         complex(rng.standard_normal(), rng.standard_normal()))
        for _ in range(n_terms)
    ]


def general_array(n, terms):
    arr = tv.GeneralFermionOperatorArray(tv.Modes.from_count(n), max(len(ops) for ops, _ in terms))
    arr.resize(len(terms))
    for i, (ops, _) in enumerate(terms):
        arr.cmpnt_set_from_ops(i, [m for m, _ in ops], [f for _, f in ops])
    return arr, tv.ComplexVec.from_array(np.array([c for _, c in terms], dtype=complex))


def normal_terms(arr, coeffs, atol=1e-10):
    """Our normal-ordered terms keyed by (creation modes, annihilation modes), both ascending."""
    out = {}
    for i, c in enumerate(coeffs.to_array()):
        if abs(c) > atol:
            cre, ann = arr.cmpnt_get_sets(i)
            out[(tuple(cre), tuple(ann))] = c
    return out


def peer_normal_terms(op, atol=1e-10):
    """OpenFermion's normal order writes each block by descending mode: keyed as ours, with the
    sign of reversing both blocks."""
    out = {}
    for term, c in op.terms.items():
        if abs(c) > atol:
            cre = sorted(m for m, a in term if a)
            ann = sorted(m for m, a in term if not a)
            sign = -1 if (len(cre) * (len(cre) - 1) // 2 + len(ann) * (len(ann) - 1) // 2) % 2 else 1
            out[(tuple(cre), tuple(ann))] = sign * c
    return out


def close(ours, theirs, atol=1e-9):
    return set(ours) == set(theirs) and all(abs(ours[k] - theirs[k]) <= atol for k in ours)


def peer_operator(terms):
    op = of.FermionOperator()
    for ops, c in terms:
        op += of.FermionOperator(tuple((m, int(cre)) for m, cre in ops), c)
    return op


def report(name, ours, peer_time):
    if peer_time is None:
        print(f"{name:<48} {ours * 1e3:10.3f} ms")
    else:
        print(f"{name:<48} {ours * 1e3:10.3f} ms   OpenFermion {peer_time * 1e3:10.3f} ms   "
              f"ratio {peer_time / ours:7.1f}x")


def bench_normal_order(rng, n):
    terms = random_products(rng, n, N_TERMS)
    arr, coeffs = general_array(n, terms)
    order = tv.GeneralFermionOperatorArray.lincomb_to_normal_order_complex
    name = f"Normal order, {len(terms)} products on {n} modes"
    ours = best_of(lambda: order(arr, coeffs))
    if of is None:
        report(name, ours, None)
        return
    peer_op = peer_operator(terms)
    if not close(normal_terms(*order(arr, coeffs)), peer_normal_terms(of.normal_ordered(peer_op))):
        print(f"{name:<48} DISAGREES with OpenFermion: not timed")
        return
    report(name, ours, best_of(lambda: of.normal_ordered(peer_op), repeat=1))


def main():
    rng = np.random.default_rng(5)
    if of is None:
        print("OpenFermion is not installed: only our times are shown")
    for n in (12, 16, 20):
        bench_normal_order(rng, n)
    for n in (12, 16, 20):
        terms = random_hamiltonian(rng, n, N_TERMS)
        peer_op = peer_operator(terms) if of is not None else None
        cases = [
            ("Jordan-Wigner", tv.JordanWignerMapper, lambda op: of.jordan_wigner(op)),
            ("Bravyi-Kitaev", tv.BravyiKitaevMapper, lambda op, n=n: of.bravyi_kitaev(op, n_qubits=n)),
        ]
        for label, cls, peer in cases:
            mapper = cls(tv.Qubits.from_count(n))
            name = f"{label}, {len(terms)} products on {n} modes"
            ours = best_of(lambda: map_whole(mapper, n, terms))
            if of is None:
                report(name, ours, None)
                continue
            if not agree(our_terms(*map_whole(mapper, n, terms)), peer(peer_op)):
                print(f"{name:<48} DISAGREES with OpenFermion: not timed")
                continue
            report(name, ours, best_of(lambda: peer(peer_op), repeat=1))


if __name__ == "__main__":
    main()
