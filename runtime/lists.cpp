/*
 * Converts between Python lists and C arrays of points, ints and doubles, and keeps one image view
 * per owner object. The int and matrix readers check the list's type and length first, then read
 * item by item, freeing the array and returning null at the first item that does not convert. An
 * array that is returned belongs to the caller, who frees it with delete[]. The builders of lists
 * return a new reference, or null with a Python error set.
 */
#include "lists.h"

#include <climits>

namespace vrt {

namespace {

// Accepts int and its subclasses, so True reads as 1, while 2147483648 and the float 1.0 are
// refused. No Python error is left behind on refusal.
bool ReadInt(PyObject* item, int* value) {
  if (!PyLong_Check(item)) return false;
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(item, &overflow);
  if (overflow || v < INT_MIN || v > INT_MAX || (v == -1 && PyErr_Occurred())) {
    PyErr_Clear();
    return false;
  }
  *value = static_cast<int>(v);
  return true;
}

bool ReadDouble(PyObject* item, double* value) {
  if (PyFloat_Check(item)) {
    *value = PyFloat_AsDouble(item);
    return true;
  }
  if (PyLong_Check(item)) {
    *value = PyLong_AsDouble(item);
    // -1.0 is also a valid result, so only a pending error marks failure, as for an int too large
    // for a double.
    if (*value == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      return false;
    }
    return true;
  }
  return false;
}

// A new list of the array's values, or null with the interpreter's error.
template <class T, class Convert>
PyObject* ArrayToList(const T* array, Py_ssize_t count, Convert convert) {
  PyObject* list = PyList_New(count);
  if (!list) return nullptr;
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* value = convert(array[i]);
    if (!value) {
      Py_DECREF(list);
      return nullptr;
    }
    // The list takes over the reference to value, so it is not released here.
    PyList_SET_ITEM(list, i, value);
  }
  return list;
}

}  // namespace

bool ListToPointArray(PyObject* object, CPoint** array, int* count) {
  *array = ListToValueArray<CPoint>(object, TypeId::CPoint, count);
  return *array != nullptr;
}

void FreePointArray(CPoint* array) { delete[] array; }

// An *expected of 0 accepts a list of any length and receives that length: three ints set it to 3.
// An empty list then gives a non-null array of no elements, which still needs delete[].
int* ListToIntArray(PyObject* object, int* expected) {
  if (!PyList_Check(object)) return nullptr;
  ListReader list(object);
  if (list.size() > INT_MAX) return nullptr;
  if (*expected == 0) *expected = static_cast<int>(list.size());
  if (list.size() != *expected) return nullptr;
  int* values = new int[static_cast<std::size_t>(*expected)]();
  for (Py_ssize_t i = 0; i < list.size(); ++i) {
    // Reading an int runs no Python code, but the size is checked all the same.
    PyObject* item = list.take(i);
    const bool ok = item && ReadInt(item, &values[i]);
    Py_XDECREF(item);
    if (!ok) {
      delete[] values;
      return nullptr;
    }
  }
  return values;
}

PyObject* IntArrayToList(const int* array, int count) { return ArrayToList(array, count, PyLong_FromLong); }

double* ListToMatrix9(PyObject* object) {
  if (!PyList_Check(object) || PyList_GET_SIZE(object) != 9) return nullptr;
  ListReader list(object);
  double* matrix = new double[9];
  for (Py_ssize_t i = 0; i < 9; ++i) {
    PyObject* item = list.take(i);
    const bool ok = item && ReadDouble(item, &matrix[i]);
    Py_XDECREF(item);
    if (!ok) {
      delete[] matrix;
      return nullptr;
    }
  }
  return matrix;
}

PyObject* Matrix9ToList(const double* matrix) { return ArrayToList(matrix, 9, PyFloat_FromDouble); }

// Unlike Matrix9ToList, replaces the interpreter's error with a RuntimeError of fixed text.
PyObject* RotationMatrixToList(const double* matrix) {
  PyObject* list = PyList_New(9);
  if (!list) {
    PyErr_Clear();
    PyErr_SetString(PyExc_RuntimeError, "Failed to create Python list");
    return nullptr;
  }
  for (Py_ssize_t i = 0; i < 9; ++i) {
    PyObject* value = PyFloat_FromDouble(matrix[i]);
    if (!value) {
      Py_DECREF(list);
      PyErr_Clear();
      PyErr_SetString(PyExc_RuntimeError, "Failed to convert double to Python float");
      return nullptr;
    }
    PyList_SET_ITEM(list, i, value);
  }
  return list;
}

// Returns a new reference. A null image gives None and leaves the owner's _image_data as it was.
PyObject* CachedImageData(PyObject* owner, void* image) {
  if (!image) Py_RETURN_NONE;
  TypeRecord* imageType = Type(TypeId::CImageData);
  PyObject* cached = PyObject_GetAttrString(owner, "_image_data");
  if (!cached) {
    PyErr_Clear();
  } else if (cached != Py_None) {
    Unwrapped u = UnwrapPointer(cached, imageType, 0);
    Py_XDECREF(u.holder);
    // The cached view serves only while it wraps this same image; otherwise a new view replaces
    // it. Returning it hands over the reference obtained from the attribute lookup.
    if (u.status == kOk && u.pointer == image) return cached;
  }
  PyObject* view = WrapPointer(image, imageType, WRAP_READ_ONLY);
  // An owner that cannot keep the view (a bare proxy) still gets it.
  if (view && PyObject_SetAttrString(owner, "_image_data", view) < 0) PyErr_Clear();
  Py_XDECREF(cached);
  return view;
}

}  // namespace vrt
