// The barcode units: candidate zones, localized barcodes, the scaled and the
// complemented barcode image and decoded barcodes (the deformation-resisted
// barcode image unit is with its barcodes).  The lists follow the core's
// element-list units.
#define VT_UNIT_NAMESPACE "veltrane::vtsl::intermediate_results::"

#include "barcode_module.h"
#include "call.h"
#include "fields.h"
#include "lists.h"
#include "unit_entries.h"
#include "veltrane/barcode_units.h"

namespace vrt::barcode {

namespace {

using namespace veltrane::vtsl::intermediate_results;
using veltrane::basic_structures::CQuadrilateral;

// Macros and not constants, so that the same literal can serve both a descriptor and the macros
// that build overload messages. A change here reaches both places.
#define VT_ZONE_TEXT "veltrane::vtsl::intermediate_results::CCandidateBarcodeZone const &"
#define VT_LOCALIZED_TEXT "veltrane::vtsl::intermediate_results::CLocalizedBarcodeElement const *"
#define VT_DECODED_TEXT "veltrane::vtsl::intermediate_results::CDecodedBarcodeElement const *"

// Descriptors for the arguments: the elements put into a unit and the location given to it. The
// group after them describes the units themselves.
constexpr Param kZoneArg{TypeId::CCandidateBarcodeZone, VT_ZONE_TEXT};
constexpr Param kLocalizedArg{TypeId::CLocalizedBarcodeElement, VT_LOCALIZED_TEXT};
constexpr Param kDecodedArg{TypeId::CDecodedBarcodeElement, VT_DECODED_TEXT};
// Written as a C++ reference, in line with SetLocation, which dereferences the pointer it gets.
constexpr Param kLocationArg{TypeId::CQuadrilateral, "veltrane::basic_structures::CQuadrilateral const &"};

// VT_UNIT_PARAM takes the class name and the ending of the type text. As in the elements, " const
// *" is for reading and " *" for changing the unit.
constexpr Param kConstZones = VT_UNIT_PARAM(CCandidateBarcodeZonesUnit, " const *");
constexpr Param kComplemented = VT_UNIT_PARAM(CComplementedBarcodeImageUnit, " *");
constexpr Param kConstComplemented = VT_UNIT_PARAM(CComplementedBarcodeImageUnit, " const *");
constexpr Param kDecoded = VT_UNIT_PARAM(CDecodedBarcodesUnit, " *");

// (code, zone): a new zone that the SDK fills, handed out whatever the code
// says (a zone it did not fill holds the default values).  The zone is
// freed on every path that does not hand it out.
PyObject* CCandidateBarcodeZonesUnit_GetCandidateBarcodeZone(PyObject*, PyObject* args) {
  Call call(args, "CCandidateBarcodeZonesUnit_GetCandidateBarcodeZone", 2);
  const CCandidateBarcodeZonesUnit* unit = call.self<CCandidateBarcodeZonesUnit>(kConstZones);
  const int index = call.Int(2);
  if (!call) return nullptr;
  // Allocated after the argument check, so a bad unit or index leaves nothing to free.
  auto* zone = new CCandidateBarcodeZone();
  const int code = unit->GetCandidateBarcodeZone(index, zone);
  // Takes over the zone together with the code. Nothing may delete or use the zone after this
  // call.
  return CodeAndNewCopy(code, zone, TypeId::CCandidateBarcodeZone);
}

// The text for a call with the wrong arguments; the function below passes it to its arity check.
constexpr const char kSetLocationOverloads[] =
    VT_ELEMENT_OVERLOADS("CComplementedBarcodeImageUnit_SetLocation",
                         VT_UNIT_TEXT(CComplementedBarcodeImageUnit) "::SetLocation", "",
                         "veltrane::basic_structures::CQuadrilateral const &");

// (unit, quadrilateral, matrix); fewer arguments are refused with the
// overload message alone.
PyObject* CComplementedBarcodeImageUnit_SetLocation(PyObject*, PyObject* args) {
  constexpr const char* kName = "CComplementedBarcodeImageUnit_SetLocation";
  // Runs before Call is built, so a short argument list gets the overload message and not the
  // message for a plain wrong count. The 3 counts the unit as the first argument and must agree
  // with the count given to Call below.
  if (!OverloadArity(args, kName, kSetLocationOverloads, 3, false)) return nullptr;
  Call call(args, kName, 3);
  CComplementedBarcodeImageUnit* unit = call.self<CComplementedBarcodeImageUnit>(kComplemented);
  CQuadrilateral* location = call.reference<CQuadrilateral>(2, kLocationArg);
  // Done only while the conversions have succeeded, since location can't be relied on otherwise.
  // It has to come before SetLocation, which reads the quadrilateral through that pointer.
  if (call) SyncPointList(call.arg(2), location);
  // Attempted even when an earlier argument failed; the one check below covers all three
  // conversions before any pointer is used.
  const double* matrix = call.Matrix9(3);
  if (!call) return nullptr;
  // The SDK's return value goes back to Python as an ordinary value. A failure that the SDK
  // reports this way raises no exception here, so the caller has to look at it.
  return ToPython(unit->SetLocation(*location, matrix));
}

// Used by the SetDecodedBarcode entry in the table below. It names the element type through
// VT_DECODED_TEXT, the same text that kDecodedArg carries.
constexpr const char kSetDecodedOverloads[] =
    VT_ELEMENT_OVERLOADS("CDecodedBarcodesUnit_SetDecodedBarcode",
                         VT_UNIT_TEXT(CDecodedBarcodesUnit) "::SetDecodedBarcode", "", VT_DECODED_TEXT);

}  // namespace

// Zones, localized barcodes and decoded barcodes are lists, while the scaled and complemented
// units hold an image. The zone list has its own read function because a zone is filled into a new
// object, whereas the other two lists share the read entries. Each unit ends with its register
// entry, whose type id must belong to the same class.
Methods UnitMethods() {
  return {
      VT_GETTER_ENTRY(CCandidateBarcodeZonesUnit, GetCount, kConstZones),
      {"CCandidateBarcodeZonesUnit_GetCandidateBarcodeZone", CCandidateBarcodeZonesUnit_GetCandidateBarcodeZone,
       METH_VARARGS, nullptr},
      VT_LIST_EDIT_ENTRIES(CCandidateBarcodeZonesUnit, CandidateBarcodeZone, CandidateBarcodeZones,
                           CCandidateBarcodeZone, kZoneArg, VT_ZONE_TEXT, true, true),
      VT_REGISTER_ENTRY(CCandidateBarcodeZonesUnit, TypeId::CCandidateBarcodeZonesUnit),

      VT_LIST_READ_ENTRIES(CLocalizedBarcodesUnit, LocalizedBarcode, CLocalizedBarcodeElement),
      VT_LIST_EDIT_ENTRIES(CLocalizedBarcodesUnit, LocalizedBarcode, LocalizedBarcodes, CLocalizedBarcodeElement,
                           kLocalizedArg, VT_LOCALIZED_TEXT, true, false),
      VT_REGISTER_ENTRY(CLocalizedBarcodesUnit, TypeId::CLocalizedBarcodesUnit),

      VT_IMAGE_UNIT(CScaledBarcodeImageUnit),

      {"CComplementedBarcodeImageUnit_GetImageData",
       [](PyObject*, PyObject* a) {
         // A lambda that captures nothing converts to the plain function pointer the method table
         // needs, so this small wrapper can stand inside its entry.
         return GetUnitImage<CComplementedBarcodeImageUnit>(a, "CComplementedBarcodeImageUnit_GetImageData",
                                                            kConstComplemented);
       },
       METH_O, nullptr},
      VT_COPY_ENTRY(CComplementedBarcodeImageUnit, GetLocation, kConstComplemented, TypeId::CQuadrilateral),
      {"CComplementedBarcodeImageUnit_SetLocation", CComplementedBarcodeImageUnit_SetLocation, METH_VARARGS,
       nullptr},
      VT_REGISTER_ENTRY(CComplementedBarcodeImageUnit, TypeId::CComplementedBarcodeImageUnit),

      VT_LIST_READ_ENTRIES(CDecodedBarcodesUnit, DecodedBarcode, CDecodedBarcodeElement),
      {"CDecodedBarcodesUnit_RemoveAllDecodedBarcodes",
       [](PyObject*, PyObject* a) {
         // The SDK method is a template argument, so the helper is compiled for this one method.
         // The name passed as text must match the entry's name, as it can't be derived from the
         // template.
         return RemoveAllElements<CDecodedBarcodesUnit, &CDecodedBarcodesUnit::RemoveAllDecodedBarcodes>(
             a, "CDecodedBarcodesUnit_RemoveAllDecodedBarcodes", kDecoded);
       },
       METH_O, nullptr},
      {"CDecodedBarcodesUnit_SetDecodedBarcode",
       [](PyObject*, PyObject* a) {
         // Named Set in the SDK, yet it goes through the same helper as adding an element. The
         // helper gets the overload text, the unit's descriptor and the element's descriptor; the
         // last two must stay in this order, as both have the same C++ type and a swap would still
         // compile.
         return AddElement<CDecodedBarcodesUnit, CDecodedBarcodeElement, &CDecodedBarcodesUnit::SetDecodedBarcode,
                           true>(a, "CDecodedBarcodesUnit_SetDecodedBarcode", kSetDecodedOverloads, kDecoded,
                                 kDecodedArg);
       },
       METH_VARARGS, nullptr},
      VT_REGISTER_ENTRY(CDecodedBarcodesUnit, TypeId::CDecodedBarcodesUnit),
  };
}

}  // namespace vrt::barcode
