// Points: build, read, change, measure, transform and index.
#include "call.h"
#include "core_module.h"
#include "veltrane/basic_structures.h"

namespace vrt::core {

namespace {

using veltrane::basic_structures::CPoint;

// Binds the integer point class: three constructors behind one Python name, accessors for x and y,
// distance, matrix transform and indexing. The functions follow one pattern: a Call object
// converts the arguments, is tested once, and only then is the point touched. That test must stay
// ahead of any use of the converted values, since they mean nothing after a failed conversion.
// Results are either plain numbers or new point objects; the setters change the point in place.
constexpr Param kPoint{TypeId::CPoint, "veltrane::basic_structures::VLPoint_< int > *"};
// The three Params share one TypeId and differ only in the text, which follows the constness of
// the C++ prototype.
constexpr Param kConstPoint{TypeId::CPoint, "veltrane::basic_structures::VLPoint_< int > const *"};
constexpr Param kPointRef{TypeId::CPoint, "veltrane::basic_structures::VLPoint_< int > const &"};

// Lists the same three constructors as kNewPointForms; a form added there needs its line here too.
constexpr const char kNewPointOverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_CPoint'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::VLPoint_< int >::VLPoint_()\n"
    "    veltrane::basic_structures::VLPoint_< int >::VLPoint_(int,int)\n"
    "    veltrane::basic_structures::VLPoint_< int >::VLPoint_(veltrane::basic_structures::VLPoint_< int > const &)\n";

PyObject* NewPointEmpty(PyObject*, PyObject* args) {
  Call call(args, "new_CPoint", 0);
  if (!call) return nullptr;
  return NewObject(new CPoint(), TypeId::CPoint);
}

PyObject* NewPointXY(PyObject*, PyObject* args) {
  Call call(args, "new_CPoint", 2);
  const int x = call.Int(1);
  const int y = call.Int(2);
  if (!call) return nullptr;
  return NewObject(new CPoint(x, y), TypeId::CPoint);
}

PyObject* NewPointCopy(PyObject*, PyObject* args) {
  Call call(args, "new_CPoint", 1);
  const CPoint* other = call.reference<CPoint>(1, kPointRef);
  if (!call) return nullptr;
  // Copies the coordinates into a separate point, so later changes to one do not show in the
  // other.
  return NewObject(new CPoint(*other), TypeId::CPoint);
}

// Each row gives a function, its argument count and a check for each argument. The counts 0, 2 and
// 1 all differ, so at most one row can fit a call: new_CPoint(3, 4) has two arguments and can only
// reach NewPointXY.
const Form kNewPointForms[] = {
    {NewPointEmpty, 0, {}},
    {NewPointXY, 2, {kAcceptInt, kAcceptInt}},
    {NewPointCopy, 1, {AcceptReference(TypeId::CPoint)}},
};

PyObject* CPoint_Set(PyObject*, PyObject* args) {
  Call call(args, "CPoint_Set", 3);
  CPoint* point = call.self<CPoint>(kPoint);
  const int x = call.Int(2);
  const int y = call.Int(3);
  if (!call) return nullptr;
  // Both numbers have been converted by now, so a bad y leaves the point unchanged instead of half
  // set.
  point->coordinate[0] = x;
  point->coordinate[1] = y;
  return NoneResult();
}

// x and y have the same four accessors.
template <int Axis>
PyObject* GetCoordinate(PyObject* args, const char* name) {
  Call call(args, name, 1);
  const CPoint* point = call.self<CPoint>(kConstPoint);
  if (!call) return nullptr;
  // Axis is fixed at compile time by the lambdas in the table, 0 for x and 1 for y, so this needs
  // no range test, unlike CPoint___getitem__.
  return ToPython(point->coordinate[Axis]);
}

template <int Axis>
PyObject* SetCoordinate(PyObject* args, const char* name) {
  // The name comes in as a parameter because one template serves two Python functions, and errors
  // have to name the one that was called.
  Call call(args, name, 2);
  CPoint* point = call.self<CPoint>(kConstPoint);
  const int value = call.Int(2);
  if (!call) return nullptr;
  point->coordinate[Axis] = value;
  return NoneResult();
}

PyObject* CPoint_DistanceTo(PyObject*, PyObject* args) {
  Call call(args, "CPoint_DistanceTo", 2);
  const CPoint* point = call.self<CPoint>(kConstPoint);
  const CPoint* other = call.reference<CPoint>(2, kPointRef);
  if (!call) return nullptr;
  return ToPython(point->DistanceTo(*other));
}

PyObject* CPoint_TransformCoordinates(PyObject*, PyObject* args) {
  Call call(args, "CPoint_TransformCoordinates", 2);
  // The C++ function is static, so the point is an ordinary first argument taken by reference, not
  // a self.
  const CPoint* point = call.reference<CPoint>(1, kPointRef);
  const double* matrix = call.Matrix9(2);
  if (!call) return nullptr;
  // The transformed point comes back by value and is copied to the heap so that it outlives this
  // call; WRAP_OWN makes the Python wrapper responsible for deleting it. The input point is not
  // changed.
  return WrapPointer(new CPoint(CPoint::TransformCoordinates(*point, matrix)), TypeId::CPoint,
                     WRAP_OWN);
}

PyObject* CPoint___getitem__(PyObject*, PyObject* args) {
  Call call(args, "CPoint___getitem__", 2);
  const CPoint* point = call.self<CPoint>(kPoint);
  const int index = call.Int(2);
  // Index 0 gives x and 1 gives y; 2 or -1 is refused, with no counting from the end as in Python
  // lists. Testing call first keeps an earlier conversion error from being replaced by this one.
  if (call && (index < 0 || index > 1)) call.fail(ERR_INDEX, 2, "int");
  if (!call) return nullptr;
  return ToPython(point->coordinate[index]);
}

}  // namespace

// The functions here read an argument tuple, so their rows say METH_VARARGS even where self is the
// only argument. Changing a flag without changing the Call constructor would hand over a bare
// object in place of the tuple.
Methods PointMethods() {
  return {
      VT_DISPATCH_ENTRY("new_CPoint", kNewPointOverloads, kNewPointForms),
      VT_DELETE_ENTRY(CPoint, CPoint, kPoint),
      {"CPoint_Set", CPoint_Set, METH_VARARGS, nullptr},
      {"CPoint_Getx", [](PyObject*, PyObject* a) { return GetCoordinate<0>(a, "CPoint_Getx"); }, METH_VARARGS, nullptr},
      {"CPoint_Gety", [](PyObject*, PyObject* a) { return GetCoordinate<1>(a, "CPoint_Gety"); }, METH_VARARGS, nullptr},
      {"CPoint_Setx", [](PyObject*, PyObject* a) { return SetCoordinate<0>(a, "CPoint_Setx"); }, METH_VARARGS, nullptr},
      {"CPoint_Sety", [](PyObject*, PyObject* a) { return SetCoordinate<1>(a, "CPoint_Sety"); }, METH_VARARGS, nullptr},
      {"CPoint_DistanceTo", CPoint_DistanceTo, METH_VARARGS, nullptr},
      {"CPoint_TransformCoordinates", CPoint_TransformCoordinates, METH_VARARGS, nullptr},
      {"CPoint___getitem__", CPoint___getitem__, METH_VARARGS, nullptr},
      VT_REGISTER_ENTRY(CPoint, TypeId::CPoint),
  };
}

}  // namespace vrt::core
