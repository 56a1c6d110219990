// Candidate barcode zones and the unit that lists them.
#include "barcode_module.h"
#include "call.h"
#include "fields.h"
#include "lists.h"
#include "veltrane/barcode_units.h"

namespace vrt::barcode {

namespace {

using veltrane::basic_structures::CQuadrilateral;
using veltrane::vtsl::intermediate_results::CCandidateBarcodeZone;

// Both zone params carry the same TypeId and differ only in the type text. Rows that delete or
// change a zone take this one, rows that read take kConstZone.
constexpr Param kZone{TypeId::CCandidateBarcodeZone, "veltrane::vtsl::intermediate_results::CCandidateBarcodeZone *"};
constexpr Param kConstZone{TypeId::CCandidateBarcodeZone,
                           "veltrane::vtsl::intermediate_results::CCandidateBarcodeZone const *"};
constexpr Param kLocation{TypeId::CQuadrilateral, "veltrane::basic_structures::CQuadrilateral const &"};

constexpr const char kNewZoneOverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_CCandidateBarcodeZone'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::vtsl::intermediate_results::CCandidateBarcodeZone::CCandidateBarcodeZone()\n"
    "    veltrane::vtsl::intermediate_results::CCandidateBarcodeZone::CCandidateBarcodeZone("
    "veltrane::basic_structures::CQuadrilateral const &,unsigned long long)\n";

// (location, formats): None as the location, or a proxy of no
// quadrilateral, gives a default zone without looking at the formats.
PyObject* NewZone(PyObject*, PyObject* args) {
  Call call(args, "new_CCandidateBarcodeZone", 2);
  // Read with pointer, where NewBarcode uses reference, because a null location is a valid case
  // here.
  CQuadrilateral* location = call.pointer<CQuadrilateral>(1, kLocation);
  // Tested before the null check, so that a failed conversion is not taken for None.
  if (!call) return nullptr;
  if (!location) return NewValue(new CCandidateBarcodeZone(), TypeId::CCandidateBarcodeZone);
  // Must come before the constructor below, which reads *location.
  SyncPointList(call.arg(1), location);
  // Converted only now: (None, "x") still gives a default zone, while (quadrilateral, "x") fails
  // at the next check.
  const unsigned long long formats = call.UInt64(2, "unsigned long long");
  // No zone is allocated until both arguments have converted, so this return has nothing to free.
  if (!call) return nullptr;
  return NewValue(new CCandidateBarcodeZone(*location, formats), TypeId::CCandidateBarcodeZone);
}

// The single form lists no argument checks, which leaves NewZone to reject wrong types itself.
const Form kNewZoneForms[] = {{NewZone, 2, {}}};

}  // namespace

Methods CandidateZoneMethods() {
  // The constructor's name here must stay the same as in NewZone and kNewZoneOverloads.
  return {
      VT_DISPATCH_ENTRY("new_CCandidateBarcodeZone", kNewZoneOverloads, kNewZoneForms, 2, 2),
      VT_DELETE_ENTRY(CCandidateBarcodeZone, CCandidateBarcodeZone, kZone),
      VT_COPY_ENTRY(CCandidateBarcodeZone, GetLocation, kConstZone, TypeId::CQuadrilateral),
      VT_SET_LOCATION_ENTRY(CCandidateBarcodeZone, kZone),
      VT_GETTER_ENTRY(CCandidateBarcodeZone, GetPossibleFormats, kConstZone),
      VT_SETTER_ENTRY(CCandidateBarcodeZone, SetPossibleFormats, kZone, "unsigned long long"),
      VT_REGISTER_ENTRY(CCandidateBarcodeZone, TypeId::CCandidateBarcodeZone),
  };
}

}  // namespace vrt::barcode
