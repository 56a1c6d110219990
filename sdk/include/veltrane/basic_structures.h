// Basic geometric structures shared by all Veltrane SDK modules.
#ifndef VELTRANE_BASIC_STRUCTURES_H
#define VELTRANE_BASIC_STRUCTURES_H

#include "veltrane/api.h"

namespace veltrane {
namespace basic_structures {

// A 2-D point. Layout: exactly two T's, no virtual functions, no base class,
// so an array of points can be handed around as an array of coordinates.
template <typename T>
class VELTRANE_API VLPoint_ {
 public:
  T coordinate[2];  // [0] x, [1] y

  VLPoint_();  // (0, 0)
  VLPoint_(T x, T y);
  VLPoint_(const VLPoint_& other);
  VLPoint_& operator=(const VLPoint_& other);
  ~VLPoint_();

  // Euclidean distance to pt, computed in double.
  double DistanceTo(const VLPoint_& pt) const;

  // Applies a 3x3 row-major projective transform m[0..8]:
  //   w  = m6*x + m7*y + m8   (|w| < 1e-12 is treated as w = 1)
  //   x' = (m0*x + m1*y + m2) / w
  //   y' = (m3*x + m4*y + m5) / w
  // Each result is rounded to the nearest integer (halves away from zero)
  // and clamped to the range of T; NaN gives 0. A null matrix returns the
  // point unchanged.
  static VLPoint_ TransformCoordinates(const VLPoint_& originalPoint,
                                       const double transformationMatrix[9]);
};

typedef VLPoint_<int> CPoint;

// The members are defined in libVeltraneCorex64 only.
extern template class VLPoint_<int>;

static_assert(sizeof(CPoint) == 2 * sizeof(int), "CPoint must be two ints");

}  // namespace basic_structures
}  // namespace veltrane

#endif  // VELTRANE_BASIC_STRUCTURES_H
