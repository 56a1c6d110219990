// Localized and decoded barcode elements and extended results.  The base
// class's functions (location, image, clone ...) are the core module's.
#include "barcode_module.h"
#include "call.h"
#include "fields.h"
#include "lists.h"
#include "veltrane/barcode_elements.h"

namespace vrt::barcode {

namespace {

using veltrane::basic_structures::CImageData;
using veltrane::vtsl::intermediate_results::CDecodedBarcodeElement;
using veltrane::vtsl::intermediate_results::CExtendedBarcodeResult;
using veltrane::vtsl::intermediate_results::CLocalizedBarcodeElement;

// The localized and decoded classes have two descriptors with the same type id: the const text
// goes with functions that read an element, the plain one with functions that change it. The text
// follows the C++ signature, so a new entry must pick the one that matches its method.
constexpr Param kLocalized{TypeId::CLocalizedBarcodeElement,
                           "veltrane::vtsl::intermediate_results::CLocalizedBarcodeElement *"};
constexpr Param kConstLocalized{TypeId::CLocalizedBarcodeElement,
                                "veltrane::vtsl::intermediate_results::CLocalizedBarcodeElement const *"};
constexpr Param kDecoded{TypeId::CDecodedBarcodeElement,
                         "veltrane::vtsl::intermediate_results::CDecodedBarcodeElement *"};
constexpr Param kConstDecoded{TypeId::CDecodedBarcodeElement,
                              "veltrane::vtsl::intermediate_results::CDecodedBarcodeElement const *"};
// Extended results have no setter in the table below, so the const descriptor is enough.
constexpr Param kConstExtended{TypeId::CExtendedBarcodeResult,
                               "veltrane::vtsl::intermediate_results::CExtendedBarcodeResult const *"};

// A view into the element: it lives as long as the element.
PyObject* CDecodedBarcodeElement_GetExtendedBarcodeResult(PyObject*, PyObject* args) {
  // Argument 1 is the element and argument 2 the index. The conversions run in a row and share one
  // check, so neither value may be used before that check has passed.
  Call call(args, "CDecodedBarcodeElement_GetExtendedBarcodeResult", 2);
  const CDecodedBarcodeElement* element = call.self<CDecodedBarcodeElement>(kConstDecoded);
  const int index = call.Int(2);
  if (!call) return nullptr;
  // The const is cast away just to fit the wrapper's parameter; the SDK's object is not changed
  // here.
  auto* result = const_cast<CExtendedBarcodeResult*>(element->GetExtendedBarcodeResult(index));
  // The flags are 0 and not WRAP_OWN, because the result belongs to the element. A proxy that
  // owned it would free memory the element still holds.
  return WrapPointer(result, TypeId::CExtendedBarcodeResult, 0);
}

// The bytes object's own buffer is passed for the call; no copy is made.
PyObject* CDecodedBarcodeElement_SetBytes(PyObject*, PyObject* args) {
  // Two Python arguments become three C++ ones: the length is taken from the bytes object and is
  // not passed by the caller.
  Call call(args, "CDecodedBarcodeElement_SetBytes", 2);
  CDecodedBarcodeElement* element = call.self<CDecodedBarcodeElement>(kDecoded);
  // Filled in by the Bytes conversion below. It starts at 0 so that it holds a defined value even
  // when that conversion fails.
  int length = 0;
  unsigned char* bytes = call.Bytes(2, &length);
  // Leaves before the element is touched, so a wrong second argument keeps the bytes that were set
  // earlier.
  if (!call) return nullptr;
  element->SetBytes(bytes, length);
  return NoneResult();
}

// Registered with METH_O, so arg is the extended result's Python object itself and not a tuple;
// OneArg tells Call so.
PyObject* CExtendedBarcodeResult_GetSamplingImage(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CExtendedBarcodeResult_GetSamplingImage");
  const CExtendedBarcodeResult* result = call.self<CExtendedBarcodeResult>(kConstExtended);
  if (!call) return nullptr;
  // The image is handed over together with the Python object it was read from, unlike the plain
  // pointer wrap used for extended results. The cast drops const for the helper's parameter and
  // nothing is written here.
  return CachedImageData(arg, const_cast<CImageData*>(result->GetSamplingImage()));
}

}  // namespace

// The flag of an entry must match how its function reads its argument: METH_O passes the object
// itself, METH_VARARGS a tuple. Swapping them would make a function treat an element as a tuple or
// the reverse. GetECISegment is METH_VARARGS where GetBytes and GetDetails are METH_O. These three
// use the same Barcode helpers as the result items in ResultMethods, so a change to a helper shows
// in both classes.
Methods ElementMethods() {
  return {
      VT_GETTER_ENTRY(CLocalizedBarcodeElement, GetPossibleFormats, kConstLocalized),
      VT_GETTER_ENTRY(CLocalizedBarcodeElement, GetPossibleFormatsString, kConstLocalized),
      VT_GETTER_ENTRY(CLocalizedBarcodeElement, GetAngle, kConstLocalized),
      VT_GETTER_ENTRY(CLocalizedBarcodeElement, GetModuleSize, kConstLocalized),
      VT_GETTER_ENTRY(CLocalizedBarcodeElement, GetConfidence, kConstLocalized),
      VT_SETTER_ENTRY(CLocalizedBarcodeElement, SetPossibleFormats, kLocalized, "unsigned long long"),
      VT_SET_LOCATION_ENTRY(CLocalizedBarcodeElement, kLocalized),
      VT_REGISTER_ENTRY(CLocalizedBarcodeElement, TypeId::CLocalizedBarcodeElement),

      VT_GETTER_ENTRY(CDecodedBarcodeElement, GetFormat, kConstDecoded),
      VT_GETTER_ENTRY(CDecodedBarcodeElement, GetFormatString, kConstDecoded),
      VT_GETTER_ENTRY(CDecodedBarcodeElement, GetText, kConstDecoded),
      VT_BARCODE_ENTRY(CDecodedBarcodeElement, GetBytes, BarcodeBytes, METH_O, kConstDecoded),
      VT_BARCODE_ENTRY(CDecodedBarcodeElement, GetDetails, BarcodeDetails, METH_O, kConstDecoded),
      VT_GETTER_ENTRY(CDecodedBarcodeElement, IsDPM, kConstDecoded),
      VT_GETTER_ENTRY(CDecodedBarcodeElement, IsMirrored, kConstDecoded),
      VT_GETTER_ENTRY(CDecodedBarcodeElement, GetAngle, kConstDecoded),
      VT_GETTER_ENTRY(CDecodedBarcodeElement, GetModuleSize, kConstDecoded),
      VT_GETTER_ENTRY(CDecodedBarcodeElement, GetConfidence, kConstDecoded),
      VT_GETTER_ENTRY(CDecodedBarcodeElement, GetExtendedBarcodeResultsCount, kConstDecoded),
      {"CDecodedBarcodeElement_GetExtendedBarcodeResult", CDecodedBarcodeElement_GetExtendedBarcodeResult,
       METH_VARARGS, nullptr},
      VT_SETTER_ENTRY(CDecodedBarcodeElement, SetFormat, kDecoded, "BarcodeFormat"),
      VT_SETTER_ENTRY(CDecodedBarcodeElement, SetText, kDecoded, "char const *"),
      {"CDecodedBarcodeElement_SetBytes", CDecodedBarcodeElement_SetBytes, METH_VARARGS, nullptr},
      VT_SETTER_ENTRY(CDecodedBarcodeElement, SetConfidence, kDecoded, "int"),
      VT_SET_LOCATION_ENTRY(CDecodedBarcodeElement, kDecoded),
      VT_GETTER_ENTRY(CDecodedBarcodeElement, GetECISegmentsCount, kConstDecoded),
      VT_BARCODE_ENTRY(CDecodedBarcodeElement, GetECISegment, BarcodeECISegment, METH_VARARGS, kConstDecoded),
      VT_REGISTER_ENTRY(CDecodedBarcodeElement, TypeId::CDecodedBarcodeElement),

      VT_GETTER_ENTRY(CExtendedBarcodeResult, GetExtendedBarcodeResultType, kConstExtended),
      VT_GETTER_ENTRY(CExtendedBarcodeResult, GetDeformation, kConstExtended),
      VT_GETTER_ENTRY(CExtendedBarcodeResult, GetClarity, kConstExtended),
      {"CExtendedBarcodeResult_GetSamplingImage", CExtendedBarcodeResult_GetSamplingImage, METH_O, nullptr},
      VT_REGISTER_ENTRY(CExtendedBarcodeResult, TypeId::CExtendedBarcodeResult),
  };
}

}  // namespace vrt::barcode
