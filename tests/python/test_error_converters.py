"""Core errors reach Python as the built-in exception and text of their kind."""
import pytest

_testing = pytest.importorskip("_tolvane_testing")
H = _testing.ErrorHooks


@pytest.mark.parametrize(
    "call, exc, text",
    [
        (lambda: H.qubits_from_inds([3, 5, 3]), IndexError,
         "Qubit mode 3 appears more than once in the new basis."),
        (lambda: H.qubits_relabel(4, 2), IndexError, "Mode counts 2 and 4 differ."),
        (lambda: H.pauli_parse("bad_parse", "no good"), ValueError, "Bad parse: no good"),
        (lambda: H.pauli_parse("mode_bounds", "abc"), IndexError,
         "Mode index 3 is out-of-bounds for component list with 2 modes per component."),
        (lambda: H.pauli_parse("unrepresentable", "0.5"), ValueError,
         'Value 0.5 of type "string_view" is not representable as type "Sign"'),
        (lambda: H.different_qubits(), ValueError,
         "Qubits-based objects are based on different qubit spaces."),
        (lambda: H.non_orthogonal(), ValueError,
         "The subspace is non-orthogonal (it contains repeated basis vectors)"),
        (lambda: H.different_modes(), ValueError, "Qubits-based objects are based on different qubit spaces."),
        (lambda: H.general_list_make(2**64 - 1, 2**64 - 1), OverflowError,
         "The row width of a product of 18446744073709551615 ladder operators does not fit in 64 bits."),
        (lambda: H.general_list_push(2, [0, 2]), ValueError, "mode index out of bounds"),
        (lambda: H.mapper_make(3, [0, 1]), ValueError, "mode_ordering has 2 entries but the mapper has 3 modes"),
        (lambda: H.mapper_make(3, [0, 1, 3]), ValueError,
         "mode_ordering entry 2 is 3, not a qubit position below 3"),
        (lambda: H.mapper_map_product(2, [0, 2]), ValueError, "mode index out of bounds"),
        (lambda: H.mapper_map_product(40, list(range(32))), ValueError,
         "A product of 32 ladder operators cannot be mapped: at most 31 are expanded."),
        (lambda: H.mapper_apply_state(3, 4, 0), ValueError, "Fermion mode count must equal qubit count"),
        (lambda: H.mapper_apply_state(3, 3, 1), IndexError,
         "Element index 1 is out-of-bounds for container of length 1."),
        # A converter named at the call site wins over the error's default.
        (lambda: H.index_as_value_error(), ValueError,
         "Component index 7 is out-of-bounds for component list with 3 components."),
    ],
)
def test_converted_error_type_and_text(call, exc, text):
    with pytest.raises(exc) as info:
        call()
    assert type(info.value) is exc
    assert info.value.args == (text,)
