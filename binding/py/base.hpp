#pragma once

// Owned references, pending Python errors and the guard that every entry point
// from the interpreter goes through.

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/utils/abort.hpp"

namespace tolvane::py {

// Thrown inside the binding once a Python exception is set; the guard turns it
// back into the interpreter's error return.
struct ErrorAlreadySet {};

// An owned (strong) reference.
class Object {
 public:
  Object() noexcept = default;
  static Object steal(PyObject* p) noexcept { return Object(p); }
  static Object borrow(PyObject* p) noexcept {
    Py_XINCREF(p);
    return Object(p);
  }
  Object(Object&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Object& operator=(Object&& o) noexcept {
    if (this != &o) {
      Py_XDECREF(p_);
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() { Py_XDECREF(p_); }

  PyObject* get() const noexcept { return p_; }
  PyObject* release() noexcept { return std::exchange(p_, nullptr); }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  explicit Object(PyObject* p) noexcept : p_(p) {}
  PyObject* p_ = nullptr;
};

// Takes a new reference returned by the C API: a null pointer means a Python
// error is set and is passed on.
inline Object check(PyObject* p) {
  if (p == nullptr) throw ErrorAlreadySet{};
  return Object::steal(p);
}

// A Python exception instance that has not been raised yet: what an error
// converter returns and a method raises.
class PyErr {
 public:
  // An instance of `type` with `message` as its one argument.
  PyErr(PyObject* type, std::string_view message);
  explicit PyErr(Object exception) noexcept : exc_(std::move(exception)) {}

  PyObject* exception() const noexcept { return exc_.get(); }
  // Sets the exception as the pending error of the interpreter.
  void restore() const noexcept;

 private:
  Object exc_;
};

[[noreturn]] void raise(const PyErr& err);
[[noreturn]] void raise(PyObject* type, std::string_view message);

// The type name of an object, for error texts.
std::string type_name(PyObject* obj);
// str(obj) as UTF-8; an object whose str fails gives a placeholder.
std::string str_of(PyObject* obj);

// The exception class of aborted calls: derived from BaseException so that
// `except Exception` does not swallow it, created on first use and never
// added to a module. Null with a Python error set if it cannot be created.
PyObject* abort_type() noexcept;

// Turns the exception in flight (called inside a catch block) into the pending
// Python error: a Python error already set stays, `Abort` and any other
// unexpected exception become the abort exception, allocation failures become
// MemoryError.
void set_error_from_current_exception() noexcept;

// Makes the calling thread's exception state exist, on every entry. The C++
// runtime keeps it in thread-local storage, which glibc allocates for a
// library loaded at run time only when a thread first reaches it, and ends
// the process when it cannot. The same holds for the thread's table of such
// blocks, which glibc enlarges at the thread's next access once libraries
// with thread-local storage have been loaded, in any thread that was readied
// before. Every throw reaches the state, and the core reports its ordinary
// errors as values, so a thread's first exception is often an allocation
// failure, when no memory is left: reaching it on entry, before the call has
// allocated anything, turns that into MemoryError.
//
// One case remains: a thread whose first call finds not even the few hundred
// bytes of its thread-local storage is ended by glibc.
//
// std::uncaught_exceptions reads the state in both C++ runtimes; it costs
// about 30 instructions a call. Skipping it for a thread readied before is
// not safe, since a library loaded since makes the next access allocate.
inline void ready_thread_for_exceptions() noexcept {
  const int n = std::uncaught_exceptions();
  // Declared pure, so a call whose result is unused would be dropped.
  asm volatile("" : : "r"(n));
}

// Runs `f`, turning everything it throws into a pending Python error and the
// result `fail`. Nothing unwinds past it into the interpreter.
template <class R, class F>
R guard(R fail, F&& f) noexcept {
  ready_thread_for_exceptions();
  try {
    return f();
  } catch (...) {
    set_error_from_current_exception();
    return fail;
  }
}

// For operations whose allocation failure aborts the call instead of raising
// MemoryError (the guard's default).
template <class F>
decltype(auto) aborting_on_alloc_failure(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    tolvane::abort_call("memory allocation failed");
  } catch (const std::length_error& e) {
    tolvane::abort_call(e.what());
  }
}

// `NotImplemented` and `None` as new references.
inline PyObject* not_implemented() noexcept { return Py_NewRef(Py_NotImplemented); }
inline PyObject* none() noexcept { return Py_NewRef(Py_None); }

}  // namespace tolvane::py
