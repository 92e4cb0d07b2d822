#pragma once

// Method-table entries generated from plain C++ functions. A class file lists
// its members as
//   PyMethodDef kMethods[] = {
//       py::method<"resize($self, n)", "Set the number of elements.", &resize>(),
//       py::method<"parse(source)", "Try to read from a string", &parse>(),   // static
//       py::end_methods,
//   };
//   const PyType_Slot kSlots[] = {py::init<SignVecClass, &make>(), py::len<&len>(), py::end_slots};
// Each parameter's C++ type selects its conversion (convert.hpp); the first
// parameter of an instance method is `self` as `py::Ref<Cls>` (shared) or
// `py::RefMut<Cls>` (exclusive). Parameters with a default in the signature
// take `std::optional<T>`. Arguments are bound by position or keyword,
// `self` is borrowed, then each argument is converted (and borrowed) in
// signature order; the function runs after every conversion succeeded, so it
// normalises indices last. Borrows are released on every exit.
//
// Twins are one template instantiated per kind, never copied code:
//   template <class Vec> void scaled_iadd(py::RefMut<ArrayClass>, py::RefMut<Vec>, ...);
//   py::method<"scaled_iadd_real(...)", "...", &scaled_iadd<RealVecClass>>(),
//   py::method<"scaled_iadd_complex(...)", "...", &scaled_iadd<ComplexVecClass>>(),

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "binding/py/base.hpp"
#include "binding/py/convert.hpp"
#include "binding/py/instance.hpp"
#include "binding/py/signature.hpp"

namespace tolvane::py {

inline constexpr PyMethodDef end_methods{nullptr, nullptr, 0, nullptr};
inline constexpr PyGetSetDef end_getset{nullptr, nullptr, nullptr, nullptr, nullptr};
inline constexpr PyType_Slot end_slots{0, nullptr};

// Whether == answers True for an object and itself before the payloads are
// compared (richcompare below).
enum class SameObject : bool { Compared = false, Equal = true };

namespace detail {

template <class F>
struct FnTraits : FnTraits<decltype(&F::operator())> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<std::remove_cvref_t<A>...>;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (*)(A...)> {};

template <auto F>
using Traits = FnTraits<std::remove_cvref_t<decltype(F)>>;
template <auto F, std::size_t I>
using ArgT = std::tuple_element_t<I, typename Traits<F>::Args>;

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class Sig, class Args, std::size_t Offset, std::size_t... I>
constexpr bool defaults_are_optional(std::index_sequence<I...>) {
  return ((!Sig::has_default(I) || is_optional<std::tuple_element_t<Offset + I, Args>>) && ...);
}

// Converts the bound arguments in signature order; braced initialisation
// sequences the conversions left to right, and a failure destroys (releases)
// the ones already made.
template <class Sig, class Args, std::size_t Offset, std::size_t... I>
auto convert_params(PyObject* const* slots, std::index_sequence<I...>) {
  return std::tuple<std::tuple_element_t<Offset + I, Args>...>{
      convert_arg<std::tuple_element_t<Offset + I, Args>>(slots[I], Sig::name(I))...};
}

template <class R, class Fn>
PyObject* finish(Fn&& fn) {
  if constexpr (std::is_void_v<R>) {
    fn();
    return none();
  } else {
    return to_py(fn());
  }
}

template <Str S, auto F>
PyObject* call_bound(PyObject* self, PyObject* const* slots) {
  using Sig = Signature<S>;
  using Args = typename Traits<F>::Args;
  using R = typename Traits<F>::Ret;
  constexpr std::size_t off = Sig::has_self ? 1 : 0;
  static_assert(std::tuple_size_v<Args> == Sig::n_param + off,
                "the function's parameters do not match the text signature");
  static_assert(defaults_are_optional<Sig, Args, off>(std::make_index_sequence<Sig::n_param>{}),
                "a parameter with a default must be a std::optional");
  if constexpr (Sig::has_self) {
    auto s = From<std::tuple_element_t<0, Args>>::convert(self);
    auto args = convert_params<Sig, Args, 1>(slots, std::make_index_sequence<Sig::n_param>{});
    return finish<R>([&]() -> decltype(auto) {
      return std::apply([&](auto&... a) -> decltype(auto) { return F(std::move(s), std::move(a)...); }, args);
    });
  } else {
    auto args = convert_params<Sig, Args, 0>(slots, std::make_index_sequence<Sig::n_param>{});
    return finish<R>([&]() -> decltype(auto) {
      return std::apply([&](auto&... a) -> decltype(auto) { return F(std::move(a)...); }, args);
    });
  }
}

template <Str S, auto F>
PyObject* method_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
  return guard<PyObject*>(nullptr, [&]() -> PyObject* {
    PyObject* slots[Signature<S>::n_param + 1];
    bind_vector(Signature<S>::table, args, nargs, kwnames, slots);
    return call_bound<S, F>(self, slots);
  });
}

template <class Cls, auto F>
PyObject* new_entry(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
  return guard<PyObject*>(nullptr, [&]() -> PyObject* {
    using Sig = Signature<Cls::signature>;
    using Args = typename Traits<F>::Args;
    static_assert(std::tuple_size_v<Args> == Sig::n_param, "constructor does not match the class signature");
    static_assert(!Sig::has_self, "a constructor signature has no $self");
    static_assert(defaults_are_optional<Sig, Args, 0>(std::make_index_sequence<Sig::n_param>{}),
                  "a parameter with a default must be a std::optional");
    PyObject* slots[Sig::n_param + 1];
    bind_tuple(Sig::table, args, kwargs, slots);
    auto conv = convert_params<Sig, Args, 0>(slots, std::make_index_sequence<Sig::n_param>{});
    typename Cls::Payload payload =
        std::apply([&](auto&... a) -> decltype(auto) { return F(std::move(a)...); }, conv);
    return alloc_instance(type, std::move(payload)).release();
  });
}

template <auto F>
PyObject* getter_entry(PyObject* self, void*) noexcept {
  return guard<PyObject*>(nullptr, [&]() -> PyObject* {
    auto s = From<ArgT<F, 0>>::convert(self);
    return finish<typename Traits<F>::Ret>([&]() -> decltype(auto) { return F(std::move(s)); });
  });
}

template <auto F>
Py_ssize_t len_entry(PyObject* self) noexcept {
  return guard<Py_ssize_t>(-1, [&]() -> Py_ssize_t {
    auto s = From<ArgT<F, 0>>::convert(self);
    const auto n = F(std::move(s));
    if (static_cast<unsigned long long>(n) > static_cast<unsigned long long>(PY_SSIZE_T_MAX))
      raise(PyExc_OverflowError, "length does not fit into an index-sized integer");
    return static_cast<Py_ssize_t>(n);
  });
}

template <auto F, Str KeyName>
PyObject* getitem_entry(PyObject* self, PyObject* key) noexcept {
  return guard<PyObject*>(nullptr, [&]() -> PyObject* {
    auto s = From<ArgT<F, 0>>::convert(self);
    auto k = convert_arg<ArgT<F, 1>>(key, KeyName.data);
    return finish<typename Traits<F>::Ret>([&]() -> decltype(auto) { return F(std::move(s), std::move(k)); });
  });
}

int raise_cannot_delete() noexcept;

template <auto F, Str KeyName, Str ValueName>
int setitem_entry(PyObject* self, PyObject* key, PyObject* value) noexcept {
  if (value == nullptr) return raise_cannot_delete();
  return guard<int>(-1, [&]() -> int {
    auto s = From<ArgT<F, 0>>::convert(self);
    auto k = convert_arg<ArgT<F, 1>>(key, KeyName.data);
    auto v = convert_arg<ArgT<F, 2>>(value, ValueName.data);
    F(std::move(s), std::move(k), std::move(v));
    return 0;
  });
}

// A slot of `self` alone (str, repr, int): F(self) converted to Python.
template <auto F>
PyObject* str_entry(PyObject* self) noexcept {
  return guard<PyObject*>(nullptr, [&]() -> PyObject* {
    auto s = From<ArgT<F, 0>>::convert(self);
    return to_py(F(std::move(s)));
  });
}

PyObject* not_equal(PyObject* self, PyObject* other);
[[noreturn]] void bad_compare_op(int op);

template <class Cls, auto Eq, Borrow SelfMode, SameObject Same>
PyObject* richcompare_entry(PyObject* self, PyObject* other, int op) noexcept {
  return guard<PyObject*>(nullptr, [&]() -> PyObject* {
    switch (op) {
      case Py_EQ: {
        auto a = Borrowed<Cls, SelfMode>::try_from(self);
        if (!a) return not_implemented();
        if (Same == SameObject::Equal && self == other) return Py_NewRef(Py_True);
        auto b = Ref<Cls>::try_from(other);
        if (!b) return not_implemented();
        return to_py(static_cast<bool>(Eq(std::as_const(**a), **b)));
      }
      case Py_NE:
        return not_equal(self, other);
      case Py_LT:
      case Py_LE:
      case Py_GT:
      case Py_GE:
        return not_implemented();
      default:
        bad_compare_op(op);
    }
  });
}

template <class Cls, auto F>
PyObject* binary_entry(PyObject* lhs, PyObject* rhs) noexcept {
  return guard<PyObject*>(nullptr, [&]() -> PyObject* {
    auto a = Ref<Cls>::try_from(lhs);
    if (!a) return not_implemented();
    auto b = Ref<Cls>::try_from(rhs);
    if (!b) return not_implemented();
    using R = std::remove_cvref_t<decltype(F(**a, **b))>;
    if constexpr (std::is_same_v<R, typename Cls::Payload>)
      return make<Cls>(F(**a, **b)).release();
    else
      return to_py(F(**a, **b));
  });
}

template <class Cls, auto F>
PyObject* inplace_entry(PyObject* self, PyObject* rhs) noexcept {
  return guard<PyObject*>(nullptr, [&]() -> PyObject* {
    auto a = RefMut<Cls>::try_from(self);
    if (!a) return not_implemented();
    auto b = Ref<Cls>::try_from(rhs);
    if (!b) return not_implemented();
    F(**a, **b);
    return Py_NewRef(self);
  });
}

// The value of `obj` converted raw, or nullopt with the error dropped.
template <class T>
std::optional<T> try_convert(PyObject* obj) {
  try {
    return From<T>::convert(obj);
  } catch (const ErrorAlreadySet&) {
    PyErr_Clear();
    return std::nullopt;
  }
}

template <class Cls, auto F>
PyObject* power_entry(PyObject* base, PyObject* exp, PyObject* mod) noexcept {
  return guard<PyObject*>(nullptr, [&]() -> PyObject* {
    auto a = Ref<Cls>::try_from(base);
    if (!a) return not_implemented();
    auto e = try_convert<ArgT<F, 1>>(exp);
    if (!e) return not_implemented();
    auto m = try_convert<ArgT<F, 2>>(mod);
    if (!m) return not_implemented();
    using R = std::remove_cvref_t<decltype(F(**a, std::move(*e), std::move(*m)))>;
    if constexpr (std::is_same_v<R, typename Cls::Payload>)
      return make<Cls>(F(**a, std::move(*e), std::move(*m))).release();
    else
      return to_py(F(**a, std::move(*e), std::move(*m)));
  });
}

}  // namespace detail

// An instance method (signature starting with $self) or a static method.
template <Str S, Str Desc, auto F>
PyMethodDef method() {
  using Sig = Signature<S>;
  return PyMethodDef{Sig::fn_name(),
                     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&detail::method_entry<S, F>)),
                     METH_FASTCALL | METH_KEYWORDS | (Sig::has_self ? 0 : METH_STATIC),
                     DocString<S, Desc>::c_str()};
}

// The constructor: binds the arguments of the class signature, converts them
// and makes the payload with F before the instance is allocated.
template <class Cls, auto F>
PyType_Slot init() {
  return {Py_tp_new, reinterpret_cast<void*>(&detail::new_entry<Cls, F>)};
}

// A read-only attribute; F takes `self`.
template <Str Name, auto F, Str Doc = "">
PyGetSetDef getter() {
  return PyGetSetDef{Name.data, &detail::getter_entry<F>, nullptr, Doc.size() == 0 ? nullptr : Doc.data,
                     nullptr};
}

// len(); F(self) gives an unsigned count.
template <auto F>
PyType_Slot len() {
  return {Py_mp_length, reinterpret_cast<void*>(&detail::len_entry<F>)};
}

// obj[key] and obj[key] = value; F(self, key) and F(self, key, value). The
// type also gets the sequence item slots, so iteration runs over positions
// 0, 1, ... until IndexError. Deleting an item raises NotImplementedError.
template <auto F, Str KeyName = "index">
PyType_Slot getitem() {
  return {Py_mp_subscript, reinterpret_cast<void*>(&detail::getitem_entry<F, KeyName>)};
}
template <auto F, Str KeyName = "index", Str ValueName = "value">
PyType_Slot setitem() {
  return {Py_mp_ass_subscript, reinterpret_cast<void*>(&detail::setitem_entry<F, KeyName, ValueName>)};
}

// int(); F(self) gives the integer.
template <auto F>
PyType_Slot to_int() {
  return {Py_nb_int, reinterpret_cast<void*>(&detail::str_entry<F>)};
}

// str() and repr(); F(self) gives the text.
template <auto F>
PyType_Slot str() {
  return {Py_tp_str, reinterpret_cast<void*>(&detail::str_entry<F>)};
}
template <auto F>
PyType_Slot repr() {
  return {Py_tp_repr, reinterpret_cast<void*>(&detail::str_entry<F>)};
}

// == by Eq(payload, payload), != as the negation of Python's full ==, and
// NotImplemented for ordering and for operands of another class. With
// SameObject::Equal an object equals itself before Eq is asked.
template <class Cls, auto Eq, Borrow SelfMode = Borrow::Shared, SameObject Same = SameObject::Compared>
PyType_Slot richcompare() {
  return {Py_tp_richcompare, reinterpret_cast<void*>(&detail::richcompare_entry<Cls, Eq, SelfMode, Same>)};
}

// A two-operand number slot (e.g. Py_nb_multiply): both operands must be of
// class Cls, else NotImplemented. A payload result becomes a new object of Cls.
template <int Slot, class Cls, auto F>
PyType_Slot binary() {
  return {Slot, reinterpret_cast<void*>(&detail::binary_entry<Cls, F>)};
}
// An in-place number slot (e.g. Py_nb_inplace_multiply): F(self payload,
// other payload) updates self, which is returned; NotImplemented when either
// borrow or class check fails (so `a *= a` falls back to `a = a * a`).
template <int Slot, class Cls, auto F>
PyType_Slot inplace() {
  return {Slot, reinterpret_cast<void*>(&detail::inplace_entry<Cls, F>)};
}

// ** and three-argument pow: F(base payload, exponent, modulus), the modulus
// being None for `**` (so its type is a std::optional). A base of another
// class, or an exponent or modulus that does not convert, gives NotImplemented.
template <class Cls, auto F>
PyType_Slot power() {
  return {Py_nb_power, reinterpret_cast<void*>(&detail::power_entry<Cls, F>)};
}

}  // namespace tolvane::py
