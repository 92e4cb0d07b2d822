"""The term methods (copy_terms_*, collect_terms_*, scaled_iadd_*) shared by the component-array
classes: run over every class in array_kinds.KINDS, real and complex twins alike."""

import math

import pytest

from _tolvane import ComplexVec, Map, RealVec
from array_kinds import kind  # noqa: F401  (the fixture)

NAN = float("nan")
COUNTS = "Component and coefficient counts must match."


def real(*xs):
    v = RealVec()
    for x in xs:
        v.append(x)
    return v


def cplx(*zs):
    v = ComplexVec()
    for z in zs:
        v.append(z)
    return v


TWINS = {"real": real, "complex": cplx}


def same_values(got, want):
    """Element-wise equality that also tells NaN and the sign of zero."""

    def key(x):
        x = complex(x)
        return tuple((math.isnan(p), math.copysign(1.0, p), p if not math.isnan(p) else 0.0) for p in (x.real, x.imag))

    got = got.to_array()
    return len(got) == len(want) and all(key(g) == key(w) for g, w in zip(got, want))


# ---- copy and collect ------------------------------------------------------------------


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize(
    "names, coeffs, method, flag, want_names, want_coeffs",
    [
        # nonzero drops exact zeros of either sign and keeps NaN.
        ("ABCD", [1.0, 0.0, -0.0, NAN], "copy", True, "AD", [1.0, NAN]),
        ("ABCD", [1.0, 0.0, -0.0, NAN], "copy", False, "ABCD", [1.0, 0.0, -0.0, NAN]),
        # Copies keep repeats apart; collects merge them at their first place.
        ("ABA", [1.0, 2.0, 3.0], "copy", False, "ABA", [1.0, 2.0, 3.0]),
        ("ABA", [1.0, 2.0, 3.0], "collect", False, "AB", [3.0, 2.0]),
        ("ABA", [1.0, 2.0, 3.0], "collect", True, "AB", [4.0, 2.0]),
        # A sum that cancels stays as a term.
        ("AA", [1.0, -1.0], "collect", True, "A", [0.0]),
        ("", [], "copy", True, "", []),
        ("", [], "collect", True, "", []),
    ],
)
def test_copy_and_collect_make_a_new_triple(kind, twin, names, coeffs, method, flag, want_names, want_coeffs):
    a, v = kind.make(names), TWINS[twin](*coeffs)
    out, m, w = getattr(a, f"{method}_terms_{twin}")(v, flag)
    assert type(out) is kind.cls and type(m) is Map and type(w) is type(v)
    assert out == kind.make(want_names)
    assert same_values(w, want_coeffs)
    # The new map is in step: every component found at its own place (the first of repeats).
    assert len(m) == len(out)
    assert [out.mapped_lookup(m, out, i) for i in range(len(out))] == [want_names.index(c) for c in want_names]
    # Nothing passed in changed.
    assert a == kind.make(names) and same_values(v, coeffs)


def test_copy_complex_drops_only_exact_zeros(kind):
    v = cplx(0j, complex(-0.0, 0.0), complex(0.0, -0.0), 1e-300j, complex(NAN, 0.0))
    out, _, w = kind.make("ABCDA").copy_terms_complex(v, True)
    assert out == kind.make("DA") and same_values(w, [1e-300j, complex(NAN, 0.0)])


def test_collect_on_no_qubits_or_modes_merges_every_term(kind):
    a = kind.on_empty_register(3)
    out, m, w = a.collect_terms_real(real(1.0, 2.0, 4.0), True)
    assert (len(out), len(m), w.to_array()) == (1, 1, [7.0])
    out, m, w = a.collect_terms_complex(cplx(1.0, 2.0, 4j), False)
    assert (len(out), w.to_array()) == (1, [4j])


def test_subclass_instances_give_arrays_of_the_class_itself(kind):
    class Sub(kind.cls):
        pass

    out, _, _ = kind.make("AB", cls=Sub).copy_terms_real(real(1.0, 2.0), False)
    assert type(out) is kind.cls


# ---- scaled addition ----------------------------------------------------------------------


def triple(kind, names, coeffs, twin="real"):
    a = kind.make(names)
    m = Map()
    a.refresh_map(m)
    return a, m, TWINS[twin](*coeffs)


@pytest.mark.parametrize(
    "names, coeffs, rhs_names, rhs_coeffs, scalar, want_names, want_coeffs",
    [
        # Held components sum in place; new ones are appended once, in rhs order.
        ("AB", [1.0, 2.0], "BCC", [10.0, 20.0, 30.0], 2.0, "ABC", [1.0, 22.0, 100.0]),
        # A scale of zero still appends what is missing, with a zero coefficient.
        ("AB", [1.0, 2.0], "CA", [5.0, 7.0], 0.0, "ABC", [1.0, 2.0, 0.0]),
        # A zero sum stays; an empty rhs changes nothing.
        ("A", [1.0], "A", [-0.5], 2.0, "A", [0.0]),
        ("AB", [1.0, 2.0], "", [], 3.0, "AB", [1.0, 2.0]),
        ("", [], "AB", [1.0, 0.5], 4.0, "AB", [4.0, 2.0]),
    ],
)
def test_scaled_add_sums_into_held_components_and_appends_new_ones(
    kind, names, coeffs, rhs_names, rhs_coeffs, scalar, want_names, want_coeffs
):
    for twin in TWINS:
        a, m, v = triple(kind, names, coeffs, twin)
        assert getattr(a, f"scaled_iadd_{twin}")(v, m, kind.make(rhs_names), TWINS[twin](*rhs_coeffs), scalar) is None
        assert a == kind.make(want_names) and same_values(v, want_coeffs)
        assert [a.mapped_lookup(m, a, i) for i in range(len(a))] == list(range(len(a)))


def test_scaled_add_complex_takes_the_plain_product(kind):
    a, m, v = triple(kind, "", [], "complex")
    a.scaled_iadd_complex(v, m, kind.make("AB"), cplx(1 + 2j, complex(0.0, -0.0)), 3 - 1j)
    # (1 + 2i)(3 - i) = 5 + 5i; (0 - 0i)(3 - i) = (0 3 - -0 -1) + (0 -1 + -0 3)i = 0 - 0i.
    assert same_values(v, [5 + 5j, complex(0.0, -0.0)])
    a.scaled_iadd_complex(v, m, kind.make("A"), cplx(1.0), 2.5)  # a float scalar is complex too
    assert same_values(v, [7.5 + 5j, complex(0.0, -0.0)])


def test_adding_a_copy_of_itself_doubles_every_coefficient(kind):
    a, m, v = triple(kind, "ABC", [1.0, -2.0, 0.5])
    rhs, _, rhs_v = a.copy_terms_real(v, False)
    a.scaled_iadd_real(v, m, rhs, rhs_v, 1.0)
    assert a == kind.make("ABC") and same_values(v, [2.0, -4.0, 1.0])


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize(
    "case, message",
    [
        ("fresh map", "Map is not in step with the component array."),
        ("array grew", "Map is not in step with the component array."),
        ("short coeffs", COUNTS),
        ("long coeffs", COUNTS),
        ("short rhs coeffs", COUNTS),
        ("counts before spaces", COUNTS),
        ("other register", "Incompatible component spaces."),
    ],
)
def test_scaled_add_refusals_change_nothing(kind, twin, case, message):
    make_vec = TWINS[twin]
    a, m, v = triple(kind, "AB", [1.0, 2.0], twin)
    rhs, rhs_v = kind.make("CA"), make_vec(3.0, 4.0)
    if case == "fresh map":
        m = Map()
    elif case == "array grew":
        a.append_clear()
        v.append(0.0)
    elif case == "short coeffs":
        v = make_vec(1.0)
    elif case == "long coeffs":
        v = make_vec(1.0, 2.0, 3.0)
    elif case == "short rhs coeffs":
        rhs_v = make_vec(3.0)
    elif case == "counts before spaces":
        rhs, rhs_v = kind.make("CA", other_space=True), make_vec(3.0)
    elif case == "other register":
        rhs = kind.make("CA", other_space=True)
    before, before_v, count = a.cmpnts_clone(None), v.to_array(), len(m)
    with pytest.raises(ValueError) as info:
        getattr(a, f"scaled_iadd_{twin}")(v, m, rhs, rhs_v, 2.0)
    assert str(info.value) == message
    assert a == before and v.to_array() == before_v and len(m) == count


@pytest.mark.parametrize("twin", TWINS)
def test_copy_and_collect_refuse_vectors_of_another_length(kind, twin):
    a = kind.make("ABC")
    for coeffs in ([1.0, 2.0], [1.0, 2.0, 3.0, 4.0]):
        for method in ("copy", "collect"):
            with pytest.raises(ValueError, match=f"^{COUNTS}$"):
                getattr(a, f"{method}_terms_{twin}")(TWINS[twin](*coeffs), False)


@pytest.mark.parametrize("twin", TWINS)
@pytest.mark.parametrize("again", ["self as rhs", "coeffs as rhs_coeffs"])
def test_borrow_conflicts_are_refused_before_anything_changes(kind, twin, again):
    # self, coeffs and map are held exclusively before rhs and rhs_coeffs are borrowed.
    a, m, v = triple(kind, "AB", [1.0, 2.0], twin)
    rhs, rhs_v = (a, TWINS[twin](1.0, 2.0)) if again == "self as rhs" else (kind.make("CD"), v)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        getattr(a, f"scaled_iadd_{twin}")(v, m, rhs, rhs_v, 1.0)
    assert a == kind.make("AB") and same_values(v, [1.0, 2.0]) and len(m) == 2


@pytest.mark.parametrize(
    "call, argument",
    [
        (lambda a, m, v: a.copy_terms_real(v, 1), "nonzero"),
        (lambda a, m, v: a.collect_terms_real(v, 0), "sum"),
        (lambda a, m, v: a.copy_terms_complex(v, False), "coeffs"),
        (lambda a, m, v: a.scaled_iadd_real(v, a, a, v, 1.0), "map"),
        (lambda a, m, v: a.scaled_iadd_real(v, m, m, v, 1.0), "rhs"),
        (lambda a, m, v: a.scaled_iadd_real(v, m, a.cmpnts_clone(None), v.copy_slice(slice(None)), "x"), "scalar"),
        (lambda a, m, v: a.scaled_iadd_complex(v, m, a.cmpnts_clone(None), v, 1j), "coeffs"),
    ],
)
def test_arguments_of_the_wrong_type_are_named(kind, call, argument):
    a, m, v = triple(kind, "AB", [1.0, 2.0])
    with pytest.raises(TypeError, match=f"argument '{argument}'"):
        call(a, m, v)


def test_doc_strings(kind):
    for name in ("copy_terms_real", "copy_terms_complex", "collect_terms_real", "collect_terms_complex",
                 "scaled_iadd_real", "scaled_iadd_complex"):
        assert getattr(kind.cls, name).__doc__ == kind.docs.get(name)
    assert kind.cls.scaled_iadd_real.__text_signature__ == "($self, coeffs, map, rhs, rhs_coeffs, scalar)"
