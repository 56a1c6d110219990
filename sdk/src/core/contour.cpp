// CContour: a point array taken over together with its free function.
#include "live_objects.h"
#include "veltrane/basic_structures.h"

namespace veltrane {
namespace basic_structures {

using testing_internal::Live;
using testing_internal::LiveAdd;

namespace {

void Release(const CPoint* points, FreePointsFunc freeFunc) {
  if (points == nullptr || freeFunc == nullptr) return;
  testing_internal::CountContourFreeCall();
  freeFunc(points);
}

}  // namespace

CContour::CContour() : pointsCount(0), pointsArray(nullptr), freePoints(nullptr) {
  LiveAdd(Live::Contour, 1);
}

CContour::~CContour() {
  Release(pointsArray, freePoints);
  LiveAdd(Live::Contour, -1);
}

int CContour::GetPointsCount() const { return pointsCount; }

const CPoint* CContour::GetPoints() const { return pointsArray; }

void CContour::SetPoints(int count, const CPoint* points, FreePointsFunc freeFunc) {
  const CPoint* oldPoints = pointsArray;
  const FreePointsFunc oldFree = freePoints;
  pointsArray = points;
  freePoints = freeFunc;
  pointsCount = (points == nullptr || count < 0) ? 0 : count;
  // The contour is consistent before the old array goes, so a free
  // function that looks at the contour sees the new points.
  if (oldPoints != points) Release(oldPoints, oldFree);
}

}  // namespace basic_structures
}  // namespace veltrane
