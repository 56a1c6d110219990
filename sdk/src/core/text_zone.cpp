// CTextZone: a location and its own copy of the character contours'
// indexes.
#include <algorithm>
#include <cstddef>

#include "live_objects.h"
#include "veltrane/intermediate_results.h"

namespace veltrane {
namespace intermediate_results {

using basic_structures::CQuadrilateral;
using testing_internal::Live;
using testing_internal::LiveAdd;

// The other constructors all delegate to this one, directly or in steps, so a zone is counted once
// however it is made, and indices_ is already null when SetCharContoursIndices deletes the old
// array.
CTextZone::CTextZone() : indices_(nullptr), count_(0) { LiveAdd(Live::TextZone, 1); }

CTextZone::CTextZone(const CQuadrilateral& location) : CTextZone() { location_ = location; }

CTextZone::CTextZone(const CQuadrilateral& location, const int charContoursIndices[], int charContoursIndicesCount)
    : CTextZone(location) {
  SetCharContoursIndices(charContoursIndices, charContoursIndicesCount);
}

CTextZone::CTextZone(const CTextZone& other) : CTextZone(other.location_) {
  SetCharContoursIndices(other.indices_, other.count_);
}

// The indexes go first because their allocation can throw; if it does, the zone still has its old
// location and its old indexes.
CTextZone& CTextZone::operator=(const CTextZone& other) {
  if (this != &other) {
    SetCharContoursIndices(other.indices_, other.count_);
    location_ = other.location_;
  }
  return *this;
}

CTextZone::~CTextZone() {
  delete[] indices_;
  LiveAdd(Live::TextZone, -1);
}

CQuadrilateral CTextZone::GetLocation() const { return location_; }

void CTextZone::SetLocation(const CQuadrilateral& location) { location_ = location; }

// Lends the zone's own array, not a copy: it ends with the next SetCharContoursIndices, assignment
// or destruction. A zone without indexes gives null and 0, and either out parameter may be null.
void CTextZone::GetCharContoursIndices(const int** charContoursIndices, int* charContoursIndicesCount) const {
  if (charContoursIndices != nullptr) *charContoursIndices = indices_;
  if (charContoursIndicesCount != nullptr) *charContoursIndicesCount = count_;
}

void CTextZone::SetCharContoursIndices(const int charContoursIndices[], int charContoursIndicesCount) {
  int* copy = nullptr;
  int count = 0;
  // A null array or a count below 1 clears the indexes, so count_ is above 0 exactly when indices_
  // is set.
  if (charContoursIndices != nullptr && charContoursIndicesCount > 0) {
    count = charContoursIndicesCount;
    copy = new int[static_cast<std::size_t>(count)];
    std::copy(charContoursIndices, charContoursIndices + count, copy);
  }
  // The copy is made before the old array goes: passing the zone's own
  // array is safe.
  delete[] indices_;
  indices_ = copy;
  count_ = count;
}

}  // namespace intermediate_results
}  // namespace veltrane
