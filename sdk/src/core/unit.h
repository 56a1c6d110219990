// What every unit class of the stand-in is made of (internal; header only,
// used by the core, router and barcode libraries).
//
// A concrete unit class derives from Unit<Self, Interface, kType>, which
// derives from the SDK's unit class itself (single inheritance, the SDK
// class first), counts references and live units, and implements GetType,
// Clone and Replace. Self provides:
//   - a copy constructor that copies its content (the clone's), and
//   - int TakeContent(const Interface& other), which replaces its content
//     with other's through the SDK interface (Replace).
//
//   class GrayscaleUnit final
//       : public Unit<GrayscaleUnit, CGrayscaleImageUnit, IRUT_GRAYSCALE_IMAGE> { ... };
//
// A new unit starts with one reference, the one its maker hands over.
#ifndef VELTRANE_SRC_CORE_UNIT_H
#define VELTRANE_SRC_CORE_UNIT_H

#include "live_objects.h"
#include "ref_counted.h"
#include "veltrane/api.h"
#include "veltrane/basic_structures.h"
#include "veltrane/intermediate_results.h"

namespace veltrane {
namespace internal {

template <class Self, class Interface, IntermediateResultUnitType kType>
class Unit : public RefCounted<Interface> {
 public:
  using Base = intermediate_results::CIntermediateResultUnit;

  IntermediateResultUnitType GetType() const override { return kType; }

  Base* Clone() const override { return new Self(static_cast<const Self&>(*this)); }

  int Replace(Base* other) override {
    if (other == nullptr) return EC_NULL_POINTER;
    if (other->GetType() != kType) return EC_RESULT_TYPE_MISMATCH_IRREPLACEABLE;
    if (other == this) return EC_OK;
    const int code = static_cast<Self*>(this)->TakeContent(static_cast<const Interface&>(*other));
    if (code == EC_OK) Base::operator=(*other);
    return code;
  }

 protected:
  Unit() = default;
  Unit(const Unit&) = default;
  ~Unit() override = default;

 private:
  LiveToken<testing_internal::Live::IntermediateResultUnit> live_;
};

// The matrix that takes a point of an image that `toOriginal` maps to the
// original image into the unit's own image: the unit's
// TMT_ORIGINAL_TO_LOCAL_IMAGE matrix times toOriginal (null: the identity).
VELTRANE_API void MatrixIntoUnit(const intermediate_results::CIntermediateResultUnit& unit,
                                 const double toOriginal[9], double out[9]);

// The quadrilateral, the segment and the contour with each point moved by
// the 3x3 matrix (CPoint::TransformCoordinates).
VELTRANE_API basic_structures::CQuadrilateral Moved(const basic_structures::CQuadrilateral& quad,
                                                    const double matrix[9]);
VELTRANE_API basic_structures::CLineSegment Moved(const basic_structures::CLineSegment& line,
                                                  const double matrix[9]);
VELTRANE_API void Move(basic_structures::CContour* contour, const double matrix[9]);

// Gives the contour a copy of the points that the library frees (as a
// copied contour's); a null array or a count below 1 gives none.
VELTRANE_API void SetCopiedPoints(basic_structures::CContour* contour, int count,
                                  const basic_structures::CPoint* points);

// A new empty unit of the core library's class of that type (one IRUT_
// bit, one reference for the caller); null for a type of another library.
VELTRANE_API intermediate_results::CIntermediateResultUnit* NewCoreUnit(IntermediateResultUnitType type);

}  // namespace internal
}  // namespace veltrane

#endif  // VELTRANE_SRC_CORE_UNIT_H
