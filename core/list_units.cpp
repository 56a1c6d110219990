// The units that hold a list of elements: predetected regions (reference-
// counted elements, by pointer; strict dispatchers), line segments and
// short lines (values, by reference; loose dispatchers).  Each list has the
// same seven functions.
#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "list_unit.h"
#include "veltrane/intermediate_results.h"

namespace vrt::core {

namespace {

using namespace veltrane::intermediate_results;
using veltrane::basic_structures::CLineSegment;

// A region element with a reference of its own, typed as what it is; a
// segment as a new copy.
template <class E>
PyObject* ElementResult(const E* element) {
  if (!element) return NoneResult();
  if constexpr (kByPointer<E>) {
    return WrapRetained(element, Type(TypeId::CPredetectedRegionElement));
  } else {
    auto* copy = new CLineSegment();
    *copy = *element;
    return WrapNewCopy(copy, TypeId::CLineSegment);
  }
}

template <class U, class E, auto Get>
PyObject* GetElement(PyObject* args, const char* name, const Param& self) {
  Call call(args, name, 2);
  const U* unit = call.self<U>(self);
  const int index = call.Int(2);
  if (!call) return nullptr;
  return ElementResult<E>((unit->*Get)(index));
}

#define VT_REGION_TEXT "veltrane::intermediate_results::CPredetectedRegionElement const *"
#define VT_SEGMENT_TEXT "veltrane::basic_structures::CLineSegment const &"

constexpr Param kRegionArg{TypeId::CPredetectedRegionElement, VT_REGION_TEXT};
constexpr Param kSegmentArg{TypeId::CLineSegment, VT_SEGMENT_TEXT};

// The seven entries of list unit U.
#define VT_LIST_UNIT(U, E, Es, Element, element, elementText)                                                  \
  {#U "_GetCount",                                                                                              \
   [](PyObject*, PyObject* a) { return GetMemberValue<U, &U::GetCount>(a, #U "_GetCount", VT_UNIT_PARAM(U, " const *")); }, \
   METH_O, nullptr},                                                                                            \
      {#U "_Get" #E,                                                                                            \
       [](PyObject*, PyObject* a) {                                                                             \
         return GetElement<U, Element, &U::Get##E>(a, #U "_Get" #E, VT_UNIT_PARAM(U, " const *"));              \
       },                                                                                                       \
       METH_VARARGS, nullptr},                                                                                  \
      VT_LIST_EDIT_ENTRIES(U, E, Es, Element, element, elementText, kByPointer<Element>, kByPointer<Element>),                       \
      VT_REGISTER_ENTRY(U, TypeId::U)

}  // namespace

Methods ListUnitMethods() {
  return {
      VT_LIST_UNIT(CPredetectedRegionsUnit, PredetectedRegion, PredetectedRegions, CPredetectedRegionElement,
                   kRegionArg, VT_REGION_TEXT),
      VT_LIST_UNIT(CLineSegmentsUnit, LineSegment, LineSegments, CLineSegment, kSegmentArg, VT_SEGMENT_TEXT),
      VT_LIST_UNIT(CShortLinesUnit, ShortLine, ShortLines, CLineSegment, kSegmentArg, VT_SEGMENT_TEXT),
  };
}

}  // namespace vrt::core
