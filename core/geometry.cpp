// Line segments, corners, edges, quadrilaterals and rectangles.
#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "lists.h"
#include "veltrane/basic_structures.h"

namespace vrt::core {

namespace {

using veltrane::basic_structures::CCorner;
using veltrane::basic_structures::CEdge;
using veltrane::basic_structures::CLineSegment;
using veltrane::basic_structures::CPoint;
using veltrane::basic_structures::CQuadrilateral;
using veltrane::basic_structures::CRect;

// Classes that appear in several C++ spellings have one Param per spelling, all with the same type
// id. A point has three: kPointRef for arguments read by reference, kConstPoint for the pointer
// that Contains takes, and kPoint for the corner's intersection field.
constexpr Param kSegment{TypeId::CLineSegment, "veltrane::basic_structures::CLineSegment *"};
constexpr Param kConstSegment{TypeId::CLineSegment, "veltrane::basic_structures::CLineSegment const *"};
constexpr Param kCorner{TypeId::CCorner, "veltrane::basic_structures::CCorner *"};
constexpr Param kEdge{TypeId::CEdge, "veltrane::basic_structures::CEdge *"};
constexpr Param kQuad{TypeId::CQuadrilateral, "veltrane::basic_structures::CQuadrilateral *"};
constexpr Param kConstQuad{TypeId::CQuadrilateral, "veltrane::basic_structures::CQuadrilateral const *"};
constexpr Param kRect{TypeId::CRect, "veltrane::basic_structures::CRect *"};
constexpr Param kPointRef{TypeId::CPoint, "veltrane::basic_structures::CPoint const &"};
constexpr Param kPoint{TypeId::CPoint, "veltrane::basic_structures::CPoint *"};
constexpr Param kConstPoint{TypeId::CPoint, "veltrane::basic_structures::CPoint const *"};

// ---------------------------------------------------------------------------
// Line segments.
constexpr const char kNewSegmentOverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_CLineSegment'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::CLineSegment::CLineSegment()\n"
    "    veltrane::basic_structures::CLineSegment::CLineSegment(veltrane::basic_structures::CPoint "
    "const &,veltrane::basic_structures::CPoint const &,int)\n";

// The expected count is 0, so the Call serves only to refuse stray arguments before anything is
// allocated.
PyObject* NewSegmentEmpty(PyObject*, PyObject* args) {
  Call call(args, "new_CLineSegment", 0);
  if (!call) return nullptr;
  return NewObject(new CLineSegment(), TypeId::CLineSegment);
}

// All three arguments are read before the single check. A failed read leaves the Call false, so
// the two point pointers must not be dereferenced until that check has passed.
PyObject* NewSegmentFull(PyObject*, PyObject* args) {
  Call call(args, "new_CLineSegment", 3);
  const CPoint* start = call.reference<CPoint>(1, kPointRef);
  const CPoint* end = call.reference<CPoint>(2, kPointRef);
  const int id = call.Int(3);
  if (!call) return nullptr;
  return NewObject(new CLineSegment(*start, *end, id), TypeId::CLineSegment);
}

// Each row gives a function, its argument count and one acceptance test per argument. The counts
// are 0 and 3, so two points without an id fit neither row, and such a call is answered with the
// overload text above.
const Form kNewSegmentForms[] = {
    {NewSegmentEmpty, 0, {}},
    {NewSegmentFull, 3, {AcceptReference(TypeId::CPoint), AcceptReference(TypeId::CPoint), kAcceptInt}},
};

// A point of the segment, handed out as a view into it.
template <const CPoint& (CLineSegment::*Get)() const>
PyObject* SegmentPoint(PyObject* arg, const char* name) {
  // The flag 0, in place of WRAP_OWN, means that the Python object does not own the point. The
  // point's storage belongs to the segment, so the view is good only while the segment lives, and
  // a change made through the view reaches the segment.
  Call call(OneArg{}, arg, name);
  const CLineSegment* segment = call.self<CLineSegment>(kConstSegment);
  if (!call) return nullptr;
  return WrapPointer(const_cast<CPoint*>(&(segment->*Get)()), TypeId::CPoint, 0);
}

// One body serves both end points: the setter is a template argument, and the table passes the
// Python-visible name for the Call. The point is argument 2 because the segment itself is argument
// 1.
template <void (CLineSegment::*Set)(const CPoint&)>
PyObject* SetSegmentPoint(PyObject* args, const char* name) {
  Call call(args, name, 2);
  CLineSegment* segment = call.self<CLineSegment>(kSegment);
  const CPoint* point = call.reference<CPoint>(2, kPointRef);
  // The point is dereferenced below without a null test of its own, so this check must stay
  // between reading the reference and using it.
  if (!call) return nullptr;
  (segment->*Set)(*point);
  return NoneResult();
}

PyObject* CLineSegment_GetId(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CLineSegment_GetId");
  const CLineSegment* segment = call.self<CLineSegment>(kConstSegment);
  if (!call) return nullptr;
  return ToPython(segment->GetId());
}

PyObject* CLineSegment_SetId(PyObject*, PyObject* args) {
  Call call(args, "CLineSegment_SetId", 2);
  CLineSegment* segment = call.self<CLineSegment>(kSegment);
  const int id = call.Int(2);
  if (!call) return nullptr;
  segment->SetId(id);
  return NoneResult();
}

// ---------------------------------------------------------------------------
// Edges.
// The one getter that answers None for a None edge.
PyObject* CEdge_startCorner_get(PyObject*, PyObject* arg) {
  if (arg == Py_None) return NoneResult();
  return GetObjectField<&CEdge::startCorner>(arg, "CEdge_startCorner_get", kEdge, TypeId::CCorner);
}

// ---------------------------------------------------------------------------
// Quadrilaterals.
PyObject* CQuadrilateral_points_set(PyObject*, PyObject* args) {
  // The list is first converted into a temporary array, and the quadrilateral is touched only once
  // at least four points are known to be there. A list of five stores the first four and ignores
  // the last; a list of three raises ValueError and leaves the old points as they were.
  Call call(args, "CQuadrilateral_points_set", 2);
  CQuadrilateral* quad = call.self<CQuadrilateral>(kQuad);
  if (!call) return nullptr;
  CPoint* points = nullptr;
  int count = 0;
  // The array is this function's to free only when the conversion succeeds, which is why the
  // result is kept in a flag and tested again below.
  const bool converted = ListToPointArray(call.arg(2), &points, &count);
  if (converted && count >= 4) {
    for (int i = 0; i < 4; ++i) quad->points[i] = points[i];
  }
  // Freed before the count is judged, so a list that converts but is too short does not leak its
  // array.
  if (converted) FreePointArray(points);
  // A failed conversion and a short list end in the same ValueError. PyErr_SetString replaces any
  // error already set, so the caller sees this text whatever went wrong in the list.
  if (!converted || count < 4) {
    PyErr_SetString(PyExc_ValueError,
                    "invalid null reference in variable 'points' of type 'veltrane::basic_structures::CPoint [4]'");
    return nullptr;
  }
  return NoneResult();
}

// The result is a new list of four views into the quadrilateral's own array. Changing a point
// through its view changes the quadrilateral, while replacing an item of the list does not; that
// takes the setter. The views must not outlive the quadrilateral.
PyObject* CQuadrilateral_points_get(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CQuadrilateral_points_get");
  CQuadrilateral* quad = call.self<CQuadrilateral>(kQuad);
  if (!call) return nullptr;
  PyObject* list = PyList_New(4);
  // The list is tested in the loop condition, so a failed PyList_New skips the loop and null is
  // returned with its error set.
  for (Py_ssize_t i = 0; list && i < 4; ++i) {
    PyObject* view = WrapPointer(&quad->points[i], TypeId::CPoint, 0);
    if (!view) {
      // Dropping the list also releases the views already placed in it; slots not yet filled are
      // null, which list deallocation allows. Clearing the variable makes the return below report
      // the failure.
      Py_CLEAR(list);
      break;
    }
    // PyList_SET_ITEM takes over the reference to the view, so it is not released here.
    PyList_SET_ITEM(list, i, view);
  }
  return list;
}

// Unlike the other records' setters, this one refuses None as the record.
PyObject* CQuadrilateral_id_set(PyObject*, PyObject* args) {
  Call call(args, "CQuadrilateral_id_set", 2);
  CQuadrilateral* quad = call.self<CQuadrilateral>(kQuad);
  const int id = call.Int(2);
  if (!call) return nullptr;
  quad->id = id;
  return NoneResult();
}

// A one-object entry that unpacks its argument: a tuple is the argument list.
PyObject* CQuadrilateral_id_get(PyObject*, PyObject* arg) {
  // There is no OneArg tag here, unlike in the other METH_O functions, so both a quadrilateral and
  // a one-item tuple holding it are accepted.
  Call call(arg, "CQuadrilateral_id_get", 1);
  const CQuadrilateral* quad = call.self<CQuadrilateral>(kConstQuad);
  if (!call) return nullptr;
  return ToPython(quad->id);
}

PyObject* CQuadrilateral_Contains(PyObject*, PyObject* args) {
  Call call(args, "CQuadrilateral_Contains", 2);
  const CQuadrilateral* quad = call.self<CQuadrilateral>(kConstQuad);
  const CPoint* point = call.pointer<CPoint>(2, kConstPoint);
  if (!call) return nullptr;
  return ToPython(quad->Contains(point));
}

PyObject* CQuadrilateral_GetArea(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CQuadrilateral_GetArea");
  const CQuadrilateral* quad = call.self<CQuadrilateral>(kConstQuad);
  if (!call) return nullptr;
  return ToPython(quad->GetArea());
}

PyObject* CQuadrilateral_GetBoundingRect(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CQuadrilateral_GetBoundingRect");
  const CQuadrilateral* quad = call.self<CQuadrilateral>(kConstQuad);
  if (!call) return nullptr;
  // The rectangle is copied to the heap and WRAP_OWN makes the Python object its owner. Unlike the
  // points, it is a snapshot: later changes to the quadrilateral do not reach it, and it may
  // outlive the quadrilateral.
  return WrapPointer(new CRect(quad->GetBoundingRect()), TypeId::CRect, WRAP_OWN);
}

}  // namespace

// Functions that take a single object are listed with METH_O and those that read an argument tuple
// with METH_VARARGS. The flag must agree with how the function builds its Call, because it decides
// whether the function receives the object itself or a tuple.
Methods GeometryMethods() {
  return {
      VT_DISPATCH_ENTRY("new_CLineSegment", kNewSegmentOverloads, kNewSegmentForms),
      VT_DELETE_ENTRY(CLineSegment, CLineSegment, kSegment),
      {"CLineSegment_GetStartPoint",
       [](PyObject*, PyObject* a) {
         // The template needs the name as an extra parameter, so it does not have the signature of
         // a Python method. A lambda without captures converts to the plain function pointer that
         // the table needs.
         return SegmentPoint<&CLineSegment::GetStartPoint>(a, "CLineSegment_GetStartPoint");
       },
       METH_O, nullptr},
      {"CLineSegment_GetEndPoint",
       [](PyObject*, PyObject* a) { return SegmentPoint<&CLineSegment::GetEndPoint>(a, "CLineSegment_GetEndPoint"); },
       METH_O, nullptr},
      {"CLineSegment_GetId", CLineSegment_GetId, METH_O, nullptr},
      {"CLineSegment_SetStartPoint",
       [](PyObject*, PyObject* a) {
         // The name in the lambda must match the entry's own name, since it is the one handed to
         // the Call.
         return SetSegmentPoint<&CLineSegment::SetStartPoint>(a, "CLineSegment_SetStartPoint");
       },
       METH_VARARGS, nullptr},
      {"CLineSegment_SetEndPoint",
       [](PyObject*, PyObject* a) { return SetSegmentPoint<&CLineSegment::SetEndPoint>(a, "CLineSegment_SetEndPoint"); },
       METH_VARARGS, nullptr},
      {"CLineSegment_SetId", CLineSegment_SetId, METH_VARARGS, nullptr},
      VT_REGISTER_ENTRY(CLineSegment, TypeId::CLineSegment),

      VT_SCALAR_FIELD(CCorner, type, kCorner, kCorner, "CornerType"),
      VT_OBJECT_FIELD(CCorner, intersection, kCorner, kCorner, kPoint),
      VT_OBJECT_FIELD(CCorner, line1, kCorner, kCorner, kSegment),
      VT_OBJECT_FIELD(CCorner, line2, kCorner, kCorner, kSegment),
      VT_CLASS_ENTRIES(CCorner, TypeId::CCorner, kCorner),

      {"CEdge_startCorner_set",
       [](PyObject*, PyObject* a) {
         // This field is written out as two entries because its getter has the None case above;
         // endCorner needs no such case and uses the field macro.
         return SetObjectField<&CEdge::startCorner>(a, "CEdge_startCorner_set", kEdge, kCorner);
       },
       METH_VARARGS, nullptr},
      {"CEdge_startCorner_get", CEdge_startCorner_get, METH_O, nullptr},
      VT_OBJECT_FIELD(CEdge, endCorner, kEdge, kEdge, kCorner),
      VT_CLASS_ENTRIES(CEdge, TypeId::CEdge, kEdge),

      {"CQuadrilateral_points_set", CQuadrilateral_points_set, METH_VARARGS, nullptr},
      {"CQuadrilateral_points_get", CQuadrilateral_points_get, METH_O, nullptr},
      {"CQuadrilateral_id_set", CQuadrilateral_id_set, METH_VARARGS, nullptr},
      {"CQuadrilateral_id_get", CQuadrilateral_id_get, METH_O, nullptr},
      {"CQuadrilateral_Contains", CQuadrilateral_Contains, METH_VARARGS, nullptr},
      {"CQuadrilateral_GetArea", CQuadrilateral_GetArea, METH_O, nullptr},
      {"CQuadrilateral_GetBoundingRect", CQuadrilateral_GetBoundingRect, METH_O, nullptr},
      VT_CLASS_ENTRIES(CQuadrilateral, TypeId::CQuadrilateral, kQuad),

      VT_SCALAR_FIELD(CRect, top, kRect, kRect, "int"),
      VT_SCALAR_FIELD(CRect, left, kRect, kRect, "int"),
      VT_SCALAR_FIELD(CRect, right, kRect, kRect, "int"),
      VT_SCALAR_FIELD(CRect, bottom, kRect, kRect, "int"),
      VT_SCALAR_FIELD(CRect, id, kRect, kRect, "int"),
      VT_CLASS_ENTRIES(CRect, TypeId::CRect, kRect),
  };
}

}  // namespace vrt::core
