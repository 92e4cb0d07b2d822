"""A first look at _tolvane: coefficient vectors, signs and phases, basis states."""
import numpy as np

import _tolvane as tv

print(tv.__doc__)
print("classes:", ", ".join(tv.__all__))

# Coefficient vectors read from text or from one-dimensional NumPy arrays.
coeffs = tv.ComplexVec.parse("1+2i, -0.5, 3i")
print("complex coefficients:", coeffs.to_array())
reals = tv.RealVec.from_array(np.linspace(0.0, 1.0, 5))
reals.scale_slice(slice(1, None, 2), -2.0)
print("real coefficients:", reals.to_array(), "sum of squares:", reals.norm_slice(slice(None), True))

# Signs and powers of i: products keep the exact power, text reduces it.
signs = tv.SignVec.parse("+1, -1, -1")
phases = tv.ComplexSignVec.from_phases(np.array([0, 1, 2, 3], dtype=np.uint8))
print("signs:", signs, "phases:", phases)
print("i * i**3 =", tv.ComplexSign(1) * tv.ComplexSign(3))

# Basis states in sparse text: one state per bracketed list.
states = tv.BinarySprings("[1, 0, 1], [0, 1]")
print("basis states:", states, "qubits needed:", states.default_n_qubit())
