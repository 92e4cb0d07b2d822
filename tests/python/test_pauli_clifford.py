"""QubitPauliArray methods over all its strings: Clifford conjugation, lexicographic sorts,
canonicalisations, the compatibility matrix and the centralizer."""

import functools
import inspect
import itertools
import random

import numpy as np
import pytest

from _tolvane import (
    CliffordGate,
    CliffordGateList,
    ComplexSign,
    ComplexSignVec,
    ComplexVec,
    PauliSprings,
    QubitPauliArray,
    Qubits,
    RealVec,
    Sign,
    SignVec,
    SymplecticPart,
)
from pauli_oracle import aborted

LETTERS = "IXYZ"
XP, ZP = SymplecticPart.X, SymplecticPart.Z


# ---- arrays as letter strings ------------------------------------------------------------------------
# A string is a Python str of one letter per position, position 0 first.


def make(n, strings, qubits=None):
    """An array on `qubits` (default: a count of n) holding `strings`."""
    qubits = Qubits.from_count(n) if qubits is None else qubits
    if not strings:
        return QubitPauliArray(qubits)
    items = [" ".join(f"{c}{p}" for p, c in enumerate(s) if c != "I") or "I0" for s in strings]
    a = QubitPauliArray(qubits, PauliSprings(", ".join(items)))
    assert read(a) == list(strings)
    return a


def read(a):
    """The strings of an array, each as a str of n letters."""
    d = a.to_dict()
    n = len(d["qubits"])
    text = d["cmpnts"]
    if text == "":
        return []
    parts = (text[:-1] if text.endswith(",") else text).split(", ")
    out = []
    for part in parts:
        letters = ["I"] * n
        for item in part.split():
            letters[int(item[1:])] = item[0]
        out.append("".join(letters))
    return out


def random_string(rng, n, weights=(4, 2, 2, 2)):
    return "".join(rng.choices(LETTERS, weights=weights, k=n))


def signs_vec(values):
    v = SignVec()
    for s in values:
        v.append(Sign(s < 0))
    return v


def codes_vec(codes):
    v = ComplexSignVec()
    for k in codes:
        v.append(ComplexSign(k))
    return v


CODE_OF = {"+1": 0, "+i": 1, "-1": 2, "-i": 3}


def codes_of(v):
    return [CODE_OF[str(x)] for x in v]


def mode_error(index, n):
    noun = "mode" if n == 1 else "modes"
    return f"Mode index {index} is out-of-bounds for component list with {n} {noun} per component."


def test_docs_and_signatures():
    docs = {
        "conj_clifford_list": ("(self, /, gates)", "Conjugate `self` by a list of clifford gates and return the associated signs"),
        "lexicographic_sort": ("(self, /, ascending)", "Sort in lexicographic order"),
        "lexicographic_sort_with_real_vec": ("(self, /, coeffs, ascending)", "Sort in lexicographic order"),
        "canonicalize_all_sign": (
            "(self, /, coeffs)",
            "In place canonicalization of the entire QubitPauliArray with respect to solving X parts first "
            "(in qubit order), then Z parts\nReturns the sequence of imul operations as pairs (lhs_written, rhs_read)",
        ),
        "compatibility_matrix": (
            "(self, /)",
            "Get a matrix of compatibility of the terms in this list. If the row and column strings commute, "
            "the matrix\nelement is 1, else it's 0.",
        ),
        "centralizer_and_remainder": ("(self, /)", "Get the centralizer and remainder of this array of pauli strings."),
    }
    for name, (sig, doc) in docs.items():
        method = getattr(QubitPauliArray, name)
        assert str(inspect.signature(method)) == sig
        assert method.__doc__ == doc
    doc = QubitPauliArray.canonicalize_complex_sign.__doc__.split("\n")
    assert len(doc) == 6 and doc[0].startswith("In place canonicalization with respect to a given ordering")
    assert doc[5] == "Returns the sequence of imul operations as pairs (lhs_written, rhs_read)"


# ---- Clifford conjugation against dense matrices --------------------------------------------------------

PAULI = {
    "I": np.eye(2, dtype=complex),
    "X": np.array([[0, 1], [1, 0]], dtype=complex),
    "Y": np.array([[0, -1j], [1j, 0]], dtype=complex),
    "Z": np.array([[1, 0], [0, -1]], dtype=complex),
}
GATE_1Q = {
    "H": np.array([[1, 1], [1, -1]], dtype=complex) / np.sqrt(2),
    "S": np.array([[1, 0], [0, 1j]], dtype=complex),
}
P0 = np.diag([1, 0]).astype(complex)
P1 = np.diag([0, 1]).astype(complex)


def kron_at(n, factors):
    """The tensor product over positions 0..n-1 (position 0 the first factor)."""
    return functools.reduce(np.kron, [factors.get(p, PAULI["I"]) for p in range(n)], np.eye(1, dtype=complex))


def gate_matrix(n, gate):
    if gate[0] == "CX":
        _, c, t = gate
        return kron_at(n, {c: P0}) + kron_at(n, {c: P1, t: PAULI["X"]})
    return kron_at(n, {gate[1]: GATE_1Q[gate[0]]})


@functools.lru_cache(maxsize=None)
def all_strings(n):
    return ["".join(p) for p in itertools.product(LETTERS, repeat=n)]


@functools.lru_cache(maxsize=None)
def pauli_stack(n):
    return np.array([kron_at(n, {p: PAULI[c] for p, c in enumerate(s)}) for s in all_strings(n)])


def dense_conj(n, gates, strings):
    """(strings, signs) of U P U^dagger, U the gates applied in list order, decomposed on the Pauli basis."""
    u = np.eye(2**n, dtype=complex)
    for g in gates:
        u = gate_matrix(n, g) @ u
    basis = pauli_stack(n)
    index = {s: i for i, s in enumerate(all_strings(n))}
    mats = np.array([u @ basis[index[s]] @ u.conj().T for s in strings])
    coeffs = np.einsum("kij,mij->mk", basis.conj(), mats) / 2**n
    out, signs = [], []
    for row in coeffs:
        k = int(np.argmax(abs(row)))
        assert abs(abs(row[k]) - 1) < 1e-9 and abs(row[k].imag) < 1e-9
        out.append(all_strings(n)[k])
        signs.append(-1 if row[k].real < 0 else 1)
    return out, signs


def gate_list(gates):
    kinds = {"H": CliffordGate.H, "S": CliffordGate.S, "CX": CliffordGate.CX}
    return CliffordGateList.from_iterable([(kinds[g[0]], *g[1:]) for g in gates])


def random_gates(rng, n, count):
    gates = []
    for _ in range(count):
        kind = rng.choice(["H", "S", "CX"] if n > 1 else ["H", "S"])
        if kind == "CX":
            gates.append(("CX", *rng.sample(range(n), 2)))
        else:
            gates.append((kind, rng.randrange(n)))
    return gates


def gate_lists(n, rng):
    single = [("H", q) for q in range(n)] + [("S", q) for q in range(n)]
    single += [("CX", c, t) for c in range(n) for t in range(n) if c != t]
    return [[g] for g in single] + [random_gates(rng, n, rng.randrange(2, 9)) for _ in range(8)]


def conj(a, gates):
    signs = a.conj_clifford_list(gate_list(gates))
    assert type(signs) is SignVec
    return read(a), [int(str(s)) for s in signs]


@pytest.mark.parametrize("n", [1, 2, 3, 4])
def test_conjugation_matches_dense_matrices(n):
    rng = random.Random(n)
    strings = all_strings(n)
    for gates in gate_lists(n, rng):
        assert conj(make(n, strings), gates) == dense_conj(n, gates, strings), gates


def letter_tables():
    """Per-letter images of H, S (one qubit) and CX (control 0, target 1), read off the dense matrices."""
    one = {k: dict(zip(LETTERS, zip(*dense_conj(1, [(k, 0)], list(LETTERS))))) for k in ("H", "S")}
    pairs = all_strings(2)
    cx = dict(zip(pairs, zip(*dense_conj(2, [("CX", 0, 1)], pairs))))
    return one, cx


def test_letter_tables_are_the_known_rules():
    one, cx = letter_tables()
    assert one["H"] == {"I": ("I", 1), "X": ("Z", 1), "Y": ("Y", -1), "Z": ("X", 1)}
    assert one["S"] == {"I": ("I", 1), "X": ("Y", 1), "Y": ("X", -1), "Z": ("Z", 1)}
    rules = {"XI": "XX", "XX": "XI", "XY": "YZ", "XZ": "-YY", "YI": "YX", "YX": "YI", "YY": "-XZ",
             "YZ": "XY", "ZY": "IY", "ZZ": "IZ", "IY": "ZY", "IZ": "ZZ"}
    for pair in all_strings(2):
        image = rules.get(pair, pair)
        assert cx[pair] == (image.lstrip("-"), -1 if image.startswith("-") else 1)


def model_conj(strings, gates):
    one, cx = letter_tables()
    out, signs = [], []
    for s in strings:
        letters, sign = list(s), 1
        for g in gates:
            if g[0] == "CX":
                image, flip = cx[letters[g[1]] + letters[g[2]]]
                letters[g[1]], letters[g[2]] = image
            else:
                letters[g[1]], flip = one[g[0]][letters[g[1]]]
            sign *= flip
        out.append("".join(letters))
        signs.append(sign)
    return out, signs


@pytest.mark.parametrize("n, count", [(3, 600), (63, 40), (64, 40), (70, 300), (130, 40)])
def test_conjugation_on_wide_registers_follows_the_letter_tables(n, count):
    rng = random.Random(n)
    strings = [random_string(rng, n) for _ in range(count)]
    # Gates gathered at the word boundaries and the register's ends, control on either side.
    hot = sorted({0, 1, 62, 63, 64, 65, n - 2, n - 1} & set(range(n)))
    for _ in range(6):
        gates = []
        for _ in range(60):
            kind = rng.choice(["H", "S", "CX", "CX"])
            q = rng.choice(hot) if rng.random() < 0.6 else rng.randrange(n)
            if kind == "CX":
                t = rng.choice([p for p in hot + [rng.randrange(n)] if p != q])
                gates.append(("CX", q, t))
            else:
                gates.append((kind, q))
        assert conj(make(n, strings), gates) == model_conj(strings, gates)


@pytest.mark.parametrize(
    "n, strings, gates, out, signs",
    [
        (1, ["X", "Y", "Z"], [("H", 0)], ["Z", "Y", "X"], [1, -1, 1]),
        (1, ["X", "Y", "Z"], [("S", 0)], ["Y", "X", "Z"], [1, -1, 1]),
        (2, ["XI", "XZ"], [("CX", 0, 1)], ["XX", "YY"], [1, -1]),
        (2, ["XI", "XZ", "YY", "IZ"], [("H", 0), ("H", 0)], ["XI", "XZ", "YY", "IZ"], [1, 1, 1, 1]),
        (3, ["XYZ", "III"], [], ["XYZ", "III"], [1, 1]),
        (3, [], [("H", 2)], [], []),
    ],
)
def test_conjugation_examples(n, strings, gates, out, signs):
    assert conj(make(n, strings), gates) == (out, signs)


@pytest.mark.parametrize(
    "qubits", [Qubits.from_count(3), Qubits.from_offset(40, 3), Qubits.from_inds([7, 2, 90])]
)
def test_gates_name_positions_not_labels(qubits):
    a = make(3, ["XIY", "ZZI"], qubits)
    assert conj(a, [("H", 2), ("CX", 0, 1)]) == (["XXY", "IZI"], [-1, 1])
    assert a.qubits == qubits


@pytest.mark.parametrize(
    "n, gates, index",
    [
        (2, [("H", 2)], 2),
        (2, [("H", 0), ("S", 1), ("CX", 1, 5)], 5),
        (2, [("CX", 7, 0)], 7),
        (2, [("CX", 0, 1), ("S", 2**64 - 1)], 2**64 - 1),
        (0, [("H", 0)], 0),
    ],
)
def test_gates_past_the_register_are_refused_before_any_string_changes(n, gates, index):
    strings = ["XY"[:n], "ZZ"[:n]]
    a = make(n, strings) if n else QubitPauliArray(Qubits.from_count(0), PauliSprings(", ,"))
    before = a.to_dict()
    with pytest.raises(IndexError) as info:
        a.conj_clifford_list(gate_list(gates))
    assert str(info.value) == mode_error(index, n)
    assert a.to_dict() == before


def test_conjugation_argument_errors():
    a = make(1, ["X"])
    with pytest.raises(TypeError, match="^argument 'gates': "):
        a.conj_clifford_list([(CliffordGate.H, 0)])
    signs = a.conj_clifford_list(gates=CliffordGateList())
    assert str(signs) == "[+1]" and read(a) == ["X"]


# ---- lexicographic sorts ---------------------------------------------------------------------------------


def sort_key(s):
    """X words in order, then Z words; within a word the highest position counts most."""
    words = []
    for bits in ("XY", "ZY"):
        for w in range(0, len(s), 64):
            words.append(sum(1 << (p - w) for p in range(w, min(w + 64, len(s))) if s[p] in bits))
    return tuple(words)


def model_sort(strings, coeffs, ascending):
    """Lomuto quicksort with the last element as pivot, exchanging coefficients with their strings."""
    s, c = list(strings), list(coeffs)
    todo = [(0, len(s) - 1)]
    while todo:
        lo, hi = todo.pop()
        if lo >= hi:
            continue
        pivot, front = sort_key(s[hi]), lo
        for j in range(lo, hi):
            k = sort_key(s[j])
            if (k <= pivot) if ascending else (k >= pivot):
                s[j], s[front] = s[front], s[j]
                c[j], c[front] = c[front], c[j]
                front += 1
        s[front], s[hi] = s[hi], s[front]
        c[front], c[hi] = c[hi], c[front]
        todo += [(lo, front - 1), (front + 1, hi)]
    return s, c


# (class, method suffix, coefficients to carry -> vector, vector -> comparable list)
def appended(cls, xs):
    v = cls()
    for x in xs:
        v.append(x)
    return v


VECTORS = {
    "sign": (signs_vec, lambda v: [int(str(x)) for x in v], lambda rng: rng.choice([1, -1])),
    "complex_sign": (codes_vec, codes_of, lambda rng: rng.randrange(4)),
    "real": (lambda xs: appended(RealVec, xs), lambda v: v.to_array(), lambda rng: rng.random()),
    "complex": (
        lambda xs: appended(ComplexVec, xs),
        lambda v: v.to_array(),
        lambda rng: complex(rng.random(), rng.random()),
    ),
}


def test_vector_helpers_round_trip():
    for name, (build, back, draw) in VECTORS.items():
        rng = random.Random(1)
        xs = [draw(rng) for _ in range(5)]
        assert back(build(xs)) == xs, name


@pytest.mark.parametrize("ascending", [True, False])
@pytest.mark.parametrize("name", list(VECTORS))
@pytest.mark.parametrize("n, count", [(1, 30), (2, 60), (3, 90), (70, 80)])
def test_sorts_follow_the_lomuto_model_and_carry_ties_coefficients(name, n, count, ascending):
    build, back, draw = VECTORS[name]
    rng = random.Random(f"{name}{n}{count}{ascending}")
    pool = [random_string(rng, n) for _ in range(max(3, count // 6))]
    # Few distinct strings, so that most of them tie; every tie carries a coefficient of its own.
    strings = [rng.choice(pool) for _ in range(count)]
    coeffs = [draw(rng) for _ in range(count)]
    extra = [draw(rng) for _ in range(3)]
    a, v = make(n, strings), build(coeffs + extra)
    assert getattr(a, f"lexicographic_sort_with_{name}_vec")(v, ascending) is None
    want_s, want_c = model_sort(strings, coeffs, ascending)
    assert read(a) == want_s
    assert back(v) == want_c + extra
    b = make(n, strings)
    b.lexicographic_sort(ascending=ascending)
    assert read(b) == want_s


def test_sorted_order_examples():
    a = make(1, ["X", "Z", "I", "Y"])
    a.lexicographic_sort(True)
    assert read(a) == ["I", "Z", "X", "Y"]
    a.lexicographic_sort(np.bool_(False))
    assert read(a) == ["Y", "X", "Z", "I"]
    b = make(2, ["XZ", "XI", "YZ", "IX", "IZ", "ZI", "II", "ZZ", "YI"])
    b.lexicographic_sort(True)
    assert read(b) == ["II", "ZI", "IZ", "ZZ", "XI", "YI", "XZ", "YZ", "IX"]
    c = make(2, ["ZX", "IX", "YZ"])
    c.lexicographic_sort(True)
    assert read(c) == ["YZ", "IX", "ZX"]


@pytest.mark.parametrize("name", list(VECTORS))
def test_sort_vector_lengths(name):
    build, back, draw = VECTORS[name]
    rng = random.Random(5)
    xs = [draw(rng) for _ in range(3)]
    method = f"lexicographic_sort_with_{name}_vec"
    a, v = make(1, ["Z", "I"]), build(xs)
    getattr(a, method)(v, True)
    assert read(a) == ["I", "Z"] and back(v) == [xs[1], xs[0], xs[2]]
    # One element for two strings: refused before anything moves.
    a, v = make(1, ["Z", "I"]), build(xs[:1])
    aborted(lambda: getattr(a, method)(v, True))
    assert read(a) == ["Z", "I"] and back(v) == xs[:1]
    # An empty array sorts to itself and leaves any vector alone.
    e, v = make(2, []), build(xs)
    getattr(e, method)(v, False)
    assert read(e) == [] and back(v) == xs


def test_sort_argument_errors():
    a = make(1, ["Z", "I"])
    for call, name in [
        (lambda: a.lexicographic_sort(1), "ascending"),
        (lambda: a.lexicographic_sort(None), "ascending"),
        (lambda: a.lexicographic_sort_with_real_vec(ComplexVec(2), True), "coeffs"),
        (lambda: a.lexicographic_sort_with_sign_vec(RealVec(2), True), "coeffs"),
        (lambda: a.lexicographic_sort_with_complex_vec(ComplexVec(2), "yes"), "ascending"),
    ]:
        with pytest.raises(TypeError, match=f"^argument '{name}': "):
            call()
    assert read(a) == ["Z", "I"]


# ---- canonicalisation -----------------------------------------------------------------------------------

# Letter products with their quarter turns: XY = iZ, YZ = iX, ZX = iY, the reverses -i.
PRODUCT = {}
for p, q in itertools.product(LETTERS, repeat=2):
    if p == "I" or q == "I" or p == q:
        PRODUCT[p, q] = (q if p == "I" else p if q == "I" else "I", 0)
    else:
        r = ({"X", "Y", "Z"} - {p, q}).pop()
        PRODUCT[p, q] = (r, 1 if (p, q) in {("X", "Y"), ("Y", "Z"), ("Z", "X")} else 3)


def imul(strings, codes, c, a):
    """i^codes[c] P_c <- (i^codes[c] P_c)(i^codes[a] P_a)."""
    letters, k = [], codes[c] + codes[a]
    for p, q in zip(strings[c], strings[a]):
        r, turn = PRODUCT[p, q]
        letters.append(r)
        k += turn
    strings[c], codes[c] = "".join(letters), k % 4


def has_bit(s, position, part):
    return s[position] in ("XY" if part == XP else "ZY")


class RowError(Exception):
    pass


def model_canonicalize(strings, codes, entries, to_solve, additional, found=None):
    """The reduction step by step; raises RowError(index) where an index past the strings is met, with
    `strings` and `codes` changed as far as it got. Appends (entry, pivot string) to `found`."""
    records, pivots = [], 0
    found = [] if found is None else found

    def row(r):
        if r >= len(strings):
            raise RowError(r)
        return strings[r]

    for position, part in entries:
        m = next((r for r in to_solve[pivots:] if has_bit(row(r), position, part)), None)
        if m is None:
            continue
        g = to_solve[pivots]
        if m != g:
            imul(strings, codes, g, m)
            records.append((g, m))
        for r in list(to_solve) + list(additional):
            if r != g and has_bit(row(r), position, part):
                imul(strings, codes, r, g)
                records.append((r, g))
        found.append(((position, part), g))
        pivots += 1
    return records


def check_reduced(strings, found, rows):
    """Each column that found a pivot has its bit, among `rows`, in the pivot alone."""
    for (position, part), g in found:
        assert [r for r in rows if has_bit(strings[r], position, part)] == [g]


def replay(strings, codes, records):
    strings, codes = list(strings), list(codes)
    for c, a in records:
        imul(strings, codes, c, a)
    return strings, codes


def random_case(rng, n):
    count = rng.randrange(1, 9)
    strings = [random_string(rng, n, (3, 2, 2, 2)) for _ in range(count)]
    codes = [rng.randrange(4) for _ in range(count)]
    entries = [(rng.randrange(-n, n), rng.choice([XP, ZP])) for _ in range(rng.randrange(0, 2 * n + 2))]
    rows = list(range(count))
    rng.shuffle(rows)
    cut = rng.randrange(count + 1)
    to_solve, additional = rows[:cut], rows[cut:]
    if rng.random() < 0.3 and to_solve:
        additional.append(rng.choice(to_solve))  # a pivot listed again
    return strings, codes, entries, to_solve, additional


@pytest.mark.parametrize("n", [1, 2, 3, 65])
def test_canonicalize_follows_the_reduction_and_replays(n):
    rng = random.Random(n)
    n_refused = 0
    for _ in range(150):
        strings, codes, entries, to_solve, additional = random_case(rng, n)
        positions = [(p % n, part) for p, part in entries]
        want_s, want_c, found = list(strings), list(codes), []
        records = model_canonicalize(want_s, want_c, positions, to_solve, additional, found)
        assert replay(strings, codes, records) == (want_s, want_c)
        check_reduced(want_s, found, set(to_solve) | set(additional))

        a, v = make(n, strings), codes_vec(codes + [3])
        got = a.canonicalize_complex_sign(v, entries, to_solve, additional)
        assert got == records and all(type(r) is tuple for r in got)
        assert read(a) == want_s and codes_of(v) == want_c + [3]
        assert replay(strings, codes, got) == (read(a), codes_of(v)[:-1])

        # With signs: the same, when every code comes out real; otherwise nothing changes.
        real = [c & 2 for c in codes]
        want_s, want_c = list(strings), list(real)
        records = model_canonicalize(want_s, want_c, positions, to_solve, additional)
        a, v = make(n, strings), signs_vec([1 if c == 0 else -1 for c in real])
        odd = [c for c in want_c if c % 2]
        if odd:
            n_refused += 1
            with pytest.raises(ValueError) as info:
                a.canonicalize_sign(v, entries, to_solve, additional)
            value = "+i" if odd[0] == 1 else "-i"
            assert str(info.value) == f'Value {value} of type "ComplexSign" is not representable as type "Sign"'
            assert read(a) == strings and codes_of(v) == real
        else:
            assert a.canonicalize_sign(v, entries, to_solve, additional) == records
            assert read(a) == want_s and codes_of(v) == want_c
    assert n_refused > 0


@pytest.mark.parametrize("n", [1, 2, 4, 66])
def test_canonicalize_all_reduces_and_replays(n):
    rng = random.Random(100 + n)
    entries = [(p, XP) for p in range(n)] + [(p, ZP) for p in range(n)]
    for _ in range(60):
        count = rng.randrange(0, 9)
        strings = [random_string(rng, n, (1, 1, 1, 1)) for _ in range(count)]
        codes = [rng.randrange(4) for _ in range(count)]
        a, v = make(n, strings), codes_vec(codes)
        records = a.canonicalize_all_complex_sign(v)
        out, out_codes = read(a), codes_of(v)
        assert replay(strings, codes, records) == (out, out_codes)
        found = []
        assert model_canonicalize(list(strings), list(codes), entries, list(range(count)), [], found) == records
        check_reduced(out, found, range(count))

        real = [c & 2 for c in codes]
        b, w = make(n, strings), signs_vec([1 if c == 0 else -1 for c in real])
        want_s, want_c = list(strings), list(real)
        records = model_canonicalize(want_s, want_c, entries, list(range(count)), [])
        if any(c % 2 for c in want_c):
            with pytest.raises(ValueError):
                b.canonicalize_all_sign(w)
            assert read(b) == strings and codes_of(w) == real
        else:
            assert b.canonicalize_all_sign(coeffs=w) == records
            assert read(b) == want_s and codes_of(w) == want_c


def test_canonicalize_examples():
    a, v = make(1, ["X", "X"]), codes_vec([0, 0])
    assert a.canonicalize_all_complex_sign(v) == [(1, 0)]
    assert read(a) == ["X", "I"] and str(v) == "[+1, +1]"
    a, v = make(1, ["X", "Y"]), codes_vec([0, 0])
    assert a.canonicalize_all_complex_sign(v) == [(1, 0)]
    assert read(a) == ["X", "Z"] and str(v) == "[+1, -i]"
    # All or nothing with signs: the strings stay as they were too.
    a, s = make(1, ["X", "Y"]), signs_vec([1, 1])
    with pytest.raises(ValueError) as info:
        a.canonicalize_all_sign(s)
    assert str(info.value) == 'Value -i of type "ComplexSign" is not representable as type "Sign"'
    assert read(a) == ["X", "Y"] and str(s) == "[+1, +1]"
    # A negative position counts from the end.
    a, s = make(2, ["IZ", "ZZ"]), signs_vec([1, -1])
    assert a.canonicalize_sign(s, [(-1, ZP)], [0, 1], []) == [(1, 0)]
    assert read(a) == ["IZ", "ZI"] and str(s) == "[+1, -1]"
    # An empty array and an empty order leave everything as it is.
    e, s = make(2, []), SignVec()
    assert e.canonicalize_all_sign(s) == [] and e.canonicalize_sign(s, [(0, XP)], [], []) == []
    a, s = make(2, ["XX", "XX"]), signs_vec([1, -1])
    assert a.canonicalize_sign(s, [], [0, 7], [9]) == []
    assert read(a) == ["XX", "XX"] and str(s) == "[+1, -1]"


@pytest.mark.parametrize(
    "qubits", [Qubits.from_count(2), Qubits.from_offset(5, 2), Qubits.from_inds([1, 0])]
)
def test_canonicalize_reads_positions_on_every_register(qubits):
    a, v = make(2, ["XZ", "YI", "ZX", "XY"], qubits), codes_vec([0, 1, 2, 3])
    records = a.canonicalize_all_complex_sign(v)
    b, w = make(2, ["XZ", "YI", "ZX", "XY"]), codes_vec([0, 1, 2, 3])
    assert records == b.canonicalize_all_complex_sign(w)
    assert read(a) == read(b) and str(v) == str(w) and a.qubits == qubits


ROW_ERROR = "Row index 7 is out-of-bounds for bit matrix with 3 rows."


def test_index_past_the_strings_where_the_reduction_meets_it():
    # The pivot (string 0) clears X0 from string 1, then meets index 7.
    args = ([(0, XP)], [0, 1, 7], [])
    a, v = make(1, ["X", "Y", "Z"]), codes_vec([0, 0, 1])
    with pytest.raises(IndexError) as info:
        a.canonicalize_complex_sign(v, *args)
    assert str(info.value) == ROW_ERROR
    assert read(a) == ["X", "Z", "Z"] and str(v) == "[+1, -i, +i]"  # YX = -iZ stays made
    a, s = make(1, ["X", "Y", "Z"]), signs_vec([1, 1, -1])
    with pytest.raises(IndexError) as info:
        a.canonicalize_sign(s, *args)
    assert str(info.value) == ROW_ERROR
    assert read(a) == ["X", "Y", "Z"] and str(s) == "[+1, +1, -1]"
    # In additional_reduces, and while looking for a pivot.
    for args in [([(0, XP)], [0], [1, 7]), ([(0, ZP)], [0, 7, 2], [])]:
        a, s = make(1, ["X", "Y", "Z"]), signs_vec([1, 1, -1])
        with pytest.raises(IndexError, match="^Row index 7 "):
            a.canonicalize_sign(s, *args)
        assert read(a) == ["X", "Y", "Z"]


CANON = ["canonicalize_sign", "canonicalize_complex_sign"]


@pytest.mark.parametrize("method", CANON)
@pytest.mark.parametrize(
    "mode_order, to_solve, exc, message",
    [
        ([(2, XP)], [0], IndexError, "Element index 2 is out-of-bounds for container of length 2."),
        ([(0, XP), (-3, ZP)], [0], IndexError, "Element index -1 is out-of-bounds for container of length 2."),
        ([[0, XP]], [0], TypeError, "argument 'mode_order': "),
        ([(0, XP), 5], [0], TypeError, "argument 'mode_order': "),
        ([(0, 1)], [0], TypeError, "argument 'mode_order': "),
        ([("0", XP)], [0], TypeError, "argument 'mode_order': "),
        ([(0.0, XP)], [0], TypeError, "argument 'mode_order': "),
        ([(XP, 0)], [0], TypeError, "argument 'mode_order': "),
        ("X0", [0], TypeError, "argument 'mode_order': "),
        ([(0, XP, 1)], [0], ValueError, "expected a tuple of 2 items, got 3 items"),
        ([(0,)], [0], ValueError, "expected a tuple of 2 items, got 1 items"),
        ([(2**63, XP)], [0], OverflowError, None),
        ([(0, XP)], [-1], OverflowError, None),
        ([(0, XP)], [0, 2**64], OverflowError, None),
        ([(0, XP)], "01", TypeError, "argument 'to_solve': "),
        ([(0, XP)], [0, "1"], TypeError, "argument 'to_solve': "),
    ],
)
def test_argument_errors_come_before_any_change(method, mode_order, to_solve, exc, message):
    vec = signs_vec([1, -1]) if method == "canonicalize_sign" else codes_vec([1, 2])
    a = make(2, ["XX", "XZ"])
    with pytest.raises(exc) as info:
        getattr(a, method)(vec, mode_order, to_solve, [1])
    if message is not None:
        assert str(info.value).startswith(message)
        if not message.endswith(": "):
            assert str(info.value) == message
    assert read(a) == ["XX", "XZ"] and len(vec) == 2
    assert str(vec) == ("[+1, -1]" if method == "canonicalize_sign" else "[+i, -1]")


class Entry(tuple):
    pass


def test_mode_order_accepts_tuple_subclasses_and_index_likes():
    class Two:
        def __index__(self):
            return 1

    a, s = make(2, ["IX", "IX"]), signs_vec([1, 1])
    assert a.canonicalize_sign(s, (Entry((Two(), XP)),), (0, 1), ()) == [(1, 0)]
    assert read(a) == ["IX", "II"]
    with pytest.raises(TypeError, match="^argument 'additional_reduces': "):
        a.canonicalize_sign(s, [], [], None)
    with pytest.raises(TypeError, match="^argument 'coeffs': "):
        a.canonicalize_sign(codes_vec([0, 0]), [], [], [])
    with pytest.raises(TypeError, match="^argument 'coeffs': "):
        a.canonicalize_all_complex_sign(s)


def test_short_coefficient_vectors_are_refused_before_anything_changes():
    # The first multiplication (string 1 by string 0) would need only two
    # coefficients; the vector is refused before it.
    strings = ["X", "X", "Z"]
    calls = [
        (lambda a, v: a.canonicalize_sign(v, [(0, XP)], [0, 1, 2], []), lambda: signs_vec([1, -1])),
        (lambda a, v: a.canonicalize_complex_sign(v, [(0, XP)], [0, 1, 2], []), lambda: codes_vec([1, 2])),
        (lambda a, v: a.canonicalize_all_sign(v), lambda: signs_vec([1, -1])),
        (lambda a, v: a.canonicalize_all_complex_sign(v), lambda: codes_vec([1, 2])),
    ]
    for call, vec in calls:
        a, v = make(1, strings), vec()
        before = str(v)
        aborted(lambda: call(a, v))
        assert read(a) == strings and str(v) == before


# ---- compatibility matrix and centralizer -----------------------------------------------------------------


def commute(s, t):
    return sum(p != "I" and q != "I" and p != q for p, q in zip(s, t)) % 2 == 0


@pytest.mark.parametrize("n, count", [(1, 5), (2, 9), (3, 70), (130, 66), (0, 3)])
def test_compatibility_matrix_is_pairwise_commutation(n, count):
    rng = random.Random(n * 1000 + count)
    strings = [random_string(rng, n) for _ in range(count)]
    a = make(n, strings) if n else QubitPauliArray(Qubits.from_count(0), PauliSprings(", , ,"))
    m = a.compatibility_matrix()
    assert type(m) is np.ndarray and m.dtype == np.uint8 and m.shape == (count, count)
    assert m.flags.c_contiguous and m.flags.owndata and m.flags.writeable
    want = [[int(commute(s, t)) for t in strings] for s in strings]
    assert m.tolist() == want
    assert read(a) == strings


def test_compatibility_examples():
    assert make(2, ["XI", "ZI", "IX"]).compatibility_matrix().tolist() == [[1, 0, 1], [0, 1, 1], [1, 1, 1]]
    assert make(3, []).compatibility_matrix().shape == (0, 0)


@pytest.mark.parametrize("n, count", [(1, 6), (2, 12), (3, 30), (70, 20)])
def test_centralizer_and_remainder(n, count):
    rng = random.Random(n + count)
    # Mostly commuting strings, so that both parts are seldom empty.
    strings = [random_string(rng, n, (12, 1, 1, 3)) for _ in range(count)]
    qubits = Qubits.from_offset(9, n)
    a = make(n, strings, qubits)
    cent, rem = a.centralizer_and_remainder()
    assert type(cent) is QubitPauliArray and type(rem) is QubitPauliArray
    assert cent.qubits == qubits and rem.qubits == qubits
    central = [all(commute(s, t) for t in strings) for s in strings]
    assert read(cent) == [s for s, c in zip(strings, central) if c]
    assert read(rem) == [s for s, c in zip(strings, central) if not c]
    assert read(a) == strings


def test_centralizer_examples():
    cent, rem = make(2, ["XI", "ZI", "IX", "II"]).centralizer_and_remainder()
    assert (read(cent), read(rem)) == (["IX", "II"], ["XI", "ZI"])
    cent, rem = make(4, []).centralizer_and_remainder()
    assert read(cent) == read(rem) == [] and cent.qubits == Qubits.from_count(4)


class Sub(QubitPauliArray):
    pass


def test_subclass_instances_work_and_results_are_plain_arrays():
    a = Sub(Qubits.from_count(1), PauliSprings("X0, Z0"))
    assert all(type(r) is QubitPauliArray for r in a.centralizer_and_remainder())
    a.lexicographic_sort(True)
    assert read(a) == ["Z", "X"]


# ---- zero-qubit arrays of enormous length ---------------------------------------------------------------------


def huge_zero_qubit_array(tmp_path, count):
    """A 0-qubit array of `count` identity strings, loaded from a file that declares them."""
    rows = [253, *count.to_bytes(8, "little")]
    empty = [0, 0, *rows, 0]
    path = tmp_path / "huge.bin"
    path.write_bytes(bytes(empty + empty + [0, 0]))
    return QubitPauliArray.load_from_file(str(path)), path.read_bytes()


@pytest.mark.parametrize("count", [2**40, 2**64 - 1])
def test_enormous_zero_qubit_arrays(tmp_path, count):
    a, data = huge_zero_qubit_array(tmp_path, count)
    with pytest.raises(MemoryError):
        a.compatibility_matrix()
    # Every string is the identity: all of them are central, without a pairwise walk.
    cent, rem = a.centralizer_and_remainder()
    assert rem.to_dict() == {"qubits": [], "cmpnts": ""}
    cent.save_to_file(str(tmp_path / "cent.bin"))
    assert (tmp_path / "cent.bin").read_bytes() == data
    # Sorting moves nothing; short vectors are refused.
    a.lexicographic_sort(True)
    aborted(lambda: a.lexicographic_sort_with_real_vec(RealVec(3), True))
    aborted(lambda: a.canonicalize_all_complex_sign(ComplexSignVec(3)))
    a.save_to_file(str(tmp_path / "again.bin"))
    assert (tmp_path / "again.bin").read_bytes() == data
