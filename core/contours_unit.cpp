// The unit of the contours traced in an image, each with its entry of the
// contour tree.
#include "call.h"
#include "core_module.h"
#include "lists.h"
#include "veltrane/intermediate_results.h"

namespace vrt::core {

namespace {

using veltrane::basic_structures::CContour;
using veltrane::basic_structures::CVector4;
using veltrane::intermediate_results::CContoursUnit;

constexpr Param kUnit{TypeId::CContoursUnit, "veltrane::intermediate_results::CContoursUnit *"};
constexpr Param kConstUnit{TypeId::CContoursUnit, "veltrane::intermediate_results::CContoursUnit const *"};
constexpr const char kContoursText[] = "veltrane::basic_structures::CContour const *";
constexpr const char kVectorsText[] = "veltrane::basic_structures::CVector4 const *";

constexpr const char kSetOverloads[] =
    "Wrong number or type of arguments for overloaded function 'CContoursUnit_SetContours'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::intermediate_results::CContoursUnit::SetContours(int,veltrane::basic_structures::CContour const "
    "*,veltrane::basic_structures::CVector4 const *,double const [9])\n"
    "    veltrane::intermediate_results::CContoursUnit::SetContours(int,veltrane::basic_structures::CContour const "
    "*,veltrane::basic_structures::CVector4 const *)\n";

// The copies held by the first `count` items of a list made by
// CopiesToList, freed with the list.
template <class T>
void DropCopies(PyObject* list, int count) {
  if (!list) return;
  for (int i = 0; i < count; ++i) delete static_cast<T*>(TakeBackOwnership(PyList_GET_ITEM(list, i)));
  Py_DECREF(list);
}

// A new list of owned copies of the array's values, or null with the error
// (and no copy left behind).
template <class T>
PyObject* CopiesToList(const T* array, int count, TypeId type) {
  PyObject* list = PyList_New(count);
  for (int i = 0; list && i < count; ++i) {
    PyObject* copy = WrapNewCopy(new T(array[i]), type);
    if (!copy) {
      DropCopies<T>(list, i);
      return nullptr;
    }
    PyList_SET_ITEM(list, i, copy);
  }
  return list;
}

// (the SDK's int, copies of the contours, copies of their entries).  A
// count below 0, or arrays that are not there, read as no contours.
PyObject* CContoursUnit_GetContours(PyObject*, PyObject* args) {
  Call call(args, "CContoursUnit_GetContours", 1);
  const CContoursUnit* unit = call.self<CContoursUnit>(kConstUnit);
  if (!call) return nullptr;
  int count = 0;
  const CContour* contours = nullptr;
  const CVector4* vectors = nullptr;
  const int code = unit->GetContours(&count, &contours, &vectors);
  if (count < 0 || !contours || !vectors) count = 0;
  PyObject* number = PyLong_FromLong(code);
  PyObject* contourList = number ? CopiesToList(contours, count, TypeId::CContour) : nullptr;
  PyObject* vectorList = contourList ? CopiesToList(vectors, count, TypeId::CVector4) : nullptr;
  PyObject* result = vectorList ? PyTuple_New(3) : nullptr;
  if (!result) {
    Py_XDECREF(number);
    DropCopies<CContour>(contourList, count);
    DropCopies<CVector4>(vectorList, count);
    return nullptr;
  }
  PyTuple_SET_ITEM(result, 0, number);
  PyTuple_SET_ITEM(result, 1, contourList);
  PyTuple_SET_ITEM(result, 2, vectorList);
  return result;
}

template <class T>
void FreeValues(void* p) {
  delete[] static_cast<T*>(p);
}

// An array of copies of the list's values, freed when the call ends; a
// refused list is the argument's RuntimeError.
template <class T>
const T* ValueList(Call& call, int i, TypeId type, const char* text, int* count) {
  *count = 0;
  if (!call) return nullptr;
  T* values = ListToValueArray<T>(call.arg(i), type, count);
  if (!values) {
    call.fail(0, i, text);
    return nullptr;
  }
  call.keep(values, FreeValues<T>);
  return values;
}

// (unit, count, contours, entries, matrix): the count is not read, the
// lists give it; one entry per contour, else the entries are refused.
PyObject* CContoursUnit_SetContours(PyObject*, PyObject* args) {
  if (!OverloadArity(args, "CContoursUnit_SetContours", kSetOverloads, 5, false)) return nullptr;
  Call call(args, "CContoursUnit_SetContours", 5);
  CContoursUnit* unit = call.self<CContoursUnit>(kUnit);
  int contourCount = 0, vectorCount = 0;
  const CContour* contours = ValueList<CContour>(call, 3, TypeId::CContour, kContoursText, &contourCount);
  const CVector4* vectors = ValueList<CVector4>(call, 4, TypeId::CVector4, kVectorsText, &vectorCount);
  if (call && vectorCount != contourCount) call.fail(0, 4, kVectorsText);
  const double* matrix = call.Matrix9(5);
  if (!call) return nullptr;
  return ToPython(unit->SetContours(contourCount, contours, vectors, matrix));
}

}  // namespace

Methods ContoursUnitMethods() {
  return {
      {"CContoursUnit_GetContours", CContoursUnit_GetContours, METH_VARARGS, nullptr},
      {"CContoursUnit_SetContours", CContoursUnit_SetContours, METH_VARARGS, nullptr},
      VT_REGISTER_ENTRY(CContoursUnit, TypeId::CContoursUnit),
  };
}

}  // namespace vrt::core
