// Captured results and result arrays: items by index and as a list linked
// to the items they refer to, the four sub-results, an array's results.
#include <map>
#include <vector>

#include "call.h"
#include "fields.h"
#include "router_module.h"
#include "veltrane/router.h"

namespace vrt::router {

namespace {

using veltrane::basic_structures::CCapturedResultItem;
using veltrane::orv::CCapturedResult;
using veltrane::orv::CCapturedResultArray;

// Each class has two rows with the same TypeId and different type text: the const one serves the
// functions that only read, the other serves Retain and Release, which change the count.
constexpr Param kResult{TypeId::CCapturedResult, "veltrane::orv::CCapturedResult *"};
constexpr Param kConstResult{TypeId::CCapturedResult, "veltrane::orv::CCapturedResult const *"};
constexpr Param kArray{TypeId::CCapturedResultArray, "veltrane::orv::CCapturedResultArray *"};
constexpr Param kConstArray{TypeId::CCapturedResultArray, "veltrane::orv::CCapturedResultArray const *"};

// Shared by three failures in CCapturedResult_GetItems: a null or unwrappable item, an unwrappable
// referenced item, and a list that cannot be created.
constexpr const char kNoItem[] = "Failed to get CCapturedResultItem object";

// An item as its most specific class, owning the reference it carries.
PyObject* WrapItem(const CCapturedResultItem* item) {
  // Null becomes None here, so a caller that must treat a missing item as an error has to test for
  // it first, as CCapturedResult_GetItems does.
  if (!item) return NoneResult();
  TypeId type = TypeId::CCapturedResultItem;
  // A type without a case keeps the base class. The pointer passed on is still the base class's;
  // only `type` names the derived one, so CRIT_BARCODE yields a CBarcodeResultItem object.
  switch (item->GetType()) {
    case CRIT_ORIGINAL_IMAGE: type = TypeId::COriginalImageResultItem; break;
    case CRIT_BARCODE: type = TypeId::CBarcodeResultItem; break;
    case CRIT_TEXT_LINE: type = TypeId::CTextLineResultItem; break;
    case CRIT_DETECTED_QUAD: type = TypeId::CDetectedQuadResultItem; break;
    case CRIT_DESKEWED_IMAGE: type = TypeId::CDeskewedImageResultItem; break;
    case CRIT_PARSED_RESULT: type = TypeId::CParsedResultItem; break;
    case CRIT_ENHANCED_IMAGE: type = TypeId::CEnhancedImageResultItem; break;
    default: break;
  }
  // Takes no reference itself: the caller must supply one for the new object to own, either by
  // Retain or from a getter that hands one over.
  return WrapPointer(const_cast<CCapturedResultItem*>(item), type, WRAP_OWN);
}

PyObject* CCapturedResult_GetItem(PyObject*, PyObject* args) {
  Call call(args, "CCapturedResult_GetItem", 2);
  const CCapturedResult* result = call.self<CCapturedResult>(kConstResult);
  const int index = call.Int(2);
  if (!call) return nullptr;
  const CCapturedResultItem* item = result->GetItem(index);
  if (!item) return NoneResult();
  // GetItem only lends the item, so the Python object needs a reference of its own to outlive the
  // result.
  const_cast<CCapturedResultItem*>(item)->Retain();
  return WrapItem(item);
}

// Every item of the result, in the result's order, each with `_ref_item`: the
// list's own object for an item of the same result, a new one otherwise.
PyObject* CCapturedResult_GetItems(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CCapturedResult_GetItems");
  const CCapturedResult* result = call.self<CCapturedResult>(kConstResult);
  if (!call) return nullptr;

  // Both containers hold the same objects, but only `proxies` owns the Python references; `byItem`
  // borrows them for lookup.
  std::vector<PyObject*> proxies;                       // SDK order, owned
  std::map<const CCapturedResultItem*, PyObject*> byItem;  // ascending item pointer
  // Replaces any pending Python error with a RuntimeError. Usable only until the list is filled,
  // because from then on the list owns the references dropped here.
  auto fail = [&](const char* text) -> PyObject* {
    PyErr_Clear();
    PyErr_SetString(PyExc_RuntimeError, text);
    for (PyObject* p : proxies) Py_DECREF(p);  // releases the items they own
    return nullptr;
  };

  const int count = result->GetItemsCount();
  for (int i = 0; i < count; ++i) {
    const CCapturedResultItem* item = result->GetItem(i);
    PyObject* proxy = item ? WrapItem(item) : nullptr;
    // The failed item is not in `proxies` yet, so the clean-up touches only the earlier ones.
    if (!proxy) return fail(kNoItem);
    // Retained after wrapping, so a failed wrap leaves no reference to give back. This must come
    // before any exit that drops the proxy, which would otherwise release a reference it never
    // held.
    const_cast<CCapturedResultItem*>(item)->Retain();
    proxies.push_back(proxy);
    byItem.emplace(item, proxy);
  }
  // A second pass, because an item may refer to one that comes later in the result: every item
  // must be in `byItem` before links are resolved. Map order affects only the order of linking,
  // not the list.
  for (const auto& [item, proxy] : byItem) {
    const CCapturedResultItem* referenced = item->GetReferenceItem();  // a reference handed over
    PyObject* value;
    if (!referenced) {
      value = NoneResult();
    } else if (auto found = byItem.find(referenced); found != byItem.end()) {
      // If item 1 refers to item 0, then list[1]._ref_item is list[0] itself. The extra Python
      // reference lets all three branches share the Py_DECREF below.
      value = Py_NewRef(found->second);
      const_cast<CCapturedResultItem*>(referenced)->Release();  // the list's object holds one already
    } else if (!(value = WrapItem(referenced))) {
      // No Python object took over the handed-over reference, so it is given back here.
      const_cast<CCapturedResultItem*>(referenced)->Release();
      return fail(kNoItem);
    }
    const int stored = PyObject_SetAttrString(proxy, "_ref_item", value);
    // The attribute holds its own reference, so this one is dropped whether or not the store
    // succeeded.
    Py_DECREF(value);
    if (stored < 0) return fail("Failed to set _ref_item");
  }
  PyObject* list = PyList_New(count);
  if (!list) return fail(kNoItem);
  // PyList_SET_ITEM steals each reference, so `proxies` must not release them afterwards. With no
  // items the loops are skipped and the list is empty.
  for (int i = 0; i < count; ++i) PyList_SET_ITEM(list, i, proxies[static_cast<std::size_t>(i)]);
  return list;
}

PyObject* CCapturedResult_Retain(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CCapturedResult_Retain");
  CCapturedResult* result = call.self<CCapturedResult>(kResult);
  if (!call) return nullptr;
  // Raises the SDK's count but returns an object without WRAP_OWN, so dropping that object does
  // not undo the Retain.
  return WrapPointer(result->Retain(), TypeId::CCapturedResult, 0);
}

// A sub-result, handed over with its reference.
template <class R, R* (CCapturedResult::*Get)() const>
PyObject* SubResult(PyObject* arg, const char* name, TypeId type) {
  Call call(OneArg{}, arg, name);
  const CCapturedResult* result = call.self<CCapturedResult>(kConstResult);
  if (!call) return nullptr;
  // No Retain, unlike in CCapturedResultArray_GetResult: the getter already hands over a
  // reference, and a second one would never be released.
  return WrapPointer((result->*Get)(), type, WRAP_OWN);
}

PyObject* CCapturedResultArray_GetResult(PyObject*, PyObject* args) {
  Call call(args, "CCapturedResultArray_GetResult", 2);
  const CCapturedResultArray* array = call.self<CCapturedResultArray>(kConstArray);
  const int index = call.Int(2);
  if (!call) return nullptr;
  const CCapturedResult* result = array->GetResult(index);
  if (!result) return NoneResult();
  // The array only lends its result; the added reference keeps it alive after the array is gone.
  return WrapPointer(const_cast<CCapturedResult*>(result)->Retain(), TypeId::CCapturedResult, WRAP_OWN);
}

PyObject* CCapturedResultArray_Retain(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CCapturedResultArray_Retain");
  CCapturedResultArray* array = call.self<CCapturedResultArray>(kArray);
  if (!call) return nullptr;
  return WrapPointer(array->Retain(), TypeId::CCapturedResultArray, 0);
}

// The getter is a template argument, so each row gets its own SubResult instance and a plain
// function pointer for the table.
#define VT_SUB_RESULT(Getter, R, id)                                                                      \
  {"CCapturedResult_" #Getter,                                                                            \
   [](PyObject*, PyObject* a) { return SubResult<R, &CCapturedResult::Getter>(a, "CCapturedResult_" #Getter, id); }, \
   METH_O, nullptr}

}  // namespace

Methods ResultMethods() {
  using namespace veltrane;
  return {
      VT_GETTER_ENTRY(CCapturedResult, GetItemsCount, kConstResult),
      {"CCapturedResult_GetItem", CCapturedResult_GetItem, METH_VARARGS, nullptr},
      {"CCapturedResult_GetItems", CCapturedResult_GetItems, METH_O, nullptr},
      {"CCapturedResult_Retain", CCapturedResult_Retain, METH_O, nullptr},
      VT_RELEASE_ENTRY(CCapturedResult, kResult),
      VT_SUB_RESULT(GetDecodedBarcodesResult, vtsl::CDecodedBarcodesResult, TypeId::CDecodedBarcodesResult),
      VT_SUB_RESULT(GetRecognizedTextLinesResult, vqln::CRecognizedTextLinesResult,
                    TypeId::CRecognizedTextLinesResult),
      VT_SUB_RESULT(GetProcessedDocumentResult, vfdl::CProcessedDocumentResult, TypeId::CProcessedDocumentResult),
      VT_SUB_RESULT(GetParsedResult, vsnt::CParsedResult, TypeId::CParsedResult),
      VT_REGISTER_ENTRY(CCapturedResult, TypeId::CCapturedResult),

      VT_GETTER_ENTRY(CCapturedResultArray, GetResultsCount, kConstArray),
      {"CCapturedResultArray_GetResult", CCapturedResultArray_GetResult, METH_VARARGS, nullptr},
      {"CCapturedResultArray_Retain", CCapturedResultArray_Retain, METH_O, nullptr},
      VT_RELEASE_ENTRY(CCapturedResultArray, kArray),
      VT_REGISTER_ENTRY(CCapturedResultArray, TypeId::CCapturedResultArray),
  };
}

}  // namespace vrt::router
