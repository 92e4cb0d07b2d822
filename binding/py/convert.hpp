#pragma once

// Conversions between Python objects and C++ values. `From<T>::convert` is the
// raw form (used inside containers and by the rewriting form); `convert_arg`
// is the form for method arguments, which puts "argument 'NAME': " in front of
// a TypeError. `ToPy<T>::convert` builds results.

#include <algorithm>
#include <complex>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/py/base.hpp"
#include "binding/py/instance.hpp"

namespace tolvane::py {

template <class T>
struct From;

template <class T>
struct ToPy;

// Replaces a pending TypeError by "argument 'NAME': <text>", keeping the
// original's cause (not the original itself). Other errors stay unchanged.
void rewrite_argument_error(const char* name) noexcept;

template <class T>
T convert(PyObject* obj) {
  return From<T>::convert(obj);
}

template <class T>
T convert_arg(PyObject* obj, const char* name) {
  try {
    return From<T>::convert(obj);
  } catch (const ErrorAlreadySet&) {
    rewrite_argument_error(name);
    throw;
  }
}

// ---- scalars ---------------------------------------------------------------

std::int64_t to_i64(PyObject* obj);
std::uint64_t to_u64(PyObject* obj);
[[noreturn]] void raise_int_range(const char* c_type);

template <std::signed_integral T>
  requires(!std::same_as<T, bool>)
struct From<T> {
  static T convert(PyObject* obj) {
    const std::int64_t v = to_i64(obj);
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) raise_int_range("signed");
    return static_cast<T>(v);
  }
};

template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>)
struct From<T> {
  static T convert(PyObject* obj) {
    const std::uint64_t v = to_u64(obj);
    if (v > std::numeric_limits<T>::max()) raise_int_range("unsigned");
    return static_cast<T>(v);
  }
};

// A flag: True, False or NumPy's boolean scalar; integers are refused.
bool to_flag(PyObject* obj);
template <>
struct From<bool> {
  static bool convert(PyObject* obj) { return to_flag(obj); }
};

// Anything that Python converts to float.
template <>
struct From<double> {
  static double convert(PyObject* obj);
};

// A complex, an object with __complex__, or anything convertible to float.
template <>
struct From<std::complex<double>> {
  static std::complex<double> convert(PyObject* obj);
};

// A str or an instance of a str subclass.
template <>
struct From<std::string> {
  static std::string convert(PyObject* obj);
};

// Any object, as a borrowed reference.
struct Any {
  PyObject* obj;
};
template <>
struct From<Any> {
  static Any convert(PyObject* obj) noexcept { return Any{obj}; }
};

// A dict or an instance of a dict subclass, as a borrowed reference.
struct Dict {
  PyObject* obj;
};
template <>
struct From<Dict> {
  static Dict convert(PyObject* obj);
};

// A file-system path given as a str (or str subclass): its bytes in the
// file-system encoding. A NUL character is refused with ValueError, since the
// C library would stop at it and open another file.
struct FsPath {
  std::string bytes;
};
template <>
struct From<FsPath> {
  static FsPath convert(PyObject* obj);
};

// A Python slice object, resolved against a length when the method knows it.
struct Slice {
  PyObject* obj;
  Py_ssize_t start = 0, step = 1, count = 0;
  // Resolved exactly as Python resolves a slice of a sequence of `len`
  // elements; the interpreter's own errors (zero step, bad bounds) pass on.
  void resolve(std::size_t len);
};
template <>
struct From<Slice> {
  static Slice convert(PyObject* obj);
};

// ---- optional and containers ---------------------------------------------

// None or an absent argument (one with a default) gives nullopt.
template <class T>
struct From<std::optional<T>> {
  static std::optional<T> convert(PyObject* obj) {
    if (obj == nullptr || obj == Py_None) return std::nullopt;
    return From<T>::convert(obj);
  }
};

template <class T>
struct SetOf;

// Whether a value holds a borrow of an instance, at any depth. The container
// converters release each item as soon as it is read (a sequence may make its
// items on the fly), so a borrow inside one could outlive its object; take
// instances inside containers by `Clone`.
template <class T>
inline constexpr bool holds_borrow = false;
template <class Cls, Borrow B>
inline constexpr bool holds_borrow<Borrowed<Cls, B>> = true;
template <class T>
inline constexpr bool holds_borrow<std::optional<T>> = holds_borrow<T>;
template <class T>
inline constexpr bool holds_borrow<std::vector<T>> = holds_borrow<T>;
template <class T>
inline constexpr bool holds_borrow<SetOf<T>> = holds_borrow<T>;
template <class A, class B>
inline constexpr bool holds_borrow<std::pair<A, B>> = holds_borrow<A> || holds_borrow<B>;
template <class... T>
inline constexpr bool holds_borrow<std::tuple<T...>> = (holds_borrow<T> || ...);

// The items of a sequence that is not a str; elements in raw form.
Py_ssize_t sequence_size(PyObject* obj);

template <class T>
struct From<std::vector<T>> {
  static_assert(!holds_borrow<T>, "instances inside a container are taken by py::Clone");
  static std::vector<T> convert(PyObject* obj) {
    const Py_ssize_t n = sequence_size(obj);
    std::vector<T> out;
    // A sequence's length is only its claim: reserve no more than a bounded
    // amount ahead of the items actually read.
    out.reserve(static_cast<std::size_t>(std::min<Py_ssize_t>(n, Py_ssize_t{1} << 16)));
    for (Py_ssize_t i = 0; i < n; ++i) {
      Object item = check(PySequence_GetItem(obj, i));
      out.push_back(From<T>::convert(item.get()));
    }
    return out;
  }
};

// The members of a set or frozenset, in iteration order.
template <class T>
struct SetOf {
  std::vector<T> items;
};
void require_set(PyObject* obj);
template <class T>
struct From<SetOf<T>> {
  static_assert(!holds_borrow<T>, "instances inside a container are taken by py::Clone");
  static SetOf<T> convert(PyObject* obj) {
    require_set(obj);
    SetOf<T> out;
    Object it = check(PyObject_GetIter(obj));
    while (PyObject* raw = PyIter_Next(it.get())) {
      Object item = Object::steal(raw);
      out.items.push_back(From<T>::convert(item.get()));
    }
    if (PyErr_Occurred()) throw ErrorAlreadySet{};
    return out;
  }
};

// A sequence of exactly as many items as the tuple has.
void require_sequence_of(PyObject* obj, Py_ssize_t n);
template <class... T>
struct From<std::tuple<T...>> {
  static_assert(!(holds_borrow<T> || ...), "instances inside a container are taken by py::Clone");
  static std::tuple<T...> convert(PyObject* obj) {
    require_sequence_of(obj, sizeof...(T));
    return convert_items(obj, std::index_sequence_for<T...>{});
  }
  template <std::size_t... I>
  static std::tuple<T...> convert_items(PyObject* obj, std::index_sequence<I...>) {
    Object items[] = {check(PySequence_GetItem(obj, static_cast<Py_ssize_t>(I)))...};
    return std::tuple<T...>{From<T>::convert(items[I].get())...};
  }
};
// A tuple (or tuple subclass) of exactly as many items as `T` has, for the
// entries of a list of records such as (mode, is_creation): any other object
// is refused with TypeError, so that a list is not taken for an entry, and a
// tuple of another length with ValueError.
template <class... T>
struct TupleOf {
  std::tuple<T...> items;
};
void require_tuple_of(PyObject* obj, Py_ssize_t n);
template <class... T>
struct From<TupleOf<T...>> {
  static_assert(!(holds_borrow<T> || ...), "instances inside a container are taken by py::Clone");
  static TupleOf<T...> convert(PyObject* obj) {
    require_tuple_of(obj, sizeof...(T));
    // A tuple's items stay while it lives, and the caller holds it.
    return convert_items(obj, std::index_sequence_for<T...>{});
  }
  template <std::size_t... I>
  static TupleOf<T...> convert_items(PyObject* obj, std::index_sequence<I...>) {
    return {std::tuple<T...>{From<T>::convert(PyTuple_GetItem(obj, static_cast<Py_ssize_t>(I)))...}};
  }
};
template <class A, class B>
struct From<std::pair<A, B>> {
  static std::pair<A, B> convert(PyObject* obj) {
    auto [a, b] = From<std::tuple<A, B>>::convert(obj);
    return {std::move(a), std::move(b)};
  }
};

// ---- instances of the module's classes ------------------------------------

template <class Cls, Borrow B>
struct From<Borrowed<Cls, B>> {
  static Borrowed<Cls, B> convert(PyObject* obj) { return Borrowed<Cls, B>::from(obj); }
};

template <class Cls>
struct From<Clone<Cls>> {
  static Clone<Cls> convert(PyObject* obj) {
    auto r = Ref<Cls>::from(obj);
    return Clone<Cls>{*r};
  }
};

// ---- results ----------------------------------------------------------------

template <class T>
PyObject* to_py(T&& value) {
  return ToPy<std::decay_t<T>>::convert(std::forward<T>(value));
}

template <>
struct ToPy<bool> {
  static PyObject* convert(bool v) { return Py_NewRef(v ? Py_True : Py_False); }
};
template <std::signed_integral T>
  requires(!std::same_as<T, bool>)
struct ToPy<T> {
  static PyObject* convert(T v) { return check(PyLong_FromLongLong(v)).release(); }
};
template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>)
struct ToPy<T> {
  static PyObject* convert(T v) { return check(PyLong_FromUnsignedLongLong(v)).release(); }
};
template <>
struct ToPy<double> {
  static PyObject* convert(double v) { return check(PyFloat_FromDouble(v)).release(); }
};
template <>
struct ToPy<std::complex<double>> {
  static PyObject* convert(std::complex<double> v) {
    return check(PyComplex_FromDoubles(v.real(), v.imag())).release();
  }
};
template <>
struct ToPy<std::string> {
  static PyObject* convert(const std::string& v) {
    return check(PyUnicode_FromStringAndSize(v.data(), static_cast<Py_ssize_t>(v.size()))).release();
  }
};
template <>
struct ToPy<Object> {
  static PyObject* convert(Object v) {
    if (!v) throw ErrorAlreadySet{};
    return v.release();
  }
};
template <class Cls>
struct ToPy<New<Cls>> {
  static PyObject* convert(New<Cls> v) { return make<Cls>(std::move(v.value)).release(); }
};
template <class T>
struct ToPy<std::optional<T>> {
  static PyObject* convert(std::optional<T> v) { return v ? to_py(std::move(*v)) : none(); }
};
template <class T>
struct ToPy<std::vector<T>> {
  static PyObject* convert(std::vector<T> v) {
    Object list = check(PyList_New(static_cast<Py_ssize_t>(v.size())));
    for (std::size_t i = 0; i < v.size(); ++i) {
      PyObject* item = to_py(std::move(v[i]));
      PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);  // steals item
    }
    return list.release();
  }
};
// Flags packed by the standard library have no element to move out of.
template <>
struct ToPy<std::vector<bool>> {
  static PyObject* convert(const std::vector<bool>& v) {
    Object list = check(PyList_New(static_cast<Py_ssize_t>(v.size())));
    for (std::size_t i = 0; i < v.size(); ++i)
      PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), Py_NewRef(v[i] ? Py_True : Py_False));
    return list.release();
  }
};
// A new set of the values, as Python compares them.
template <class T>
struct ToPy<SetOf<T>> {
  static PyObject* convert(SetOf<T> v) {
    Object set = check(PySet_New(nullptr));
    for (T& item : v.items) {
      const Object member = Object::steal(to_py(std::move(item)));
      if (PySet_Add(set.get(), member.get()) < 0) throw ErrorAlreadySet{};
    }
    return set.release();
  }
};
template <class... T>
struct ToPy<std::tuple<T...>> {
  static PyObject* convert(std::tuple<T...> v) {
    return build(std::move(v), std::index_sequence_for<T...>{});
  }
  template <std::size_t... I>
  static PyObject* build(std::tuple<T...> v, std::index_sequence<I...>) {
    Object tuple = check(PyTuple_New(sizeof...(T)));
    // Items are built in order; the first failure leaves the rest unbuilt.
    (PyTuple_SetItem(tuple.get(), I, to_py(std::move(std::get<I>(v)))), ...);
    return tuple.release();
  }
};
template <class A, class B>
struct ToPy<std::pair<A, B>> {
  static PyObject* convert(std::pair<A, B> v) {
    return ToPy<std::tuple<A, B>>::convert(std::tuple<A, B>(std::move(v.first), std::move(v.second)));
  }
};

}  // namespace tolvane::py
