#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/py/py.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::py {

// ---- errors -----------------------------------------------------------------

PyErr::PyErr(PyObject* type, std::string_view message) {
  Object text = check(PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size())));
  exc_ = check(PyObject_CallFunctionObjArgs(type, text.get(), nullptr));
}

void PyErr::restore() const noexcept {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc_.get())), exc_.get());
}

void raise(const PyErr& err) {
  err.restore();
  throw ErrorAlreadySet{};
}

void raise(PyObject* type, std::string_view message) {
  const std::string text(message);
  PyErr_SetString(type, text.c_str());
  throw ErrorAlreadySet{};
}

std::string type_name(PyObject* obj) {
  Object name = Object::steal(PyType_GetName(Py_TYPE(obj)));
  if (!name) {
    PyErr_Clear();
    return "?";
  }
  return str_of(name.get());
}

std::string str_of(PyObject* obj) {
  Object s = Object::steal(PyObject_Str(obj));
  Py_ssize_t n = 0;
  const char* data = s ? PyUnicode_AsUTF8AndSize(s.get(), &n) : nullptr;
  if (data == nullptr) {
    PyErr_Clear();
    return "<unprintable object>";
  }
  return std::string(data, static_cast<std::size_t>(n));
}

PyObject* abort_type() noexcept {
  // Created under the interpreter lock, which creation does not release.
  static PyObject* type = nullptr;
  if (type == nullptr) {
    type = PyErr_NewExceptionWithDoc("_tolvane.AbortError",
                                     "A call was aborted because an internal invariant was broken.",
                                     PyExc_BaseException, nullptr);
  }
  return type;
}

namespace {

constexpr const char* kDefaultAbortText = "The call was aborted.";

// The message is UTF-8 but may carry bytes of a file name that are not;
// those come back as the surrogates that file-system decoding gives them,
// so the message names the path as the caller wrote it.
void set_abort(const std::string& message) noexcept {
  PyObject* type = abort_type();
  if (type == nullptr) return;
  const std::string& text = message.empty() ? std::string(kDefaultAbortText) : message;
  PyObject* value =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (value == nullptr) return;
  PyErr_SetObject(type, value);
  Py_DECREF(value);
}

}  // namespace

void set_error_from_current_exception() noexcept {
  try {
    try {
      throw;
    } catch (const ErrorAlreadySet&) {
      if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "error return without exception set");
    } catch (const tolvane::Abort& e) {
      set_abort(e.message());
    } catch (const std::bad_alloc&) {
      PyErr_NoMemory();
    } catch (const std::length_error&) {
      PyErr_NoMemory();
    } catch (const std::exception& e) {
      set_abort(e.what());
    } catch (...) {
      set_abort(std::string());
    }
  } catch (...) {
    PyErr_NoMemory();
  }
}

void abort_on_pending_error(const char* context) {
  std::string text = context;
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  PyErr_Fetch(&type, &value, &trace);
  PyErr_NormalizeException(&type, &value, &trace);
  Object t = Object::steal(type), v = Object::steal(value), tb = Object::steal(trace);
  if (v) text += ": " + str_of(v.get());
  throw tolvane::Abort(std::move(text));
}

// ---- types --------------------------------------------------------------------

namespace {

// Sequence access through the mapping slots, so iteration and the sequence
// protocol use the same conversions and index normalisation.
PyObject* seq_item(PyObject* self, Py_ssize_t i) noexcept {
  auto get = reinterpret_cast<binaryfunc>(PyType_GetSlot(Py_TYPE(self), Py_mp_subscript));
  PyObject* key = PyLong_FromSsize_t(i);
  if (key == nullptr) return nullptr;
  PyObject* r = get(self, key);
  Py_DECREF(key);
  return r;
}

int seq_ass_item(PyObject* self, Py_ssize_t i, PyObject* value) noexcept {
  auto set = reinterpret_cast<objobjargproc>(PyType_GetSlot(Py_TYPE(self), Py_mp_ass_subscript));
  PyObject* key = PyLong_FromSsize_t(i);
  if (key == nullptr) return -1;
  const int r = set(self, key, value);
  Py_DECREF(key);
  return r;
}

// Replaces the pending error by RuntimeError naming the class, with the
// original as its cause.
void name_class_in_error(const char* spec_name) noexcept {
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  PyErr_Fetch(&type, &value, &trace);
  PyErr_NormalizeException(&type, &value, &trace);
  Object t = Object::steal(type), v = Object::steal(value), tb = Object::steal(trace);
  try {
    std::string text = std::string("Cannot build the type object of class ") + spec_name;
    if (v) text += ": " + str_of(v.get());
    PyErr err(PyExc_RuntimeError, text);
    if (v) PyException_SetCause(err.exception(), v.release());
    err.restore();
  } catch (...) {
    set_error_from_current_exception();
  }
}

}  // namespace

namespace {

// The members of all blocks of a class, in block order, each list closed by
// its zero entry. The type reads the method and getter tables for as long as
// it lives, so the tables of a built type are kept for the whole process.
struct Joined {
  std::vector<PyType_Slot> slots;
  std::vector<PyMethodDef> methods;
  std::vector<PyGetSetDef> getset;
};

[[noreturn]] void twice(const char* what, const std::string& name) {
  abort_call(std::string("two member blocks give the ") + what + " " + name);
}

std::unique_ptr<Joined> join(const ClassBody& body) {
  auto j = std::make_unique<Joined>();
  for (const Members& b : body.blocks()) {
    for (const PyType_Slot* s = b.slots; s != nullptr && s->slot != 0; ++s) {
      for (const PyType_Slot& seen : j->slots)
        if (seen.slot == s->slot) twice("slot", std::to_string(s->slot));
      j->slots.push_back(*s);
    }
    for (const PyMethodDef* m = b.methods; m != nullptr && m->ml_name != nullptr; ++m) {
      for (const PyMethodDef& seen : j->methods)
        if (std::strcmp(seen.ml_name, m->ml_name) == 0) twice("method", m->ml_name);
      j->methods.push_back(*m);
    }
    for (const PyGetSetDef* g = b.getset; g != nullptr && g->name != nullptr; ++g) {
      for (const PyGetSetDef& seen : j->getset)
        if (std::strcmp(seen.name, g->name) == 0) twice("attribute", g->name);
      j->getset.push_back(*g);
    }
  }
  return j;
}

// The joined tables of every type built so far.
std::vector<std::unique_ptr<Joined>>& kept_tables() {
  static auto* kept = new std::vector<std::unique_ptr<Joined>>();
  return *kept;
}

}  // namespace

PyObject* build_type(const TypeDesc& d) noexcept {
  try {
    std::unique_ptr<Joined> joined = join(*d.body);
    std::vector<PyType_Slot> slots;
    bool has_new = false, has_subscript = false, has_ass_subscript = false;
    bool has_sq_item = false, has_sq_ass_item = false;
    for (const PyType_Slot& s : joined->slots) {
      has_new |= s.slot == Py_tp_new;
      has_subscript |= s.slot == Py_mp_subscript;
      has_ass_subscript |= s.slot == Py_mp_ass_subscript;
      has_sq_item |= s.slot == Py_sq_item;
      has_sq_ass_item |= s.slot == Py_sq_ass_item;
      slots.push_back(s);
    }
    slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(d.dealloc)});
    slots.push_back({Py_tp_doc, const_cast<char*>(d.doc)});
    if (!joined->methods.empty()) {
      joined->methods.push_back({nullptr, nullptr, 0, nullptr});
      slots.push_back({Py_tp_methods, joined->methods.data()});
    }
    if (!joined->getset.empty()) {
      joined->getset.push_back({nullptr, nullptr, nullptr, nullptr, nullptr});
      slots.push_back({Py_tp_getset, joined->getset.data()});
    }
    if (has_subscript && !has_sq_item) slots.push_back({Py_sq_item, reinterpret_cast<void*>(&seq_item)});
    if (has_ass_subscript && !has_sq_ass_item)
      slots.push_back({Py_sq_ass_item, reinterpret_cast<void*>(&seq_ass_item)});
    slots.push_back({0, nullptr});

    // Immutable like the built-in types: Python code can neither replace a
    // method nor `__new__` (which would make instances without a payload).
    // Subclasses declared in Python stay mutable as usual.
    unsigned int flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;
    if (d.subclassable) flags |= Py_TPFLAGS_BASETYPE;
    if (!has_new) flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
    PyType_Spec spec{d.spec_name, d.basicsize, 0, flags, slots.data()};
    kept_tables().push_back(nullptr);  // room first, so that keeping cannot fail once the type exists
    PyObject* type = PyType_FromSpec(&spec);
    if (type == nullptr) {
      kept_tables().pop_back();
      name_class_in_error(d.spec_name);
    } else {
      kept_tables().back() = std::move(joined);
    }
    return type;
  } catch (...) {
    set_error_from_current_exception();
    name_class_in_error(d.spec_name);
    return nullptr;
  }
}

bool init_type(const TypeDesc& d, PyObject* type) noexcept {
  if (d.body->init_type() == nullptr) return true;
  try {
    d.body->init_type()(type);
    return true;
  } catch (...) {
    set_error_from_current_exception();
    name_class_in_error(d.spec_name);
    return false;
  }
}

void set_class_attr(PyObject* type, const char* name, PyObject* value) {
  tolvane::check(!(name[0] == '_' && name[1] == '_'), "class attribute with a special name");
  // The generic assignment writes into the class's dictionary without the
  // type's own check for immutable classes; the attribute cache learns of it
  // through PyType_Modified. A plain name updates no slot.
  Object key = check(PyUnicode_InternFromString(name));
  if (PyObject_GenericSetAttr(type, key.get(), value) < 0) throw ErrorAlreadySet{};
  PyType_Modified(reinterpret_cast<PyTypeObject*>(type));
}

// ---- borrows ------------------------------------------------------------------

bool try_acquire(std::int64_t& flag, Borrow mode) noexcept {
  if (mode == Borrow::Exclusive) {
    if (flag != 0) return false;
    flag = -1;
  } else {
    if (flag < 0) return false;
    ++flag;
  }
  return true;
}

void raise_borrow_conflict(Borrow mode) {
  raise(PyExc_RuntimeError, mode == Borrow::Exclusive ? "Already borrowed" : "Already mutably borrowed");
}

void raise_wrong_class(PyObject* obj, const char* class_name) {
  raise(PyExc_TypeError, "'" + type_name(obj) + "' object cannot be converted to '" + class_name + "'");
}

// ---- argument binding -----------------------------------------------------------

namespace {

const char* param_name(const ParamTable& t, std::size_t i) { return t.names + t.offsets[i]; }

void check_positional(const ParamTable& t, Py_ssize_t nargs, Py_ssize_t nkw) {
  if (t.n_param == 0 && nargs + nkw > 0)
    raise(PyExc_TypeError,
          std::string(t.fn_name) + "() takes no arguments (" + std::to_string(nargs + nkw) + " given)");
  if (static_cast<std::size_t>(nargs) > t.n_positional)
    raise(PyExc_TypeError, std::string(t.fn_name) + "() takes at most " + std::to_string(t.n_positional) +
                               " positional argument" + (t.n_positional == 1 ? "" : "s") + " (" +
                               std::to_string(nargs) + " given)");
}

void place_keyword(const ParamTable& t, PyObject* key, PyObject* value, PyObject** out) {
  if (!PyUnicode_Check(key)) raise(PyExc_TypeError, std::string(t.fn_name) + "() keywords must be strings");
  for (std::size_t i = 0; i < t.n_param; ++i) {
    if (PyUnicode_CompareWithASCIIString(key, param_name(t, i)) == 0) {
      if (out[i] != nullptr)
        raise(PyExc_TypeError,
              std::string(t.fn_name) + "() got multiple values for argument '" + param_name(t, i) + "'");
      out[i] = value;
      return;
    }
  }
  raise(PyExc_TypeError,
        std::string(t.fn_name) + "() got an unexpected keyword argument '" + str_of(key) + "'");
}

void check_complete(const ParamTable& t, PyObject** out) {
  for (std::size_t i = 0; i < t.n_param; ++i) {
    if (out[i] == nullptr && !t.has_default[i])
      raise(PyExc_TypeError, std::string(t.fn_name) + "() missing required argument '" + param_name(t, i) +
                                 "' (pos " + std::to_string(i + 1) + ")");
  }
}

}  // namespace

void bind_vector(const ParamTable& t, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                 PyObject** out) {
  const Py_ssize_t nkw = kwnames == nullptr ? 0 : PyTuple_Size(kwnames);
  check_positional(t, nargs, nkw);
  for (std::size_t i = 0; i < t.n_param; ++i) out[i] = nullptr;
  for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
  for (Py_ssize_t k = 0; k < nkw; ++k) place_keyword(t, PyTuple_GetItem(kwnames, k), args[nargs + k], out);
  check_complete(t, out);
}

void bind_tuple(const ParamTable& t, PyObject* args, PyObject* kwargs, PyObject** out) {
  const Py_ssize_t nargs = args == nullptr ? 0 : PyTuple_Size(args);
  const Py_ssize_t nkw = kwargs == nullptr ? 0 : PyDict_Size(kwargs);
  check_positional(t, nargs, nkw);
  for (std::size_t i = 0; i < t.n_param; ++i) out[i] = nullptr;
  for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = PyTuple_GetItem(args, i);
  if (nkw > 0) {
    Py_ssize_t pos = 0;
    PyObject *key = nullptr, *value = nullptr;
    while (PyDict_Next(kwargs, &pos, &key, &value)) place_keyword(t, key, value, out);
  }
  check_complete(t, out);
}

// ---- conversions ----------------------------------------------------------------

void rewrite_argument_error(const char* name) noexcept {
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  PyErr_Fetch(&type, &value, &trace);
  if (type != PyExc_TypeError) {
    PyErr_Restore(type, value, trace);
    return;
  }
  PyErr_NormalizeException(&type, &value, &trace);
  Object t = Object::steal(type), v = Object::steal(value), tb = Object::steal(trace);
  try {
    PyErr err(PyExc_TypeError, std::string("argument '") + name + "': " + (v ? str_of(v.get()) : ""));
    if (v) {
      if (PyObject* cause = PyException_GetCause(v.get())) PyException_SetCause(err.exception(), cause);
    }
    err.restore();
  } catch (...) {
    set_error_from_current_exception();
  }
}

std::int64_t to_i64(PyObject* obj) {
  const long long v = PyLong_AsLongLong(obj);
  if (v == -1 && PyErr_Occurred()) throw ErrorAlreadySet{};
  return v;
}

std::uint64_t to_u64(PyObject* obj) {
  Object index = check(PyNumber_Index(obj));
  const unsigned long long v = PyLong_AsUnsignedLongLong(index.get());
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw ErrorAlreadySet{};
  return v;
}

void raise_int_range(const char* c_type) {
  raise(PyExc_OverflowError, std::string("Python int out of range for the C ") + c_type + " integer type");
}

namespace {

// NumPy's boolean scalar type. Only the type that the imported numpy module
// itself exports counts (a look-up in sys.modules, so NumPy is never imported
// here): a class that merely calls itself numpy.bool_ must neither pass as a
// flag nor be remembered in place of the real type.
bool is_numpy_bool(PyObject* obj) {
  static PyObject* known = nullptr;
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(obj));
  if (known != nullptr) return type == known;
  Object name = Object::steal(PyUnicode_FromString("numpy"));
  Object numpy = name ? Object::steal(PyImport_GetModule(name.get())) : Object();
  Object real = numpy ? Object::steal(PyObject_GetAttrString(numpy.get(), "bool_")) : Object();
  if (!real) {
    PyErr_Clear();
    return false;
  }
  if (real.get() != type || !PyType_Check(real.get())) return false;
  known = real.release();
  return true;
}

}  // namespace

bool to_flag(PyObject* obj) {
  if (obj == Py_True) return true;
  if (obj == Py_False) return false;
  if (is_numpy_bool(obj)) {
    const int t = PyObject_IsTrue(obj);
    if (t < 0) throw ErrorAlreadySet{};
    return t != 0;
  }
  raise(PyExc_TypeError, "'" + type_name(obj) + "' object cannot be converted to 'bool'");
}

double From<double>::convert(PyObject* obj) {
  const double v = PyFloat_AsDouble(obj);
  if (v == -1.0 && PyErr_Occurred()) throw ErrorAlreadySet{};
  return v;
}

namespace {

// "__complex__", interned as the interpreter's attribute cache needs.
PyObject* complex_name() {
  static PyObject* name = nullptr;
  if (name == nullptr) name = check(PyUnicode_InternFromString("__complex__")).release();
  return name;
}

// Attribute `name` of class `cls` read through the descriptor that the
// `type` class itself holds for it (kept in `descr` once fetched), so that a
// metaclass cannot stand in for what it reads.
Object type_member(PyObject*& descr, const char* name, PyObject* cls) {
  if (descr == nullptr) {
    Object dict = check(PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyType_Type), "__dict__"));
    descr = check(PyMapping_GetItemString(dict.get(), name)).release();
  }
  auto get = reinterpret_cast<descrgetfunc>(PyType_GetSlot(Py_TYPE(descr), Py_tp_descr_get));
  tolvane::check(get != nullptr, "a member of type is no descriptor");
  return check(get(descr, cls, reinterpret_cast<PyObject*>(Py_TYPE(cls))));
}

// Whether the class of `obj` defines `name` somewhere along its method
// resolution order: where the interpreter looks for a special method, so an
// attribute of the instance or of the metaclass does not count.
bool class_defines(PyObject* obj, PyObject* name) {
  static PyObject* mro_descr = nullptr;
  static PyObject* dict_descr = nullptr;
  Object mro = type_member(mro_descr, "__mro__", reinterpret_cast<PyObject*>(Py_TYPE(obj)));
  const Py_ssize_t n = PyTuple_Size(mro.get());
  if (n < 0) throw ErrorAlreadySet{};
  for (Py_ssize_t i = 0; i < n; ++i) {
    Object dict = type_member(dict_descr, "__dict__", PyTuple_GetItem(mro.get(), i));
    const int found = PySequence_Contains(dict.get(), name);
    if (found < 0) throw ErrorAlreadySet{};
    if (found) return true;
  }
  return false;
}

// Whether `obj` is of a complex subclass that leaves `__complex__` as the
// complex type's own (NumPy's complex scalars are): its value is then its
// stored parts, read without a call. Only a class whose metaclass is `type`
// itself, so that the attribute read on the class is the one in its MRO.
bool plain_complex_subclass(PyObject* obj) {
  static PyObject* own = nullptr;
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(obj));
  if (!PyComplex_Check(obj) || Py_TYPE(type) != &PyType_Type) return false;
  if (own == nullptr)
    own = check(PyObject_GetAttr(reinterpret_cast<PyObject*>(&PyComplex_Type), complex_name())).release();
  Object method = check(PyObject_GetAttr(type, complex_name()));
  return method.get() == own;
}

std::complex<double> complex_parts(PyObject* c) {
  const double re = PyComplex_RealAsDouble(c);
  if (re == -1.0 && PyErr_Occurred()) throw ErrorAlreadySet{};
  const double im = PyComplex_ImagAsDouble(c);
  if (im == -1.0 && PyErr_Occurred()) throw ErrorAlreadySet{};
  return {re, im};
}

}  // namespace

// The value is what complex(obj) gives, except that a str is refused rather
// than parsed. The exact built-in numbers are read directly; anything else
// that complex() would take as a number goes through complex() itself, which
// looks `__complex__` up on the class as the interpreter does and otherwise
// falls back on `__float__` and `__index__`.
std::complex<double> From<std::complex<double>>::convert(PyObject* obj) {
  if (PyComplex_CheckExact(obj) || plain_complex_subclass(obj)) return complex_parts(obj);
  if (PyFloat_CheckExact(obj)) return {PyFloat_AsDouble(obj), 0.0};
  if (PyLong_CheckExact(obj)) {
    const double re = PyLong_AsDouble(obj);
    if (re == -1.0 && PyErr_Occurred()) throw ErrorAlreadySet{};
    return {re, 0.0};
  }
  PyTypeObject* type = Py_TYPE(obj);
  const bool number = !PyUnicode_Check(obj) &&
                      (PyComplex_Check(obj) || PyType_GetSlot(type, Py_nb_float) != nullptr ||
                       PyType_GetSlot(type, Py_nb_index) != nullptr || class_defines(obj, complex_name()));
  if (!number) raise(PyExc_TypeError, "must be complex number, not " + type_name(obj));
  Object converted =
      check(PyObject_CallFunctionObjArgs(reinterpret_cast<PyObject*>(&PyComplex_Type), obj, nullptr));
  return complex_parts(converted.get());
}

std::string From<std::string>::convert(PyObject* obj) {
  if (!PyUnicode_Check(obj))
    raise(PyExc_TypeError, "'" + type_name(obj) + "' object cannot be converted to 'str'");
  Py_ssize_t n = 0;
  const char* data = PyUnicode_AsUTF8AndSize(obj, &n);
  if (data == nullptr) throw ErrorAlreadySet{};
  return std::string(data, static_cast<std::size_t>(n));
}

Dict From<Dict>::convert(PyObject* obj) {
  if (!PyDict_Check(obj))
    raise(PyExc_TypeError, "'" + type_name(obj) + "' object cannot be converted to 'dict'");
  return Dict{obj};
}

FsPath From<FsPath>::convert(PyObject* obj) {
  if (!PyUnicode_Check(obj))
    raise(PyExc_TypeError, "'" + type_name(obj) + "' object cannot be converted to 'str'");
  Object encoded = check(PyUnicode_EncodeFSDefault(obj));
  char* data = nullptr;
  Py_ssize_t n = 0;
  if (PyBytes_AsStringAndSize(encoded.get(), &data, &n) < 0) throw ErrorAlreadySet{};
  const std::string_view bytes(data, static_cast<std::size_t>(n));
  if (bytes.find('\0') != std::string_view::npos) raise(PyExc_ValueError, "embedded null character in path");
  return FsPath{std::string(bytes)};
}

Slice From<Slice>::convert(PyObject* obj) {
  if (!PySlice_Check(obj))
    raise(PyExc_TypeError, "'" + type_name(obj) + "' object cannot be converted to 'slice'");
  return Slice{obj};
}

void Slice::resolve(std::size_t len) {
  if (len > static_cast<std::size_t>(PY_SSIZE_T_MAX))
    raise(PyExc_OverflowError, "length does not fit into an index-sized integer");
  Py_ssize_t stop = 0;
  if (PySlice_Unpack(obj, &start, &stop, &step) < 0) throw ErrorAlreadySet{};
  count = PySlice_AdjustIndices(static_cast<Py_ssize_t>(len), &start, &stop, step);
}

Py_ssize_t sequence_size(PyObject* obj) {
  if (PyUnicode_Check(obj) || !PySequence_Check(obj))
    raise(PyExc_TypeError, "'" + type_name(obj) + "' object cannot be converted to 'Sequence'");
  const Py_ssize_t n = PySequence_Size(obj);
  if (n < 0) throw ErrorAlreadySet{};
  return n;
}

void require_set(PyObject* obj) {
  if (!PyAnySet_Check(obj))
    raise(PyExc_TypeError, "'" + type_name(obj) + "' object cannot be converted to 'set'");
}

void require_sequence_of(PyObject* obj, Py_ssize_t n) {
  const Py_ssize_t m = sequence_size(obj);
  if (m != n)
    raise(PyExc_TypeError,
          "expected a sequence of " + std::to_string(n) + " items, got " + std::to_string(m) + " items");
}

void require_tuple_of(PyObject* obj, Py_ssize_t n) {
  if (!PyTuple_Check(obj))
    raise(PyExc_TypeError, "'" + type_name(obj) + "' object cannot be converted to 'tuple'");
  const Py_ssize_t m = PyTuple_Size(obj);
  if (m != n)
    raise(PyExc_ValueError,
          "expected a tuple of " + std::to_string(n) + " items, got " + std::to_string(m) + " items");
}

// ---- slots --------------------------------------------------------------------------

namespace detail {

PyObject* not_equal(PyObject* self, PyObject* other) {
  Object eq = check(PyObject_RichCompare(self, other, Py_EQ));
  const int t = PyObject_IsTrue(eq.get());
  if (t < 0) throw ErrorAlreadySet{};
  return Py_NewRef(t != 0 ? Py_False : Py_True);
}

void bad_compare_op(int op) { abort_call("unknown comparison operator " + std::to_string(op)); }

int raise_cannot_delete() noexcept {
  PyErr_SetString(PyExc_NotImplementedError, "can't delete item");
  return -1;
}

}  // namespace detail

}  // namespace tolvane::py
