// What every callback class needs: the interpreter lock for the length of a
// slot, and calls of the Python object's methods that never raise.
#pragma once

#include "runtime.h"

namespace vrt {

// Holds the interpreter lock from construction to destruction, on any thread
// (re-entrant on a thread that holds it already).
class GilScope {
 public:
  GilScope() : state_(PyGILState_Ensure()) {}
  ~GilScope() { PyGILState_Release(state_); }
  GilScope(const GilScope&) = delete;
  GilScope& operator=(const GilScope&) = delete;

 private:
  PyGILState_STATE state_;
};

// Calls `object.name(...)` when the object has such an attribute, the
// arguments built from `format` as Py_BuildValue builds them (no format: no
// arguments); a missing method and an exception are cleared.  Returns a new
// reference or null.  Needs the lock.
template <class... A>
PyObject* CallMethodQuietly(PyObject* object, const char* name, const char* format = nullptr, A... args) {
  if (!object || !PyObject_HasAttrString(object, name)) {
    PyErr_Clear();
    return nullptr;
  }
  PyObject* result = PyObject_CallMethod(object, name, format, args...);
  if (!result) PyErr_Clear();
  return result;
}

// The same for a method whose result is of no use.
template <class... A>
void NotifyQuietly(PyObject* object, const char* name, const char* format = nullptr, A... args) {
  Py_XDECREF(CallMethodQuietly(object, name, format, args...));
}

}  // namespace vrt
