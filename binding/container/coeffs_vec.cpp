// The four coefficient-vector classes. They are two twin families, the phase
// vectors (SignVec, ComplexSignVec) and the number vectors (RealVec,
// ComplexVec), generated from one set of templates over the core vectors; a
// `VecKind` specialisation says what differs between the members of a family.

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "binding/container/coeffs.hpp"
#include "binding/container/copy_methods.hpp"
#include "binding/numpy.hpp"
#include "binding/utils.hpp"

namespace tolvane::binding {

namespace {

[[noreturn]] void raise_no_memory() {
  PyErr_NoMemory();
  throw py::ErrorAlreadySet{};
}

// Whether `n_word` 64-bit words can be held by one std::vector at all; beyond
// that no allocation is tried.
bool words_fit(std::size_t n_word) { return n_word <= std::vector<std::uint64_t>().max_size(); }

template <class Cls>
struct VecKind;

// Elements cross as `Sign` objects; a new place holds +1.
template <>
struct VecKind<SignVecClass> {
  using Value = Sign;
  using Arg = py::Ref<SignClass>;
  static constexpr numpy::DType kDType = numpy::DType::Bool;

  static Value value(const Arg& a) { return *a; }
  static py::New<SignClass> to_py(Value v) { return {v}; }
  static Value from_array(bool b) { return Sign{b}; }
  static Value product(Value x, Value y) { return x * y; }
  static bool fits(std::size_t n) { return words_fit(words_for_bits(n)); }
  static void resize(SignVec& v, std::size_t n) { v.resize(n); }
};

// Elements cross as `ComplexSign` objects; only the code k & 3 is stored, and
// a new place holds +1.
template <>
struct VecKind<ComplexSignVecClass> {
  using Value = ComplexSign;
  using Arg = py::Ref<ComplexSignClass>;
  static constexpr numpy::DType kDType = numpy::DType::UInt8;

  static Value value(const Arg& a) { return *a; }
  static py::New<ComplexSignClass> to_py(Value v) { return {v}; }
  static Value from_array(std::uint8_t b) { return ComplexSign{static_cast<std::uint8_t>(b & 3)}; }
  // The whole byte of the factor counts; storing keeps (code + k) & 3.
  static Value product(Value x, Value y) { return x * y; }
  static bool fits(std::size_t n) { return n <= SIZE_MAX / 2 && words_fit(words_for_bits(2 * n)); }
  static void resize(ComplexSignVec& v, std::size_t n) { v.resize(n); }
};

// Elements cross as Python floats; a new place holds 1.0.
template <>
struct VecKind<RealVecClass> {
  using Value = double;
  using Arg = double;
  static constexpr numpy::DType kDType = numpy::DType::Float64;

  static Value value(Arg a) { return a; }
  static double to_py(Value v) { return v; }
  static Value from_array(double x) { return x; }
  static Value product(Value x, Value y) { return x * y; }
  static double magnitude(Value x) { return std::fabs(x); }
  static bool fits(std::size_t n) { return n <= std::vector<double>().max_size(); }
  static void resize(RealVec& v, std::size_t n) { v.values().resize(n, 1.0); }
};

// Elements cross as Python complex numbers; a new place holds 1 + 0i.
template <>
struct VecKind<ComplexVecClass> {
  using Value = Complex;
  using Arg = std::complex<double>;
  static constexpr numpy::DType kDType = numpy::DType::Complex128;

  static Value value(Arg a) { return Complex{a.real(), a.imag()}; }
  static std::complex<double> to_py(Value v) { return {v.re, v.im}; }
  static Value from_array(std::complex<double> z) { return Complex{z.real(), z.imag()}; }
  static Value product(Value x, Value y) { return x * y; }
  static double magnitude(Value x) { return std::hypot(x.re, x.im); }
  static bool fits(std::size_t n) { return n <= std::vector<Complex>().max_size(); }
  static void resize(ComplexVec& v, std::size_t n) { v.values().resize(n, Complex{1.0, 0.0}); }
};

template <class Cls>
using Vec = typename Cls::Payload;
template <class Cls>
using Arg = typename VecKind<Cls>::Arg;

// Sizes are refused as MemoryError before anything is allocated when they
// cannot be held at all; a failing allocation gives MemoryError too, and in
// both cases the vector is unchanged.
template <class Cls>
void require_fits(std::size_t n) {
  if (!VecKind<Cls>::fits(n)) raise_no_memory();
}

// A vector of n ones (+1 for the phase kinds).
template <class Cls>
Vec<Cls> ones(std::size_t n) {
  require_fits<Cls>(n);
  Vec<Cls> v;
  VecKind<Cls>::resize(v, n);
  return v;
}

template <class Cls>
std::size_t index_in(const Vec<Cls>& v, std::int64_t index) {
  return ok_or_raise(normalize_index(index, v.len()));
}

// ---- members shared by both families ------------------------------------------

template <class Cls>
Vec<Cls> construct(std::optional<std::uint64_t> n_element) {
  return ones<Cls>(n_element.value_or(0));
}

template <class Cls>
std::size_t length(py::Ref<Cls> self) {
  return self->len();
}

template <class Cls>
auto get_item(py::Ref<Cls> self, std::int64_t index) {
  return VecKind<Cls>::to_py(self->get(index_in<Cls>(*self, index)));
}

template <class Cls>
void set_item(py::RefMut<Cls> self, std::int64_t index, Arg<Cls> value) {
  const std::size_t i = index_in<Cls>(*self, index);
  self->set(i, VecKind<Cls>::value(value));
}

template <class Cls>
bool same_as(py::Ref<Cls> self, py::Ref<Cls> other) {
  return self.object() == other.object();
}

template <class Cls>
void imul_elem(py::RefMut<Cls> self, std::int64_t index, Arg<Cls> other) {
  const std::size_t i = index_in<Cls>(*self, index);
  self->set(i, VecKind<Cls>::product(self->get(i), VecKind<Cls>::value(other)));
}

template <class Cls>
void append(py::RefMut<Cls> self, Arg<Cls> value) {
  const std::size_t n = self->len();
  require_fits<Cls>(n + 1);
  VecKind<Cls>::resize(*self, n + 1);
  self->set(n, VecKind<Cls>::value(value));
}

// Appends elements 0 to m - 1 of `src` (which may be `dst` itself): the
// vector grows once, which is the only step that can fail, then the
// elements are copied in order.
template <class Cls>
void append_all(Vec<Cls>& dst, const Vec<Cls>& src, std::size_t m) {
  const std::size_t n = dst.len();
  require_fits<Cls>(n + m);
  VecKind<Cls>::resize(dst, n + m);
  for (std::size_t k = 0; k < m; ++k) dst.set(n + k, src.get(k));
}

template <class Cls>
void extend_external(py::RefMut<Cls> self, py::Ref<Cls> value) {
  append_all<Cls>(*self, *value, value->len());
}

template <class Cls>
void extend_internal(py::RefMut<Cls> self) {
  append_all<Cls>(*self, *self, self->len());
}

template <class Cls>
void resize(py::RefMut<Cls> self, std::uint64_t n) {
  require_fits<Cls>(n);
  VecKind<Cls>::resize(*self, n);
}

template <class Cls>
py::New<Cls> from_numpy(numpy::Array1D<VecKind<Cls>::kDType> source) {
  const std::size_t n = source.size();
  Vec<Cls> v = ones<Cls>(n);
  for (std::size_t i = 0; i < n; ++i) v.set(i, VecKind<Cls>::from_array(source[i]));
  return {std::move(v)};
}

template <class Cls>
py::New<Cls> parse(std::string source) {
  return {ok_or_raise(Vec<Cls>::parse(source))};
}

template <class Cls>
bool equal(const Vec<Cls>& a, const Vec<Cls>& b) {
  return a == b;
}

// The members every vector has, as a block that heads the body of each
// family's classes.
template <class Cls>
py::Members vec_members() {
  static PyMethodDef methods[] = {
      py::method<"same_as($self, other)", "Return whether the two instances are the same.", &same_as<Cls>>(),
      py::method<"imul_elem($self, index, other)", "Multiply in-place by `other` at `index`.",
                 &imul_elem<Cls>>(),
      py::method<"append($self, value)", "Append `value` to `self`.", &append<Cls>>(),
      py::method<"extend_external($self, value)",
                 "Extend `self` with `value` where `value` is different to `self`.", &extend_external<Cls>>(),
      py::method<"extend_internal($self)", "Extend `self` with `self`.", &extend_internal<Cls>>(),
      py::method<"resize($self, n)", "Set the number of elements.", &resize<Cls>>(),
      py::end_methods,
  };
  return {nullptr, methods};
}

// ---- phase vectors ----------------------------------------------------------------

template <class Cls>
std::string text(py::Ref<Cls> self) {
  return self->fmt();
}

template <class Cls>
const py::ClassBody& phase_vec_body() {
  static const PyType_Slot slots[] = {
      py::init<Cls, &construct<Cls>>(),
      py::getitem<&get_item<Cls>>(),
      py::len<&length<Cls>>(),
      py::setitem<&set_item<Cls>>(),
      py::richcompare<Cls, &equal<Cls>, py::Borrow::Shared, py::SameObject::Equal>(),
      py::str<&text<Cls>>(),
      py::repr<&text<Cls>>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<"from_phases(source)", "Get a new instance from a python array of phases.",
                 &from_numpy<Cls>>(),
      py::method<"parse(source)", "Try to read from a string", &parse<Cls>>(),
      py::end_methods,
  };
  static const py::ClassBody body =
      py::ClassBody(slots, methods).with(vec_members<Cls>()).with(copy_members<Cls>());
  return body;
}

// ---- number vectors -----------------------------------------------------------------

template <class Cls>
std::vector<decltype(VecKind<Cls>::to_py(std::declval<typename VecKind<Cls>::Value>()))> to_array(
    py::Ref<Cls> self) {
  std::vector<decltype(VecKind<Cls>::to_py(std::declval<typename VecKind<Cls>::Value>()))> out;
  out.reserve(self->len());
  for (const auto& x : self->values()) out.push_back(VecKind<Cls>::to_py(x));
  return out;
}

// A NaN magnitude is never greater than `atol`, so it counts as insignificant.
template <class Cls>
bool all_insignificant(py::Ref<Cls> self, double atol) {
  for (const auto& x : self->values())
    if (VecKind<Cls>::magnitude(x) > atol) return false;
  return true;
}

// Visits the selected places start + k step, k = 0 .. count - 1, in order.
template <class F>
void for_each_selected(const py::Slice& s, F&& f) {
  for (Py_ssize_t k = 0; k < s.count; ++k) f(static_cast<std::size_t>(s.start + k * s.step));
}

template <class Cls>
py::New<Cls> copy_slice(py::Ref<Cls> self, py::Slice slice) {
  slice.resolve(self->len());
  std::vector<typename VecKind<Cls>::Value> out;
  out.reserve(static_cast<std::size_t>(slice.count));
  for_each_selected(slice, [&](std::size_t i) { out.push_back(self->values()[i]); });
  return {Vec<Cls>(std::move(out))};
}

template <class Cls>
void fill_slice(py::RefMut<Cls> self, py::Slice slice, Arg<Cls> scalar) {
  slice.resolve(self->len());
  const auto x = VecKind<Cls>::value(scalar);
  for_each_selected(slice, [&](std::size_t i) { self->values()[i] = x; });
}

template <class Cls>
void scale_slice(py::RefMut<Cls> self, py::Slice slice, Arg<Cls> scalar) {
  slice.resolve(self->len());
  const auto x = VecKind<Cls>::value(scalar);
  for_each_selected(slice, [&](std::size_t i) { self->values()[i] = self->values()[i] * x; });
}

// The sum starts at -0.0, so an empty selection gives -0.0. The squared form
// squares the magnitude (for complex elements, the hypotenuse).
template <class Cls>
double norm_slice(py::Ref<Cls> self, py::Slice slice, bool squared) {
  slice.resolve(self->len());
  double sum = -0.0;
  for_each_selected(slice, [&](std::size_t i) {
    const double m = VecKind<Cls>::magnitude(self->values()[i]);
    sum += squared ? m * m : m;
  });
  return sum;
}

template <class Cls>
const py::ClassBody& number_vec_body() {
  static const PyType_Slot slots[] = {
      py::init<Cls, &construct<Cls>>(),
      py::getitem<&get_item<Cls>>(),
      py::len<&length<Cls>>(),
      py::setitem<&set_item<Cls>>(),
      py::richcompare<Cls, &equal<Cls>, py::Borrow::Shared, py::SameObject::Equal>(),
      py::end_slots,
  };
  static PyMethodDef methods[] = {
      py::method<"from_array(source)", "", &from_numpy<Cls>>(),
      py::method<"to_array($self)", "Get `self` as a Python list.", &to_array<Cls>>(),
      py::method<"all_insignificant($self, atol)",
                 "Determine whether this vector is nearly zero in all elements.", &all_insignificant<Cls>>(),
      py::method<"parse(source)", "Try to read from a string", &parse<Cls>>(),
      py::method<"copy_slice($self, slice)", "Copy a slice into an independent contiguous vector.",
                 &copy_slice<Cls>>(),
      py::method<"scale_slice($self, slice, scalar)", "Scale the selected coefficients in-place.",
                 &scale_slice<Cls>>(),
      py::method<"fill_slice($self, slice, scalar)", "Fill the selected coefficients in-place.",
                 &fill_slice<Cls>>(),
      py::method<"norm_slice($self, slice, squared)",
                 "Sum coefficient magnitudes or their squares over a slice.", &norm_slice<Cls>>(),
      py::end_methods,
  };
  static const py::ClassBody body = py::ClassBody(slots, methods).with(vec_members<Cls>());
  return body;
}

}  // namespace

const py::ClassBody& SignVecClass::body() { return phase_vec_body<SignVecClass>(); }
const py::ClassBody& ComplexSignVecClass::body() { return phase_vec_body<ComplexSignVecClass>(); }
const py::ClassBody& RealVecClass::body() { return number_vec_body<RealVecClass>(); }
const py::ClassBody& ComplexVecClass::body() { return number_vec_body<ComplexVecClass>(); }

}  // namespace tolvane::binding
