// What the intermediate-result receivers of the core and router modules
// share: handing a result or unit, with its extra information, to a
// method of the Python object.
#pragma once

#include "runtime.h"
#include "veltrane/core.h"

namespace vrt {

// Whether the object has the method; a lookup error is cleared.  Needs the
// lock.
inline bool HasMethod(PyObject* object, const char* name) {
  if (PyObject_HasAttrString(object, name)) return true;
  PyErr_Clear();
  return false;
}

// Calls object.name(first, info) with `first` (a new reference, dropped
// here; null: nothing is called) and the extra information as a read-only
// view: the SDK lends it as const.  The result is dropped and an exception
// cleared.  Needs the lock.
inline void CallWithExtraInfo(PyObject* object, const char* name, PyObject* first,
                              const IntermediateResultExtraInfo* info) {
  PyObject* second = first ? WrapPointer(const_cast<IntermediateResultExtraInfo*>(info),
                                         TypeId::IntermediateResultExtraInfo, WRAP_READ_ONLY)
                           : nullptr;
  if (second) Py_XDECREF(PyObject_CallMethod(object, name, "OO", first, second));
  PyErr_Clear();
  Py_XDECREF(second);
  Py_XDECREF(first);
}

}  // namespace vrt
