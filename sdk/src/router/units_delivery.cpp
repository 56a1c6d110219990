// Handing a capture's units to the receivers that observe them.
#include <string>
#include <vector>

#include "../core/ref_counted.h"
#include "units.h"

namespace veltrane {
namespace orv {
namespace internal {

namespace {

using intermediate_results::CIntermediateResult;
using intermediate_results::CIntermediateResultUnit;
using intermediate_results::CObservationParameters;

// The units of one task lent to a receiver: the container holds one
// reference on each.
class IntermediateResult final : public CIntermediateResult {
 public:
  explicit IntermediateResult(std::vector<CIntermediateResultUnit*> units) : units_(std::move(units)) {
    for (CIntermediateResultUnit* u : units_) u->Retain();
  }
  ~IntermediateResult() override {
    for (CIntermediateResultUnit* u : units_) u->Release();
  }

  int GetCount() const override { return static_cast<int>(units_.size()); }
  // An index below zero or past the end gives null. The pointer is lent: no reference is added for
  // the caller.
  const CIntermediateResultUnit* GetIntermediateResultUnit(int index) const override {
    return index >= 0 && static_cast<std::size_t>(index) < units_.size() ? units_[index] : nullptr;
  }

 private:
  veltrane::internal::LiveToken<testing_internal::Live::IntermediateResult> live_;
  std::vector<CIntermediateResultUnit*> units_;
};

// Every bit a receiver may be given.
constexpr IntermediateResultUnitType kEveryUnit = IRUT_ENHANCED_IMAGE | (IRUT_ENHANCED_IMAGE - 1);

}  // namespace

// Null receivers are dropped here, so the later loops can call each one unchecked. The receivers
// are kept as bare pointers with no reference taken, so they must outlive this object.
UnitDelivery::UnitDelivery(const Receivers& receivers, const CaptureTemplate& t, UnitOrigin origin)
    : targetROIDefName_(t.targetROIDefName), taskName_(t.taskName), origin_(std::move(origin)) {
  for (CIntermediateResultReceiver* r : receivers) {
    if (r == nullptr) continue;
    receivers_.push_back(r);
    // Tries one bit at a time: if the highest type were 8, kEveryUnit would be 8 | 7 = 15 and the
    // bits tried 1, 2, 4 and 8. The test against 0 ends the loop should the shift push the bit out
    // of the type.
    for (IntermediateResultUnitType bit = 1; bit != 0 && bit <= kEveryUnit; bit <<= 1)
      if (Observes(r, bit)) wanted_ |= bit;
  }
}

UnitDelivery::~UnitDelivery() {
  for (const Given& g : given_) g.unit->Release();
}

bool UnitDelivery::Observes(CIntermediateResultReceiver* receiver, IntermediateResultUnitType type) const {
  const CObservationParameters* p = receiver->GetObservationParameters();
  return p->IsResultUnitTypeObserved(type) && !p->IsResultUnitTypeOnlyForInput(type) &&
         p->IsTaskObserved(taskName_.c_str());
}

// With several bits in type, all must be wanted. Zero needs its own test, since (wanted_ & 0) == 0
// would hold.
bool UnitDelivery::Wants(IntermediateResultUnitType type) const { return (wanted_ & type) == type && type != 0; }

void UnitDelivery::Deliver(CIntermediateResultUnit* unit, SectionType section, bool sectionLevel) {
  if (unit == nullptr) return;
  // Stored before any receiver is called, so the reference has an owner from here on, and the size
  // just reached numbers the unit: with image hash "abc" the first unit becomes "abc/0", the third
  // "abc/2".
  given_.push_back({unit, section});
  unit->SetOriginalImageHashId(origin_.imageHashId.c_str());
  unit->SetHashId((origin_.imageHashId + "/" + std::to_string(given_.size() - 1)).c_str());
  unit->SetOriginalImageTag(origin_.tag);

  IntermediateResultExtraInfo info{};
  info.targetROIDefName = targetROIDefName_.c_str();
  info.taskName = taskName_.c_str();
  info.isSectionLevelResult = sectionLevel;
  info.sectionType = section;
  for (CIntermediateResultReceiver* r : receivers_)
    if (Observes(r, unit->GetType())) r->OnUnitResultReceived(unit, &info);
}

void UnitDelivery::Finish() {
  IntermediateResultExtraInfo info{};
  info.targetROIDefName = targetROIDefName_.c_str();
  info.taskName = taskName_.c_str();
  info.sectionType = ST_NULL;
  for (CIntermediateResultReceiver* r : receivers_) {
    std::vector<CIntermediateResultUnit*> observed;
    for (const Given& g : given_)
      if (Observes(r, g.unit->GetType())) observed.push_back(g.unit);
    // A receiver that observes none of the units gets neither call.
    if (observed.empty()) continue;
    // Lives for this pass of the loop only, so a receiver must not keep a pointer to it.
    IntermediateResult result(std::move(observed));
    r->OnTaskResultsReceived(&result, &info);
    r->OnTargetROIResultsReceived(&result, &info);
  }
  for (const Given& g : given_) g.unit->Release();
  // Emptied so that the destructor does not release the units a second time.
  given_.clear();
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
