#include "binding/testing/sparse_hooks.hpp"

#include <complex>
#include <cstdint>
#include <vector>

#include "binding/errors.hpp"
#include "binding/sparse.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"
#include "core/utils/csr.hpp"

namespace tolvane::testing {

namespace {

using qubit::CmpntList;
using qubit::Qubits;

// Entries pushed in the given order, compressed by the builder.
py::Object from_triplets(std::uint64_t n_row, std::uint64_t n_col, std::vector<std::uint64_t> rows,
                         std::vector<std::uint64_t> cols, std::vector<std::complex<double>> values) {
  check(rows.size() == cols.size() && rows.size() == values.size(), "triplet lists of different lengths");
  CsrBuilder<Complex> b(n_row, n_col);
  for (std::size_t k = 0; k < rows.size(); ++k)
    b.push(rows[k], cols[k], Complex{values[k].real(), values[k].imag()});
  return binding::csr_to_scipy(std::move(b).build());
}

// The given parts handed over as they are, without the builder: SciPy sees
// exactly these arrays, and a matrix that breaks the row-pointer invariant can
// be made.
py::Object from_parts(std::uint64_t n_row, std::uint64_t n_col, std::vector<std::uint64_t> row_ptrs,
                      std::vector<std::uint64_t> cols, std::vector<std::complex<double>> values) {
  CsrMatrix<Complex> m;
  m.n_row = n_row;
  m.n_col = n_col;
  m.row_ptrs = RawArray<std::uint64_t>(row_ptrs);
  m.cols = RawArray<std::uint64_t>(cols);
  std::vector<Complex> v;
  for (const auto& z : values) v.push_back(Complex{z.real(), z.imag()});
  m.values = RawArray<Complex>(v);
  return binding::csr_to_scipy(std::move(m));
}

CmpntList pauli_list(std::uint64_t n_qubit, const std::vector<std::vector<std::uint8_t>>& strings) {
  CmpntList l(Qubits(Qubits::Count{n_qubit}));
  l.resize(strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i) binding::ok_or_raise(l.cmpnt_set_from_list(i, strings[i]));
  return l;
}

// The matrix of a linear combination of letter lists (codes 0 to 3 by position).
py::Object pauli_lincomb(std::uint64_t n_qubit, std::vector<std::vector<std::uint8_t>> strings,
                         std::vector<std::complex<double>> coeffs, bool big_endian) {
  const CmpntList l = pauli_list(n_qubit, strings);
  ComplexVec c;
  for (const auto& z : coeffs) c.push(Complex{z.real(), z.imag()});
  return binding::lincomb_to_scipy<ComplexVec>({l, c}, big_endian);
}

// The same with real coefficients, as the real sparse method builds it.
py::Object pauli_lincomb_real(std::uint64_t n_qubit, std::vector<std::vector<std::uint8_t>> strings,
                              std::vector<double> coeffs, bool big_endian) {
  const CmpntList l = pauli_list(n_qubit, strings);
  RealVec c;
  for (const double x : coeffs) c.push(x);
  return binding::lincomb_to_scipy<RealVec>({l, c}, big_endian);
}

// The matrix of one string.
py::Object pauli_string(std::uint64_t n_qubit, std::vector<std::uint8_t> letters, bool big_endian) {
  const CmpntList l = pauli_list(n_qubit, {letters});
  return binding::cmpnt_to_scipy(l, 0, big_endian);
}

}  // namespace

const py::ClassBody& SparseHooksClass::body() {
  static PyMethodDef methods[] = {
      py::method<"from_triplets(n_row, n_col, rows, cols, values)", "", &from_triplets>(),
      py::method<"from_parts(n_row, n_col, row_ptrs, cols, values)", "", &from_parts>(),
      py::method<"pauli_lincomb(n_qubit, strings, coeffs, big_endian)", "", &pauli_lincomb>(),
      py::method<"pauli_lincomb_real(n_qubit, strings, coeffs, big_endian)", "", &pauli_lincomb_real>(),
      py::method<"pauli_string(n_qubit, letters, big_endian)", "", &pauli_string>(),
      py::end_methods,
  };
  static const py::ClassBody body{nullptr, methods};
  return body;
}

}  // namespace tolvane::testing
