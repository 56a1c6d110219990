// Contours (runs of points that the SDK owns) and four-integer vectors.
#include "call.h"
#include "core_module.h"
#include "lists.h"
#include "veltrane/basic_structures.h"

namespace vrt::core {

namespace {

using veltrane::basic_structures::CContour;
using veltrane::basic_structures::CPoint;
using veltrane::basic_structures::CVector4;

// kContour and kConstContour carry the same type id and differ only in the type text, so a method
// that only reads the contour can give the const spelling without changing which type it asks for.
constexpr Param kContour{TypeId::CContour, "veltrane::basic_structures::CContour *"};
constexpr Param kConstContour{TypeId::CContour, "veltrane::basic_structures::CContour const *"};
constexpr Param kVector{TypeId::CVector4, "veltrane::basic_structures::CVector4 *"};
constexpr Param kVectorRef{TypeId::CVector4, "veltrane::basic_structures::CVector4 const &"};

// The one function the SDK gets to free a contour's points: they were made by
// the list conversion.
void FreeContourPoints(const CPoint* points) { FreePointArray(const_cast<CPoint*>(points)); }

// Call is built with an expected count of zero and tested before the allocation, so a call with
// wrong arguments creates no CContour.
PyObject* NewContour(PyObject*, PyObject* args) {
  Call call(args, "new_CContour", 0);
  if (!call) return nullptr;
  return NewObject(new CContour(), TypeId::CContour);
}

const Form kNewContourForms[] = {{NewContour, 0, {}}};

// Lists the same constructors as kNewContourForms; a form added there needs its prototype here as
// well.
constexpr const char kNewContourOverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_CContour'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::CContour::CContour()\n";

// Replaces the contour's points from one Python list. Argument 1 is the contour and argument 2 the
// list, from which both the count and the array are taken, so the two cannot disagree.
PyObject* CContour_SetPoints(PyObject*, PyObject* args) {
  Call call(args, "CContour_SetPoints", 2);
  CContour* contour = call.self<CContour>(kContour);
  if (!call) return nullptr;
  CPoint* points = nullptr;
  int count = 0;
  if (!ListToPointArray(call.arg(2), &points, &count)) {
    // The list gives the count and the points: the points are argument 3.
    call.fail(0, 3, "veltrane::basic_structures::CPoint const *");
    return nullptr;
  }
  // The array goes to the contour together with the function that frees it, so it must not be
  // freed here.
  contour->SetPoints(count, points, FreeContourPoints);
  return NoneResult();
}

PyObject* CContour_GetPointsCount(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CContour_GetPointsCount");
  const CContour* contour = call.self<CContour>(kConstContour);
  if (!call) return nullptr;
  return ToPython(contour->GetPointsCount());
}

// Builds a list with one CPoint object per point. Each is made from the address of an element in
// the contour's own array; no point is copied here.
PyObject* CContour_GetPoints(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CContour_GetPoints");
  const CContour* contour = call.self<CContour>(kConstContour);
  if (!call) return nullptr;
  const CPoint* points = contour->GetPoints();
  // A null array counts as zero points whatever the contour reports, so the result is then an
  // empty list.
  const int count = points ? contour->GetPointsCount() : 0;
  PyObject* list = PyList_New(count > 0 ? count : 0);
  for (int i = 0; list && i < count; ++i) {
    PyObject* view = WrapPointer(const_cast<CPoint*>(&points[i]), TypeId::CPoint, 0);
    if (!view) {
      // Dropping the list also releases the views already stored in it, and the cleared pointer
      // makes the function return null with the error still set.
      Py_CLEAR(list);
      break;
    }
    // The list takes over the reference to the view, so there is no decref here.
    PyList_SET_ITEM(list, i, view);
  }
  return list;
}

// ---------------------------------------------------------------------------
constexpr const char kNewVectorOverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_CVector4'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::CVector4::CVector4()\n"
    "    veltrane::basic_structures::CVector4::CVector4(int,int,int,int)\n"
    "    veltrane::basic_structures::CVector4::CVector4(veltrane::basic_structures::CVector4 const &)\n";

PyObject* NewVectorEmpty(PyObject*, PyObject* args) {
  Call call(args, "new_CVector4", 0);
  if (!call) return nullptr;
  return NewObject(new CVector4(), TypeId::CVector4);
}

PyObject* NewVectorValues(PyObject*, PyObject* args) {
  Call call(args, "new_CVector4", 4);
  // The four values are read before the single test of call, so no vector is made unless all of
  // them convert.
  const int v0 = call.Int(1), v1 = call.Int(2), v2 = call.Int(3), v3 = call.Int(4);
  if (!call) return nullptr;
  return NewObject(new CVector4(v0, v1, v2, v3), TypeId::CVector4);
}

PyObject* NewVectorCopy(PyObject*, PyObject* args) {
  Call call(args, "new_CVector4", 1);
  const CVector4* other = call.reference<CVector4>(1, kVectorRef);
  if (!call) return nullptr;
  return NewObject(new CVector4(*other), TypeId::CVector4);
}

// The forms take 0, 4 and 1 arguments, so the count alone tells them apart. Each count must match
// the one its function gives to Call.
const Form kNewVectorForms[] = {
    {NewVectorEmpty, 0, {}},
    {NewVectorValues, 4, {kAcceptInt, kAcceptInt, kAcceptInt, kAcceptInt}},
    {NewVectorCopy, 1, {AcceptReference(TypeId::CVector4)}},
};

PyObject* CVector4_value_set(PyObject*, PyObject* args) {
  Call call(args, "CVector4_value_set", 2);
  CVector4* vector = call.self<CVector4>(kVector);
  if (!call) return nullptr;
  int expected = 4;
  // The conversion returns a new array that this function owns, or null when it fails.
  int* values = ListToIntArray(call.arg(2), &expected);
  if (!values) {
    // This replaces any error the conversion has set, so the caller sees a ValueError.
    PyErr_SetString(PyExc_ValueError, "invalid null reference in variable 'value' of type 'int [4]'");
    return nullptr;
  }
  // The values are copied into the vector's own array, which is why the temporary one is deleted
  // right after.
  for (int i = 0; i < 4; ++i) vector->value[i] = values[i];
  delete[] values;
  return NoneResult();
}

PyObject* CVector4_value_get(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CVector4_value_get");
  const CVector4* vector = call.self<CVector4>(kVector);
  if (!call) return nullptr;
  return IntArrayToList(vector->value, 4);
}

// The vector is argument 1, so the four values are arguments 2 to 5.
PyObject* CVector4_Set(PyObject*, PyObject* args) {
  Call call(args, "CVector4_Set", 5);
  CVector4* vector = call.self<CVector4>(kVector);
  const int v0 = call.Int(2), v1 = call.Int(3), v2 = call.Int(4), v3 = call.Int(5);
  if (!call) return nullptr;
  vector->Set(v0, v1, v2, v3);
  return NoneResult();
}

// The index of one of the four values; anything else is an IndexError.
int VectorIndex(Call& call) {
  const int index = call.Int(2);
  // The range is checked only if the conversion worked, so an earlier error is kept. Indexes 0 to
  // 3 pass; 4 and -1 fail, so negative indexes do not count from the end.
  if (call && (index < 0 || index > 3)) call.fail(ERR_INDEX, 2, "int");
  return index;
}

PyObject* CVector4_GetItem(PyObject*, PyObject* args) {
  Call call(args, "CVector4_GetItem", 2);
  CVector4* vector = call.self<CVector4>(kVector);
  const int index = VectorIndex(call);
  // VectorIndex returns the index even when it is out of range, so this test has to come before
  // the vector is indexed.
  if (!call) return nullptr;
  return ToPython((*vector)[index]);
}

PyObject* CVector4_SetItem(PyObject*, PyObject* args) {
  Call call(args, "CVector4_SetItem", 3);
  CVector4* vector = call.self<CVector4>(kVector);
  const int index = VectorIndex(call);
  const int value = call.Int(3);
  if (!call) return nullptr;
  (*vector)[index] = value;
  return NoneResult();
}

}  // namespace

// The flags must fit how each function builds its Call: METH_O passes the object itself, which
// needs the OneArg form, while METH_VARARGS passes a tuple.
Methods ContourMethods() {
  return {
      VT_DISPATCH_ENTRY("new_CContour", kNewContourOverloads, kNewContourForms),
      VT_DELETE_ENTRY(CContour, CContour, kContour),
      {"CContour_SetPoints", CContour_SetPoints, METH_VARARGS, nullptr},
      {"CContour_GetPointsCount", CContour_GetPointsCount, METH_O, nullptr},
      {"CContour_GetPoints", CContour_GetPoints, METH_O, nullptr},
      VT_REGISTER_ENTRY(CContour, TypeId::CContour),
      {"CVector4_value_set", CVector4_value_set, METH_VARARGS, nullptr},
      {"CVector4_value_get", CVector4_value_get, METH_O, nullptr},
      VT_DISPATCH_ENTRY("new_CVector4", kNewVectorOverloads, kNewVectorForms),
      VT_DELETE_ENTRY(CVector4, CVector4, kVector),
      {"CVector4_Set", CVector4_Set, METH_VARARGS, nullptr},
      {"CVector4_GetItem", CVector4_GetItem, METH_VARARGS, nullptr},
      {"CVector4_SetItem", CVector4_SetItem, METH_VARARGS, nullptr},
      VT_REGISTER_ENTRY(CVector4, TypeId::CVector4),
  };
}

}  // namespace vrt::core
