// _tolvane_testing: a test-only extension that exercises the binding layer
// through small classes of its own, for layer features that no class of the
// module uses yet. It is built beside _tolvane but never installed.

#include <complex>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "binding/container/coeffs.hpp"
#include "binding/py/py.hpp"
#include "binding/qubit/pauli_springs.hpp"
#include "binding/testing/apply_hooks.hpp"
#include "binding/testing/error_hooks.hpp"
#include "binding/testing/mat_elem_hooks.hpp"
#include "binding/testing/numpy_hooks.hpp"
#include "binding/testing/ordering_hooks.hpp"
#include "binding/testing/sparse_hooks.hpp"
#include "binding/utils.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/text.hpp"

namespace tolvane::testing {

namespace {

using binding::ok_or_raise;
using py::Ref;
using py::RefMut;

// The payload of Cell: one signed 64-bit integer, zero unless set.
struct Cell {
  std::int64_t value = 0;
};

struct CellClass
    : py::ClassInfo<"Cell", "Cell(value)", "A cell holding one integer.", py::Subclass::Allowed, Cell> {
  static const py::ClassBody& body();
};

// Row's payload is the vector of integers itself.
struct RowClass : py::ClassInfo<"Row", "Row(n_element=0)", "A row of integers.", py::Subclass::Allowed,
                                std::vector<std::int64_t>> {
  static const py::ClassBody& body();
};

// The payload of Frozen: a small code, 0 or 1 for the two class attributes that frozen_attrs sets.
struct Frozen {
  std::uint8_t code = 0;
};

struct FrozenClass
    : py::ClassInfo<"Frozen", "", "Fixed values of a small enumeration.", py::Subclass::Refused, Frozen> {
  static const py::ClassBody& body();
};

// The container converters release each item as soon as it is read, so a
// borrow nested in a container, at any depth, must not compile.
static_assert(py::holds_borrow<std::vector<std::pair<std::int64_t, Ref<CellClass>>>>);
static_assert(py::holds_borrow<std::tuple<std::int64_t, std::optional<RefMut<CellClass>>>>);
static_assert(py::holds_borrow<py::SetOf<std::tuple<Ref<CellClass>>>>);
// A Clone copies its value out, so a pair holding one carries no borrow.
static_assert(!py::holds_borrow<std::vector<std::pair<std::int64_t, py::Clone<CellClass>>>>);

// ---- a method family shared through traits ------------------------------------------

// What the family needs of a class: the class, how much its payload holds,
// and which doc texts its methods carry (0 or 1: a set of texts; 2: none).
struct CellTally {
  using Class = CellClass;
  static constexpr std::size_t kDocSet = 0;
  // A negative value counts as nothing: value -5 gives 0, value 7 gives 7.
  static std::uint64_t count(const Cell& c) { return c.value < 0 ? 0 : static_cast<std::uint64_t>(c.value); }
};
struct RowTally {
  using Class = RowClass;
  // Set 2 gives Row's tally methods no doc texts.
  static constexpr std::size_t kDocSet = 2;
  // The number of elements, whatever their values.
  static std::uint64_t count(const std::vector<std::int64_t>& r) { return r.size(); }
};

template <class T>
std::uint64_t tally(Ref<typename T::Class> self) {
  // Dereferencing the shared borrow gives the payload that T::count reads.
  return T::count(*self);
}

template <class T>
bool tally_above(Ref<typename T::Class> self, std::uint64_t n) {
  // The comparison is strict: a Cell of 3 gives false for n = 3 and true for n = 2.
  return T::count(*self) > n;
}

// Written once, attached to each class in one line with its traits.
template <class T>
py::Members tally_members() {
  // Being static inside a template, the table exists once per traits type and is built on that
  // type's first call. pick_doc chooses the texts by T::kDocSet.
  static PyMethodDef methods[] = {
      py::method<"tally($self)", py::pick_doc<T::kDocSet, "How much the value holds.", "Its size.">(),
                 &tally<T>>(),
      py::method<"tally_above($self, n)", py::pick_doc<T::kDocSet, "Whether it holds more than `n`.">(),
                 &tally_above<T>>(),
      py::end_methods,
  };
  // A block of methods only, with no slots.
  return {nullptr, methods};
}

// A class whose own block and an attached block both give `tally`: its type
// cannot be built.
struct ClashClass : py::ClassInfo<"Clash", "", "Two blocks giving one method.", py::Subclass::Refused, Cell> {
  static const py::ClassBody& body();
};

const py::ClassBody& ClashClass::body() {
  // This block's own `tally` collides with the `tally` that tally_members<CellTally> attaches
  // below.
  static PyMethodDef methods[] = {
      py::method<"tally($self)", "", [](Ref<ClashClass>) { return std::uint64_t{0}; }>(),
      py::end_methods,
  };
  static const py::ClassBody body = py::ClassBody(nullptr, methods).with(tally_members<CellTally>());
  return body;
}

void build_clash() {
  // A null type object means the type could not be built. Throwing ErrorAlreadySet passes on the
  // Python error left by that attempt.
  if (py::type_object<ClashClass>() == nullptr) throw py::ErrorAlreadySet{};
}

// ---- Cell ---------------------------------------------------------------------

std::int64_t get(Ref<CellClass> self) { return self->value; }
// RefMut gives exclusive access to the payload, so writes go straight into the cell.
void set(RefMut<CellClass> self, std::int64_t value) { self->value = value; }
void add_from(RefMut<CellClass> self, Ref<CellClass> other) { self->value += other->value; }
// Both arguments are exclusive borrows; the two values trade places.
void swap_with(RefMut<CellClass> self, RefMut<CellClass> other) { std::swap(self->value, other->value); }
// Listed without $self, so it takes two cells and no instance.
std::int64_t sum_of(Ref<CellClass> a, Ref<CellClass> b) { return a->value + b->value; }
// Compares the Python objects' identity, not their values: two cells holding 5 give false unless
// they are one object.
bool same_as(Ref<CellClass> self, Ref<CellClass> other) { return self.object() == other.object(); }

// `offset` is keyword-only in the signature. Value 4 with factor 3 gives 12, or 14 with offset=2.
std::int64_t scaled(Ref<CellClass> self, std::int64_t factor, std::optional<std::int64_t> offset) {
  return self->value * factor + offset.value_or(0);
}

// Calls back into Python while self is held exclusively.
py::Object call_while_held(RefMut<CellClass> self, py::Any callback) {
  // The write happens under the exclusive borrow, before Python code runs.
  self->value += 1;
  // The callback's result is returned. If the callback returns null, py::check handles it instead
  // of returning a null object.
  return py::check(PyObject_CallNoArgs(callback.obj));
}

// The new Cell is built from a copy of this cell's payload, so it starts with the same value.
py::New<CellClass> copy(Ref<CellClass> self) { return {*self}; }

// `other` is copied by value under a shared borrow that ends before the body.
void add_copy(RefMut<CellClass> self, py::Clone<CellClass> other) { self->value += other.value.value; }

// Echoes one argument of each converted kind so that the converters can be checked from Python.
auto kinds(std::int64_t index, std::uint64_t count, bool flag, double real, std::complex<double> cplx,
           std::string text, std::optional<std::vector<std::int64_t>> indices,
           py::SetOf<std::int64_t> members) {
  // An omitted `indices` becomes an empty list in the result, with the flag after `text` set to
  // false.
  std::vector<std::int64_t> all = indices.value_or(std::vector<std::int64_t>{});
  // Only the size of the set comes back, not its items.
  return std::make_tuple(index, count, flag, real, cplx, std::move(text), indices.has_value(), std::move(all),
                         members.items.size());
}

// Returns both values exactly as the converters produced them into these narrow types.
std::tuple<std::uint8_t, std::int32_t> narrow(std::uint8_t byte, std::int32_t word) { return {byte, word}; }

// An index into a Row, normalised after the value is converted.
void put(RefMut<RowClass> row, std::int64_t index, std::int64_t value) {
  // Index -1 on a row of 3 gives position 2. An index outside [-3, 3) raises IndexError through
  // ok_or_raise.
  const std::size_t i = ok_or_raise(binding::normalize_index(index, row->size()));
  (*row)[i] = value;
}

std::vector<std::size_t> normalize_all(std::optional<std::vector<std::int64_t>> indices, std::uint64_t len) {
  // No list given means every position in order: len 3 gives [0, 1, 2].
  if (!indices) {
    std::vector<std::size_t> all(len);
    for (std::size_t i = 0; i < len; ++i) all[i] = i;
    return all;
  }
  // Each index is normalised in order, and the first failure raises.
  return ok_or_raise(binding::normalize_indices(*indices, len));
}

std::vector<std::pair<std::size_t, std::uint8_t>> normalize_pairs(
    std::vector<std::pair<std::int64_t, std::uint8_t>> pairs, std::uint64_t len) {
  // Only the indices are normalised; each flag comes back as it was given.
  return ok_or_raise(binding::normalize_index_flag_pairs(pairs, len));
}

// Each fail_ method raises through a different route, so that every error the layer translates can
// be reached from Python.
void fail_abort(std::string message) { abort_call(std::move(message)); }
void fail_alloc() { throw std::bad_alloc(); }
void fail_alloc_aborting() {
  // The bad_alloc is thrown inside aborting_on_alloc_failure, unlike fail_alloc, which throws it
  // bare.
  py::aborting_on_alloc_failure([] { throw std::bad_alloc(); });
}
void fail_length() { throw std::length_error("vector too long"); }
void fail_other() { throw std::runtime_error("unexpected"); }
void fail_index(std::uint64_t index, std::uint64_t len) {
  // An OutOfBounds error of the component kind, turned into a Python error by py_err_of.
  py::raise(binding::py_err_of(OutOfBounds{index, len, IndexKind::Cmpnt}));
}
void fail_parse(std::string message) { py::raise(binding::py_err_of(BadParse(std::move(message)))); }

std::vector<double> slice_of(py::Slice slice, std::uint64_t len) {
  // The slice is resolved against the length before it is read; start, step and count come back as
  // floats in that order.
  slice.resolve(len);
  return {static_cast<double>(slice.start), static_cast<double>(slice.step),
          static_cast<double>(slice.count)};
}

// Entries whose signature has no $self take no instance.
PyMethodDef cell_methods[] = {
    py::method<"get($self)", "Read the value.", &get>(),
    py::method<"set($self, value)", "Write the value.", &set>(),
    py::method<"add_from($self, other)", "Add another cell's value.", &add_from>(),
    py::method<"swap_with($self, other)", "Exchange values.", &swap_with>(),
    py::method<"same_as($self, other)", "", &same_as>(),
    py::method<"scaled($self, factor, *, offset=None)", "value * factor + offset", &scaled>(),
    py::method<"call_while_held($self, callback)", "", &call_while_held>(),
    py::method<"__copy__($self)", "Return shallow copy.", &copy>(),
    py::method<"add_copy($self, other)", "", &add_copy>(),
    py::method<"sum_of(a, b)", "", &sum_of>(),
    py::method<"kinds(index, count, flag, real, cplx, text, indices, members)", "", &kinds>(),
    py::method<"narrow(byte, word)", "", &narrow>(),
    py::method<"normalize_all(indices, len)", "", &normalize_all>(),
    py::method<"normalize_pairs(pairs, len)", "", &normalize_pairs>(),
    py::method<"fail_abort(message)", "", &fail_abort>(),
    py::method<"fail_alloc()", "", &fail_alloc>(),
    py::method<"fail_alloc_aborting()", "", &fail_alloc_aborting>(),
    py::method<"fail_length()", "", &fail_length>(),
    py::method<"fail_other()", "", &fail_other>(),
    py::method<"fail_index(index, len)", "", &fail_index>(),
    py::method<"fail_parse(message)", "", &fail_parse>(),
    py::method<"slice_of(slice, len)", "", &slice_of>(),
    py::method<"build_clash()", "", &build_clash>(),
    py::end_methods,
};

// The `value` property reuses the `get` method.
PyGetSetDef cell_getset[] = {
    py::getter<"value", &get, "The value.">(),
    py::end_getset,
};

// Equality by value, so two distinct cells holding 5 compare equal.
bool cell_eq(const Cell& a, const Cell& b) { return a.value == b.value; }
Cell cell_mul(const Cell& a, const Cell& b) { return Cell{a.value * b.value}; }
// Multiplies in place, keeping the left operand's object.
void cell_imul(Cell& a, const Cell& b) { a.value *= b.value; }
// The base is multiplied exp times, so any exp at or below 0 gives 1. The modulus is taken once at
// the end with C++ %: 3 ** 4 % 5 gives 81 % 5 = 1.
Cell cell_pow(const Cell& a, std::int32_t exp, std::optional<std::int32_t> mod) {
  std::int64_t r = 1;
  for (std::int32_t k = 0; k < exp; ++k) r *= a.value;
  return Cell{mod ? r % *mod : r};
}
// Serves as both str and repr: a value of 5 gives "Cell(5)".
std::string cell_str(Ref<CellClass> self) { return "Cell(" + std::to_string(self->value) + ")"; }

const py::ClassBody& CellClass::body() {
  // The constructor takes one integer. Multiplication builds a new Cell, while *= changes the left
  // one.
  static const PyType_Slot slots[] = {
      py::init<CellClass, [](std::int64_t value) { return Cell{value}; }>(),
      py::str<&cell_str>(),
      py::repr<&cell_str>(),
      py::richcompare<CellClass, &cell_eq, py::Borrow::Exclusive>(),
      py::binary<Py_nb_multiply, CellClass, &cell_mul>(),
      py::inplace<Py_nb_inplace_multiply, CellClass, &cell_imul>(),
      py::power<CellClass, &cell_pow>(),
      py::end_slots,
  };
  // Attaches the shared tally family with CellTally's texts to Cell's own methods and getters.
  static const py::ClassBody body =
      py::ClassBody(slots, cell_methods, cell_getset).with(tally_members<CellTally>());
  return body;
}

// ---- Row ------------------------------------------------------------------------

std::int64_t row_item(Ref<RowClass> row, std::int64_t index) {
  // Reads with the same index rule as put, so row[-1] is the last element.
  return (*row)[ok_or_raise(binding::normalize_index(index, row->size()))];
}

std::string row_str(Ref<RowClass> row) {
  // Elements joined by ", " in brackets: a row of 1, 2 and 3 gives "[1, 2, 3]".
  return "[" + join(*row, ", ", [](std::string& out, std::int64_t v) { out += std::to_string(v); }) + "]";
}

// Rows are equal when their vectors match element for element.
bool row_eq(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b) { return a == b; }

PyMethodDef row_methods[] = {
    py::method<"put($self, index, value)", "", &put>(),
    py::end_methods,
};

const py::ClassBody& RowClass::body() {
  static const PyType_Slot slots[] = {
      py::init<RowClass,
               [](std::optional<std::uint64_t> n) {
                 // Row() gives an empty row; Row(3) gives three zeros.
                 return std::vector<std::int64_t>(static_cast<std::size_t>(n.value_or(0)), 0);
               }>(),
      py::len<[](Ref<RowClass> row) { return row->size(); }>(),
      py::getitem<&row_item>(),
      py::setitem<[](RefMut<RowClass> row, std::int64_t index, std::int64_t value) {
        (*row)[ok_or_raise(binding::normalize_index(index, row->size()))] = value;
      }>(),
      py::str<&row_str>(),
      py::repr<&row_str>(),
      py::richcompare<RowClass, &row_eq, py::Borrow::Shared, py::SameObject::Equal>(),
      py::end_slots,
  };
  // Row gets the tally family with no doc texts.
  static const py::ClassBody body = py::ClassBody(slots, row_methods).with(tally_members<RowTally>());
  return body;
}

// ---- Frozen -----------------------------------------------------------------------

std::uint8_t frozen_code(Ref<FrozenClass> self) { return self->code; }

PyGetSetDef frozen_getset[] = {
    py::getter<"code", &frozen_code>(),
    py::end_getset,
};

// Runs with the built type and attaches one instance per code as a class attribute.
void frozen_attrs(PyObject* type) {
  const char* names[] = {"ZERO", "ONE"};
  for (std::uint8_t c = 0; c < 2; ++c) {
    // names[c] pairs code 0 with "ZERO" and code 1 with "ONE", matching the str slot.
    py::Object value = py::make<FrozenClass>(Frozen{c});
    py::set_class_attr(type, names[c], value.get());
  }
}

const py::ClassBody& FrozenClass::body() {
  static const PyType_Slot slots[] = {
      py::str<[](Ref<FrozenClass> self) { return std::string(self->code == 0 ? "ZERO" : "ONE"); }>(),
      py::end_slots,
  };
  // A str slot, no methods, the `code` getter, and frozen_attrs to add the two constants.
  static const py::ClassBody body{slots, nullptr, frozen_getset, &frozen_attrs};
  return body;
}

// ---- module ---------------------------------------------------------------------------

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_tolvane_testing",
    "Test-only classes of the binding layer.",
    -1,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Creates the module, then builds and adds each class in the order listed.
PyObject* init_module() {
  py::Object m = py::check(PyModule_Create(&module_def));
  const py::ModuleClass classes[] = {
      py::module_class<CellClass>(),
      py::module_class<RowClass>(),
      py::module_class<FrozenClass>(),
      // Never added to _tolvane; reachable here so that they can be tested.
      py::module_class<binding::UnityClass>(),
      py::module_class<binding::UnityVecClass>(),
      py::module_class<binding::ManyPartPauliSpringsClass>(),
      py::module_class<NumpyHooksClass>(),
      py::module_class<SparseHooksClass>(),
      py::module_class<ErrorHooksClass>(),
      py::module_class<MatElemHooksClass>(),
      py::module_class<ApplyHooksClass>(),
      py::module_class<OrderingHooksClass>(),
  };
  for (const auto& [name, type] : classes) {
    // Each entry's function builds the type. A null type or a failed add throws with the Python
    // error already set, and m still owns the module at that point.
    PyTypeObject* t = type();
    if (t == nullptr || PyModule_AddObjectRef(m.get(), name, reinterpret_cast<PyObject*>(t)) < 0)
      throw py::ErrorAlreadySet{};
  }
  // On success the module's reference passes to the caller.
  return m.release();
}

}  // namespace

}  // namespace tolvane::testing

PyMODINIT_FUNC PyInit__tolvane_testing(void) {
  // nullptr is the result the guard is given for when init_module throws.
  return tolvane::py::guard<PyObject*>(nullptr, [] { return tolvane::testing::init_module(); });
}
