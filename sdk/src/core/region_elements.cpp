// The region elements of the core library: predetected and auxiliary
// regions.
#include "live_objects.h"
#include "region_element.h"

namespace veltrane {
namespace intermediate_results {

// The destructors of the concrete classes below call these, so they need a definition although
// they do nothing of their own.
CRegionObjectElement::~CRegionObjectElement() = default;
CPredetectedRegionElement::~CPredetectedRegionElement() = default;
CAuxiliaryRegionElement::~CAuxiliaryRegionElement() = default;

}  // namespace intermediate_results

namespace internal {

namespace {

using basic_structures::CQuadrilateral;
using intermediate_results::CAuxiliaryRegionElement;
using intermediate_results::CPredetectedRegionElement;
using intermediate_results::CRegionObjectElement;
using testing_internal::Live;

// Adds a mode name and a label to what RegionElement holds. Nothing but the location can change
// after construction, so the name pointers it lends stay valid until the element is destroyed.
class PredetectedRegion final : public RegionElement<CPredetectedRegionElement> {
 public:
  PredetectedRegion(const ElementSource& source, const char* modeName, int labelId, const char* labelName)
      : RegionElement(source), modeName_(modeName), labelId_(labelId), labelName_(labelName) {}

  RegionObjectElementType GetElementType() const override { return ROET_PREDETECTED_REGION; }
  // The copy starts with one reference, which the caller must release. It gets its own image copy
  // and retains the same referenced element, so it can outlive the original.
  CRegionObjectElement* Clone() const override { return new PredetectedRegion(*this); }
  const char* GetModeName() const override { return modeName_.Get(); }
  // Replaces only the location; the image copy and the referenced element stay as they were. The
  // result is EC_OK for every location.
  int SetLocation(const CQuadrilateral& location) override { return StoreLocation(location); }
  int GetLabelId() const override { return labelId_; }
  const char* GetLabelName() const override { return labelName_.Get(); }

 private:
  PredetectedRegion(const PredetectedRegion&) = default;
  // Private, so an element cannot live on the stack or be deleted directly. It goes when the last
  // Release runs delete through the virtual destructor.
  ~PredetectedRegion() override = default;

  // One element moves two counters: with an original and its clone alive, both the general and the
  // specific count are up by 2.
  LiveToken<Live::RegionObjectElement> liveElement_;
  LiveToken<Live::PredetectedRegionElement> live_;
  OwnText modeName_;
  int labelId_;
  OwnText labelName_;
};

class AuxiliaryRegion final : public RegionElement<CAuxiliaryRegionElement> {
 public:
  AuxiliaryRegion(const ElementSource& source, const char* name, int confidence)
      : RegionElement(source), name_(name), confidence_(confidence) {}

  RegionObjectElementType GetElementType() const override { return ROET_AUXILIARY_REGION; }
  CRegionObjectElement* Clone() const override { return new AuxiliaryRegion(*this); }
  const char* GetName() const override { return name_.Get(); }
  int GetConfidence() const override { return confidence_; }
  // Overwrites the stored text, so a pointer from an earlier GetName must not be used afterwards.
  // Null makes GetName return null again.
  void SetName(const char* name) override { name_.Set(name); }
  int SetLocation(const CQuadrilateral& location) override { return StoreLocation(location); }
  // Stored as given, with no range check. The setters take no lock, so callers must keep them
  // apart from reads on other threads.
  void SetConfidence(int confidence) override { confidence_ = confidence; }

 private:
  AuxiliaryRegion(const AuxiliaryRegion&) = default;
  ~AuxiliaryRegion() override = default;

  LiveToken<Live::RegionObjectElement> liveElement_;
  LiveToken<Live::AuxiliaryRegionElement> live_;
  OwnText name_;
  int confidence_;
};

}  // namespace

CPredetectedRegionElement* NewPredetectedRegionElement(const ElementSource& source, const char* modeName,
                                                       int labelId, const char* labelName) {
  return new PredetectedRegion(source, modeName, labelId, labelName);
}

CAuxiliaryRegionElement* NewAuxiliaryRegionElement(const ElementSource& source, const char* name,
                                                   int confidence) {
  return new AuxiliaryRegion(source, name, confidence);
}

}  // namespace internal
}  // namespace veltrane
