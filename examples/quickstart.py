"""A first look at _tolvane: a Hamiltonian as (array, map, coefficients), its
square, its sparse matrix, its action on a state, and a fermionic operator
mapped to qubits."""
import numpy as np

import _tolvane as tv


def terms(array, coeffs):
    return " + ".join(f"({c:g}) {array.cmpnt_to_string(i)}" for i, c in enumerate(coeffs))


print(tv.__doc__)
print("classes:", ", ".join(tv.__all__))

# A linear combination is three objects side by side: the strings, a Map that
# finds each string's index, and the coefficients.
qubits = tv.Qubits.from_count(3)
h = tv.QubitPauliArray(qubits, tv.PauliSprings("Z0 Z1, Z1 Z2, X0, X1, X2"))
h_coeffs = tv.ComplexVec.parse("-1, -1, -0.5, -0.5, -0.5")
h_map = tv.Map()
h.refresh_map(h_map)
print("H has", len(h), "terms:", [h.cmpnt_to_string(i) for i in range(len(h))])

# H^2: products of equal strings merge, exact zeros vanish.
sq, sq_map, sq_coeffs = tv.QubitPauliArray(qubits), tv.Map(), tv.ComplexVec()
tv.QubitPauliArray.lincomb_mul_complex(h, h_coeffs, h, h_coeffs, sq, sq_map, sq_coeffs)
print("H^2 has", len(sq), "terms")

# The sparse matrix agrees with the product of the matrices.
m = tv.QubitPauliArray.lincomb_to_sparse_complex(h, h_coeffs, False)
m2 = tv.QubitPauliArray.lincomb_to_sparse_complex(sq, sq_coeffs, False)
print("sparse H:", m.shape, m.nnz, "entries; (H @ H == H^2):",
      np.array_equal((m @ m).toarray(), m2.toarray()))
print("lowest eigenvalue:", np.linalg.eigvalsh(m.toarray()).min())

# H acting on the basis state |000>, and <000|H|000>.
ket = tv.QubitStateArray(qubits, tv.BinarySprings("[0, 0, 0]"))
ket_coeffs = tv.ComplexVec.parse("1")
out, out_map, out_coeffs = tv.QubitStateArray(qubits), tv.Map(), tv.ComplexVec()
h.apply_to_state_complex(h_coeffs, ket, ket_coeffs, out, out_map, out_coeffs)
print("H|000> =", terms(out, out_coeffs))
print("<000|H|000> =", h.mat_elem_complex(h_coeffs, ket, ket_coeffs, ket, ket_coeffs))

# A fermionic hopping term a+_0 a_1 + a+_1 a_0, mapped by Jordan-Wigner.
jw = tv.JordanWignerMapper(tv.Qubits.from_count(2))
for ladder in ([(0, True), (1, False)], [(1, True), (0, False)]):
    strings, _, coeffs = jw.apply_complex(ladder)
    print(ladder, "->", terms(strings, coeffs))
