"""Dense NumPy matrices as the oracle of Pauli strings and basis states.

A string is a text of letters "IXYZ" by position (position 0 first). Its matrix is
kron(P[n-1], ..., P[0]) in little-endian order (position j is bit j of a basis-state number)
and kron(P[0], ..., P[n-1]) in big-endian order. Registers too wide for a whole matrix are
checked position by position with the 2 x 2 matrices: a product of Kronecker products is the
Kronecker product of the position-wise products.
"""

import inspect

import numpy as np
import pytest

from _tolvane import BinarySprings, ComplexVec, PauliSprings, QubitPauliArray, Qubits, QubitStateArray, RealVec

# Register sizes on both sides of the word boundaries.
SIZES = [0, 1, 63, 64, 65, 130]
LETTERS = "IXYZ"
MATS = {
    "I": np.eye(2, dtype=complex),
    "X": np.array([[0, 1], [1, 0]], dtype=complex),
    "Y": np.array([[0, -1j], [1j, 0]], dtype=complex),
    "Z": np.array([[1, 0], [0, -1]], dtype=complex),
}
PHASE_TEXT = ["+1", "+i", "-1", "-i"]


def dense(letters, big_endian=False):
    m = np.eye(1, dtype=complex)
    for c in letters if big_endian else reversed(letters):
        m = np.kron(m, MATS[c])
    return m


def as_power_of_i(m, target):
    """k with m == i^k target, or None."""
    for k in range(4):
        if np.array_equal(m, (1j) ** k * target):
            return k
    return None


def letter_product(a, b):
    """(k, c) with P_a P_b = i^k P_c, read off the 2 x 2 matrices."""
    m = MATS[a] @ MATS[b]
    for c in LETTERS:
        k = as_power_of_i(m, MATS[c])
        if k is not None:
            return k, c
    raise AssertionError("no Pauli product")


def string_product(p, q):
    """(k, r) with P Q = i^k R, position by position."""
    k, r = 0, []
    for a, b in zip(p, q):
        kk, c = letter_product(a, b)
        k += kk
        r.append(c)
    return k % 4, "".join(r)


def commute(p, q):
    return string_product(p, q)[0] == string_product(q, p)[0]


def apply_to_bits(letters, bits):
    """(k, bits') with P|bits> = i^k |bits'>, position by position on the 2 x 2 matrices."""
    k, out = 0, []
    for c, b in zip(letters, bits):
        col = MATS[c][:, int(b)]
        b2 = int(np.flatnonzero(col)[0])
        k += as_power_of_i(col[b2 : b2 + 1], np.ones(1))
        out.append(bool(b2))
    return k % 4, out


def spring_text(letters):
    """The sparse text of one string; "I0" for the identity, which a final comma would lose."""
    return " ".join(f"{c}{j}" for j, c in enumerate(letters) if c != "I") or "I0"


def pauli_array(qubits, strings):
    """An array on `qubits` (a register or a count) holding the strings, in order."""
    if isinstance(qubits, int):
        qubits = Qubits.from_count(qubits)
    if not strings:
        return QubitPauliArray(qubits)
    return QubitPauliArray(qubits, PauliSprings(", ".join(spring_text(s) for s in strings)))


def state_text(bits):
    return "[" + ", ".join("1" if b else "0" for b in bits) + "]"


def states(qubits, rows):
    """An array on `qubits` (a register or a count) holding the basis states `rows` (lists of bools)."""
    if isinstance(qubits, int):
        qubits = Qubits.from_count(qubits)
    if not rows:
        return QubitStateArray(qubits)
    return QubitStateArray(qubits, BinarySprings(", ".join(state_text(r) for r in rows)))


def random_bits(rng, n):
    return [rng.random() < 0.5 for _ in range(n)]


def number(bits, big_endian=False):
    """The basis-state number of `bits`: position j is bit j, or bit n-1-j in big-endian order."""
    n = len(bits)
    return sum(1 << (n - 1 - j if big_endian else j) for j, b in enumerate(bits) if b)


def real_vec(values):
    return RealVec.from_array(np.array(values, dtype=float))


def complex_vec(values):
    return ComplexVec.from_array(np.array(values, dtype=complex))


def letters_of(a, i):
    return "".join(str(p) for p in a.cmpnt_get_list(i))


def random_letters(rng, n):
    return "".join(rng.choice(LETTERS) for _ in range(n))


# ---- what the array tests share ---------------------------------------------------------------


def check_signature_and_doc(method, sig, desc):
    """The method's text signature and description (None when it has none), and every parameter
    but `self` taken by position or by keyword, none with a default."""
    assert method.__text_signature__ == sig
    assert method.__doc__ == (desc or None)
    names = [x.strip() for x in sig[1:-1].split(",") if x.strip() not in ("", "$self")]
    params = list(inspect.signature(method).parameters.values())[1 if sig.startswith("($self") else 0 :]
    assert [p.name for p in params] == names
    assert all(p.kind == p.POSITIONAL_OR_KEYWORD and p.default is p.empty for p in params)


def element_error(index, length):
    return f"Element index {index} is out-of-bounds for container of length {length}."


def raises_unchanged(failures, read, before):
    """Each (call, exception, message) raises that exception with that message (a message ending
    in ": " is a prefix; None is not checked), and `read()` stays `before` after every one."""
    for call, exc, message in failures:
        with pytest.raises(exc) as info:
            call()
        if message is not None:
            text = str(info.value)
            assert text.startswith(message) if message.endswith(": ") else text == message
        assert read() == before


def aborted(call):
    """The message of the abort that `call` ends with."""
    with pytest.raises(BaseException) as info:
        try:
            call()
        except Exception:
            pytest.fail("the abort was caught as Exception")
    assert type(info.value).__name__ == "AbortError"
    return str(info.value)
