// Captured result items, the original-image item and the result base, with
// the table that hands an item to Python as its most specific class.
#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "lists.h"
#include "veltrane/result.h"

namespace vrt::core {

using veltrane::basic_structures::CCapturedResultBase;
using veltrane::basic_structures::CCapturedResultItem;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::COriginalImageResultItem;

// Hands captured result items, the original-image item and the result base to Python.
// WrapCapturedResultItem picks the most specific registered class from the item's kind and falls
// back to the base item class; it takes over one reference from its caller, so an item that is
// merely borrowed must be retained first. GetReferenceItem goes through it, while Retain and Clone
// wrap their result as the base class without ownership. The result-base functions return the
// image tag and the rotation matrix.
PyObject* WrapCapturedResultItem(const CCapturedResultItem* item) {
  // A missing item becomes None; the test has to come before GetType is called on it.
  if (!item) return NoneResult();
  // Items of other modules' kinds are found by name: a module loaded later is
  // found at the next call.
  TypeRecord* type = nullptr;
  // Only the original image belongs to this module and has a TypeId to use; the other classes are
  // registered by other modules, so they are looked up by their registered name, which must match
  // exactly.
  switch (item->GetType()) {
    case CRIT_ORIGINAL_IMAGE: type = Type(TypeId::COriginalImageResultItem); break;
    case CRIT_BARCODE: type = QueryType("_p_veltrane__vtsl__CBarcodeResultItem"); break;
    case CRIT_TEXT_LINE: type = QueryType("_p_veltrane__vqln__CTextLineResultItem"); break;
    case CRIT_DETECTED_QUAD: type = QueryType("_p_veltrane__vfdl__CDetectedQuadResultItem"); break;
    case CRIT_DESKEWED_IMAGE: type = QueryType("_p_veltrane__vfdl__CDeskewedImageResultItem"); break;
    case CRIT_PARSED_RESULT: type = QueryType("_p_veltrane__vsnt__CParsedResultItem"); break;
    case CRIT_ENHANCED_IMAGE: type = QueryType("_p_veltrane__vfdl__CEnhancedImageResultItem"); break;
    // A kind without a case leaves type null and so shares the fallback below.
    default: break;
  }
  // Also reached when the lookup finds nothing. A barcode item whose module is not loaded becomes
  // a plain CCapturedResultItem, on which the base functions still work.
  if (!type) type = Type(TypeId::CCapturedResultItem);
  // WRAP_OWN gives the caller's reference to the wrapper. The const is dropped for the wrapper,
  // and no cast to the derived class is made: the pointer is the same whichever type was picked.
  return WrapPointer(const_cast<CCapturedResultItem*>(item), type, WRAP_OWN);
}

namespace {

// The item classes each have a plain and a const text for one TypeId: the plain one goes with
// Retain and release, which change the reference count, the const one with functions that only
// read.
constexpr Param kItem{TypeId::CCapturedResultItem, "veltrane::basic_structures::CCapturedResultItem *"};
constexpr Param kConstItem{TypeId::CCapturedResultItem, "veltrane::basic_structures::CCapturedResultItem const *"};
constexpr Param kImageItem{TypeId::COriginalImageResultItem,
                           "veltrane::basic_structures::COriginalImageResultItem *"};
constexpr Param kConstImageItem{TypeId::COriginalImageResultItem,
                                "veltrane::basic_structures::COriginalImageResultItem const *"};
constexpr Param kConstBase{TypeId::CCapturedResultBase, "veltrane::basic_structures::CCapturedResultBase const *"};

PyObject* CCapturedResultItem_GetReferenceItem(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CCapturedResultItem_GetReferenceItem");
  const CCapturedResultItem* item = call.self<CCapturedResultItem>(kConstItem);
  if (!call) return nullptr;
  return WrapCapturedResultItem(item->GetReferenceItem());  // its reference is handed over
}

PyObject* CCapturedResultItem_Retain(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CCapturedResultItem_Retain");
  CCapturedResultItem* item = call.self<CCapturedResultItem>(kItem);
  if (!call) return nullptr;
  // Flag 0: the wrapper does not own the reference just added, so dropping the Python object does
  // not give it back. That is left to the release entry.
  return WrapPointer(item->Retain(), TypeId::CCapturedResultItem, 0);
}

PyObject* CCapturedResultItem_Clone(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CCapturedResultItem_Clone");
  const CCapturedResultItem* item = call.self<CCapturedResultItem>(kConstItem);
  if (!call) return nullptr;
  // The clone is wrapped as the base class whatever its kind, and with flag 0, so the wrapper does
  // not own it, unlike one made by WrapCapturedResultItem.
  return WrapPointer(item->Clone(), TypeId::CCapturedResultItem, 0);
}

PyObject* COriginalImageResultItem_GetImageData(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "COriginalImageResultItem_GetImageData");
  const COriginalImageResultItem* item = call.self<COriginalImageResultItem>(kConstImageItem);
  if (!call) return nullptr;
  // The Python item is passed along with the image pointer, because the image wrapper is cached
  // for that object. The const is dropped to suit the helper's parameter.
  return CachedImageData(arg, const_cast<CImageData*>(item->GetImageData()));
}

PyObject* CCapturedResultBase_GetOriginalImageTag(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CCapturedResultBase_GetOriginalImageTag");
  const CCapturedResultBase* result = call.self<CCapturedResultBase>(kConstBase);
  if (!call) return nullptr;
  return WrapImageTag(result->GetOriginalImageTag());
}

PyObject* CCapturedResultBase_GetRotationTransformMatrix(PyObject*, PyObject* args) {
  Call call(args, "CCapturedResultBase_GetRotationTransformMatrix", 1);
  const CCapturedResultBase* result = call.self<CCapturedResultBase>(kConstBase);
  if (!call) return nullptr;
  // Filled through an output parameter. Starting from zeros keeps the list below well defined even
  // if the call writes nothing.
  double matrix[9] = {};
  result->GetRotationTransformMatrix(matrix);
  // The numbers must be copied into a list here: the array is local, so a pointer wrapper like the
  // one for IDENTITY_MATRIX would outlive it.
  return RotationMatrixToList(matrix);
}

}  // namespace

// CCapturedResultBase_GetRotationTransformMatrix reads an argument tuple and so is METH_VARARGS;
// the other functions written out above use OneArg and must stay METH_O. The original-image item
// has its own release row, checked against its own class.
Methods ResultMethods() {
  return {
      VT_GETTER_ENTRY(CCapturedResultItem, GetType, kConstItem),
      {"CCapturedResultItem_GetReferenceItem", CCapturedResultItem_GetReferenceItem, METH_O, nullptr},
      VT_GETTER_ENTRY(CCapturedResultItem, GetTargetROIDefName, kConstItem),
      VT_GETTER_ENTRY(CCapturedResultItem, GetTaskName, kConstItem),
      {"CCapturedResultItem_Retain", CCapturedResultItem_Retain, METH_O, nullptr},
      VT_RELEASE_ENTRY(CCapturedResultItem, kItem),
      {"CCapturedResultItem_Clone", CCapturedResultItem_Clone, METH_O, nullptr},
      VT_REGISTER_ENTRY(CCapturedResultItem, TypeId::CCapturedResultItem),

      VT_RELEASE_ENTRY(COriginalImageResultItem, kImageItem),
      {"COriginalImageResultItem_GetImageData", COriginalImageResultItem_GetImageData, METH_O, nullptr},
      VT_REGISTER_ENTRY(COriginalImageResultItem, TypeId::COriginalImageResultItem),

      VT_GETTER_ENTRY(CCapturedResultBase, GetOriginalImageHashId, kConstBase),
      {"CCapturedResultBase_GetOriginalImageTag", CCapturedResultBase_GetOriginalImageTag, METH_O, nullptr},
      {"CCapturedResultBase_GetRotationTransformMatrix", CCapturedResultBase_GetRotationTransformMatrix,
       METH_VARARGS, nullptr},
      VT_GETTER_ENTRY(CCapturedResultBase, GetErrorCode, kConstBase),
      VT_GETTER_ENTRY(CCapturedResultBase, GetErrorString, kConstBase),
      VT_REGISTER_ENTRY(CCapturedResultBase, TypeId::CCapturedResultBase),
  };
}

}  // namespace vrt::core
