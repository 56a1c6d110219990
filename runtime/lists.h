// Lists of points and ints, the 3x3 transform matrix, the point list of a
// Python quadrilateral, and the cached read-only image view.
#pragma once

#include "runtime.h"
#include "veltrane/basic_structures.h"

namespace vrt {

using veltrane::basic_structures::CPoint;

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
