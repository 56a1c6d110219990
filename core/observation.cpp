// Observation parameters, and the abstract intermediate-result receiver
// whose operations call a Python object.
#include "call.h"
#include "callback.h"
#include "core_module.h"
#include "fields.h"
#include "receivers.h"
#include "veltrane/intermediate_results.h"

namespace vrt::core {

namespace {

using veltrane::intermediate_results::CAbstractIntermediateResultReceiver;
using veltrane::intermediate_results::CIntermediateResult;
using veltrane::intermediate_results::CIntermediateResultUnit;
using veltrane::intermediate_results::CObservationParameters;

// Binds the observation parameters and lets a Python object act as an intermediate-result
// receiver. The constructor entry makes a helper that remembers its Python object; when the SDK
// calls one of the helper's virtual methods, Deliver takes the interpreter lock, looks for the
// matching Python method and calls it with views of the arguments. The parameters have no
// constructor entry: Python reaches them through the receiver's GetObservationParameters.
constexpr Param kParams{TypeId::CObservationParameters, "veltrane::intermediate_results::CObservationParameters *"};
// Same type as kParams; only the text differs, to match the const methods that read the
// parameters.
constexpr Param kConstParams{TypeId::CObservationParameters,
                             "veltrane::intermediate_results::CObservationParameters const *"};
constexpr Param kReceiver{TypeId::CAbstractIntermediateResultReceiver,
                          "veltrane::intermediate_results::CAbstractIntermediateResultReceiver *"};
constexpr const char kMask[] = "unsigned long long";
constexpr const char kUnitType[] = "IntermediateResultUnitType";
constexpr const char kTask[] = "char const *";

// Python only ever sees a receiver's own parameters, as views.
PyObject* delete_CObservationParameters(PyObject*, PyObject* arg) {
  // Deletes only what the wrapper owns. A view of a receiver's parameters owns nothing, so the
  // receiver keeps them.
  return DeleteIfOwned<CObservationParameters>(arg, "delete_CObservationParameters", kParams);
}

// The receiver's Python object is held without a reference: the object
// owns the receiver.  The SDK lends the result, unit and extra information
// for the call; they are handed out as views.
class CAbstractIntermediateResultReceiver_helper : public CAbstractIntermediateResultReceiver {
 public:
  explicit CAbstractIntermediateResultReceiver_helper(PyObject* self) : self_(self) {}

  void OnTaskResultsReceived(CIntermediateResult* result, const IntermediateResultExtraInfo* info) override {
    // Deliver takes the pointer as void*, which loses its class, so the TypeId given here must
    // name exactly the static type of the pointer. The two must be changed together.
    Deliver("on_task_results_received", result, TypeId::CIntermediateResult, info);
  }
  // The unit as the base class, without a reference of its own.
  void OnUnitResultReceived(CIntermediateResultUnit* unit, const IntermediateResultExtraInfo* info) override {
    Deliver("on_unit_result_received", unit, TypeId::CIntermediateResultUnit, info);
  }
  // Overridden with an empty body, so these notifications stop here and no Python method is looked
  // up for them.
  void OnTaskResultsReceivedInner(CIntermediateResult*, const IntermediateResultExtraInfo*) override {}

 private:
  void Deliver(const char* method, void* first, TypeId type, const IntermediateResultExtraInfo* info) {
    // Must come first: the SDK may call from a thread that does not hold the interpreter lock, and
    // everything below touches Python objects. The scope object keeps the lock until the method
    // returns.
    GilScope lock;
    // A Python class may define just one of the two methods. The test comes before WrapPointer, so
    // no wrapper is made for a result that nobody receives.
    if (!HasMethod(self_, method)) return;
    CallWithExtraInfo(self_, method, WrapPointer(first, type, 0), info);
  }

  // A counted reference here would close a cycle: the Python object owns this receiver, and the
  // receiver would keep the object alive, so neither could go.
  PyObject* self_;
};

PyObject* new_CAbstractIntermediateResultReceiver(PyObject*, PyObject* args) {
  // The helper is what gets built, but it is registered under the base class's TypeId, so the
  // other receiver entries accept it through kReceiver.
  return NewCallbackObject<CAbstractIntermediateResultReceiver, CAbstractIntermediateResultReceiver_helper>(
      args, "new_CAbstractIntermediateResultReceiver", TypeId::CAbstractIntermediateResultReceiver);
}

}  // namespace

Methods ObservationMethods() {
  return {
      {"delete_CObservationParameters", delete_CObservationParameters, METH_O, nullptr},
      VT_SETTER_ENTRY(CObservationParameters, SetObservedResultUnitTypes, kParams, kMask),
      VT_GETTER_ENTRY(CObservationParameters, GetObservedResultUnitTypes, kConstParams),
      VT_ASK_ENTRY(CObservationParameters, IsResultUnitTypeObserved, kConstParams, kUnitType),
      VT_SETTER_ENTRY(CObservationParameters, AddObservedTask, kParams, kTask),
      VT_SETTER_ENTRY(CObservationParameters, RemoveObservedTask, kParams, kTask),
      VT_ASK_ENTRY(CObservationParameters, IsTaskObserved, kConstParams, kTask),
      VT_SETTER_ENTRY(CObservationParameters, SetResultUnitTypesOnlyForInput, kParams, kMask),
      VT_GETTER_ENTRY(CObservationParameters, GetResultUnitTypesOnlyForInput, kConstParams),
      VT_ASK_ENTRY(CObservationParameters, IsResultUnitTypeOnlyForInput, kConstParams, kUnitType),
      VT_REGISTER_ENTRY(CObservationParameters, TypeId::CObservationParameters),

      {"new_CAbstractIntermediateResultReceiver", new_CAbstractIntermediateResultReceiver, METH_VARARGS, nullptr},
      VT_DELETE_ENTRY(CAbstractIntermediateResultReceiver, CAbstractIntermediateResultReceiver, kReceiver),
      VT_VIEW_ENTRY(CAbstractIntermediateResultReceiver, GetObservationParameters, kReceiver,
                    TypeId::CObservationParameters),
      VT_REGISTER_ENTRY(CAbstractIntermediateResultReceiver, TypeId::CAbstractIntermediateResultReceiver),
  };
}

}  // namespace vrt::core
