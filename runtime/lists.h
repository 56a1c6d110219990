// Lists of points and ints, the 3x3 transform matrix, the point list of a
// Python quadrilateral, and the cached read-only image view.
#pragma once

#include <climits>

#include "runtime.h"
#include "veltrane/basic_structures.h"

namespace vrt {

using veltrane::basic_structures::CPoint;

// Reads item i of a list that Python code run by the conversion may change:
// the size is checked before every read and the item is held while read.
class ListReader {
 public:
  explicit ListReader(PyObject* list) : list_(list), size_(PyList_GET_SIZE(list)) {}
  Py_ssize_t size() const { return size_; }
  // A new reference to item i, or null when the list no longer has its size.
  PyObject* take(Py_ssize_t i) const {
    if (PyList_GET_SIZE(list_) != size_ || i >= size_) return nullptr;
    return Py_NewRef(PyList_GET_ITEM(list_, i));
  }
  bool unchanged() const { return PyList_GET_SIZE(list_) == size_; }

 private:
  PyObject* list_;
  Py_ssize_t size_;
};

// A list of objects that carry proxies of `type` as a new array of copies
// of their values (free with delete[]), its length in *count; null (count 0)
// when the value is not a list, an item is None, carries no such proxy or a
// null one, or the list changes while it is read (finding an item's proxy
// may run Python code).  Sets no Python exception.  An empty list gives an
// empty array.
template <class T>
T* ListToValueArray(PyObject* object, TypeId type, int* count) {
  *count = 0;
  if (!PyList_Check(object)) return nullptr;
  ListReader list(object);
  if (list.size() > INT_MAX) return nullptr;
  T* values = new T[static_cast<std::size_t>(list.size())];
  bool ok = true;
  for (Py_ssize_t i = 0; ok && i < list.size(); ++i) {
    PyObject* item = list.take(i);
    ok = false;
    if (item && item != Py_None) {
      Unwrapped u = UnwrapPointer(item, Type(type), 0);
      if (u.status == kOk && u.pointer) {
        values[i] = *static_cast<const T*>(u.pointer);
        ok = true;
      }
      Py_XDECREF(u.holder);
    }
    Py_XDECREF(item);
  }
  if (!ok || !list.unchanged()) {
    delete[] values;
    return nullptr;
  }
  *count = static_cast<int>(list.size());
  return values;
}

// A list of point objects as a new CPoint array (free with FreePointArray).
// Sets no Python exception.
bool ListToPointArray(PyObject* object, CPoint** array, int* count);
void FreePointArray(CPoint* array);

// A list of 32-bit ints; *expected 0 takes the list's length and reports it.
// Free with delete[].  Sets no Python exception.
int* ListToIntArray(PyObject* object, int* expected);
PyObject* IntArrayToList(const int* array, int count);

// A list of exactly nine numbers, row after row (free with delete[]).
double* ListToMatrix9(PyObject* object);
PyObject* Matrix9ToList(const double* matrix);
// The same, failing with RuntimeError "Failed to create Python list" or
// "Failed to convert double to Python float" (the results' rotation matrix).
PyObject* RotationMatrixToList(const double* matrix);

// Copies the four points of `owner._point_list` into the quadrilateral's
// corners; anything else leaves them as they are.  Never raises.
template <class Quadrilateral>
void SyncPointList(PyObject* owner, Quadrilateral* quad) {
  PyObject* list = PyObject_GetAttrString(owner, "_point_list");
  if (!list) {
    PyErr_Clear();
    return;
  }
  CPoint* points = nullptr;
  int count = 0;
  if (ListToPointArray(list, &points, &count)) {
    if (count == 4) {
      for (int i = 0; i < 4; ++i) quad->points[i] = points[i];
    }
    FreePointArray(points);
  }
  Py_DECREF(list);
}

// The read-only view of an image that `owner` lends, made once and kept as
// `owner._image_data` while the owner lends the same image.
PyObject* CachedImageData(PyObject* owner, void* image);

}  // namespace vrt
