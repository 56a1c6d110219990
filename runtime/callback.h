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

// Calls `object.name()` when the object has such an attribute; an exception
// is cleared.  Returns a new reference or null.  Needs the lock.
inline PyObject* CallMethodQuietly(PyObject* object, const char* name) {
  if (!object || !PyObject_HasAttrString(object, name)) {
    PyErr_Clear();
    return nullptr;
  }
  PyObject* result = PyObject_CallMethod(object, name, nullptr);
  if (!result) PyErr_Clear();
  return result;
}

}  // namespace vrt
