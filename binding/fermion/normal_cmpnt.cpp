/*
 * Component-level methods of NormalFermionOperatorArray, gathered into one member block. Every
 * index from Python is a signed, Python-style index resolved by `at` against the component count,
 * or against the mode count for a mode index. Setters fill a one-component scratch list on the
 * array's own register and copy it into place only once it is fully valid. Copying and comparing
 * components between arrays go through the shared cmpnt_copy templates, which reach the register
 * check and its error through CopyTraits.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "binding/container/cmpnt_copy_methods.hpp"
#include "binding/container/coeffs.hpp"
#include "binding/fermion/errors.hpp"
#include "binding/fermion/normal.hpp"
#include "binding/fermion/springs.hpp"
#include "binding/utils.hpp"
#include "core/fermion/operator/normal/products.hpp"

namespace tolvane::binding {

namespace {

using fermion::NormalCmpntList;
using Self = py::Ref<NormalFermionOperatorArrayClass>;
using SelfMut = py::RefMut<NormalFermionOperatorArrayClass>;
using Other = py::Ref<NormalFermionOperatorArrayClass>;
using NewArray = py::New<NormalFermionOperatorArrayClass>;
using ModeSet = py::SetOf<std::uint64_t>;

// A mode index resolves like a component index, but against the register's mode count, so -1 names
// the last mode.
std::size_t at_mode(std::int64_t index, const NormalCmpntList& l) {
  return at(index, static_cast<std::size_t>(l.n_mode()));
}

// ValueError for components on unequal registers.
void same_register(const NormalCmpntList& a, const NormalCmpntList& b) {
  // fermion::same_modes returns a result, and ok_or_raise turns a mismatch into the Python error.
  ok_or_raise(fermion::same_modes(a, b));
}

// What the component copies and comparison need of the class.
struct CopyTraits {
  using Class = NormalFermionOperatorArrayClass;
  // Two arrays share a space when their registers compare equal with `eq`. The cmpnt_copy
  // templates call this before touching either array, and report a mismatch through
  // `different_spaces`.
  static bool same_space(const NormalCmpntList& a, const NormalCmpntList& b) {
    return a.modes().eq(b.modes());
  }
  static py::PyErr different_spaces() { return py_err_of(fermion::DifferentSpaces{}); }
};

// ---- setting whole components ---------------------------------------------------------
//
// Each setter builds the new component aside and checks all of it (the
// creation modes first) before component i changes: a failure leaves it as
// it was.

void cmpnt_clear(SelfMut self, std::int64_t i) { self->cmpnt_clear(at(i, self->len())); }

// `SetRow` is a member-function pointer of NormalCmpntList, so one body serves both the set and
// the bool-list setters.
template <class Modes, auto SetRow>
void cmpnt_set_rows(SelfMut self, std::int64_t i, Modes cre, Modes ann) {
  // The component index is resolved before any work, so a bad `i` is IndexError and nothing is
  // built.
  const std::size_t k = at(i, self->len());
  NormalCmpntList one(self->modes());
  one.resize(1);
  // The creation row is set before the annihilation row, so a bad creation argument is the error
  // reported when both are bad.
  ok_or_raise((one.*SetRow)(true, 0, std::move(cre)));
  ok_or_raise((one.*SetRow)(false, 0, std::move(ann)));
  // Reached only after both rows are accepted, this is the single step that changes component k.
  self->cmpnt_copy(k, one, 0);
}

void cmpnt_set_from_sets(SelfMut self, std::int64_t i, ModeSet cre, ModeSet ann) {
  // The Python set of modes is turned into an IndexSet before the shared setter sees it.
  cmpnt_set_rows<IndexSet, &NormalCmpntList::set_row_from_set>(std::move(self), i,
                                                               IndexSet(cre.items.begin(), cre.items.end()),
                                                               IndexSet(ann.items.begin(), ann.items.end()));
}

void cmpnt_set_from_lists(SelfMut self, std::int64_t i, std::vector<bool> cre, std::vector<bool> ann) {
  cmpnt_set_rows<std::vector<bool>, &NormalCmpntList::set_row_from_bools>(std::move(self), i, std::move(cre),
                                                                          std::move(ann));
}

// The string is read and judged before `i_cmpnt` is looked at.
void cmpnt_set_from_spring(SelfMut self, std::int64_t i_cmpnt, py::Ref<FermionSpringsClass> src,
                           std::int64_t i_src) {
  // The source index is resolved and the string read first. Then the string must order to one
  // component with sign +1 before the scratch component exists.
  const std::size_t s = at(i_src, src->n_string());
  fermion::LadderProduct ops;
  fermion::read_spring(*src, s, ops);
  NormalCmpntList one(self->modes());
  one.resize(1);
  fermion::LadderOrderer orderer;
  set_single_positive(orderer, ops, one, 0);
  // The target index is resolved only now. A string that fails the check therefore raises
  // ValueError even when `i_cmpnt` is also out of range.
  self->cmpnt_copy(at(i_cmpnt, self->len()), one, 0);
}

// ---- reading ----------------------------------------------------------------------------

std::vector<std::uint64_t> sorted(IndexSet modes) {
  // The order in which the IndexSet iterates is not relied on, and sorting hands Python ascending
  // mode lists.
  std::vector<std::uint64_t> out(modes.begin(), modes.end());
  std::sort(out.begin(), out.end());
  return out;
}

// The tuple is (creation modes, annihilation modes), each list ascending.
std::tuple<std::vector<std::uint64_t>, std::vector<std::uint64_t>> cmpnt_get_sets(Self self, std::int64_t i) {
  const std::size_t k = at(i, self->len());
  return {sorted(self->row_set_bits(true, k)), sorted(self->row_set_bits(false, k))};
}

template <bool IsCreation>
void cmpnt_set_op(SelfMut self, std::int64_t i_cmpnt, std::int64_t i_mode, bool value) {
  // The component index is checked before the mode index, and set_bit can still refuse the change
  // through ok_or_raise.
  const std::size_t k = at(i_cmpnt, self->len());
  const std::size_t m = at_mode(i_mode, *self);
  ok_or_raise(self->set_bit(IsCreation, k, m, value));
}

template <bool IsCreation>
bool cmpnt_get_op(Self self, std::int64_t i_cmpnt, std::int64_t i_mode) {
  const std::size_t k = at(i_cmpnt, self->len());
  // Same order of checks as the setter; get_bit's result is unwrapped or raised.
  const std::size_t m = at_mode(i_mode, *self);
  return ok_or_raise(self->get_bit(IsCreation, k, m));
}

std::string cmpnt_to_string(Self self, std::int64_t i) { return self->cmpnt_to_string(at(i, self->len())); }

std::uint64_t cmpnt_count_n_body(Self self, std::int64_t i) {
  return self->cmpnt_count_n_body(at(i, self->len()));
}

std::int64_t cmpnt_particle_number_change(Self self, std::int64_t i) {
  // The change is signed, so a component that removes particles gives a negative number.
  return self->cmpnt_particle_number_change(at(i, self->len()));
}

// ---- adjoints and products ----------------------------------------

py::New<SignVecClass> dagger_get_signs(SelfMut self) { return {SignVec(self->dagger_get_signs())}; }

// 2^k components for k free common modes; an expansion too large to hold
// raises MemoryError, k of 64 or more (no 64-bit count) OverflowError.
std::tuple<NewArray, py::New<SignVecClass>> cmpnt_mul(Self self, std::int64_t i_lhs, Other rhs,
                                                      std::int64_t i_rhs) {
  // The registers are compared before either index is resolved, so a register mismatch is
  // ValueError even when an index is also out of range.
  same_register(*self, *rhs);
  const std::size_t a = at(i_lhs, self->len());
  const std::size_t b = at(i_rhs, rhs->len());
  // Components a of self and b of rhs are multiplied into normal order. The result array lies on
  // the shared register, with one sign per component.
  fermion::NormalProduct p = ok_or_raise(fermion::normal_product(*self, a, *rhs, b));
  // The signs are wrapped in a SignVec and returned beside the new array, in step with its
  // components.
  return std::make_tuple(NewArray{std::move(p.cmpnts)}, py::New<SignVecClass>{SignVec(std::move(p.signs))});
}

}  // namespace

py::Members normal_cmpnt_members() {
  // The method table is built once. Its empty docstrings leave each Python method with its
  // signature alone.
  static PyMethodDef methods[] = {
      py::method<"cmpnt_clear($self, i)", "", &cmpnt_clear>(),
      py::method<"cmpnt_set_from_sets($self, i, cre, ann)", "", &cmpnt_set_from_sets>(),
      py::method<"cmpnt_set_from_lists($self, i, cre, ann)", "", &cmpnt_set_from_lists>(),
      py::method<"cmpnt_set_from_spring($self, i_cmpnt, src, i_src)", "", &cmpnt_set_from_spring>(),
      py::method<"cmpnt_get_sets($self, i)", "", &cmpnt_get_sets>(),
      py::method<"cmpnt_set_cre($self, i_cmpnt, i_mode, value)", "", &cmpnt_set_op<true>>(),
      py::method<"cmpnt_set_ann($self, i_cmpnt, i_mode, value)", "", &cmpnt_set_op<false>>(),
      py::method<"cmpnt_get_cre($self, i_cmpnt, i_mode)", "", &cmpnt_get_op<true>>(),
      py::method<"cmpnt_get_ann($self, i_cmpnt, i_mode)", "", &cmpnt_get_op<false>>(),
      py::method<"cmpnt_to_string($self, i)", "", &cmpnt_to_string>(),
      py::method<"cmpnt_count_n_body($self, i)", "", &cmpnt_count_n_body>(),
      py::method<"cmpnt_particle_number_change($self, i)", "", &cmpnt_particle_number_change>(),
      py::method<"dagger_get_signs($self)", "", &dagger_get_signs>(),
      py::method<"cmpnt_copy_internal($self, i_dst, i_src)", "",
                 &cmpnt_copy::cmpnt_copy_internal<CopyTraits>>(),
      py::method<"cmpnt_copy_external($self, i_dst, src, i_src)", "",
                 &cmpnt_copy::cmpnt_copy_external<CopyTraits>>(),
      py::method<"cmpnt_equal($self, i_lhs, rhs, i_rhs)", "", &cmpnt_copy::cmpnt_equal<CopyTraits>>(),
      py::method<"cmpnt_mul($self, i_lhs, rhs, i_rhs)", "", &cmpnt_mul>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

}  // namespace tolvane::binding
