// The router's two managers, which Python reaches only as views: the
// intermediate-result manager's receivers and original images, and the
// buffered-items manager.
#include "call.h"
#include "fields.h"
#include "router_module.h"
#include "veltrane/intermediate_result_receiver.h"
#include "veltrane/router.h"

namespace vrt::router {

namespace {

using veltrane::basic_structures::CImageData;
using veltrane::orv::CBufferedItemsManager;
using veltrane::orv::CIntermediateResultManager;
using veltrane::orv::CIntermediateResultReceiver;

constexpr Param kResultManager{TypeId::CIntermediateResultManager, "veltrane::orv::CIntermediateResultManager *"};
constexpr Param kItemsManager{TypeId::CBufferedItemsManager, "veltrane::orv::CBufferedItemsManager *"};
constexpr Param kConstItemsManager{TypeId::CBufferedItemsManager,
                                   "veltrane::orv::CBufferedItemsManager const *"};

// AddResultReceiver and RemoveResultReceiver: (manager, receiver or None)
// -> the SDK's status.  The manager keeps only the native pointer.
template <int (CIntermediateResultManager::*Register)(CIntermediateResultReceiver*)>
PyObject* RegisterReceiver(PyObject* args, const char* name) {
  Call call(args, name, 2);
  auto* manager = call.self<CIntermediateResultManager>(kResultManager);
  auto* receiver = call.pointer<CIntermediateResultReceiver>(2, kIntermediateReceiver);
  if (!call) return nullptr;
  return ToPython((manager->*Register)(receiver));
}

// A view of an image that the router keeps: not read-only, not cached.
PyObject* CIntermediateResultManager_GetOriginalImage(PyObject*, PyObject* args) {
  Call call(args, "CIntermediateResultManager_GetOriginalImage", 2);
  auto* manager = call.self<CIntermediateResultManager>(kResultManager);
  const char* hashId = call.CString(2);
  if (!call) return nullptr;
  return WrapPointer(manager->GetOriginalImage(hashId), TypeId::CImageData, 0);
}

// Handed over by the SDK: owned without Retain.
PyObject* CBufferedItemsManager_GetBufferedCharacterItemSet(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CBufferedItemsManager_GetBufferedCharacterItemSet");
  const auto* manager = call.self<CBufferedItemsManager>(kConstItemsManager);
  if (!call) return nullptr;
  return WrapPointer(manager->GetBufferedCharacterItemSet(), TypeId::CBufferedCharacterItemSet, WRAP_OWN);
}

#define VT_RECEIVER_ENTRY(Method)                                                                       \
  {"CIntermediateResultManager_" #Method,                                                              \
   [](PyObject*, PyObject* a) {                                                                        \
     return RegisterReceiver<&CIntermediateResultManager::Method>(a, "CIntermediateResultManager_" #Method); \
   },                                                                                                  \
   METH_VARARGS, nullptr}

// A manager belongs to its router: the view Python has of it owns nothing.
#define VT_DELETE_MANAGER_ENTRY(Class, self) \
  {"delete_" #Class, [](PyObject*, PyObject* a) { return DeleteIfOwned<Class>(a, "delete_" #Class, self); }, \
   METH_O, nullptr}

}  // namespace

Methods ManagerMethods() {
  return {
      VT_DELETE_MANAGER_ENTRY(CIntermediateResultManager, kResultManager),
      VT_RECEIVER_ENTRY(AddResultReceiver),
      VT_RECEIVER_ENTRY(RemoveResultReceiver),
      {"CIntermediateResultManager_GetOriginalImage", CIntermediateResultManager_GetOriginalImage, METH_VARARGS,
       nullptr},
      VT_REGISTER_ENTRY(CIntermediateResultManager, TypeId::CIntermediateResultManager),

      VT_DELETE_MANAGER_ENTRY(CBufferedItemsManager, kItemsManager),
      VT_SETTER_ENTRY(CBufferedItemsManager, SetMaxBufferedItems, kItemsManager, "int"),
      VT_GETTER_ENTRY(CBufferedItemsManager, GetMaxBufferedItems, kConstItemsManager),
      {"CBufferedItemsManager_GetBufferedCharacterItemSet", CBufferedItemsManager_GetBufferedCharacterItemSet,
       METH_O, nullptr},
      VT_REGISTER_ENTRY(CBufferedItemsManager, TypeId::CBufferedItemsManager),
  };
}

}  // namespace vrt::router
