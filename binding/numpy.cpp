#include "binding/numpy.hpp"

#include <cstdlib>
#include <string>

#include "core/utils/abort.hpp"

namespace tolvane::binding::numpy {

namespace {

// The entries of NumPy's C-API table that this module uses. Their positions
// have been fixed since NumPy 1.x and are unchanged in 2.x.
struct ArrayApi {
  PyTypeObject* array_type;  // [2]  numpy.ndarray
  PyTypeObject* descr_type;  // [3]  numpy.dtype
  // [45] a new reference to the descriptor of a built-in type number
  PyObject* (*descr_from_type)(int type_num);
  // [94] a new array; steals `descr`; with null `data` the array allocates and owns its memory
  PyObject* (*new_from_descr)(PyTypeObject* subtype, PyObject* descr, int nd, const Py_ssize_t* dims,
                              const Py_ssize_t* strides, void* data, int flags, PyObject* obj);
  // [182] whether two descriptors describe the same element type (byte order included)
  unsigned char (*equiv_types)(PyObject* a, PyObject* b);
  // [282] makes `base` own the array's memory; steals `base`
  int (*set_base_object)(PyObject* array, PyObject* base);
  // ndarray's own `dtype` attribute descriptor (kept for the process).
  PyObject* dtype_getter;
};

// NumPy's major version, read from numpy.__version__.
long numpy_major(PyObject* numpy) {
  py::Object version = py::check(PyObject_GetAttrString(numpy, "__version__"));
  py::Object parts = py::check(PyObject_CallMethod(version.get(), "split", "s", "."));
  py::Object first = py::check(PySequence_GetItem(parts.get(), 0));
  py::Object major = py::check(PyNumber_Long(first.get()));
  const long m = PyLong_AsLong(major.get());
  if (m == -1 && PyErr_Occurred()) throw py::ErrorAlreadySet{};
  return m;
}

ArrayApi load_api() {
  py::Object numpy = py::check(PyImport_ImportModule("numpy"));
  const char* multiarray = numpy_major(numpy.get()) >= 2 ? "numpy._core.multiarray" : "numpy.core.multiarray";
  py::Object module = py::check(PyImport_ImportModule(multiarray));
  py::Object capsule = py::check(PyObject_GetAttrString(module.get(), "_ARRAY_API"));
  if (!PyCapsule_IsValid(capsule.get(), PyCapsule_GetName(capsule.get())))
    py::raise(PyExc_ImportError, std::string(multiarray) + "._ARRAY_API is not a valid capsule");
  auto** table = static_cast<void**>(PyCapsule_GetPointer(capsule.get(), PyCapsule_GetName(capsule.get())));
  if (table == nullptr) throw py::ErrorAlreadySet{};

  ArrayApi api{};
  api.array_type = static_cast<PyTypeObject*>(table[2]);
  api.descr_type = static_cast<PyTypeObject*>(table[3]);
  api.descr_from_type = reinterpret_cast<decltype(api.descr_from_type)>(table[45]);
  api.new_from_descr = reinterpret_cast<decltype(api.new_from_descr)>(table[94]);
  api.equiv_types = reinterpret_cast<decltype(api.equiv_types)>(table[182]);
  api.set_base_object = reinterpret_cast<decltype(api.set_base_object)>(table[282]);

  // The table must be the one we expect: its array and dtype types are the
  // ones the Python module exports.
  py::Object ndarray = py::check(PyObject_GetAttrString(numpy.get(), "ndarray"));
  py::Object dtype = py::check(PyObject_GetAttrString(numpy.get(), "dtype"));
  if (ndarray.get() != reinterpret_cast<PyObject*>(api.array_type) ||
      dtype.get() != reinterpret_cast<PyObject*>(api.descr_type))
    py::raise(PyExc_ImportError, std::string("the C-API table of ") + multiarray + " has an unknown layout");
  api.dtype_getter = py::check(PyObject_GetAttrString(ndarray.get(), "dtype")).release();
  return api;
}

// The table, loaded on first use. Loading runs Python code, which may let
// another thread in to load it too; both read the same table, and the first
// one stored stays. NumPy is never unloaded, so the pointers stay valid.
const ArrayApi& api() {
  static ArrayApi loaded{};
  static bool ready = false;
  if (!ready) {
    ArrayApi fresh = load_api();
    if (!ready) {
      loaded = fresh;
      ready = true;
    }
  }
  return loaded;
}

[[noreturn]] void refuse(PyObject* obj, const char* what) {
  py::raise(PyExc_TypeError, "'" + py::type_name(obj) + "' object cannot be converted to '" + what + "'");
}

const char* dtype_text(DType d) {
  switch (d) {
    case DType::Bool:
      return "a one-dimensional numpy array of bool";
    case DType::UInt8:
      return "a one-dimensional numpy array of uint8";
    case DType::Int32:
      return "a one-dimensional numpy array of int32";
    case DType::Int64:
      return "a one-dimensional numpy array of int64";
    case DType::UInt64:
      return "a one-dimensional numpy array of uint64";
    case DType::Float64:
      return "a one-dimensional numpy array of float64";
    case DType::Complex128:
      return "a one-dimensional numpy array of complex128";
  }
  return "a numpy array";
}

std::size_t item_size(DType d) {
  switch (d) {
    case DType::Bool:
    case DType::UInt8:
      return 1;
    case DType::Int32:
      return 4;
    case DType::Int64:
    case DType::UInt64:
    case DType::Float64:
      return 8;
    case DType::Complex128:
      return 16;
  }
  return 0;
}

}  // namespace

PyTypeObject* array_type() { return api().array_type; }

BufferView::BufferView(PyObject* obj, int flags) {
  if (PyObject_GetBuffer(obj, &view_, flags) < 0) throw py::ErrorAlreadySet{};
  held_ = true;
}

BufferView::BufferView(BufferView&& o) noexcept : view_(o.view_), held_(std::exchange(o.held_, false)) {}

BufferView::~BufferView() {
  if (held_) PyBuffer_Release(&view_);
}

BufferView borrow_1d(PyObject* obj, DType dtype) {
  const ArrayApi& a = api();
  if (!PyObject_TypeCheck(obj, a.array_type)) refuse(obj, dtype_text(dtype));
  // Read through ndarray's own descriptor: a subclass may override `dtype` with
  // anything, but the buffer it exports is laid out by the real one.
  py::Object have = py::check(PyObject_CallMethod(a.dtype_getter, "__get__", "O", obj));
  if (!PyObject_TypeCheck(have.get(), a.descr_type)) refuse(obj, dtype_text(dtype));
  py::Object want = py::check(a.descr_from_type(static_cast<int>(dtype)));
  if (a.equiv_types(have.get(), want.get()) == 0) refuse(obj, dtype_text(dtype));

  BufferView view(obj, PyBUF_STRIDES);
  const Py_buffer& v = view.get();
  if (v.ndim != 1) refuse(obj, dtype_text(dtype));
  tolvane::check(v.itemsize == static_cast<Py_ssize_t>(item_size(dtype)) && v.shape != nullptr &&
                     v.strides != nullptr && v.shape[0] >= 0,
                 "a numpy array exported an unexpected buffer");
  return view;
}

py::Object new_array(DType dtype, std::span<const Py_ssize_t> shape) {
  const ArrayApi& a = api();
  tolvane::check(shape.size() <= 32, "too many array dimensions");
  for (const Py_ssize_t n : shape) tolvane::check(n >= 0, "negative array dimension");
  PyObject* descr = a.descr_from_type(static_cast<int>(dtype));
  if (descr == nullptr) throw py::ErrorAlreadySet{};
  // Null data: NumPy allocates the memory and the array owns it.
  return py::check(a.new_from_descr(a.array_type, descr, static_cast<int>(shape.size()), shape.data(),
                                    nullptr, nullptr, 0, nullptr));
}

namespace {

constexpr const char* kTakenMemory = "tolvane.taken_memory";

void free_taken(PyObject* capsule) { std::free(PyCapsule_GetPointer(capsule, kTakenMemory)); }

}  // namespace

py::Object array_taking(DType dtype, void* data, Py_ssize_t n) {
  tolvane::check(n >= 0, "negative array dimension");
  if (data == nullptr) {
    tolvane::check(n == 0, "array memory missing");
    const Py_ssize_t shape[1] = {0};
    return new_array(dtype, shape);
  }
  // The capsule owns the memory from here on, whatever fails next.
  PyObject* raw_capsule = PyCapsule_New(data, kTakenMemory, &free_taken);
  if (raw_capsule == nullptr) {
    std::free(data);
    throw py::ErrorAlreadySet{};
  }
  py::Object capsule = py::Object::steal(raw_capsule);
  const ArrayApi& a = api();
  PyObject* descr = a.descr_from_type(static_cast<int>(dtype));
  if (descr == nullptr) throw py::ErrorAlreadySet{};
  // C-contiguous, aligned (malloc's alignment serves every element type) and
  // writable, as an array NumPy allocates itself.
  constexpr int kCArray = 0x0001 | 0x0100 | 0x0400;
  const Py_ssize_t shape[1] = {n};
  py::Object arr = py::check(a.new_from_descr(a.array_type, descr, 1, shape, nullptr, data, kCArray, nullptr));
  if (a.set_base_object(arr.get(), capsule.release()) < 0) throw py::ErrorAlreadySet{};
  return arr;
}

BufferView writable(PyObject* array) { return BufferView(array, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS); }

}  // namespace tolvane::binding::numpy
