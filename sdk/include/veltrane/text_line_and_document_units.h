// Units of the text-line and document tasks (libVeltraneOrvellaRouterx64).
// The stand-in SDK has no text-line or document engine: these units carry
// only what every unit carries (hash ids, the image's tag, the matrices),
// and are made only under templates whose task is "AllUnits" (see
// router.h), so that every receiver operation can be reached.
#ifndef VELTRANE_TEXT_LINE_AND_DOCUMENT_UNITS_H
#define VELTRANE_TEXT_LINE_AND_DOCUMENT_UNITS_H

#include "veltrane/api.h"
#include "veltrane/intermediate_results.h"

namespace veltrane {

namespace vqln {
namespace intermediate_results {

// IRUT_LOCALIZED_TEXT_LINES
class VELTRANE_API CLocalizedTextLinesUnit : public veltrane::intermediate_results::CIntermediateResultUnit {
 protected:
  ~CLocalizedTextLinesUnit() override;
};

// IRUT_RECOGNIZED_TEXT_LINES
class VELTRANE_API CRecognizedTextLinesUnit : public veltrane::intermediate_results::CIntermediateResultUnit {
 protected:
  ~CRecognizedTextLinesUnit() override;
};

// IRUT_RAW_TEXT_LINES
class VELTRANE_API CRawTextLinesUnit : public veltrane::intermediate_results::CIntermediateResultUnit {
 protected:
  ~CRawTextLinesUnit() override;
};

}  // namespace intermediate_results
}  // namespace vqln

namespace vfdl {
namespace intermediate_results {

// IRUT_DETECTED_QUADS
class VELTRANE_API CDetectedQuadsUnit : public veltrane::intermediate_results::CIntermediateResultUnit {
 protected:
  ~CDetectedQuadsUnit() override;
};

// IRUT_DESKEWED_IMAGE
class VELTRANE_API CDeskewedImageUnit : public veltrane::intermediate_results::CIntermediateResultUnit {
 protected:
  ~CDeskewedImageUnit() override;
};

// IRUT_LONG_LINES
class VELTRANE_API CLongLinesUnit : public veltrane::intermediate_results::CIntermediateResultUnit {
 protected:
  ~CLongLinesUnit() override;
};

// IRUT_CORNERS
class VELTRANE_API CCornersUnit : public veltrane::intermediate_results::CIntermediateResultUnit {
 protected:
  ~CCornersUnit() override;
};

// IRUT_CANDIDATE_QUAD_EDGES
class VELTRANE_API CCandidateQuadEdgesUnit : public veltrane::intermediate_results::CIntermediateResultUnit {
 protected:
  ~CCandidateQuadEdgesUnit() override;
};

// IRUT_LOGIC_LINES
class VELTRANE_API CLogicLinesUnit : public veltrane::intermediate_results::CIntermediateResultUnit {
 protected:
  ~CLogicLinesUnit() override;
};

// IRUT_ENHANCED_IMAGE
class VELTRANE_API CEnhancedImageUnit : public veltrane::intermediate_results::CIntermediateResultUnit {
 protected:
  ~CEnhancedImageUnit() override;
};

}  // namespace intermediate_results
}  // namespace vfdl

}  // namespace veltrane

#endif  // VELTRANE_TEXT_LINE_AND_DOCUMENT_UNITS_H
