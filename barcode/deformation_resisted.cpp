// Deformation-resisted barcodes and their unit.  Every image this module
// hands to a barcode is its own copy, paired with its own free function:
// the barcode frees it, exactly once, when it replaces it or dies.  An
// image that Python passes in is only read.
#include <utility>

#include "barcode_module.h"
#include "call.h"
#include "fields.h"
#include "lists.h"
#include "veltrane/barcode_units.h"

namespace vrt::barcode {

using veltrane::basic_structures::CImageData;

CImageData* CloneImageData(const CImageData* source) {
  if (!source) return nullptr;
  return new CImageData(source->GetBytesLength(), source->GetBytes(), source->GetWidth(), source->GetHeight(),
                        source->GetStride(), source->GetImagePixelFormat(), source->GetOrientation(),
                        source->GetImageTag());
}

void FreeClonedImageData(const CImageData* image) { delete image; }

namespace {

using veltrane::basic_structures::CQuadrilateral;
using veltrane::vtsl::intermediate_results::CDeformationResistedBarcode;
using veltrane::vtsl::intermediate_results::CDeformationResistedBarcodeImageUnit;

constexpr Param kBarcode{TypeId::CDeformationResistedBarcode,
                         "veltrane::vtsl::intermediate_results::CDeformationResistedBarcode *"};
constexpr Param kConstBarcode{TypeId::CDeformationResistedBarcode,
                              "veltrane::vtsl::intermediate_results::CDeformationResistedBarcode const *"};
constexpr Param kImage{TypeId::CImageData, "veltrane::basic_structures::CImageData const *"};
constexpr Param kLocation{TypeId::CQuadrilateral, "veltrane::basic_structures::CQuadrilateral const &"};
constexpr Param kUnit{TypeId::CDeformationResistedBarcodeImageUnit,
                      "veltrane::vtsl::intermediate_results::CDeformationResistedBarcodeImageUnit *"};
constexpr Param kConstUnit{TypeId::CDeformationResistedBarcodeImageUnit,
                           "veltrane::vtsl::intermediate_results::CDeformationResistedBarcodeImageUnit const *"};
constexpr Param kBarcodeArg{TypeId::CDeformationResistedBarcode,
                            "veltrane::vtsl::intermediate_results::CDeformationResistedBarcode const &"};

constexpr const char kNewBarcodeOverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_CDeformationResistedBarcode'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::vtsl::intermediate_results::CDeformationResistedBarcode::CDeformationResistedBarcode()\n"
    "    veltrane::vtsl::intermediate_results::CDeformationResistedBarcode::CDeformationResistedBarcode("
    "veltrane::basic_structures::CImageData const *,veltrane::vtsl::intermediate_results::FreeImageFunc,"
    "veltrane::basic_structures::CQuadrilateral const &,BarcodeFormat)\n";

PyObject* NewEmptyBarcode(PyObject*, PyObject*) {
  return NewValue(new CDeformationResistedBarcode(), TypeId::CDeformationResistedBarcode);
}

// (image or None, location, format).  The SDK's second parameter is the free
// function, which Python does not pass: the location is argument 3 and the
// format argument 4.  The image is copied only once everything converted.
PyObject* NewBarcode(PyObject*, PyObject* args) {
  Call call(args, "new_CDeformationResistedBarcode", 3);
  const CImageData* image = call.pointer<CImageData>(1, kImage);
  CQuadrilateral* location = call.reference<CQuadrilateral>(2, kLocation, 3);
  if (call) SyncPointList(call.arg(2), location);
  const unsigned long long format = call.UInt64(3, "BarcodeFormat", 4);
  if (!call) return nullptr;
  return NewValue(new CDeformationResistedBarcode(CloneImageData(image), FreeClonedImageData, *location, format),
                  TypeId::CDeformationResistedBarcode);
}

// The three-argument form takes only a format that fits a signed 32-bit
// int: larger formats select no form.
const Form kNewBarcodeForms[] = {
    {NewEmptyBarcode, 0, {}},
    {NewBarcode, 3, {AcceptPointer(TypeId::CImageData), AcceptObject(TypeId::CQuadrilateral), kAcceptInt}},
};

PyObject* CDeformationResistedBarcode_GetImageData(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CDeformationResistedBarcode_GetImageData");
  const CDeformationResistedBarcode* barcode = call.self<CDeformationResistedBarcode>(kConstBarcode);
  if (!call) return nullptr;
  return CachedImageData(arg, const_cast<CImageData*>(barcode->GetImageData()));
}

// The barcode gets a copy; it frees the copy it held before.
PyObject* CDeformationResistedBarcode_SetImageData(PyObject*, PyObject* args) {
  Call call(args, "CDeformationResistedBarcode_SetImageData", 2);
  CDeformationResistedBarcode* barcode = call.self<CDeformationResistedBarcode>(kBarcode);
  const CImageData* image = call.pointer<CImageData>(2, kImage);
  if (!call) return nullptr;
  barcode->SetImageData(CloneImageData(image), FreeClonedImageData);
  return NoneResult();
}

// The unit's barcode, by value, moved into a local barcode and from there
// into a new one that Python owns, independent of the unit.
PyObject* CDeformationResistedBarcodeImageUnit_GetDeformationResistedBarcode(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CDeformationResistedBarcodeImageUnit_GetDeformationResistedBarcode");
  const auto* unit = call.self<CDeformationResistedBarcodeImageUnit>(kConstUnit);
  if (!call) return nullptr;
  CDeformationResistedBarcode local;
  local = unit->GetDeformationResistedBarcode();
  return WrapNewCopy(new CDeformationResistedBarcode(std::move(local)), TypeId::CDeformationResistedBarcode);
}

constexpr const char kSetBarcodeOverloads[] =
    "Wrong number or type of arguments for overloaded function "
    "'CDeformationResistedBarcodeImageUnit_SetDeformationResistedBarcode'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::vtsl::intermediate_results::CDeformationResistedBarcodeImageUnit::SetDeformationResistedBarcode("
    "veltrane::vtsl::intermediate_results::CDeformationResistedBarcode const &,double const [9])\n"
    "    veltrane::vtsl::intermediate_results::CDeformationResistedBarcodeImageUnit::SetDeformationResistedBarcode("
    "veltrane::vtsl::intermediate_results::CDeformationResistedBarcode const &)\n";

// (unit, barcode, matrix): only the full count.  The unit keeps a copy.
PyObject* CDeformationResistedBarcodeImageUnit_SetDeformationResistedBarcode(PyObject*, PyObject* args) {
  constexpr const char* kName = "CDeformationResistedBarcodeImageUnit_SetDeformationResistedBarcode";
  if (!OverloadArity(args, kName, kSetBarcodeOverloads, 3, true)) return nullptr;
  Call call(args, kName, 3);
  auto* unit = call.self<CDeformationResistedBarcodeImageUnit>(kUnit);
  const auto* barcode = call.reference<CDeformationResistedBarcode>(2, kBarcodeArg);
  const double* matrix = call.Matrix9(3);
  if (!call) return nullptr;
  return ToPython(unit->SetDeformationResistedBarcode(*barcode, matrix));
}

}  // namespace

Methods DeformationResistedMethods() {
  return {
      VT_DISPATCH_ENTRY("new_CDeformationResistedBarcode", kNewBarcodeOverloads, kNewBarcodeForms),
      VT_DELETE_ENTRY(CDeformationResistedBarcode, CDeformationResistedBarcode, kBarcode),
      {"CDeformationResistedBarcode_GetImageData", CDeformationResistedBarcode_GetImageData, METH_O, nullptr},
      {"CDeformationResistedBarcode_SetImageData", CDeformationResistedBarcode_SetImageData, METH_VARARGS, nullptr},
      VT_COPY_ENTRY(CDeformationResistedBarcode, GetLocation, kConstBarcode, TypeId::CQuadrilateral),
      VT_SET_LOCATION_ENTRY(CDeformationResistedBarcode, kBarcode),
      VT_GETTER_ENTRY(CDeformationResistedBarcode, GetFormat, kConstBarcode),
      VT_SETTER_ENTRY(CDeformationResistedBarcode, SetFormat, kBarcode, "BarcodeFormat"),
      VT_REGISTER_ENTRY(CDeformationResistedBarcode, TypeId::CDeformationResistedBarcode),

      {"CDeformationResistedBarcodeImageUnit_GetDeformationResistedBarcode",
       CDeformationResistedBarcodeImageUnit_GetDeformationResistedBarcode, METH_O, nullptr},
      {"CDeformationResistedBarcodeImageUnit_SetDeformationResistedBarcode",
       CDeformationResistedBarcodeImageUnit_SetDeformationResistedBarcode, METH_VARARGS, nullptr},
      VT_REGISTER_ENTRY(CDeformationResistedBarcodeImageUnit, TypeId::CDeformationResistedBarcodeImageUnit),
  };
}

}  // namespace vrt::barcode
