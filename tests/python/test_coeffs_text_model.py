"""Coefficient-vector text against a plain reference reader.

The reference below follows the documented grammar step by step (pieces of a
comma list or of a tuple column, then the sign, phase, real and complex
element readers), independently of the extension's code; random texts built
from the tokens that matter (signs, exponents, unit letters, blanks,
separators) must read to the same elements or fail on the same piece.
"""

import math
import re

from hypothesis import example, given, settings
from hypothesis import strategies as st

from _tolvane import ComplexSignVec, ComplexVec, RealVec, SignVec

# Unicode White_Space (what the readers trim), unlike str.isspace, which also
# takes the separators U+001C to U+001F.
WHITE_SPACE = (
    "\t\n\v\f\r \x85\xa0\u1680" + "".join(map(chr, range(0x2000, 0x200B))) + "\u2028\u2029\u202f\u205f\u3000"
)

REAL_LITERAL = re.compile(
    r"[+-]?((\d+\.?\d*|\.\d+)([eE][+-]?\d+)?|[iI][nN][fF]([iI][nN][iI][tT][yY])?|[nN][aA][nN])"
)


class Fail(Exception):
    pass


def trim(s):
    return s.strip(WHITE_SPACE)


def read_real(s):
    """A whole literal, no blanks; out-of-range magnitudes give inf or 0."""
    if not REAL_LITERAL.fullmatch(s):
        raise Fail
    return float(s)


def read_complex(text):
    s = trim(text)
    unit = "j" if "j" in s else "i"
    split = next((p for p in range(1, len(s)) if s[p] in "+-" and s[p - 1] not in "eE"), None)
    if split is not None:
        left, right = s[:split].rstrip(WHITE_SPACE), s[split + 1 :].lstrip(WHITE_SPACE)
        neg = s[split] == "-"
        if not right or (neg and right.startswith("-")):
            raise Fail
    else:
        left, right, neg = s, ("0" if s.endswith(unit) else "0i"), False
    if left.endswith(unit):
        im_text, re_text, neg_re, neg_im = left, right, neg, False
    elif right.endswith(unit):
        re_text, im_text, neg_re, neg_im = left, right, False, neg
    else:
        raise Fail
    re_part = read_real(re_text)
    im_text = im_text[:-1]
    im_part = {"": 1.0, "+": 1.0, "-": -1.0}.get(im_text)
    if im_part is None:
        im_part = read_real(im_text)
    # Subtraction from zero: a negated +0.0 stays +0.0.
    return complex(0.0 - re_part if neg_re else re_part, 0.0 - im_part if neg_im else im_part)


def read_sign(text):
    m = re.fullmatch(r"([+-]?)(\d+)", trim(text))
    if not m:
        raise Fail
    value = int(m.group(1) + m.group(2))
    if not -128 <= value <= 127 or value not in (1, -1):
        raise Fail
    return "-1" if value == -1 else "+1"


def read_phase(text):
    z = read_complex(text)
    for value, name in ((1, "+1"), (1j, "+i"), (-1, "-1"), (-1j, "-i")):
        if z.real == value.real and z.imag == complex(value).imag:
            return name
    raise Fail


def pieces(text):
    t = trim(text)
    if t.startswith("("):
        return [p.split(",", 1)[0] for p in t.lstrip("(").split("(")]
    return text.split(",")


def reference(text, read):
    """The elements, or the first piece that fails."""
    out = []
    for piece in pieces(text):
        try:
            out.append(read(piece))
        except Fail:
            return None, piece
    return out, None


def same_float(a, b):
    return (math.isnan(a) and math.isnan(b)) or (a == b and math.copysign(1, a) == math.copysign(1, b))


# (class, element reader, kind named in the message, elements of a result for comparison)
READERS = {
    "real": (RealVec, lambda s: read_real(trim(s)), "double", lambda v: v.to_array()),
    "complex": (ComplexVec, read_complex, "Complex", lambda v: v.to_array()),
    "sign": (SignVec, read_sign, "Sign", lambda v: [str(x) for x in v]),
    "phase": (ComplexSignVec, read_phase, "ComplexSign", lambda v: [str(x) for x in v]),
}

TOKENS = [
    "0", "1", "2", "01", "007", "128", "1.5", ".", "5", "e", "E", "e-3", "E+2", "1e400", "1e-400",
    "+", "-", "i", "j", "inf", "Infinity", "nan", "x", " ", "\t", "\xa0", "\u2003", "\x1c",
    ",", "(", ")", "X0",
]  # fmt: skip
TEXTS = st.lists(st.sampled_from(TOKENS), max_size=9).map("".join)


def check(kind, text):
    cls, read, target, elements = READERS[kind]
    want, bad_piece = reference(text, read)
    try:
        got = cls.parse(text)
    except ValueError as e:
        assert want is None, f"{text!r}: refused with {e}, reference reads {want}"
        assert str(e) == f'Value {bad_piece} of type "string_view" is not representable as type "{target}"'
        return
    assert want is not None, f"{text!r}: read as {elements(got)}, reference fails on {bad_piece!r}"
    got_elems = elements(got)
    assert len(got_elems) == len(want), text
    for g, w in zip(got_elems, want):
        if kind == "real":
            assert same_float(g, w), (text, g, w)
        elif kind == "complex":
            assert same_float(g.real, w.real) and same_float(g.imag, w.imag), (text, g, w)
        else:
            assert g == w, text


@settings(max_examples=400)
@given(st.sampled_from(sorted(READERS)), TEXTS)
@example("complex", "-0-0i")
@example("complex", "1j+2i")
@example("complex", "2i-1e-400")
@example("sign", "-0000000000000000000001")
@example("phase", " (-i, X0), (1")
@example("real", "\x1c1")
def test_readers_match_the_reference(kind, text):
    check(kind, text)
