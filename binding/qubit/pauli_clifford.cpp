#include "binding/qubit/pauli_clifford.hpp"

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "binding/container/coeffs.hpp"
#include "binding/numpy.hpp"
#include "binding/qubit/clifford.hpp"
#include "binding/qubit/errors.hpp"
#include "binding/qubit/pauli.hpp"
#include "binding/qubit/pauli_encoding.hpp"
#include "binding/utils.hpp"
#include "core/qubit/pauli/cmpnt_major/canonical.hpp"
#include "core/qubit/pauli/cmpnt_major/sort.hpp"

namespace tolvane::binding {

// One `mode_order` entry as given: a position still to be normalised and a
// `SymplecticPart` code.
struct ModeOrderItem {
  std::int64_t position;
  std::uint8_t part;
};

}  // namespace tolvane::binding

namespace tolvane::py {

template <>
struct From<binding::ModeOrderItem> {
  static binding::ModeOrderItem convert(PyObject* obj) {
    auto [position, part] = From<TupleOf<std::int64_t, Clone<binding::SymplecticPartClass>>>::convert(obj).items;
    return {position, part.value};
  }
};

}  // namespace tolvane::py

namespace tolvane::binding {

namespace {

using qubit::CmpntList;
using qubit::ImulRecord;
using qubit::ModeOrderEntry;
using Self = py::Ref<QubitPauliArrayClass>;
using SelfMut = py::RefMut<QubitPauliArrayClass>;
using NewArray = py::New<QubitPauliArrayClass>;
using Records = std::vector<ImulRecord>;

// ---- Clifford conjugation -------------------------------------------------------------------------

// A gate on a position past the register is refused before any string changes.
py::New<SignVecClass> conj_clifford_list(SelfMut self, py::Ref<CliffordGateListClass> gates) {
  return {ok_or_raise(self->conj_clifford_list(*gates))};
}

// ---- sorts ----------------------------------------------------------------------------------------

void sort(SelfMut self, bool ascending) { qubit::lexicographic_sort(*self, ascending); }

// A vector shorter than the array aborts the call before any string moves.
template <class VecCls>
void sort_with(SelfMut self, py::RefMut<VecCls> coeffs, bool ascending) {
  qubit::lexicographic_sort(*self, *coeffs, ascending);
}

// ---- canonicalisations ----------------------------------------------------------------------------

// Positions normalised against the register, in order; the first one outside
// it raises IndexError before anything changes.
std::vector<ModeOrderEntry> entries_of(const CmpntList& list, const std::vector<ModeOrderItem>& items) {
  std::vector<ModeOrderEntry> out;
  out.reserve(items.size());
  for (const ModeOrderItem& item : items) {
    const std::size_t position = ok_or_raise(normalize_index(item.position, list.n_qubit()));
    out.emplace_back(position, item.part == qubit::SymplecticPart::Z);
  }
  return out;
}

// An index error or a sign that would have to hold +i or -i: by its own kind.
py::PyErr canonicalize_sign_error(const qubit::CanonicalizeSignError& e) {
  return std::visit([](const auto& v) { return py_err_of(v); }, e.v);
}

// The record as the Python list the caller gets, made before the call keeps
// its changes: building it is the last thing that can fail for want of
// memory, and a failure there puts the strings and coefficients back.
py::Object records_list(const Records& records) { return py::Object::steal(py::to_py(Records(records))); }

// All or nothing: on any error the strings and the signs are as they were.
py::Object canonicalize_sign(SelfMut self, py::RefMut<SignVecClass> coeffs, std::vector<ModeOrderItem> mode_order,
                             std::vector<std::size_t> to_solve, std::vector<std::size_t> additional_reduces) {
  const std::vector<ModeOrderEntry> entries = entries_of(*self, mode_order);
  return ok_or_raise(
      qubit::canonicalize_sign(*self, *coeffs, entries, to_solve, additional_reduces, &records_list),
      &canonicalize_sign_error);
}

// An index past the strings stops the reduction where it is met: the
// multiplications made before stay made, with their codes.
py::Object canonicalize_complex_sign(SelfMut self, py::RefMut<ComplexSignVecClass> coeffs,
                                     std::vector<ModeOrderItem> mode_order, std::vector<std::size_t> to_solve,
                                     std::vector<std::size_t> additional_reduces) {
  const std::vector<ModeOrderEntry> entries = entries_of(*self, mode_order);
  return ok_or_raise(
      qubit::canonicalize(*self, coeffs->codes(), entries, to_solve, additional_reduces, &records_list));
}

py::Object canonicalize_all_sign(SelfMut self, py::RefMut<SignVecClass> coeffs) {
  return ok_or_raise(qubit::canonicalize_all_sign(*self, *coeffs, &records_list));
}

py::Object canonicalize_all_complex_sign(SelfMut self, py::RefMut<ComplexSignVecClass> coeffs) {
  return qubit::canonicalize_all(*self, coeffs->codes(), &records_list);
}

// ---- commutation ----------------------------------------------------------------------------------

// n x n bytes. The array is made first, so that a size no memory can hold
// fails at once as MemoryError (NumPy itself would call a shape whose byte
// count overflows a ValueError) before any pair is tested.
py::Object compatibility_matrix(Self self) {
  const std::size_t n = self->len();
  if (n != 0 && n > static_cast<std::size_t>(PY_SSIZE_T_MAX) / n) throw std::bad_alloc();
  const Py_ssize_t shape[] = {static_cast<Py_ssize_t>(n), static_cast<Py_ssize_t>(n)};
  py::Object out = numpy::new_array(numpy::DType::UInt8, shape);
  const BitMatrix bits = self->compatibility_matrix();
  const numpy::BufferView view = numpy::writable(out.get());
  bits.write_bytes({static_cast<std::uint8_t*>(view.get().buf), static_cast<std::size_t>(view.get().len)});
  return out;
}

std::tuple<NewArray, NewArray> centralizer_and_remainder(Self self) {
  auto [centralizer, remainder] = qubit::centralizer_and_remainder(*self);
  return {NewArray{std::move(centralizer)}, NewArray{std::move(remainder)}};
}

constexpr py::Str kSortDoc = "Sort in lexicographic order";

constexpr py::Str kCanonicalizeDoc =
    "In place canonicalization with respect to a given ordering of the binary entries in the symplectic "
    "form\n"
    "`mode_order` the order of binary entries to try reducing to at most one non-zero entry\n"
    "`to_solve` the subset of the components to canonicalise over (e.g. if some partial canonicalization "
    "has already been done, skip those components)\n"
    "`additional_reduces` components outside of `to_solve` to include in the reduction step (e.g. if some "
    "partial canonicalization has already been done, reduce the components that already have leading "
    "entries)\n"
    "Errors if any of the qubit or component indices provided are out of bounds\n"
    "Returns the sequence of imul operations as pairs (lhs_written, rhs_read)";

constexpr py::Str kCanonicalizeAllDoc =
    "In place canonicalization of the entire QubitPauliArray with respect to solving X parts first (in "
    "qubit order), then Z parts\n"
    "Returns the sequence of imul operations as pairs (lhs_written, rhs_read)";

}  // namespace

py::Members pauli_clifford_members() {
  static PyMethodDef methods[] = {
      py::method<"conj_clifford_list($self, gates)",
                 "Conjugate `self` by a list of clifford gates and return the associated signs",
                 &conj_clifford_list>(),
      py::method<"lexicographic_sort($self, ascending)", kSortDoc, &sort>(),
      py::method<"lexicographic_sort_with_sign_vec($self, coeffs, ascending)", kSortDoc,
                 &sort_with<SignVecClass>>(),
      py::method<"lexicographic_sort_with_complex_sign_vec($self, coeffs, ascending)", kSortDoc,
                 &sort_with<ComplexSignVecClass>>(),
      py::method<"lexicographic_sort_with_real_vec($self, coeffs, ascending)", kSortDoc,
                 &sort_with<RealVecClass>>(),
      py::method<"lexicographic_sort_with_complex_vec($self, coeffs, ascending)", kSortDoc,
                 &sort_with<ComplexVecClass>>(),
      py::method<"canonicalize_sign($self, coeffs, mode_order, to_solve, additional_reduces)", kCanonicalizeDoc,
                 &canonicalize_sign>(),
      py::method<"canonicalize_complex_sign($self, coeffs, mode_order, to_solve, additional_reduces)",
                 kCanonicalizeDoc, &canonicalize_complex_sign>(),
      py::method<"canonicalize_all_sign($self, coeffs)", kCanonicalizeAllDoc, &canonicalize_all_sign>(),
      py::method<"canonicalize_all_complex_sign($self, coeffs)", kCanonicalizeAllDoc,
                 &canonicalize_all_complex_sign>(),
      py::method<"compatibility_matrix($self)",
                 "Get a matrix of compatibility of the terms in this list. If the row and column strings "
                 "commute, the matrix\n"
                 "element is 1, else it's 0.",
                 &compatibility_matrix>(),
      py::method<"centralizer_and_remainder($self)",
                 "Get the centralizer and remainder of this array of pauli strings.",
                 &centralizer_and_remainder>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
