// The intermediate-result units of a capture (internal): who is given them,
// and the makers of the units of each step.
//
// A capture makes a UnitDelivery for its task with the receivers of its
// router. Each step asks Wants(type) before it makes a unit (a unit no
// receiver observes is never made) and hands what it made to Deliver,
// which calls OnUnitResultReceived of each receiver that observes it on the
// capture's own thread. Finish calls OnTaskResultsReceived and
// OnTargetROIResultsReceived with the observed units of the whole task and
// gives the units back.
#ifndef VELTRANE_SRC_ROUTER_UNITS_H
#define VELTRANE_SRC_ROUTER_UNITS_H

#include <string>
#include <vector>

#include "../barcode/engine.h"
#include "templates.h"
#include "veltrane/api.h"
#include "veltrane/core.h"
#include "veltrane/intermediate_result_receiver.h"
#include "veltrane/intermediate_results.h"

namespace veltrane {
namespace orv {
namespace internal {

using Receivers = std::vector<CIntermediateResultReceiver*>;

// What every unit of one capture carries.
struct UnitOrigin {
  std::string imageHashId;
  const basic_structures::CImageTag* tag = nullptr;  // cloned into each unit
};

class UnitDelivery {
 public:
  UnitDelivery(const Receivers& receivers, const CaptureTemplate& t, UnitOrigin origin);
  ~UnitDelivery();  // gives back the units that Finish has not
  UnitDelivery(const UnitDelivery&) = delete;
  UnitDelivery& operator=(const UnitDelivery&) = delete;

  // True when some receiver is given units of this type (one IRUT_ bit) of
  // this task.
  bool Wants(IntermediateResultUnitType type) const;
  // True when some receiver is given anything.
  bool Any() const { return wanted_ != IRUT_NULL; }

  // Takes over the one reference of unit, stamps it with the capture's
  // origin and a hash id of its own, and hands it to each receiver that
  // observes it. sectionLevel: the unit is the result of its whole section.
  // Null does nothing.
  void Deliver(intermediate_results::CIntermediateResultUnit* unit, SectionType section, bool sectionLevel = false);

  // The task's and the target region's results, then the units given back.
  void Finish();

 private:
  struct Given {
    intermediate_results::CIntermediateResultUnit* unit;
    SectionType section;
  };
  bool Observes(CIntermediateResultReceiver* receiver, IntermediateResultUnitType type) const;

  Receivers receivers_;
  std::string targetROIDefName_;
  std::string taskName_;
  UnitOrigin origin_;
  IntermediateResultUnitType wanted_ = IRUT_NULL;  // the types some receiver is given
  std::vector<Given> given_;
};

// A new empty unit of the text-line or document class of that type (one
// reference for the caller); null for any other type.
VELTRANE_API intermediate_results::CIntermediateResultUnit* NewTextLineOrDocumentUnit(IntermediateResultUnitType type);

// The units of the region predetection step of a capture of image (its
// grayscale form gray): the colour, scaled, grayscale, transformed,
// enhanced, binary and texture images, texture detection, contours, line
// segments, short lines, text zones and the predetected regions.
void MakeRegionUnits(const basic_structures::CImageData& image, const vtsl::engine::Grayscale& gray,
                     const CaptureTemplate& t, UnitDelivery* units);

// The text-line and document units (templates whose task is AllUnits).
void MakeTextLineAndDocumentUnits(UnitDelivery* units);

}  // namespace internal
}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_UNITS_H
