// The router's intermediate-result receiver: its own operations do nothing,
// except OnUnitResultReceived, which passes each unit to the operation of
// its class.
#include "veltrane/intermediate_result_receiver.h"

namespace veltrane {
namespace orv {

namespace {

namespace ir = veltrane::intermediate_results;
namespace vtsl_ir = veltrane::vtsl::intermediate_results;
namespace vqln_ir = veltrane::vqln::intermediate_results;
namespace vfdl_ir = veltrane::vfdl::intermediate_results;

// Every unit class derives from the unit base alone, the base first, so a
// unit and its class's view of it share one address. (The barcode units
// are only declared here.)
template <class UnitClass>
UnitClass* As(ir::CIntermediateResultUnit* unit) {
  return reinterpret_cast<UnitClass*>(unit);
}

}  // namespace

// unit type, unit class, operation: in the order of the virtual slots.
#define VT_UNIT_OPERATIONS(X)                                                                          \
  X(IRUT_PREDETECTED_REGIONS, ir::CPredetectedRegionsUnit, OnPredetectedRegionsReceived)               \
  X(IRUT_LOCALIZED_BARCODES, vtsl_ir::CLocalizedBarcodesUnit, OnLocalizedBarcodesReceived)             \
  X(IRUT_DECODED_BARCODES, vtsl_ir::CDecodedBarcodesUnit, OnDecodedBarcodesReceived)                   \
  X(IRUT_LOCALIZED_TEXT_LINES, vqln_ir::CLocalizedTextLinesUnit, OnLocalizedTextLinesReceived)         \
  X(IRUT_RECOGNIZED_TEXT_LINES, vqln_ir::CRecognizedTextLinesUnit, OnRecognizedTextLinesReceived)      \
  X(IRUT_DETECTED_QUADS, vfdl_ir::CDetectedQuadsUnit, OnDetectedQuadsReceived)                         \
  X(IRUT_DESKEWED_IMAGE, vfdl_ir::CDeskewedImageUnit, OnDeskewedImageReceived)                         \
  X(IRUT_COLOUR_IMAGE, ir::CColourImageUnit, OnColourImageUnitReceived)                                \
  X(IRUT_SCALED_COLOUR_IMAGE, ir::CScaledColourImageUnit, OnScaledColourImageUnitReceived)             \
  X(IRUT_GRAYSCALE_IMAGE, ir::CGrayscaleImageUnit, OnGrayscaleImageUnitReceived)                       \
  X(IRUT_TRANSFORMED_GRAYSCALE_IMAGE, ir::CTransformedGrayscaleImageUnit,                              \
    OnTransformedGrayscaleImageUnitReceived)                                                           \
  X(IRUT_ENHANCED_GRAYSCALE_IMAGE, ir::CEnhancedGrayscaleImageUnit, OnEnhancedGrayscaleImageUnitReceived) \
  X(IRUT_BINARY_IMAGE, ir::CBinaryImageUnit, OnBinaryImageUnitReceived)                                \
  X(IRUT_TEXTURE_DETECTION_RESULT, ir::CTextureDetectionResultUnit, OnTextureDetectionResultUnitReceived) \
  X(IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE, ir::CTextureRemovedGrayscaleImageUnit,                       \
    OnTextureRemovedGrayscaleImageUnitReceived)                                                        \
  X(IRUT_TEXTURE_REMOVED_BINARY_IMAGE, ir::CTextureRemovedBinaryImageUnit,                             \
    OnTextureRemovedBinaryImageUnitReceived)                                                           \
  X(IRUT_CONTOURS, ir::CContoursUnit, OnContoursUnitReceived)                                          \
  X(IRUT_SHORT_LINES, ir::CShortLinesUnit, OnShortLinesUnitReceived)                                   \
  X(IRUT_LINE_SEGMENTS, ir::CLineSegmentsUnit, OnLineSegmentsUnitReceived)                             \
  X(IRUT_TEXT_ZONES, ir::CTextZonesUnit, OnTextZonesUnitReceived)                                      \
  X(IRUT_TEXT_REMOVED_BINARY_IMAGE, ir::CTextRemovedBinaryImageUnit, OnTextRemovedBinaryImageUnitReceived) \
  X(IRUT_LONG_LINES, vfdl_ir::CLongLinesUnit, OnLongLinesUnitReceived)                                 \
  X(IRUT_CORNERS, vfdl_ir::CCornersUnit, OnCornersUnitReceived)                                        \
  X(IRUT_CANDIDATE_QUAD_EDGES, vfdl_ir::CCandidateQuadEdgesUnit, OnCandidateQuadEdgesUnitReceived)     \
  X(IRUT_CANDIDATE_BARCODE_ZONES, vtsl_ir::CCandidateBarcodeZonesUnit, OnCandidateBarcodeZonesUnitReceived) \
  X(IRUT_SCALED_BARCODE_IMAGE, vtsl_ir::CScaledBarcodeImageUnit, OnScaledBarcodeImageUnitReceived)     \
  X(IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE, vtsl_ir::CDeformationResistedBarcodeImageUnit,            \
    OnDeformationResistedBarcodeImageUnitReceived)                                                     \
  X(IRUT_COMPLEMENTED_BARCODE_IMAGE, vtsl_ir::CComplementedBarcodeImageUnit,                           \
    OnComplementedBarcodeImageUnitReceived)                                                            \
  X(IRUT_RAW_TEXT_LINES, vqln_ir::CRawTextLinesUnit, OnRawTextLinesUnitReceived)                       \
  X(IRUT_LOGIC_LINES, vfdl_ir::CLogicLinesUnit, OnLogicLinesUnitReceived)                              \
  X(IRUT_ENHANCED_IMAGE, vfdl_ir::CEnhancedImageUnit, OnEnhancedImageReceived)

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
#define VT_CASE(type, UnitClass, operation) \
  case type:                                \
    return operation(As<UnitClass>(unit), info);
  switch (unit->GetType()) {
    VT_UNIT_OPERATIONS(VT_CASE)
    default:
      return;
  }
#undef VT_CASE
}

#define VT_NOTHING(type, UnitClass, operation) \
  void CIntermediateResultReceiver::operation(UnitClass*, const IntermediateResultExtraInfo*) {}
VT_UNIT_OPERATIONS(VT_NOTHING)
#undef VT_NOTHING

#undef VT_UNIT_OPERATIONS

}  // namespace orv
}  // namespace veltrane
