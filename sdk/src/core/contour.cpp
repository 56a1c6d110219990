// CContour: a point array taken over together with its free function.
#include <cstddef>

#include "live_objects.h"
#include "unit.h"
#include "veltrane/basic_structures.h"

namespace veltrane {
namespace basic_structures {

using testing_internal::Live;
using testing_internal::LiveAdd;

namespace {

// The library's own copies of point arrays: new[] and this free function.
void FreeCopiedPoints(const CPoint* points) { delete[] points; }

const CPoint* CopyPoints(int count, const CPoint* points) {
  if (points == nullptr || count <= 0) return nullptr;
  CPoint* copy = new CPoint[static_cast<std::size_t>(count)];
  for (int i = 0; i < count; ++i) copy[i] = points[i];
  return copy;
}

// Counts the calls of free functions given to SetPoints, not those of the
// library's own copies.
void Release(const CPoint* points, FreePointsFunc freeFunc) {
  if (points == nullptr || freeFunc == nullptr) return;
  if (freeFunc != FreeCopiedPoints) testing_internal::CountContourFreeCall();
  freeFunc(points);
}

}  // namespace

CContour::CContour(const CContour& other) : CContour() {
  pointsArray = CopyPoints(other.pointsCount, other.pointsArray);
  pointsCount = pointsArray == nullptr ? 0 : other.pointsCount;
  freePoints = pointsArray == nullptr ? nullptr : FreeCopiedPoints;
}

CContour& CContour::operator=(const CContour& other) {
  if (this != &other) internal::SetCopiedPoints(this, other.pointsCount, other.pointsArray);
  return *this;
}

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

void internal::SetCopiedPoints(basic_structures::CContour* contour, int count,
                               const basic_structures::CPoint* points) {
  const basic_structures::CPoint* copy = basic_structures::CopyPoints(count, points);
  contour->SetPoints(copy == nullptr ? 0 : count, copy, copy == nullptr ? nullptr : basic_structures::FreeCopiedPoints);
}

}  // namespace veltrane
