#pragma once

// Native classes: the instance layout (payload by value plus a borrow flag),
// the lazily built heap type of each class, borrows of instances and the
// creation of new instances.

#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "binding/py/base.hpp"
#include "binding/py/signature.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::py {

// One block of a class's members: slots, methods and getters in static
// storage, each list ending with its all-zero entry (or null). A class has its
// own block and may take further ones, method families written once for
// several classes (a function template over the class's traits returning the
// block, e.g. `copy_members<SignClass>()` in binding/container/copy_methods.hpp).
struct Members {
  const PyType_Slot* slots = nullptr;
  PyMethodDef* methods = nullptr;
  PyGetSetDef* getset = nullptr;
};

// Everything a class is built from: its own members, then the shared blocks
// in the order they were attached, joined once when the type is built. A
// slot, method or getter named by two blocks stops the build.
//
//   static const py::ClassBody body = py::ClassBody(slots, methods)
//                                         .with(vec_members<Cls>())
//                                         .with(copy_members<Cls>());
class ClassBody {
 public:
  // Sets class attributes once the type exists (e.g. enum members that are
  // instances of the class itself) through `set_class_attr`; throws on
  // failure.
  using InitType = void (*)(PyObject* type);

  ClassBody(const PyType_Slot* slots, PyMethodDef* methods = nullptr, PyGetSetDef* getset = nullptr,
            InitType init = nullptr)
      : blocks_{Members{slots, methods, getset}}, init_type_(init) {}

  // The body with one more block of members.
  ClassBody with(const Members& block) && {
    blocks_.push_back(block);
    return std::move(*this);
  }

  const std::vector<Members>& blocks() const noexcept { return blocks_; }
  InitType init_type() const noexcept { return init_type_; }

 private:
  std::vector<Members> blocks_;
  InitType init_type_;
};

enum class Subclass : bool { Refused = false, Allowed = true };

// The fixed description of a class. A class is declared as
//   struct MapClass : py::ClassInfo<"Map", "Map()", "A Map wrapper for Python.",
//                                   py::Subclass::Allowed, CmpntMap> {
//     static const py::ClassBody& body();
//   };
// An empty signature means the class has no constructor.
template <Str Name, Str Sig, Str Desc, Subclass Sub, class P>
struct ClassInfo {
  using Payload = P;
  static constexpr auto name = Name;
  static constexpr auto signature = Sig;
  static constexpr auto spec_name = concat<"builtins.", Name>();
  static constexpr bool subclassable = Sub == Subclass::Allowed;
  static constexpr const char* doc() { return DocString<Sig, Desc>::c_str(); }
};

// An instance: the object header, the borrow flag and the payload. The
// payload is constructed by the class's own `tp_new` and destroyed only if
// that construction finished.
template <class P>
struct Instance {
  static_assert(alignof(P) <= 16, "payload alignment beyond what the allocator gives");
  PyObject ob_base;
  // > 0: that many shared borrows; -1: one exclusive borrow.
  std::int64_t borrow;
  bool constructed;
  alignas(P) unsigned char storage[sizeof(P)];

  P& payload() noexcept { return *std::launder(reinterpret_cast<P*>(storage)); }
  static Instance* of(PyObject* o) noexcept { return reinterpret_cast<Instance*>(o); }
};

struct TypeDesc {
  const char* spec_name;
  const char* doc;
  int basicsize;
  bool subclassable;
  destructor dealloc;
  const ClassBody* body;
};

// Builds a heap type; null with a Python error naming the class on failure.
PyObject* build_type(const TypeDesc& desc) noexcept;
// Runs the class's `init_type`; false with a Python error naming the class.
bool init_type(const TypeDesc& desc, PyObject* type) noexcept;

// Sets a class attribute from a class's `init_type`. The classes are
// immutable like the built-in types, so Python's attribute assignment refuses
// them; only plain names (no "__" in front) may be set this way.
void set_class_attr(PyObject* type, const char* name, PyObject* value);

// Ends the call with the abort exception carrying the pending Python error's
// text (for failures that a method cannot report otherwise).
[[noreturn]] void abort_on_pending_error(const char* context);

template <class P>
void dealloc_instance(PyObject* self) noexcept {
  auto* inst = Instance<P>::of(self);
  if (inst->constructed) {
    inst->payload().~P();
    inst->constructed = false;
  }
  PyTypeObject* type = Py_TYPE(self);
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_fn(self);
  Py_DECREF(type);
}

// The process-wide type object of a class, built on first use. Null with a
// Python error set when it cannot be built.
template <class Cls>
PyTypeObject* type_object() noexcept {
  static PyObject* cached = nullptr;
  if (cached == nullptr) {
    using P = typename Cls::Payload;
    static const TypeDesc desc{
        Cls::spec_name.data, Cls::doc(),           static_cast<int>(sizeof(Instance<P>)),
        Cls::subclassable,   &dealloc_instance<P>, &Cls::body()};
    PyObject* built = build_type(desc);
    if (built == nullptr) return nullptr;
    // Building runs Python code; if another thread got there first, keep its type.
    if (cached != nullptr) {
      Py_DECREF(built);
    } else {
      // Published before the class attributes are set, which may be instances
      // of the class itself.
      cached = built;
      if (!init_type(desc, built)) {
        cached = nullptr;
        Py_DECREF(built);
        return nullptr;
      }
    }
  }
  return reinterpret_cast<PyTypeObject*>(cached);
}

// A class as a module lists it: its Python name, taken from the class's own
// declaration, and its type object (null for a name whose class is not
// built yet).
struct ModuleClass {
  const char* name;
  PyTypeObject* (*type)() noexcept;
};

template <class Cls>
constexpr ModuleClass module_class() noexcept {
  return {Cls::name.data, &type_object<Cls>};
}

// Allocates an instance of `type` (the class or a Python subclass of it)
// through the type's own allocator and moves the payload in.
template <class P>
Object alloc_instance(PyTypeObject* type, P&& value) {
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  Object obj = check(alloc(type, 0));
  auto* inst = Instance<std::decay_t<P>>::of(obj.get());
  inst->borrow = 0;
  inst->constructed = false;
  new (inst->storage) std::decay_t<P>(std::forward<P>(value));
  inst->constructed = true;
  return obj;
}

// A new object of the module's own class (never of a subclass) owning `value`.
template <class Cls>
Object make(typename Cls::Payload value) {
  PyTypeObject* type = type_object<Cls>();
  if (type == nullptr) abort_on_pending_error(Cls::spec_name.data);
  return alloc_instance(type, std::move(value));
}

// A result that becomes a new object of class `Cls`.
template <class Cls>
struct New {
  typename Cls::Payload value;
};

enum class Borrow { Shared, Exclusive };

bool try_acquire(std::int64_t& flag, Borrow mode) noexcept;
inline void release(std::int64_t& flag, Borrow mode) noexcept {
  if (mode == Borrow::Exclusive)
    flag = 0;
  else
    --flag;
}
[[noreturn]] void raise_borrow_conflict(Borrow mode);
[[noreturn]] void raise_wrong_class(PyObject* obj, const char* class_name);

// A borrow of an instance's payload for the length of a call: shared (`Ref`)
// or exclusive (`RefMut`). Taken when the argument is converted, released
// when the wrapper returns or unwinds.
template <class Cls, Borrow B>
class Borrowed {
 public:
  using Class = Cls;
  using Payload = typename Cls::Payload;
  using Access = std::conditional_t<B == Borrow::Exclusive, Payload&, const Payload&>;
  static constexpr Borrow mode = B;

  // Instance check and borrow; TypeError or RuntimeError on failure.
  static Borrowed from(PyObject* obj) {
    PyTypeObject* type = type_object<Cls>();
    if (type == nullptr) throw ErrorAlreadySet{};
    if (!PyObject_TypeCheck(obj, type)) raise_wrong_class(obj, Cls::name.data);
    auto* inst = Instance<Payload>::of(obj);
    tolvane::check(inst->constructed, "instance without a payload");
    if (!try_acquire(inst->borrow, B)) raise_borrow_conflict(B);
    return Borrowed(obj);
  }
  // As `from`, but nothing is raised (the slots that answer NotImplemented).
  static std::optional<Borrowed> try_from(PyObject* obj) noexcept {
    PyTypeObject* type = type_object<Cls>();
    if (type == nullptr) {
      PyErr_Clear();
      return std::nullopt;
    }
    if (!PyObject_TypeCheck(obj, type)) return std::nullopt;
    auto* inst = Instance<Payload>::of(obj);
    if (!inst->constructed || !try_acquire(inst->borrow, B)) return std::nullopt;
    return Borrowed(obj);
  }

  Borrowed(Borrowed&& o) noexcept : obj_(std::exchange(o.obj_, nullptr)) {}
  Borrowed& operator=(Borrowed&&) = delete;
  ~Borrowed() {
    if (obj_ != nullptr) release(Instance<Payload>::of(obj_)->borrow, B);
  }

  Access operator*() const noexcept { return Instance<Payload>::of(obj_)->payload(); }
  std::remove_reference_t<Access>* operator->() const noexcept { return &**this; }
  // The Python object (borrowed reference).
  PyObject* object() const noexcept { return obj_; }

 private:
  explicit Borrowed(PyObject* obj) noexcept : obj_(obj) {}
  PyObject* obj_;
};

template <class Cls>
using Ref = Borrowed<Cls, Borrow::Shared>;
template <class Cls>
using RefMut = Borrowed<Cls, Borrow::Exclusive>;

// An argument taken by value: borrowed shared just long enough to copy the
// payload.
template <class Cls>
struct Clone {
  typename Cls::Payload value;
};

}  // namespace tolvane::py
