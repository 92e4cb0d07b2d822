/*
 * Binds the methods of the Python `QubitPauliArray` class that act on one string at a time. Each
 * wrapper bounds every Python index against its length with `at`, then calls the matching
 * `CmpntList` method, and turns any failed result into a Python exception with `ok_or_raise`.
 * Products hand back their phase as a `ComplexSign` made from the byte the core returns. A `From`
 * specialisation reads a dict of letters whole before any string is touched, and `CopyTraits`
 * supplies the register test to the shared copy and compare templates. `pauli_cmpnt_members`
 * gathers every wrapper into one static method table.
 */
#include "binding/qubit/pauli_cmpnt.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "binding/container/cmpnt_copy_methods.hpp"
#include "binding/container/coeffs.hpp"
#include "binding/qubit/errors.hpp"
#include "binding/qubit/pauli.hpp"
#include "binding/qubit/pauli_encoding.hpp"
#include "binding/qubit/pauli_springs.hpp"
#include "binding/sparse.hpp"
#include "binding/utils.hpp"
#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"

namespace tolvane::binding {

namespace {

// The letters of a dict {position: PauliMatrix}, read whole before the
// string is looked at.
struct LetterDict {
  // Positions mapped to letter codes. The map is moved whole into `cmpnt_set_from_dict`, so a bad
  // key or value raises before the string changes.
  qubit::PauliDict letters;
};

}  // namespace

}  // namespace tolvane::binding

namespace tolvane::py {

// A dict (or dict subclass) from non-negative int positions to `PauliMatrix`
// objects. Its items are copied into a list first: converting a key may run
// Python code, which must not find the dict's own storage under it.
template <>
struct From<binding::LetterDict> {
  // Any failure raises before the string is touched, because the caller gets the `LetterDict` only
  // after the loop ends.
  static binding::LetterDict convert(PyObject* obj) {
    // Called only for its type check, so a non-dict raises here; its result is discarded.
    From<Dict>::convert(obj);
    // `PyDict_Items` returns a new list of (key, value) tuples, which `items` owns for the whole
    // loop.
    const Object items = check(PyDict_Items(obj));
    // `PyList_Size` signals an error with -1, which becomes the pending Python exception.
    const Py_ssize_t n = PyList_Size(items.get());
    if (n < 0) throw ErrorAlreadySet{};
    binding::LetterDict out;
    for (Py_ssize_t k = 0; k < n; ++k) {
      // The pair, key and value are borrowed from `items`, which keeps them alive while a key's
      // conversion runs Python code.
      PyObject* pair = PyList_GetItem(items.get(), k);
      if (pair == nullptr) throw ErrorAlreadySet{};
      PyObject* key = PyTuple_GetItem(pair, 0);
      PyObject* value = PyTuple_GetItem(pair, 1);
      if (key == nullptr || value == nullptr) throw ErrorAlreadySet{};
      // A key that does not convert to an unsigned 64-bit int stops the loop with that
      // conversion's exception.
      const std::uint64_t position = From<std::uint64_t>::convert(key);
      const Ref<binding::PauliMatrixClass> letter = Ref<binding::PauliMatrixClass>::from(value);
      // Copies the letter code out of the PauliMatrix object, so nothing in `out` refers back to
      // Python.
      out.letters[position] = *letter;
    }
    return out;
  }
};

}  // namespace tolvane::py

namespace tolvane::binding {

namespace {

using qubit::CmpntList;
using Self = py::Ref<QubitPauliArrayClass>;
using SelfMut = py::RefMut<QubitPauliArrayClass>;
using Other = py::Ref<QubitPauliArrayClass>;
using NewArray = py::New<QubitPauliArrayClass>;
using Letter = py::Ref<PauliMatrixClass>;
using NewLetter = py::New<PauliMatrixClass>;
using NewPhase = py::New<ComplexSignClass>;

// ValueError for strings on unequal registers.
void same_register(const CmpntList& a, const CmpntList& b) { ok_or_raise(qubit::same_qubits(a, b)); }

// Each method that returns a phase builds it here, passing the byte on without reducing it.
NewPhase phase(std::uint8_t k) { return {ComplexSign{k}}; }

// What the string copies and comparison need of the class.
struct CopyTraits {
  using Class = QubitPauliArrayClass;
  // Two arrays count as one space only when their qubit registers compare equal.
  static bool same_space(const CmpntList& a, const CmpntList& b) { return a.qubits().eq(b.qubits()); }
  // The same error the core gives for different registers, so copies and products report it alike.
  static py::PyErr different_spaces() { return py_err_of(qubit::DifferentQubits{}); }
};

// ---- one letter ---------------------------------------------------------------------

void cmpnt_clear(SelfMut self, std::int64_t i) { self->cmpnt_clear(at(i, self->len())); }

// Both indices are bounded before the write; the core setter can still fail, and `ok_or_raise`
// raises that failure.
void cmpnt_set_pauli(SelfMut self, std::int64_t i_cmpnt, std::int64_t i_qubit, Letter pauli) {
  const std::size_t i = at(i_cmpnt, self->len());
  const std::size_t j = at(i_qubit, self->n_qubit());
  ok_or_raise(self->cmpnt_set_pauli(i, j, *pauli));
}

// After both indices are bounded, the core getter's result is unwrapped and a failure raises.
NewLetter cmpnt_get_pauli(SelfMut self, std::int64_t i_cmpnt, std::int64_t i_qubit) {
  const std::size_t i = at(i_cmpnt, self->len());
  const std::size_t j = at(i_qubit, self->n_qubit());
  return {ok_or_raise(self->cmpnt_get_pauli(i, j))};
}

// ---- whole strings ------------------------------------------------------------------

// More letters than qubits are refused with the string unchanged; fewer
// leave I on the positions past them.
void cmpnt_set_from_list(SelfMut self, std::int64_t i, std::vector<py::Clone<PauliMatrixClass>> paulis) {
  // The string index is checked first; the letters were already converted when the arguments were
  // read. For example, on 3 qubits, [X, Z] gives codes [1, 3], and position 2 stays I.
  const std::size_t k = at(i, self->len());
  std::vector<std::uint8_t> codes;
  codes.reserve(paulis.size());
  // `value` is the letter's code, so the core receives plain bytes.
  for (const auto& p : paulis) codes.push_back(p.value);
  ok_or_raise(self->cmpnt_set_from_list(k, std::move(codes)));
}

void cmpnt_set_from_dict(SelfMut self, std::int64_t i, LetterDict paulis) {
  // The dict is moved into the core, which sets every position it does not name to I.
  const std::size_t k = at(i, self->len());
  ok_or_raise(self->cmpnt_set_from_dict(k, std::move(paulis.letters)));
}

// The spring index and every position are checked before the string
// changes. The phase is the plain sum of the quarter turns of the letter
// products, kept as a byte: five Y X pairs give 5, which stands for +i.
NewPhase cmpnt_set_from_spring(SelfMut self, std::int64_t i, py::Ref<PauliSpringsClass> src,
                               std::uint64_t i_src) {
  // The index is bounded before the core checks the spring index and positions, and the returned
  // byte goes on as the phase.
  const std::size_t k = at(i, self->len());
  return phase(ok_or_raise(qubit::set_cmpnt_from_spring(*self, k, *src, i_src)));
}

std::vector<NewLetter> cmpnt_get_list(Self self, std::int64_t i) {
  // Each code the core returns becomes a new PauliMatrix, in the order the core gives.
  const std::vector<std::uint8_t> codes = self->cmpnt_get_list(at(i, self->len()));
  std::vector<NewLetter> out;
  out.reserve(codes.size());
  for (const std::uint8_t c : codes) out.push_back({c});
  return out;
}

// The non-identity positions in ascending order.
py::Object cmpnt_get_dict(Self self, std::int64_t i) {
  const qubit::PauliDict letters = self->cmpnt_get_dict(at(i, self->len()));
  // A new dict that `out` owns, so an exception in the loop releases it.
  py::Object out = py::check(PyDict_New());
  for (const auto& [position, code] : letters) {
    // `to_py` returns a new reference, which `steal` takes over. For example, Z on qubit 4 becomes
    // the item {4: Z}.
    const py::Object key = py::Object::steal(py::to_py(position));
    const py::Object value = py::make<PauliMatrixClass>(code);
    // `PyDict_SetItem` takes its own references, so `key` and `value` are released at the end of
    // each pass.
    if (PyDict_SetItem(out.get(), key.get(), value.get()) < 0) throw py::ErrorAlreadySet{};
  }
  return out;
}

// ---- products ---------------------------------------------------------------------------

std::tuple<NewArray, NewPhase> cmpnt_mul(Self self, std::int64_t i_lhs, Other rhs, std::int64_t i_rhs) {
  // Both indices are bounded before the registers are compared, so an index error is reported
  // before a register mismatch.
  const std::size_t a = at(i_lhs, self->len());
  const std::size_t b = at(i_rhs, rhs->len());
  same_register(*self, *rhs);
  // A new array on the same register as `self`, holding one string, which is row 0.
  CmpntList out = CmpntList::new_like(*self);
  out.resize(1);
  // The unchecked product is used only because the registers were found equal two steps earlier.
  const std::uint8_t k = out.cmpnt_mul_unchecked(0, *self, a, *rhs, b);
  return {NewArray{std::move(out)}, phase(k)};
}

std::tuple<NewArray, py::New<ComplexSignVecClass>> cmpnts_mul_pairwise(Self self, Other rhs) {
  // The register mismatch is raised before the length check.
  same_register(*self, *rhs);
  const std::size_t n = self->len();
  if (rhs->len() != n) py::raise(PyExc_ValueError, "Input arrays must have the same length");
  CmpntList out = CmpntList::new_like(*self);
  out.resize(n);
  // One phase slot per string, all starting at zero, and each is filled once by the loop.
  TwoBitVec phases = TwoBitVec::zeros(n);
  // String k of the output is string k of `self` times string k of `rhs`.
  for (std::size_t k = 0; k < n; ++k) phases.set(k, out.cmpnt_mul_unchecked(k, *self, k, *rhs, k));
  return std::make_tuple(NewArray{std::move(out)},
                         py::New<ComplexSignVecClass>{ComplexSignVec(std::move(phases))});
}

// The letters of the product alone: a string times itself is the identity.
void cmpnt_matrices_imul_internal(SelfMut self, std::int64_t i_lhs, std::int64_t i_rhs) {
  const std::size_t a = at(i_lhs, self->len());
  const std::size_t b = at(i_rhs, self->len());
  // Replaces row `a` with the XOR of rows `a` and `b`. The phase is dropped, and no register check
  // is needed within one array.
  self->xor_rows(a, *self, b);
}

void cmpnt_matrices_imul_external(SelfMut self, std::int64_t i_lhs, Other rhs, std::int64_t i_rhs) {
  const std::size_t a = at(i_lhs, self->len());
  const std::size_t b = at(i_rhs, rhs->len());
  // Only the letters change, and the core checks that the registers match and returns a failure
  // when they differ.
  ok_or_raise(self->cmpnt_matrices_imul(a, *rhs, b));
}

// A string times itself is the identity with phase +1.
NewPhase cmpnt_imul_internal(SelfMut self, std::int64_t i_lhs, std::int64_t i_rhs) {
  const std::size_t a = at(i_lhs, self->len());
  const std::size_t b = at(i_rhs, self->len());
  // Row `a` is both the destination and the left operand. The product is unchecked because both
  // rows lie on one register.
  return phase(self->cmpnt_mul_unchecked(a, *self, a, *self, b));
}

NewPhase cmpnt_imul_external(SelfMut self, std::int64_t i_lhs, Other rhs, std::int64_t i_rhs) {
  const std::size_t a = at(i_lhs, self->len());
  const std::size_t b = at(i_rhs, rhs->len());
  // Unlike the internal form, the core checks the registers here, and a mismatch raises through
  // `ok_or_raise`.
  return phase(ok_or_raise(self->cmpnt_imul(a, *rhs, b)));
}

NewPhase cmpnt_phase_of_mul(Self self, std::int64_t i_lhs, Other rhs, std::int64_t i_rhs) {
  const std::size_t a = at(i_lhs, self->len());
  const std::size_t b = at(i_rhs, rhs->len());
  same_register(*self, *rhs);
  // Computes the phase of the product alone, without writing any string.
  return phase(self->cmpnt_phase_of_mul(a, *rhs, b));
}

bool cmpnt_commutes_with(Self self, std::int64_t i_lhs, Other rhs, std::int64_t i_rhs) {
  // Here the registers are compared before the indices, so a register mismatch raises before an
  // index error.
  same_register(*self, *rhs);
  const std::size_t a = at(i_lhs, self->len());
  const std::size_t b = at(i_rhs, rhs->len());
  return self->cmpnt_commutes_with(a, *rhs, b);
}

// ---- reading ----------------------------------------------------------------------------

std::uint64_t cmpnt_count(Self self, std::int64_t i, Letter pauli) {
  // The letter is passed to the core by its code, and only the string index needs bounding.
  return self->cmpnt_count(at(i, self->len()), *pauli);
}

// The text is built by the core after the index is bounded.
std::string cmpnt_to_string(Self self, std::int64_t i) { return self->cmpnt_to_string(at(i, self->len())); }

// 2^n rows: from 64 qubits on IndexError, as for the matrices of linear
// combinations; a matrix that cannot be allocated raises MemoryError.
py::Object cmpnt_to_sparse_matrix(Self self, std::int64_t i, bool big_endian) {
  const std::size_t k = at(i, self->len());
  // The index is bounded first. The size limit and the allocation error come from
  // `cmpnt_to_scipy`.
  return cmpnt_to_scipy(*self, k, big_endian);
}

// Docstring fragments joined at compile time with `py::concat`, so the internal and external forms
// share their wording.
constexpr py::Str kStoreIn = "and store the resulting cmpnt in\ncmpnt `i_lhs` of `self`";
constexpr py::Str kPhaseOnly = ", returning only the complex sign phase of the product.";

}  // namespace

py::Members pauli_cmpnt_members() {
  // Static, so the table outlives the call that hands it to the class. `end_methods` ends the
  // table.
  static PyMethodDef methods[] = {
      py::method<"cmpnt_clear($self, i)", "Set the indexed cmpnt to the identity string.", &cmpnt_clear>(),
      py::method<"cmpnt_set_pauli($self, i_cmpnt, i_qubit, pauli)", "Set the Pauli matrix on a single qubit.",
                 &cmpnt_set_pauli>(),
      py::method<"cmpnt_get_pauli($self, i_cmpnt, i_qubit)", "Get the Pauli matrix on a single qubit.",
                 &cmpnt_get_pauli>(),
      py::method<"cmpnt_set_from_list($self, i, paulis)",
                 "Set the indexed cmpnt to the given sequence of pauli matrices.\n"
                 "Errors if length of `paulis` is greater than the number of qubits,\n"
                 "and pads the upper indices with I in the case that the length of `paulis` is smaller.",
                 &cmpnt_set_from_list>(),
      py::method<"cmpnt_set_from_dict($self, i, paulis)",
                 "Set the indexed cmpnt with the given dict mapping qubit indices to pauli matrices.\n"
                 "All qubit indices which do not appear in the key set of `paulis` is set to I.",
                 &cmpnt_set_from_dict>(),
      py::method<"cmpnt_set_from_spring($self, i, src, i_src)",
                 "Set the indexed cmpnt with the indexed spring.", &cmpnt_set_from_spring>(),
      py::method<"cmpnt_get_list($self, i)", "Get the indexed cmpnt as a list of pauli matrices.",
                 &cmpnt_get_list>(),
      py::method<"cmpnt_get_dict($self, i)",
                 "Get the indexed cmpnt as a dict from qubit indices to pauli matrices.", &cmpnt_get_dict>(),
      py::method<"cmpnt_copy_internal($self, i_dst, i_src)",
                 "Perform a copy from the `i_src` cmpnt into the `i_dst` cmpnt of `self`.",
                 &cmpnt_copy::cmpnt_copy_internal<CopyTraits>>(),
      py::method<"cmpnt_copy_external($self, i_dst, src, i_src)",
                 "Perform a copy from the `i_src` cmpnt of `src` into the `i_dst` cmpnt of `self`.",
                 &cmpnt_copy::cmpnt_copy_external<CopyTraits>>(),
      py::method<"cmpnt_equal($self, i_lhs, rhs, i_rhs)",
                 "Return whether the two referenced cmpnts are equal.",
                 &cmpnt_copy::cmpnt_equal<CopyTraits>>(),
      py::method<
          "cmpnt_mul($self, i_lhs, rhs, i_rhs)",
          "Multiply the `i_lhs` cmpnt of `self` by the `i_rhs` cmpnt of `rhs` and return the resulting "
          "cmpnt as\na single element array along with the complex sign phase of the product.",
          &cmpnt_mul>(),
      py::method<"cmpnts_mul_pairwise($self, rhs)",
                 "Multiply each Pauli string in `self` by the corresponding Pauli string in `rhs`\n"
                 "Computes the element-wise product of two equally-sized QubitPauliArray instances,\n"
                 "returning the result QubitPauliArray and a ComplexSignVec of phases.",
                 &cmpnts_mul_pairwise>(),
      py::method<
          "cmpnt_matrices_imul_internal($self, i_lhs, i_rhs)",
          py::concat<"Multiply the `i_lhs` cmpnt of `self` by the `i_rhs` cmpnt of `self` ", kStoreIn>(),
          &cmpnt_matrices_imul_internal>(),
      py::method<
          "cmpnt_matrices_imul_external($self, i_lhs, rhs, i_rhs)",
          py::concat<"Multiply the `i_lhs` cmpnt of `self` by the `i_rhs` cmpnt of `rhs` ", kStoreIn>(),
          &cmpnt_matrices_imul_external>(),
      py::method<"cmpnt_imul_internal($self, i_lhs, i_rhs)",
                 py::concat<py::concat<"Multiply the `i_lhs` cmpnt of `self` by the `i_rhs` cmpnt of `self` ",
                                       kStoreIn>(),
                            kPhaseOnly>(),
                 &cmpnt_imul_internal>(),
      py::method<"cmpnt_imul_external($self, i_lhs, rhs, i_rhs)",
                 py::concat<py::concat<"Multiply the `i_lhs` cmpnt of `self` by the `i_rhs` cmpnt of `rhs` ",
                                       kStoreIn>(),
                            kPhaseOnly>(),
                 &cmpnt_imul_external>(),
      py::method<"cmpnt_phase_of_mul($self, i_lhs, rhs, i_rhs)",
                 "Get the complex sign phase of the cmpnt product.", &cmpnt_phase_of_mul>(),
      py::method<"cmpnt_commutes_with($self, i_lhs, rhs, i_rhs)",
                 "Determine whether the `i_lhs` cmpnt of `self` commutes with the `i_rhs` cmpnt of `rhs`.",
                 &cmpnt_commutes_with>(),
      py::method<"cmpnt_count($self, i, pauli)",
                 "Get the number of occurrences of `pauli` in the indexed cmpnt.", &cmpnt_count>(),
      py::method<"cmpnt_to_string($self, i)", "Get the string representation of the indexed cmpnt.",
                 &cmpnt_to_string>(),
      py::method<"cmpnt_to_sparse_matrix($self, i, big_endian)",
                 "Get the indexed cmpnt as a complex sparse matrix.", &cmpnt_to_sparse_matrix>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
