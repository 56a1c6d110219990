// The units of the text-line and document tasks, which the stand-in has no
// engine for: they carry only what every unit carries.
#include "../core/unit.h"
#include "units.h"
#include "veltrane/text_line_and_document_units.h"

namespace veltrane {

namespace vqln {
namespace intermediate_results {
// Defined here, away from the class declaration, so the destructor has a single definition that
// the PlainUnit instances below end through.
CLocalizedTextLinesUnit::~CLocalizedTextLinesUnit() = default;
CRecognizedTextLinesUnit::~CRecognizedTextLinesUnit() = default;
CRawTextLinesUnit::~CRawTextLinesUnit() = default;
}  // namespace intermediate_results
}  // namespace vqln

namespace vfdl {
namespace intermediate_results {
CDetectedQuadsUnit::~CDetectedQuadsUnit() = default;
CDeskewedImageUnit::~CDeskewedImageUnit() = default;
CLongLinesUnit::~CLongLinesUnit() = default;
CCornersUnit::~CCornersUnit() = default;
CCandidateQuadEdgesUnit::~CCandidateQuadEdgesUnit() = default;
CLogicLinesUnit::~CLogicLinesUnit() = default;
CEnhancedImageUnit::~CEnhancedImageUnit() = default;
}  // namespace intermediate_results
}  // namespace vfdl

namespace orv {
namespace internal {

namespace {

namespace vq = veltrane::vqln::intermediate_results;
namespace vf = veltrane::vfdl::intermediate_results;
using veltrane::intermediate_results::CIntermediateResultUnit;

// One template covers all the classes in kRows. It passes itself to Unit as the first argument, so
// Unit can call back into the concrete class, and it adds no fields of its own.
template <class Interface, IntermediateResultUnitType kType>
class PlainUnit final : public veltrane::internal::Unit<PlainUnit<Interface, kType>, Interface, kType> {
 public:
  PlainUnit() = default;
  PlainUnit(const PlainUnit&) = default;
  // Reads nothing from the other unit: with no content here there is nothing to take over, so it
  // cannot fail.
  int TakeContent(const Interface&) { return EC_OK; }

 private:
  // Private, so code outside the class cannot delete a PlainUnit directly or put one on the stack;
  // New is the way to get one.
  ~PlainUnit() override = default;
};

// Gives every class a maker with the same signature, so that plain function pointers to them fit
// in one table.
template <class Interface, IntermediateResultUnitType kType>
CIntermediateResultUnit* New() {
  return new PlainUnit<Interface, kType>();
}

// type, class, section: the text-line and document units in the order a
// capture makes them.
struct Row {
  IntermediateResultUnitType type;
  CIntermediateResultUnit* (*make)();
  SectionType section;
};

// Each row names its type twice: the first column is what lookups compare, the template argument
// is what the unit is built with. The two must agree, or a lookup returns a unit of another type.
// Row order is also delivery order.
constexpr Row kRows[] = {
    {IRUT_LOCALIZED_TEXT_LINES, New<vq::CLocalizedTextLinesUnit, IRUT_LOCALIZED_TEXT_LINES>,
     ST_TEXT_LINE_LOCALIZATION},
    {IRUT_RAW_TEXT_LINES, New<vq::CRawTextLinesUnit, IRUT_RAW_TEXT_LINES>, ST_TEXT_LINE_RECOGNITION},
    {IRUT_RECOGNIZED_TEXT_LINES, New<vq::CRecognizedTextLinesUnit, IRUT_RECOGNIZED_TEXT_LINES>,
     ST_TEXT_LINE_RECOGNITION},
    {IRUT_LONG_LINES, New<vf::CLongLinesUnit, IRUT_LONG_LINES>, ST_DOCUMENT_DETECTION},
    {IRUT_LOGIC_LINES, New<vf::CLogicLinesUnit, IRUT_LOGIC_LINES>, ST_DOCUMENT_DETECTION},
    {IRUT_CORNERS, New<vf::CCornersUnit, IRUT_CORNERS>, ST_DOCUMENT_DETECTION},
    {IRUT_CANDIDATE_QUAD_EDGES, New<vf::CCandidateQuadEdgesUnit, IRUT_CANDIDATE_QUAD_EDGES>, ST_DOCUMENT_DETECTION},
    {IRUT_DETECTED_QUADS, New<vf::CDetectedQuadsUnit, IRUT_DETECTED_QUADS>, ST_DOCUMENT_DETECTION},
    {IRUT_DESKEWED_IMAGE, New<vf::CDeskewedImageUnit, IRUT_DESKEWED_IMAGE>, ST_DOCUMENT_DESKEWING},
    {IRUT_ENHANCED_IMAGE, New<vf::CEnhancedImageUnit, IRUT_ENHANCED_IMAGE>, ST_IMAGE_ENHANCEMENT},
};

}  // namespace

// Builds a new unit on each call. A type without a row gives null, which veltrane_new_unit uses as
// the sign to go on to its next choice.
CIntermediateResultUnit* NewTextLineOrDocumentUnit(IntermediateResultUnitType type) {
  for (const Row& row : kRows)
    if (row.type == type) return row.make();
  return nullptr;
}

// Wants is asked before make runs, so a unit that is not wanted is never allocated.
void MakeTextLineAndDocumentUnits(UnitDelivery* units) {
  for (const Row& row : kRows)
    if (units->Wants(row.type)) units->Deliver(row.make(), row.section, true);
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
