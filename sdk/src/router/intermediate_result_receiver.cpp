// The router's intermediate-result receiver: its own operations do nothing,
// except OnUnitResultReceived, which passes each unit to the operation of
// its class.
#include "veltrane/intermediate_result_receiver.h"

namespace veltrane {
namespace orv {

namespace {

namespace ir = veltrane::intermediate_results;

// Every unit class derives from the unit base alone, the base first, so a
// unit and its class's view of it share one address. (The barcode units
// are only declared here.)
template <class UnitClass>
UnitClass* As(ir::CIntermediateResultUnit* unit) {
  return reinterpret_cast<UnitClass*>(unit);
}

}  // namespace

CIntermediateResultReceiver::CIntermediateResultReceiver() = default;
CIntermediateResultReceiver::~CIntermediateResultReceiver() = default;

void CIntermediateResultReceiver::OnTaskResultsReceived(ir::CIntermediateResult*, const IntermediateResultExtraInfo*) {}

void CIntermediateResultReceiver::OnTaskResultsReceivedInner(ir::CIntermediateResult*,
                                                             const IntermediateResultExtraInfo*) {}

void CIntermediateResultReceiver::OnTargetROIResultsReceived(ir::CIntermediateResult*,
                                                             const IntermediateResultExtraInfo*) {}

void CIntermediateResultReceiver::OnUnitResultReceived(ir::CIntermediateResultUnit* unit,
                                                       const IntermediateResultExtraInfo* info) {
  if (unit == nullptr) return;
  switch (unit->GetType()) {
#define VT_UNIT_OPERATION(type, UnitClass, operation) \
  case type:                                          \
    return operation(As<UnitClass>(unit), info);
#include "unit_operations.def"
    default:
      return;
  }
}

#define VT_UNIT_OPERATION(type, UnitClass, operation) \
  void CIntermediateResultReceiver::operation(UnitClass*, const IntermediateResultExtraInfo*) {}
#include "unit_operations.def"

}  // namespace orv
}  // namespace veltrane
