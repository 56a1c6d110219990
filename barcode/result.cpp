// Barcode result items, decoded-barcodes results, and the table that copies
// a barcode's details record into its most specific class.
#include "barcode_module.h"
#include "call.h"
#include "fields.h"
#include "lists.h"

namespace vrt::barcode {

using veltrane::vtsl::BarcodeFormat;
using veltrane::vtsl::CAztecDetails;
using veltrane::vtsl::CBarcodeDetails;
using veltrane::vtsl::CDataMatrixDetails;
using veltrane::vtsl::COneDCodeDetails;
using veltrane::vtsl::CPDF417Details;
using veltrane::vtsl::CQRCodeDetails;

namespace {

// f lies within a mask when it has no bit outside it.
bool Within(BarcodeFormat f, BarcodeFormat mask) { return (f & mask) == f; }

// A new record of class D in its default state, given d's values: only when
// d really is a D (a record of another class behind a changed format would
// be read as memory it does not have).
template <class D>
PyObject* CopyAs(const CBarcodeDetails* d, TypeId type) {
  // The format chose D, but the object's real class decides. If the format says QR code while the
  // record is a COneDCodeDetails, the cast gives null and Python gets None.
  const D* source = dynamic_cast<const D*>(d);
  if (!source) return NoneResult();
  // The copy has the exact class D even when the source is of a class derived from it; what such a
  // class adds is not carried over.
  D* copy = new D();
  *copy = *source;
  // The new record belongs to the proxy, so it stays valid after the item or element it was copied
  // from is gone.
  return WrapPointer(copy, type, WRAP_OWN);
}

}  // namespace

// Chooses the class from the format and leaves the final word to the cast in CopyAs. The order
// matters for a format of 0: (0 & mask) == 0 holds for whatever mask comes first, so 0 is tried as
// a one-dimensional code. A null record gives None.
PyObject* CopyBarcodeDetails(const CBarcodeDetails* d, BarcodeFormat f) {
  if (!d) return NoneResult();
  if (Within(f, BF_ONED)) return CopyAs<COneDCodeDetails>(d, TypeId::COneDCodeDetails);
  // Two tests and not one joined mask: a value that mixes a bit found in just the first mask with
  // one found in just the second passes neither and falls through.
  if (Within(f, BF_QR_CODE) || Within(f, BF_MICRO_QR)) return CopyAs<CQRCodeDetails>(d, TypeId::CQRCodeDetails);
  if (Within(f, BF_PDF417) || Within(f, BF_MICRO_PDF417)) return CopyAs<CPDF417Details>(d, TypeId::CPDF417Details);
  if (Within(f, BF_DATAMATRIX)) return CopyAs<CDataMatrixDetails>(d, TypeId::CDataMatrixDetails);
  if (Within(f, BF_AZTEC)) return CopyAs<CAztecDetails>(d, TypeId::CAztecDetails);
  // A format outside the masks above gives None, even when the record exists. A new details class
  // needs a line here as well as its own type id.
  return NoneResult();
}

namespace {

using veltrane::basic_structures::CImageTag;
using veltrane::vtsl::CBarcodeResultItem;
using veltrane::vtsl::CDecodedBarcodesResult;

constexpr Param kConstItem{TypeId::CBarcodeResultItem, "veltrane::vtsl::CBarcodeResultItem const *"};
constexpr Param kConstResult{TypeId::CDecodedBarcodesResult, "veltrane::vtsl::CDecodedBarcodesResult const *"};
// Used for Retain and Release, which change the reference count; the reading functions take the
// const descriptor.
constexpr Param kResult{TypeId::CDecodedBarcodesResult, "veltrane::vtsl::CDecodedBarcodesResult *"};

PyObject* CDecodedBarcodesResult_GetOriginalImageTag(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CDecodedBarcodesResult_GetOriginalImageTag");
  const CDecodedBarcodesResult* result = call.self<CDecodedBarcodesResult>(kConstResult);
  if (!call) return nullptr;
  return WrapImageTag(result->GetOriginalImageTag());
}

PyObject* CDecodedBarcodesResult_GetRotationTransformMatrix(PyObject*, PyObject* args) {
  // This getter takes its one argument in a tuple, so it is registered with METH_VARARGS and uses
  // Call without OneArg. The count of 1 refers to the result object itself.
  Call call(args, "CDecodedBarcodesResult_GetRotationTransformMatrix", 1);
  const CDecodedBarcodesResult* result = call.self<CDecodedBarcodesResult>(kConstResult);
  if (!call) return nullptr;
  // The SDK writes nine values into this local array. It starts as zeros, so an entry that the SDK
  // leaves alone reads as 0 and not as stack garbage. The list is built from it before the
  // function returns.
  double matrix[9] = {};
  result->GetRotationTransformMatrix(matrix);
  return RotationMatrixToList(matrix);
}

// Every item of this result is a barcode item; its type is not asked.
PyObject* CDecodedBarcodesResult_GetItem(PyObject*, PyObject* args) {
  Call call(args, "CDecodedBarcodesResult_GetItem", 2);
  const CDecodedBarcodesResult* result = call.self<CDecodedBarcodesResult>(kConstResult);
  const int index = call.Int(2);
  if (!call) return nullptr;
  const CBarcodeResultItem* item = result->GetItem(index);
  // Must come before Retain, which would otherwise be called through a null pointer. Python sees
  // None for a missing item.
  if (!item) return NoneResult();
  auto* retained = const_cast<CBarcodeResultItem*>(item);
  // The result holds its own reference to the item, so the owning proxy needs another one. Without
  // this step the proxy would give up a reference that it never took, and the item could vanish
  // while the result still lists it.
  retained->Retain();
  return WrapPointer(retained, TypeId::CBarcodeResultItem, WRAP_OWN);
}

PyObject* CDecodedBarcodesResult_Retain(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CDecodedBarcodesResult_Retain");
  CDecodedBarcodesResult* result = call.self<CDecodedBarcodesResult>(kResult);
  if (!call) return nullptr;
  // The flags are 0, so the new proxy does not own the reference just added. The Python side has
  // to balance it with the Release entry of this class; dropping the proxy is not enough.
  return WrapPointer(result->Retain(), TypeId::CDecodedBarcodesResult, 0);
}

}  // namespace

// Items have no Retain or Release entry here, since GetItem already gives its proxy a reference.
// Results have both, so their count can be managed from Python. GetLocation is a copy entry with
// the quadrilateral's type id, in contrast to the plain getters around it.
Methods ResultMethods() {
  return {
      VT_GETTER_ENTRY(CBarcodeResultItem, GetFormat, kConstItem),
      VT_GETTER_ENTRY(CBarcodeResultItem, GetFormatString, kConstItem),
      VT_GETTER_ENTRY(CBarcodeResultItem, GetText, kConstItem),
      VT_BARCODE_ENTRY(CBarcodeResultItem, GetBytes, BarcodeBytes, METH_O, kConstItem),
      VT_GETTER_ENTRY(CBarcodeResultItem, GetBytesLength, kConstItem),
      VT_COPY_ENTRY(CBarcodeResultItem, GetLocation, kConstItem, TypeId::CQuadrilateral),
      VT_GETTER_ENTRY(CBarcodeResultItem, GetConfidence, kConstItem),
      VT_GETTER_ENTRY(CBarcodeResultItem, GetAngle, kConstItem),
      VT_GETTER_ENTRY(CBarcodeResultItem, GetModuleSize, kConstItem),
      VT_BARCODE_ENTRY(CBarcodeResultItem, GetDetails, BarcodeDetails, METH_O, kConstItem),
      VT_GETTER_ENTRY(CBarcodeResultItem, IsDPM, kConstItem),
      VT_GETTER_ENTRY(CBarcodeResultItem, IsMirrored, kConstItem),
      VT_GETTER_ENTRY(CBarcodeResultItem, GetECISegmentsCount, kConstItem),
      VT_BARCODE_ENTRY(CBarcodeResultItem, GetECISegment, BarcodeECISegment, METH_VARARGS, kConstItem),
      VT_REGISTER_ENTRY(CBarcodeResultItem, TypeId::CBarcodeResultItem),

      VT_GETTER_ENTRY(CDecodedBarcodesResult, GetOriginalImageHashId, kConstResult),
      {"CDecodedBarcodesResult_GetOriginalImageTag", CDecodedBarcodesResult_GetOriginalImageTag, METH_O, nullptr},
      {"CDecodedBarcodesResult_GetRotationTransformMatrix", CDecodedBarcodesResult_GetRotationTransformMatrix,
       METH_VARARGS, nullptr},
      VT_GETTER_ENTRY(CDecodedBarcodesResult, GetItemsCount, kConstResult),
      {"CDecodedBarcodesResult_GetItem", CDecodedBarcodesResult_GetItem, METH_VARARGS, nullptr},
      VT_GETTER_ENTRY(CDecodedBarcodesResult, GetErrorCode, kConstResult),
      VT_GETTER_ENTRY(CDecodedBarcodesResult, GetErrorString, kConstResult),
      {"CDecodedBarcodesResult_Retain", CDecodedBarcodesResult_Retain, METH_O, nullptr},
      VT_RELEASE_ENTRY(CDecodedBarcodesResult, kResult),
      VT_REGISTER_ENTRY(CDecodedBarcodesResult, TypeId::CDecodedBarcodesResult),
  };
}

}  // namespace vrt::barcode
