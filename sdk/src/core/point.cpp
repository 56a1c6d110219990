// VLPoint_ members. Only VLPoint_<int> (CPoint) is instantiated, here, so the
// symbols live in libVeltraneCorex64.
#include "veltrane/basic_structures.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace veltrane {
namespace basic_structures {

namespace {

// Rounds half away from zero and clamps to T; NaN gives 0.
template <typename T>
T RoundToCoordinate(double v) {
  static_assert(std::is_integral<T>::value, "integral coordinates only");
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r <= static_cast<double>(std::numeric_limits<T>::min()))
    return std::numeric_limits<T>::min();
  if (r >= static_cast<double>(std::numeric_limits<T>::max()))
    return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

}  // namespace

template <typename T>
VLPoint_<T>::VLPoint_() : coordinate{0, 0} {}

template <typename T>
VLPoint_<T>::VLPoint_(T x, T y) : coordinate{x, y} {}

template <typename T>
VLPoint_<T>::VLPoint_(const VLPoint_& other)
    : coordinate{other.coordinate[0], other.coordinate[1]} {}

template <typename T>
VLPoint_<T>& VLPoint_<T>::operator=(const VLPoint_& other) {
  coordinate[0] = other.coordinate[0];
  coordinate[1] = other.coordinate[1];
  return *this;
}

template <typename T>
VLPoint_<T>::~VLPoint_() = default;

template <typename T>
double VLPoint_<T>::DistanceTo(const VLPoint_& pt) const {
  const double dx = static_cast<double>(coordinate[0]) - static_cast<double>(pt.coordinate[0]);
  const double dy = static_cast<double>(coordinate[1]) - static_cast<double>(pt.coordinate[1]);
  return std::sqrt(dx * dx + dy * dy);
}

template <typename T>
VLPoint_<T> VLPoint_<T>::TransformCoordinates(const VLPoint_& originalPoint,
                                              const double transformationMatrix[9]) {
  if (transformationMatrix == nullptr) return originalPoint;
  const double* m = transformationMatrix;
  const double x = static_cast<double>(originalPoint.coordinate[0]);
  const double y = static_cast<double>(originalPoint.coordinate[1]);
  double w = m[6] * x + m[7] * y + m[8];
  if (std::fabs(w) < 1e-12) w = 1.0;
  const double nx = (m[0] * x + m[1] * y + m[2]) / w;
  const double ny = (m[3] * x + m[4] * y + m[5]) / w;
  return VLPoint_(RoundToCoordinate<T>(nx), RoundToCoordinate<T>(ny));
}

// VLPoint_ itself carries VELTRANE_API, so every member of this instantiation
// is exported; repeating the attribute here only draws a -Wattributes warning.
template class VLPoint_<int>;

}  // namespace basic_structures
}  // namespace veltrane
