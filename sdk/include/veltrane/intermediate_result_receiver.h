// The capture router's intermediate-result receiver
// (libVeltraneOrvellaRouterx64): one operation for each unit class, and
// one for the results of each task and each target region.
//
// A receiver is handed to the router's intermediate-result manager; from
// then on the router calls it with the units its observation parameters
// select (see CObservationParameters), on the thread of the capture that
// made them.  The router calls OnUnitResultReceived for each unit; this
// class's own OnUnitResultReceived passes the unit on to the operation of
// its class by the unit's type.  Every other operation of this class does
// nothing: a derived receiver overrides those it wants.
#ifndef VELTRANE_INTERMEDIATE_RESULT_RECEIVER_H
#define VELTRANE_INTERMEDIATE_RESULT_RECEIVER_H

#include "veltrane/api.h"
#include "veltrane/core.h"
#include "veltrane/intermediate_results.h"
#include "veltrane/text_line_and_document_units.h"

namespace veltrane {

// The barcode library's units (declared with the barcode library's
// classes).
namespace vtsl {
namespace intermediate_results {
class CCandidateBarcodeZonesUnit;
class CLocalizedBarcodesUnit;
class CScaledBarcodeImageUnit;
class CDeformationResistedBarcodeImageUnit;
class CComplementedBarcodeImageUnit;
class CDecodedBarcodesUnit;
}  // namespace intermediate_results
}  // namespace vtsl

namespace orv {

// Virtual slots in order: those of CAbstractIntermediateResultReceiver
// (destructor, OnTaskResultsReceived, OnUnitResultReceived,
// OnTaskResultsReceivedInner), the 31 unit operations in the order below,
// then OnTargetROIResultsReceived.
class VELTRANE_API CIntermediateResultReceiver : public intermediate_results::CAbstractIntermediateResultReceiver {
 protected:
  CIntermediateResultReceiver();

 public:
  ~CIntermediateResultReceiver() override;

  void OnTaskResultsReceived(intermediate_results::CIntermediateResult* result,
                             const IntermediateResultExtraInfo* info) override;
  // Calls the operation of the unit's class (chosen by GetType); a unit of
  // any other type, or null, is ignored.
  void OnUnitResultReceived(intermediate_results::CIntermediateResultUnit* unit,
                            const IntermediateResultExtraInfo* info) override;
  void OnTaskResultsReceivedInner(intermediate_results::CIntermediateResult* result,
                                  const IntermediateResultExtraInfo* info) override;

  virtual void OnPredetectedRegionsReceived(intermediate_results::CPredetectedRegionsUnit* result,
                                            const IntermediateResultExtraInfo* info);
  virtual void OnLocalizedBarcodesReceived(vtsl::intermediate_results::CLocalizedBarcodesUnit* result,
                                           const IntermediateResultExtraInfo* info);
  virtual void OnDecodedBarcodesReceived(vtsl::intermediate_results::CDecodedBarcodesUnit* result,
                                         const IntermediateResultExtraInfo* info);
  virtual void OnLocalizedTextLinesReceived(vqln::intermediate_results::CLocalizedTextLinesUnit* result,
                                            const IntermediateResultExtraInfo* info);
  virtual void OnRecognizedTextLinesReceived(vqln::intermediate_results::CRecognizedTextLinesUnit* result,
                                             const IntermediateResultExtraInfo* info);
  virtual void OnDetectedQuadsReceived(vfdl::intermediate_results::CDetectedQuadsUnit* result,
                                       const IntermediateResultExtraInfo* info);
  virtual void OnDeskewedImageReceived(vfdl::intermediate_results::CDeskewedImageUnit* result,
                                       const IntermediateResultExtraInfo* info);
  virtual void OnColourImageUnitReceived(intermediate_results::CColourImageUnit* result,
                                         const IntermediateResultExtraInfo* info);
  virtual void OnScaledColourImageUnitReceived(intermediate_results::CScaledColourImageUnit* result,
                                               const IntermediateResultExtraInfo* info);
  virtual void OnGrayscaleImageUnitReceived(intermediate_results::CGrayscaleImageUnit* result,
                                            const IntermediateResultExtraInfo* info);
  virtual void OnTransformedGrayscaleImageUnitReceived(intermediate_results::CTransformedGrayscaleImageUnit* result,
                                                       const IntermediateResultExtraInfo* info);
  virtual void OnEnhancedGrayscaleImageUnitReceived(intermediate_results::CEnhancedGrayscaleImageUnit* result,
                                                    const IntermediateResultExtraInfo* info);
  virtual void OnBinaryImageUnitReceived(intermediate_results::CBinaryImageUnit* result,
                                         const IntermediateResultExtraInfo* info);
  virtual void OnTextureDetectionResultUnitReceived(intermediate_results::CTextureDetectionResultUnit* result,
                                                    const IntermediateResultExtraInfo* info);
  virtual void OnTextureRemovedGrayscaleImageUnitReceived(
      intermediate_results::CTextureRemovedGrayscaleImageUnit* result, const IntermediateResultExtraInfo* info);
  virtual void OnTextureRemovedBinaryImageUnitReceived(intermediate_results::CTextureRemovedBinaryImageUnit* result,
                                                       const IntermediateResultExtraInfo* info);
  virtual void OnContoursUnitReceived(intermediate_results::CContoursUnit* result,
                                      const IntermediateResultExtraInfo* info);
  virtual void OnShortLinesUnitReceived(intermediate_results::CShortLinesUnit* result,
                                        const IntermediateResultExtraInfo* info);
  virtual void OnLineSegmentsUnitReceived(intermediate_results::CLineSegmentsUnit* result,
                                          const IntermediateResultExtraInfo* info);
  virtual void OnTextZonesUnitReceived(intermediate_results::CTextZonesUnit* result,
                                       const IntermediateResultExtraInfo* info);
  virtual void OnTextRemovedBinaryImageUnitReceived(intermediate_results::CTextRemovedBinaryImageUnit* result,
                                                    const IntermediateResultExtraInfo* info);
  virtual void OnLongLinesUnitReceived(vfdl::intermediate_results::CLongLinesUnit* result,
                                       const IntermediateResultExtraInfo* info);
  virtual void OnCornersUnitReceived(vfdl::intermediate_results::CCornersUnit* result,
                                     const IntermediateResultExtraInfo* info);
  virtual void OnCandidateQuadEdgesUnitReceived(vfdl::intermediate_results::CCandidateQuadEdgesUnit* result,
                                                const IntermediateResultExtraInfo* info);
  virtual void OnCandidateBarcodeZonesUnitReceived(vtsl::intermediate_results::CCandidateBarcodeZonesUnit* result,
                                                   const IntermediateResultExtraInfo* info);
  virtual void OnScaledBarcodeImageUnitReceived(vtsl::intermediate_results::CScaledBarcodeImageUnit* result,
                                                const IntermediateResultExtraInfo* info);
  virtual void OnDeformationResistedBarcodeImageUnitReceived(
      vtsl::intermediate_results::CDeformationResistedBarcodeImageUnit* result, const IntermediateResultExtraInfo* info);
  virtual void OnComplementedBarcodeImageUnitReceived(vtsl::intermediate_results::CComplementedBarcodeImageUnit* result,
                                                      const IntermediateResultExtraInfo* info);
  virtual void OnRawTextLinesUnitReceived(vqln::intermediate_results::CRawTextLinesUnit* result,
                                          const IntermediateResultExtraInfo* info);
  virtual void OnLogicLinesUnitReceived(vfdl::intermediate_results::CLogicLinesUnit* result,
                                        const IntermediateResultExtraInfo* info);
  virtual void OnEnhancedImageReceived(vfdl::intermediate_results::CEnhancedImageUnit* result,
                                       const IntermediateResultExtraInfo* info);

  // The units of one target region of a capture, once all its tasks have
  // made them (the observed ones).
  virtual void OnTargetROIResultsReceived(intermediate_results::CIntermediateResult* result,
                                          const IntermediateResultExtraInfo* info);
};

}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_INTERMEDIATE_RESULT_RECEIVER_H
