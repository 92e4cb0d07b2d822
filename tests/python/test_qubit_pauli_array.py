"""QubitPauliArray: construction from sparse strings, dict form, register methods, save and load."""

import inspect
import os
import random

import pytest

from _tolvane import ComplexSignVec, PauliSprings, QubitPauliArray, Qubits
from pauli_oracle import aborted

U64_MAX = 2**64 - 1
LETTERS = "IXYZ"


def snapshot(a):
    """Everything an array holds: its register and its strings by position."""
    return a.qubits, a.to_dict()


def same(a, b):
    qa, da = snapshot(a)
    qb, db = snapshot(b)
    return qa == qb and da == db


def array(qubits, text):
    """An array on `qubits` holding the strings of `text`."""
    return QubitPauliArray(qubits, PauliSprings(text)) if text is not None else QubitPauliArray(qubits)


def mode_error(index, n):
    noun = "mode" if n == 1 else "modes"
    return f"Mode index {index} is out-of-bounds for component list with {n} {noun} per component."


# ---- construction ---------------------------------------------------------------------------------


CONSTRUCTED = [
    # (qubits, springs text, register, "cmpnts" of to_dict)
    (None, None, Qubits.from_count(0), ""),
    (None, "I5", Qubits.from_count(6), ","),
    (Qubits.from_count(2), "I5", Qubits.from_count(2), ","),
    (None, "X0 X0", Qubits.from_count(1), ","),
    (None, "X0 Y3, Z1", Qubits.from_count(4), "X0 Y3, Z1"),
    (None, "Z2 X0, , Y1 Y1 X1 X1", Qubits.from_count(3), "X0 Z2, , ,"),
    (None, ",", Qubits.from_count(0), ","),
    (Qubits.from_inds([9, 3]), "Y1", Qubits.from_inds([9, 3]), "Y1"),
    (Qubits.from_offset(7, 2), "X1, Z0", Qubits.from_offset(7, 2), "X1, Z0"),
]


@pytest.mark.parametrize("qubits, text, register, cmpnts", CONSTRUCTED)
def test_constructor(qubits, text, register, cmpnts):
    springs = PauliSprings(text) if text is not None else None
    for a in (QubitPauliArray(qubits, springs), QubitPauliArray(springs=springs, qubits=qubits)):
        assert type(a) is QubitPauliArray
        assert a.qubits == register
        assert a.to_dict()["cmpnts"] == cmpnts


def test_default_register_reaches_the_largest_index():
    a = QubitPauliArray(springs=PauliSprings("X65535"))
    assert a.qubits == Qubits.from_count(65536)
    assert a.to_dict()["cmpnts"] == "X65535"


PHASES = [
    # (springs text, strings, phases)
    ("X0 Y0", "Z0", "[+i]"),
    ("Y0 X0", "Z0", "[-i]"),
    ("X0 X0", ",", "[+1]"),
    ("X0 Y0 X1 Y1", "Z0 Z1", "[-1]"),
    ("X0 Y0, Z1, Y0 Z0 Y1 X1", "Z0, Z1, X0 Z1", "[+i, +1, +1]"),
    ("Z0 X0 Z0 X0", ",", "[-1]"),
]


@pytest.mark.parametrize("text, cmpnts, phases", PHASES)
def test_with_phases_and_the_constructor_phase_check(text, cmpnts, phases):
    a, p = QubitPauliArray.with_phases(None, PauliSprings(text))
    assert type(a) is QubitPauliArray and type(p) is ComplexSignVec
    assert a.to_dict()["cmpnts"] == cmpnts
    assert str(p) == phases
    first_bad = next((v for v in phases.strip("[]").split(", ") if v != "+1"), None)
    if first_bad is None:
        assert same(QubitPauliArray(None, PauliSprings(text)), a)
    else:
        with pytest.raises(ValueError) as info:
            QubitPauliArray(None, PauliSprings(text))
        assert str(info.value) == f'Value {first_bad} of type "ComplexSign" is not representable as type "Unity"'


def test_with_phases_of_nothing():
    a, p = QubitPauliArray.with_phases(None, None)
    assert a.to_dict() == {"qubits": [], "cmpnts": ""} and str(p) == "[]"
    a, p = QubitPauliArray.with_phases(qubits=Qubits.from_count(3), springs=None)
    assert a.qubits == Qubits.from_count(3) and len(p) == 0


CONSTRUCTION_FAILURES = [
    # (qubits, springs text, exception, message or prefix ending in ": ")
    (Qubits.from_count(2), "X3", IndexError, mode_error(3, 2)),
    (Qubits.from_count(1), "X0, Y5, Z3", IndexError, mode_error(5, 1)),
    (Qubits.from_count(0), "X0", IndexError, mode_error(0, 0)),
    # Positions are checked for every string before any phase is.
    (Qubits.from_count(2), "X0 Y0, X4", IndexError, mode_error(4, 2)),
    (1, "X0", TypeError, "argument 'qubits': "),
    ("3", None, TypeError, "argument 'qubits': "),
    (None, "text", TypeError, "argument 'springs': "),
]


@pytest.mark.parametrize("qubits, text, exc, message", CONSTRUCTION_FAILURES)
def test_construction_failures(qubits, text, exc, message):
    springs = PauliSprings(text) if text not in (None, "text") else text
    for make in (QubitPauliArray, lambda q, s: QubitPauliArray.with_phases(q, s)):
        with pytest.raises(exc) as info:
            make(qubits, springs)
        if message.endswith(": "):
            assert str(info.value).startswith(message)
        else:
            assert str(info.value) == message


def test_signatures_and_docs():
    assert str(inspect.signature(QubitPauliArray)) == "(qubits=None, springs=None)"
    assert QubitPauliArray.__doc__ == "A list of Pauli strings"
    docs = {
        "with_phases": ("with_phases(qubits, springs)", "Get a new instance and the phases associated with "
                        "coincidentally-indexed Paulis in the input springs."),
        "from_dict": ("from_dict(dict)", ""),
        "to_dict": ("to_dict($self)", ""),
        "relabel": ("relabel($self, qubits)", "Redefine the virtual register on which `self` is based."),
        "standardize": ("standardize($self, n_qubit)", "Physically reorder contents so that the qubits on "
                        "which `self` is based are a simple count from 0 in the standard register."),
        "standardized": ("standardized($self, n_qubit)", "Physically reorder contents so that the qubits on "
                         "which `self` is based are a simple count from 0 in the standard register."),
        "save_to_file": ("save_to_file($self, path)", "Save in binary format"),
        "load_from_file": ("load_from_file(path)", "Load from binary format file"),
    }
    for name, (sig, desc) in docs.items():
        method = getattr(QubitPauliArray, name)
        assert f"{name}{method.__text_signature__}" == sig
        assert method.__doc__ == (desc or None)
    assert QubitPauliArray.qubits.__doc__ == "Get the qubit space on which this term is based."
    with pytest.raises(TypeError):
        QubitPauliArray.with_phases(None)


def test_subclass_instances_and_base_class_results(tmp_path):
    class Mine(QubitPauliArray):
        pass

    m = Mine(Qubits.from_count(2), PauliSprings("X0, Z1"))
    assert type(m) is Mine
    assert type(m.standardized(3)) is QubitPauliArray
    assert type(Mine.with_phases(None, None)[0]) is QubitPauliArray
    assert type(Mine.from_dict(m.to_dict())) is QubitPauliArray
    path = str(tmp_path / "mine.bin")
    m.save_to_file(path)
    assert type(Mine.load_from_file(path)) is QubitPauliArray
    m.relabel(Qubits.from_inds([5, 1]))
    assert m.qubits == Qubits.from_inds([5, 1])


def test_qubits_getter_gives_a_new_copy():
    a = array(Qubits.from_inds([3, 1]), "X0")
    q1, q2 = a.qubits, a.qubits
    assert q1 == q2 == Qubits.from_inds([3, 1]) and q1 is not q2
    with pytest.raises(AttributeError):
        a.qubits = Qubits.from_count(2)


# ---- dict form ----------------------------------------------------------------------------------------


ROUND_TRIPS = [
    # (qubits, springs text, expected dict)
    (None, None, {"qubits": [], "cmpnts": ""}),
    (Qubits.from_inds([4, 7]), "X1", {"qubits": [4, 7], "cmpnts": "X1"}),
    (Qubits.from_offset(3, 2), "Y0 Z1", {"qubits": [3, 4], "cmpnts": "Y0 Z1"}),
    (Qubits.from_count(3), "X0, I1", {"qubits": [0, 1, 2], "cmpnts": "X0, ,"}),
    (Qubits.from_count(3), "I0", {"qubits": [0, 1, 2], "cmpnts": ","}),
    (Qubits.from_count(3), ", ,", {"qubits": [0, 1, 2], "cmpnts": ", ,"}),
    (Qubits.from_count(3), ", Z2", {"qubits": [0, 1, 2], "cmpnts": ", Z2"}),
    (Qubits.from_count(3), "X0, , Z1", {"qubits": [0, 1, 2], "cmpnts": "X0, , Z1"}),
    (Qubits.from_offset(5, 0), ",", {"qubits": [], "cmpnts": ","}),
    (Qubits.from_inds([2, 0, 1]), "X2 Z0, Y1", {"qubits": [2, 0, 1], "cmpnts": "Z0 X2, Y1"}),
    (Qubits.from_offset(U64_MAX - 1, 2), "X1", {"qubits": [U64_MAX - 1, U64_MAX], "cmpnts": "X1"}),
    (Qubits.from_inds([U64_MAX, 0]), "Y0", {"qubits": [U64_MAX, 0], "cmpnts": "Y0"}),
    (Qubits.from_count(130), "X129 Z64, Y63", {"qubits": list(range(130)), "cmpnts": "Z64 X129, Y63"}),
]


@pytest.mark.parametrize("qubits, text, expected", ROUND_TRIPS)
def test_dict_round_trip(qubits, text, expected):
    a = array(qubits, text)
    d = a.to_dict()
    assert type(d) is dict and list(d) == ["qubits", "cmpnts"]
    assert d == expected
    b = QubitPauliArray.from_dict(d)
    assert b.to_dict() == d
    # The labels come back as from_inds makes them: the same register unless
    # it was a range of no qubits (a list of no labels is a count of 0).
    assert b.qubits == Qubits.from_inds(d["qubits"])
    assert (a.qubits == b.qubits) is (a.qubits != Qubits.from_offset(5, 0))


def test_from_dict_reads_what_the_text_frame_reads():
    cases = [
        ({"qubits": [0, 1], "cmpnts": "(0.5, X0), (2, Z1)"}, "X0, Z1"),
        ({"qubits": [0], "cmpnts": "X0 Y0"}, "Z0"),  # phases dropped unchecked
        ({"qubits": [0, 1], "cmpnts": "X0 * Y1, Z1"}, "X0, Z1"),  # only the first part
        ({"qubits": (5, 6), "cmpnts": "X1", "other": 1}, "X1"),  # any sequence; other keys ignored
        ({"qubits": range(3), "cmpnts": " X0 , "}, "X0"),
    ]
    for d, cmpnts in cases:
        assert QubitPauliArray.from_dict(d).to_dict()["cmpnts"] == cmpnts

    class MyDict(dict):
        pass

    assert QubitPauliArray.from_dict(MyDict(qubits=[1], cmpnts="Z0")).qubits == Qubits.from_offset(1, 1)


FROM_DICT_FAILURES = [
    # (argument, exception, message or prefix ending in ": "); errors come in this order.
    ([("qubits", [0])], TypeError, "argument 'dict': "),
    (None, TypeError, "argument 'dict': "),
    ({}, ValueError, "missing 'qubits' key"),
    ({"cmpnts": 5}, ValueError, "missing 'qubits' key"),
    ({b"qubits": [0], "cmpnts": ""}, ValueError, "missing 'qubits' key"),
    ({"qubits": "01"}, TypeError, None),
    ({"qubits": {0, 1}, "cmpnts": ""}, TypeError, None),
    ({"qubits": {0: 1}, "cmpnts": ""}, TypeError, None),
    ({"qubits": None, "cmpnts": ""}, TypeError, None),
    ({"qubits": [0, 1.5]}, TypeError, None),
    ({"qubits": [-1]}, OverflowError, None),
    ({"qubits": [2**64]}, OverflowError, None),
    ({"qubits": [1, 1]}, IndexError, "Qubit mode 1 appears more than once in the new basis."),
    ({"qubits": [0]}, ValueError, "missing 'cmpnts' key"),
    ({"qubits": [0], "cmpnts": 5}, TypeError, None),
    ({"qubits": [0], "cmpnts": b"X0"}, TypeError, None),
    ({"qubits": [0], "cmpnts": None}, TypeError, None),
    ({"qubits": [0], "cmpnts": "X0 W1"}, ValueError,
     'Bad parse: "W1" is not a valid Pauli matrix in a sparse string.'),
    ({"qubits": [0], "cmpnts": "(1, X0"}, ValueError, "Bad parse: Mismatched brackets."),
    ({"qubits": [0], "cmpnts": "(X0)"}, ValueError, 'Bad parse: "(X0)" is ill-formed'),
    ({"qubits": [5], "cmpnts": "X1"}, IndexError, mode_error(1, 1)),
]


@pytest.mark.parametrize("arg, exc, message", FROM_DICT_FAILURES)
def test_from_dict_failures(arg, exc, message):
    with pytest.raises(exc) as info:
        QubitPauliArray.from_dict(arg)
    text = str(info.value)
    if message is None:
        assert not text.startswith("argument ")  # raised without an argument name
    elif message.endswith(": "):
        assert text.startswith(message)
    else:
        assert text == message


# ---- relabel and standardize against a letter-by-letter model ------------------------------------------------


def letters_of(a):
    """The register's labels and each string as a list of letters by position."""
    d = a.to_dict()
    n = len(d["qubits"])
    strings = []
    text = d["cmpnts"]
    if text.endswith(","):  # the extra comma after a final identity string
        items = text[:-1].split(", ")
    else:
        items = text.split(", ") if text else []
    for item in items:
        row = ["I"] * n
        for tok in item.split():
            row[int(tok[1:])] = tok[0]
        strings.append(row)
    return d["qubits"], strings


def text_of(strings):
    return ", ".join(" ".join(f"{c}{j}" for j, c in enumerate(row) if c != "I") for row in strings)


def random_array(rng):
    n = rng.choice([0, 1, 3, 64, 65, 70])
    kind = rng.choice(["count", "range", "inds"])
    if kind == "count":
        qubits = Qubits.from_count(n)
    elif kind == "range":
        qubits = Qubits.from_offset(rng.randrange(1, 10), n)
    else:
        labels = rng.sample(range(2 * n + 5), n)
        qubits = Qubits.from_inds(labels)
    strings = [[rng.choice(LETTERS) for _ in range(n)] for _ in range(rng.randrange(0, 5))]
    a = QubitPauliArray(qubits)
    if strings:
        a = QubitPauliArray(qubits, PauliSprings(text_of(strings) + ("," if all(c == "I" for c in strings[-1]) else "")))
    return a


def standardized_model(labels, strings, was_count, n_qubit):
    """The letters of the standardized strings, or the refused label."""
    if was_count:
        return None, [(row + ["I"] * n_qubit)[:n_qubit] for row in strings]
    if labels and max(labels) >= n_qubit:
        return max(labels), None
    out = []
    for row in strings:
        new = ["I"] * n_qubit
        for j, c in enumerate(row):
            new[labels[j]] = c
        out.append(new)
    return None, out


@pytest.mark.parametrize("seed", range(40))
def test_standardize_against_the_model(seed):
    rng = random.Random(seed)
    a = random_array(rng)
    labels, strings = letters_of(a)
    was_count = a.qubits == Qubits.from_count(len(labels))
    for n_qubit in sorted({0, 1, len(labels), max(labels, default=0) + 1, max(labels, default=0) + 2, 66}):
        before = snapshot(a)
        refused, want = standardized_model(labels, strings, was_count, n_qubit)
        if refused is not None:
            for call in (a.standardized, a.standardize):
                with pytest.raises(IndexError) as info:
                    call(n_qubit)
                assert str(info.value) == mode_error(refused, n_qubit)
                assert snapshot(a) == before
            continue
        b = a.standardized(n_qubit)
        assert snapshot(a) == before
        assert b.qubits == Qubits.from_count(n_qubit)
        assert letters_of(b) == (list(range(n_qubit)), want)
        c = QubitPauliArray.from_dict(a.to_dict())
        assert c.standardize(n_qubit) is None
        assert same(c, b)


PART_STANDARDIZE = [
    # (qubits, springs text, n_qubit, standardized strings)
    (Qubits.from_count(4), "X0 Y1 Z2 X3", 4, "X0 Y1 Z2 X3"),
    (Qubits.from_count(4), "X0 Y1 Z2 X3", 2, "X0 Y1"),
    (Qubits.from_count(2), "X0 Y1", 5, "X0 Y1"),
    (Qubits.from_inds([5, 0]), "X0 Z1, Y1", 6, "Z0 X5, Y0"),
    (Qubits.from_offset(3, 2), "Y0 Z1", 5, "Y3 Z4"),
    (Qubits.from_inds([7, 2]), "X0", 8, "X7"),
]


@pytest.mark.parametrize("qubits, text, n_qubit, want", PART_STANDARDIZE)
def test_standardize_worked_examples(qubits, text, n_qubit, want):
    a = array(qubits, text)
    b = a.standardized(n_qubit)
    assert b.to_dict() == {"qubits": list(range(n_qubit)), "cmpnts": want}


def test_standardize_refusals():
    a = array(Qubits.from_inds([4, 9, 1]), "X0 Y1 Z2")
    before = snapshot(a)
    for n_qubit, label in [(9, 9), (8, 9), (0, 9)]:
        with pytest.raises(IndexError, match=f"^Mode index {label} is out-of-bounds"):
            a.standardize(n_qubit)
        assert snapshot(a) == before
    with pytest.raises(OverflowError):
        a.standardize(-1)
    with pytest.raises(TypeError, match="^argument 'n_qubit': "):
        a.standardized("10")
    assert snapshot(a) == before


def test_standardize_to_a_size_that_cannot_be_held_raises_memory_error():
    for qubits in (Qubits.from_count(1), Qubits.from_inds([3, 0])):
        a = array(qubits, "X0")
        before = snapshot(a)
        for n_qubit in (U64_MAX, 2**63):
            with pytest.raises(MemoryError):
                a.standardize(n_qubit)
            with pytest.raises(MemoryError):
                a.standardized(n_qubit)
            assert snapshot(a) == before


@pytest.mark.parametrize("seed", range(20))
def test_relabel_against_the_model(seed):
    rng = random.Random(seed)
    a = random_array(rng)
    labels, strings = letters_of(a)
    n = len(labels)
    new = rng.sample(range(3 * n + 3), n)
    a.relabel(Qubits.from_inds(new))
    assert a.qubits == Qubits.from_inds(new)
    assert letters_of(a) == (new, strings)
    before = snapshot(a)
    for m in (n + 1, max(n - 1, 0) if n else 2):
        with pytest.raises(IndexError) as info:
            a.relabel(Qubits.from_count(m))
        assert str(info.value) == f"Mode counts {m} and {n} differ."
        assert snapshot(a) == before


def test_relabel_worked_example_and_argument():
    a = array(Qubits.from_count(3), "X0 Y1 Z2")
    before = a.to_dict()
    assert a.relabel(Qubits.from_inds([2, 0, 1])) is None
    assert a.to_dict() == {"qubits": [2, 0, 1], "cmpnts": before["cmpnts"]}
    assert a.qubits != Qubits.from_count(3)
    for bad in (None, 3, [2, 0, 1]):
        with pytest.raises(TypeError, match="^argument 'qubits': "):
            a.relabel(bad)
    # A register of the same length but another variant.
    a.relabel(Qubits.from_offset(10, 3))
    assert a.to_dict()["qubits"] == [10, 11, 12]


# ---- save and load ----------------------------------------------------------------------------------------------


def registers_of(n):
    yield Qubits.from_count(n)
    yield Qubits.from_offset(1000, n)
    yield Qubits.from_inds([7 * i + 3 for i in range(n)][::-1])


@pytest.mark.parametrize("n", [0, 1, 64, 65, 130])
def test_save_load_round_trip(tmp_path, n):
    rng = random.Random(n)
    path = str(tmp_path / "list.bin")
    for qubits in registers_of(n):
        strings = [[rng.choice(LETTERS) for _ in range(n)] for _ in range(rng.randrange(1, 6))]
        for a in (QubitPauliArray(qubits), QubitPauliArray(qubits, PauliSprings(text_of(strings) + ","))):
            assert a.save_to_file(path) is None
            b = QubitPauliArray.load_from_file(path)
            assert type(b) is QubitPauliArray
            assert same(a, b)  # the register's variant included


def test_path_arguments(tmp_path):
    a = array(Qubits.from_count(2), "X0, Z1")
    for name in ("é.bin", "\udcff.bin", "plain"):
        path = str(tmp_path / name)
        a.save_to_file(path)
        assert same(QubitPauliArray.load_from_file(path), a)

    class MyStr(str):
        pass

    path = MyStr(str(tmp_path / "sub.bin"))
    a.save_to_file(path=path)
    assert same(QubitPauliArray.load_from_file(path=path), a)
    # A NUL is refused before anything is opened or created.
    for path in (str(tmp_path / "nul\0.bin"), str(tmp_path / "nul") + "\0"):
        with pytest.raises(ValueError):
            a.save_to_file(path)
        with pytest.raises(ValueError):
            QubitPauliArray.load_from_file(path)
    assert not (tmp_path / "nul").exists()
    for bad in (b"x.bin", 1, None, tmp_path / "x.bin"):
        with pytest.raises(TypeError, match="^argument 'path': "):
            a.save_to_file(bad)
        with pytest.raises(TypeError, match="^argument 'path': "):
            QubitPauliArray.load_from_file(bad)


def test_file_failures_abort_naming_the_path_and_the_reason(tmp_path):
    a = array(Qubits.from_count(2), "X0")
    missing = str(tmp_path / "none" / "x.bin")
    assert aborted(lambda: a.save_to_file(missing)) == f'Cannot create file "{missing}": No such file or directory.'
    assert aborted(lambda: QubitPauliArray.load_from_file(missing)) == (
        f'Cannot open file "{missing}": No such file or directory.'
    )
    directory = str(tmp_path)
    assert aborted(lambda: a.save_to_file(directory)) == f'Cannot create file "{directory}": Is a directory.'
    assert aborted(lambda: QubitPauliArray.load_from_file(directory)) == (
        f'Cannot read file "{directory}": Is a directory.'
    )
    if os.path.exists("/dev/full"):
        assert aborted(lambda: a.save_to_file("/dev/full")) == (
            'Cannot write file "/dev/full": No space left on device.'
        )


def saved_bytes(tmp_path, a):
    path = tmp_path / "valid.bin"
    a.save_to_file(str(path))
    return path.read_bytes()


def load_bytes(tmp_path, data):
    path = tmp_path / "corrupt.bin"
    path.write_bytes(bytes(data))
    return str(path)


@pytest.mark.parametrize(
    "qubits, text",
    [
        (Qubits.from_count(3), "X0 Z2, Y1"),
        (Qubits.from_offset(300, 70), "X69, Z0 Y64"),
        (Qubits.from_inds([900, 5, 1000]), "Y2"),
        (Qubits.from_count(0), ","),
    ],
)
def test_every_truncation_of_a_valid_file_is_refused(tmp_path, qubits, text):
    a = array(qubits, text)
    data = saved_bytes(tmp_path, a)
    for cut in range(len(data)):
        path = load_bytes(tmp_path, data[:cut])
        message = aborted(lambda: QubitPauliArray.load_from_file(path))
        assert message == f'Cannot read file "{path}": the file ends before the Pauli list is complete.'
    # Bytes after the list are not read.
    path = load_bytes(tmp_path, data + b"\xff\x07")
    assert same(QubitPauliArray.load_from_file(path), a)


def part(words, n_word, n_row, n_bit):
    """The bytes of one bit matrix: word count, words, words per row, rows, bits per row (all below 251)."""
    return [len(words), *words, n_word, n_row, n_bit]


CORRUPT = [
    # (bytes, text the abort message holds)
    (part([1], 1, 1, 1) + part([0], 1, 1, 1) + [3, 1], "Invalid value 3, expected variant index 0 <= i < 3."),
    (part([1], 1, 1, 1) + part([0], 1, 1, 1) + [251, 3, 0], "Invalid value 3"),
    (part([1], 1, 1, 1) + part([0], 1, 1, 1) + [253, 0, 0, 0, 0, 0, 0, 0, 0], "Integer type mismatch"),
    (part([1], 1, 1, 1) + part([0, 0], 1, 2, 1) + [0, 1], "differ in shape"),
    (part([1], 1, 1, 1) + part([0], 1, 1, 2) + [0, 1], "differ in shape"),
    (part([1], 1, 1, 2) + part([0], 1, 1, 2) + [0, 3], "on a register of 3 qubits"),
    (part([1], 1, 1, 1) + part([0], 1, 1, 1) + [2, 2, 4, 4], "qubit label 4 appears more than once"),
    (part([1, 0], 2, 1, 1) + part([0, 0], 2, 1, 1) + [0, 1], "need 1 words, not 2"),
    (part([4], 1, 1, 2) + part([0], 1, 1, 2) + [0, 2], "bit set at or past bit 2"),
    (part([1, 2], 1, 1, 1) + part([0], 1, 1, 1) + [0, 1], "holds 2 words"),
    (part([1], 1, 1, 1) + part([0], 1, 1, 1) + [1, 253] + [0xFF] * 8 + [2], "passes the largest 64-bit label"),
]


@pytest.mark.parametrize("data, text", CORRUPT)
def test_corrupt_files_are_refused(tmp_path, data, text):
    path = load_bytes(tmp_path, data)
    message = aborted(lambda: QubitPauliArray.load_from_file(path))
    assert message.startswith(f'Cannot read file "{path}": ')
    assert text in message


def test_the_layout_read_by_hand_matches(tmp_path):
    # One string X0 on one qubit: both parts, then the register Count(1).
    a = array(Qubits.from_count(1), "X0")
    assert saved_bytes(tmp_path, a) == bytes(part([1], 1, 1, 1) + part([0], 1, 1, 1) + [0, 1])
    b = QubitPauliArray.load_from_file(load_bytes(tmp_path, part([1], 1, 1, 1) + part([1], 1, 1, 1) + [1, 9, 1]))
    assert b.to_dict() == {"qubits": [9], "cmpnts": "Y0"}
    assert b.qubits == Qubits.from_offset(9, 1)


def test_a_zero_qubit_list_may_declare_every_string_count(tmp_path):
    huge = [253] + [0xFF] * 8  # 2^64 - 1 rows of no words
    empty = [0, 0, *huge, 0]
    path = load_bytes(tmp_path, empty + empty + [0, 0])
    a = QubitPauliArray.load_from_file(path)
    assert a.qubits == Qubits.from_count(0)
    # Its text or a table for it cannot be held.
    with pytest.raises(MemoryError):
        a.to_dict()
    with pytest.raises(MemoryError):
        a.standardize(1)
    with pytest.raises(MemoryError):
        a.standardized(65)
    # Still the same list: it saves to the same bytes.
    copy_path = str(tmp_path / "again.bin")
    a.save_to_file(copy_path)
    with open(copy_path, "rb") as f:
        assert f.read() == bytes(empty + empty + [0, 0])
