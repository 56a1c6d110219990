// The units that hold a list of elements: predetected regions (reference-
// counted elements, by pointer; strict dispatchers), line segments and
// short lines (values, by reference; loose dispatchers).  Each list has the
// same seven functions.
#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "unit_entries.h"
#include "veltrane/intermediate_results.h"

namespace vrt::core {

namespace {

using namespace veltrane::intermediate_results;
using veltrane::basic_structures::CLineSegment;

#define VT_REGION_TEXT "veltrane::intermediate_results::CPredetectedRegionElement const *"
#define VT_SEGMENT_TEXT "veltrane::basic_structures::CLineSegment const &"

constexpr Param kRegionArg{TypeId::CPredetectedRegionElement, VT_REGION_TEXT};
constexpr Param kSegmentArg{TypeId::CLineSegment, VT_SEGMENT_TEXT};

// The seven entries of list unit U.
#define VT_LIST_UNIT(U, E, Es, Element, element, elementText)                                                  \
  VT_LIST_READ_ENTRIES(U, E, Element),                                                                          \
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
