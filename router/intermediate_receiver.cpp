// The router's intermediate-result receiver: one operation per unit class,
// each calling the Python method of its row in units.def, and the module
// functions that run the SDK's own operations.
#include "call.h"
#include "callback_scope.h"
#include "fields.h"
#include "receivers.h"
#include "router_module.h"
#include "veltrane/intermediate_result_receiver.h"

namespace vrt::router {

namespace {

using veltrane::intermediate_results::CIntermediateResult;
using veltrane::intermediate_results::CIntermediateResultUnit;
using veltrane::orv::CIntermediateResultReceiver;


constexpr Param kConstInfo{TypeId::IntermediateResultExtraInfo, "IntermediateResultExtraInfo const *"};
constexpr Param kResultArg{TypeId::CIntermediateResult, "veltrane::intermediate_results::CIntermediateResult *"};

// The Python object is held without a reference: the object owns the
// receiver.  Without one, every operation is the SDK's own.
class CIntermediateResultReceiver_helper : public CIntermediateResultReceiver {
  using Base = CIntermediateResultReceiver;

 public:
  explicit CIntermediateResultReceiver_helper(PyObject* self) : self_(self) {}

  void OnTaskResultsReceived(CIntermediateResult* result, const IntermediateResultExtraInfo* info) override {
    if (!self_) return Base::OnTaskResultsReceived(result, info);
    DeliverResult("on_task_results_received", result, info);
  }
  void OnTargetROIResultsReceived(CIntermediateResult* result, const IntermediateResultExtraInfo* info) override {
    if (!self_) return Base::OnTargetROIResultsReceived(result, info);
    DeliverResult("on_target_roi_results_received", result, info);
  }

#define VT_UNIT(bit, ns, Class, Operation, method)                                            \
  void Operation(veltrane::ns::Class* unit, const IntermediateResultExtraInfo* info) override { \
    if (!self_) return Base::Operation(unit, info);                                             \
    DeliverUnit(method, unit, TypeId::Class, info);                                             \
  }
#include "units.def"
#undef VT_UNIT

 private:
  // The result and the extra information are lent for the call: views.
  void DeliverResult(const char* method, CIntermediateResult* result, const IntermediateResultExtraInfo* info) {
    CallbackDepthGuard scope;
    if (!HasMethod(self_, method)) return;
    CallWithExtraInfo(self_, method, WrapPointer(result, TypeId::CIntermediateResult, 0), info);
  }

  // The unit is handed out as the operation's class, owning a reference of
  // its own, so Python may keep it past the call.  Every unit class derives
  // from CIntermediateResultUnit alone, base first: its pointer is the
  // base's.
  void DeliverUnit(const char* method, void* unit, TypeId type, const IntermediateResultExtraInfo* info) {
    CallbackDepthGuard scope;
    if (!HasMethod(self_, method)) return;
    auto* base = static_cast<CIntermediateResultUnit*>(unit);
    CallWithExtraInfo(self_, method, WrapRetained(base, Type(type)), info);
  }

  PyObject* self_;
};

PyObject* new_CIntermediateResultReceiver(PyObject*, PyObject* args) {
  return NewCallbackObject<CIntermediateResultReceiver, CIntermediateResultReceiver_helper>(
      args, "new_CIntermediateResultReceiver", TypeId::CIntermediateResultReceiver);
}

// (receiver, first argument or None, extra information or None): the SDK's
// own operation, called directly, never the Python method.
template <class A, class Run>
PyObject* Forward(PyObject* args, const char* name, const Param& first, Run run) {
  Call call(args, name, 3);
  CIntermediateResultReceiver* receiver = call.self<CIntermediateResultReceiver>(kIntermediateReceiver);
  A* value = call.pointer<A>(2, first);
  const auto* info = call.pointer<IntermediateResultExtraInfo>(3, kConstInfo);
  if (!call) return nullptr;
  run(receiver, value, info);
  return NoneResult();
}

#define VT_FORWARD_ENTRY(Operation, A, param)                                                                 \
  {"CIntermediateResultReceiver_" #Operation,                                                                 \
   [](PyObject*, PyObject* a) {                                                                               \
     return Forward<A>(a, "CIntermediateResultReceiver_" #Operation, param,                                    \
                       [](CIntermediateResultReceiver* r, A* v, const IntermediateResultExtraInfo* i) {       \
                         r->CIntermediateResultReceiver::Operation(v, i);                                     \
                       });                                                                                    \
   },                                                                                                         \
   METH_VARARGS, nullptr}

}  // namespace

Methods IntermediateReceiverMethods() {
  return {
      {"new_CIntermediateResultReceiver", new_CIntermediateResultReceiver, METH_VARARGS, nullptr},
      VT_DELETE_ENTRY(CIntermediateResultReceiver, CIntermediateResultReceiver, kIntermediateReceiver),
      VT_FORWARD_ENTRY(OnTaskResultsReceived, CIntermediateResult, kResultArg),
#define VT_UNIT(bit, ns, Class, Operation, method) \
  VT_FORWARD_ENTRY(Operation, veltrane::ns::Class, (Param{TypeId::Class, "veltrane::" #ns "::" #Class " *"})),
#include "units.def"
#undef VT_UNIT
      VT_FORWARD_ENTRY(OnTargetROIResultsReceived, CIntermediateResult, kResultArg),
      VT_VIEW_ENTRY(CIntermediateResultReceiver, GetObservationParameters, kIntermediateReceiver, TypeId::CObservationParameters),
      VT_REGISTER_ENTRY(CIntermediateResultReceiver, TypeId::CIntermediateResultReceiver),
  };
}

}  // namespace vrt::router
