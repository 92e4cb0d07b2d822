#include "binding/fermion/general.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "binding/container/array_protocol.hpp"
#include "binding/container/array_traits.hpp"
#include "binding/container/cmpnt_selection.hpp"
#include "binding/container/coeffs.hpp"
#include "binding/container/map.hpp"
#include "binding/container/map_methods.hpp"
#include "binding/container/term_methods.hpp"
#include "binding/fermion/errors.hpp"
#include "binding/fermion/ladder_ops.hpp"
#include "binding/fermion/mode.hpp"
#include "binding/fermion/new_operator.hpp"
#include "binding/fermion/normal.hpp"
#include "binding/fermion/springs.hpp"
#include "binding/utils.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/fermion/operator/general/lincomb.hpp"
#include "core/fermion/operator/general/terms.hpp"

namespace tolvane::binding {

namespace {

using fermion::GeneralCmpntList;
using fermion::LadderOps;
using Cls = GeneralFermionOperatorArrayClass;
using Self = py::Ref<Cls>;
using SelfMut = py::RefMut<Cls>;
using NewArray = py::New<Cls>;

// Widening rewrites every stored component, so an array that grows often
// costs far more than one sized when it was made: the warning says so. A
// warnings filter that turns it into an exception makes that exception the
// caller's, before anything has changed.
void warn_widening(std::uint64_t from, std::uint64_t required) {
  const std::string n = std::to_string(required);
  const std::string text = "Increased max_string_len from " + std::to_string(from) + " to " + n +
                           " to fit a fermion string with " + n +
                           " operators. This may copy existing strings. If you know the longest string in "
                           "advance, set max_string_len when creating the object to avoid repeated resizing.";
  // Level 2: the warning names the line that called the method's caller.
  if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 2) < 0) throw py::ErrorAlreadySet{};
}

void reserve_string_length(GeneralCmpntList& list, std::uint64_t required, bool warn) {
  const std::uint64_t from = list.max_string_len();
  if (required <= from) return;
  if (warn) warn_widening(from, required);
  ok_or_raise(list.ensure_max_len(required));
}

// The common body of the setters and copies: the lists, then the index, then
// the room, each checked before component i changes.
void set_cmpnt_ops(GeneralCmpntList& list, std::int64_t i, const std::vector<std::uint64_t>& mode_inds,
                   const std::vector<bool>& adj) {
  if (mode_inds.size() != adj.size()) py::raise(PyExc_ValueError, "modes and adj must have the same length");
  ok_or_raise(fermion::check_ladder_modes(mode_inds, list.n_mode()));
  const std::size_t k = at(i, list.len());
  reserve_string_length(list, mode_inds.size(), true);
  ok_or_raise(list.set(k, mode_inds, adj));
}

// One component per string, in the order of its text, in storage sized to
// the longest string: the constructor never warns.
GeneralCmpntList construct(std::optional<py::Clone<ModesClass>> modes, std::optional<std::uint64_t> max_string_len,
                           std::optional<py::Ref<FermionSpringsClass>> springs) {
  static const fermion::FermionSprings kNone;
  const fermion::FermionSprings& s = springs ? **springs : kNone;
  std::uint64_t max_len = max_string_len.value_or(0);
  for (std::size_t j = 0; j < s.n_string(); ++j) max_len = std::max<std::uint64_t>(max_len, s.get(j).size());
  GeneralCmpntList list = ok_or_raise(GeneralCmpntList::make(max_len, modes_or_default(std::move(modes), s)));
  std::vector<std::size_t> mode_inds;
  std::vector<bool> adj;
  for (std::size_t j = 0; j < s.n_string(); ++j) {
    mode_inds.clear();
    adj.clear();
    s.cmpnt_unzip_into(j, mode_inds, adj);
    ok_or_raise(list.push(mode_inds, adj));
  }
  return list;
}

py::New<ModesClass> get_modes(Self self) { return {self->modes()}; }
std::uint64_t get_max_string_len(Self self) { return self->max_string_len(); }

void reserve(SelfMut self, std::uint64_t required, std::optional<bool> warn) {
  reserve_string_length(*self, required, warn.value_or(true));
}

void cmpnt_clear(SelfMut self, std::int64_t i) { set_cmpnt_ops(*self, i, {}, {}); }

void cmpnt_set_from_ops(SelfMut self, std::int64_t i, std::vector<std::uint64_t> mode_inds, std::vector<bool> adj) {
  set_cmpnt_ops(*self, i, mode_inds, adj);
}

void cmpnt_set_from_spring(SelfMut self, std::int64_t i_cmpnt, py::Ref<FermionSpringsClass> src,
                           std::int64_t i_src) {
  const std::size_t j = at(i_src, src->n_string());
  auto [mode_inds, adj] = src->cmpnt_unzip(j);
  set_cmpnt_ops(*self, i_cmpnt, mode_inds, adj);
}

std::tuple<std::vector<std::uint64_t>, std::vector<bool>> cmpnt_get_ops(Self self, std::int64_t i) {
  LadderOps ops = self->get(at(i, self->len()));
  return {std::move(ops.mode_inds), std::move(ops.adj)};
}

std::string cmpnt_to_string(Self self, std::int64_t i) { return self->cmpnt_to_string(at(i, self->len())); }

void cmpnt_copy_internal(SelfMut self, std::int64_t i_dst, std::int64_t i_src) {
  at(i_dst, self->len());
  const LadderOps ops = self->get(at(i_src, self->len()));
  set_cmpnt_ops(*self, i_dst, ops.mode_inds, ops.adj);
}

// The registers first, then the indices; a longer product widens `self`.
void cmpnt_copy_external(SelfMut self, std::int64_t i_dst, Self src, std::int64_t i_src) {
  ok_or_raise(fermion::same_modes(*self, *src));
  at(i_dst, self->len());
  const LadderOps ops = src->get(at(i_src, src->len()));
  set_cmpnt_ops(*self, i_dst, ops.mode_inds, ops.adj);
}

// The indices first; arrays on different registers hold no equal products.
bool cmpnt_equal(Self self, std::int64_t i_lhs, Self rhs, std::int64_t i_rhs) {
  const std::size_t i = at(i_lhs, self->len());
  const std::size_t j = at(i_rhs, rhs->len());
  return self->modes() == rhs->modes() && fermion::same_general_cmpnt(*self, i, *rhs, j);
}

// The product as given, in storage of exactly its length.
NewArray from_ladder_product(py::Clone<ModesClass> modes, fermion::LadderProduct ops) {
  GeneralCmpntList list = ok_or_raise(GeneralCmpntList::make(ops.size(), modes.value));
  ok_or_raise(list.push(ops));
  return {std::move(list)};
}

// Every lhs term times every rhs term, lhs outer, nothing merged.
template <class VecCls>
std::tuple<NewArray, py::New<VecCls>> lincomb_mul(Self lhs_impl, py::Ref<VecCls> lhs_coeffs, Self rhs_impl,
                                                  py::Ref<VecCls> rhs_coeffs) {
  using CV = typename VecCls::Payload;
  return new_operator<Cls, VecCls>(
      ok_or_raise(fermion::mul<CV>(fermion::GeneralLincomb<const CV>(*lhs_impl, *lhs_coeffs),
                                   fermion::GeneralLincomb<const CV>(*rhs_impl, *rhs_coeffs))));
}

// Each term rebuilt, operator by operator, as normal-ordered components;
// equal components summed, exact zeros removed. An expansion too large to
// hold raises MemoryError before it starts, one of 2^64 or more terms
// OverflowError.
template <class VecCls>
std::tuple<py::New<NormalFermionOperatorArrayClass>, py::New<VecCls>> lincomb_to_normal_order(
    Self cmpnts, py::Ref<VecCls> coeffs) {
  using CV = typename VecCls::Payload;
  return new_operator<NormalFermionOperatorArrayClass, VecCls>(
      ok_or_raise(fermion::to_normal_order<CV>(fermion::GeneralLincomb<const CV>(*cmpnts, *coeffs))));
}

}  // namespace

// What the shared method families need of the class: rows as wide as
// max_string_len makes them, so components are equal by their operators and
// found in the widths of the array searched, and an insertion may widen the
// array (with the growth warning) and so re-lay every component its map knew.
struct GeneralArrayTraits : RowArrayTraits<Cls, fermion::GeneralTermKind, fermion::DifferentSpaces,
                                           ArrayDocs::SignatureOnly> {
  static bool cmpnt_eq(const List& a, std::size_t i, const List& b, std::size_t j) {
    return fermion::same_general_cmpnt(a, i, b, j);
  }
  static bool eq(const List& a, const List& b) { return fermion::same_general_cmpnts(a, b); }
  static std::optional<std::size_t> find(const List& l, const CmpntMap& map, const List& other, std::size_t k) {
    return l.mapped_lookup(map, other, k);
  }
  static std::size_t insert(List& l, CmpntMap& map, const List& other, std::size_t k) {
    if (const std::optional<std::size_t> found = l.mapped_lookup(map, other, k)) return *found;
    const LadderOps ops = other.get(k);
    const std::size_t i = l.len();
    if (ops.mode_inds.size() > l.max_string_len()) {
      insert_widening(l, map, ops);
      return i;
    }
    ok_or_raise(l.push(ops.mode_inds, ops.adj));
    try {
      check(map.insert(fermion::general_cmpnt_hash(l.cmpnt_words(i)), i),
            "component map refused a new component: map not in step with its list");
    } catch (...) {
      l.resize(i);  // the component goes with its entry; shrinking allocates nothing
      throw;
    }
    return i;
  }
  // An insertion past max_string_len, all or nothing through
  // fermion::push_widening: memory that runs short at any step leaves the
  // array and its map as they were. When the rows gain words, every
  // component's words change and the map is filed again; the widened array
  // with the new component, and its map, are made beside the old pair, so at
  // its peak the insertion holds the old and the new array and map together
  // (2^20 products of 4 operators on 64 modes widened to 20: 64 MB above
  // what the array and map held). When the rows gain no words, nothing is
  // copied.
  static void insert_widening(List& l, CmpntMap& map, const LadderOps& ops) {
    warn_widening(l.max_string_len(), ops.mode_inds.size());
    ok_or_raise(fermion::push_widening(l, map, ops.mode_inds, ops.adj));
  }
  // The empty product, which never widens the array.
  static void append_clear(List& l) { ok_or_raise(l.push(std::vector<std::uint64_t>{}, std::vector<bool>{})); }
};

const py::ClassBody& GeneralFermionOperatorArrayClass::body() {
  static const PyType_Slot slots[] = {
      py::init<Cls, &construct>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<"_reserve_string_length($self, required, *, warn=True)",
                 "Reserve string storage; internal initial allocations can suppress growth warnings.", &reserve>(),
      py::method<"cmpnt_clear($self, i)", "", &cmpnt_clear>(),
      py::method<"cmpnt_set_from_ops($self, i, mode_inds, adj)", "", &cmpnt_set_from_ops>(),
      py::method<"cmpnt_set_from_spring($self, i_cmpnt, src, i_src)", "", &cmpnt_set_from_spring>(),
      py::method<"cmpnt_get_ops($self, i)", "", &cmpnt_get_ops>(),
      py::method<"cmpnt_to_string($self, i)", "", &cmpnt_to_string>(),
      py::method<"cmpnt_copy_internal($self, i_dst, i_src)", "", &cmpnt_copy_internal>(),
      py::method<"cmpnt_copy_external($self, i_dst, src, i_src)", "", &cmpnt_copy_external>(),
      py::method<"cmpnt_equal($self, i_lhs, rhs, i_rhs)", "", &cmpnt_equal>(),
      py::method<"from_ladder_product(modes, ops)", "", &from_ladder_product>(),
      py::method<"lincomb_mul_real(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)", "",
                 &lincomb_mul<RealVecClass>>(),
      py::method<"lincomb_mul_complex(lhs_impl, lhs_coeffs, rhs_impl, rhs_coeffs)", "",
                 &lincomb_mul<ComplexVecClass>>(),
      py::method<"lincomb_to_normal_order_real(cmpnts, coeffs)", "", &lincomb_to_normal_order<RealVecClass>>(),
      py::method<"lincomb_to_normal_order_complex(cmpnts, coeffs)", "",
                 &lincomb_to_normal_order<ComplexVecClass>>(),
      py::end_methods,
  };
  static PyGetSetDef getset[] = {
      py::getter<"modes", &get_modes>(),
      py::getter<"max_string_len", &get_max_string_len>(),
      py::end_getset,
  };
  static const py::ClassBody body = py::ClassBody(slots, methods, getset)
                                        .with(selection_members<GeneralArrayTraits>())
                                        .with(map_members<GeneralArrayTraits>())
                                        .with(protocol_members<GeneralArrayTraits>())
                                        .with(term_members<GeneralArrayTraits>());
  return body;
}

}  // namespace tolvane::binding
