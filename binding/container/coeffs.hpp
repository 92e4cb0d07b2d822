#pragma once

// The Python classes of the coefficient kinds and their vectors. Every
// linear-combination method of the array classes takes its coefficients as
// one of the vector classes here.

#include <complex>
#include <cstdint>

#include "binding/py/py.hpp"
#include "core/container/coeffs/traits.hpp"

namespace tolvane::binding {

// ---- scalars ------------------------------------------------------------------

// Never added to the module; complete so that the unity instances of the
// generic code have a class.
struct UnityClass
    : py::ClassInfo<"Unity", "Unity()", "A Unity wrapper for Python.", py::Subclass::Allowed, Unity> {
  static const py::ClassBody& body();
};

struct SignClass
    : py::ClassInfo<"Sign", "Sign(is_minus_one)", "A Sign wrapper for Python.", py::Subclass::Allowed, Sign> {
  static const py::ClassBody& body();
};

// Keeps the byte as constructed or multiplied (0 to 255) and compares it
// unreduced; only its value i^(k mod 4) shows in its text.
struct ComplexSignClass
    : py::ClassInfo<"ComplexSign", "ComplexSign(power_of_i)", "A ComplexSign wrapper for Python.",
                    py::Subclass::Allowed, ComplexSign> {
  static const py::ClassBody& body();
};

// ---- vectors ------------------------------------------------------------------

struct UnityVecClass : py::ClassInfo<"UnityVec", "UnityVec(n_element=0)", "A UnityVec wrapper for Python.",
                                     py::Subclass::Allowed, UnityVec> {
  static const py::ClassBody& body();
};

struct SignVecClass : py::ClassInfo<"SignVec", "SignVec(n_element=0)", "A SignVec wrapper for Python.",
                                    py::Subclass::Allowed, SignVec> {
  static const py::ClassBody& body();
};

struct ComplexSignVecClass
    : py::ClassInfo<"ComplexSignVec", "ComplexSignVec(n_element=0)", "A ComplexSignVec wrapper for Python.",
                    py::Subclass::Allowed, ComplexSignVec> {
  static const py::ClassBody& body();
};

struct RealVecClass : py::ClassInfo<"RealVec", "RealVec(n_element=0)", "A RealVec wrapper for Python.",
                                    py::Subclass::Allowed, RealVec> {
  static const py::ClassBody& body();
};

struct ComplexVecClass
    : py::ClassInfo<"ComplexVec", "ComplexVec(n_element=0)", "A ComplexVec wrapper for Python.",
                    py::Subclass::Allowed, ComplexVec> {
  static const py::ClassBody& body();
};

// ---- services -------------------------------------------------------------------

// A new `ComplexSign` holding `k` exactly: how the array methods return the
// phase of a Pauli product.
py::Object new_complex_sign_object(std::uint8_t k);

// `RealVec` and `ComplexVec` arguments taken by value (copied under a shared
// borrow) are `py::Clone<RealVecClass>` and `py::Clone<ComplexVecClass>`.

}  // namespace tolvane::binding

namespace tolvane::py {

// A complex coefficient returned from a method is a Python complex.
template <>
struct ToPy<Complex> {
  static PyObject* convert(Complex c) { return to_py(std::complex<double>(c.re, c.im)); }
};

}  // namespace tolvane::py
