// The unit base, the container of a task's units, observation parameters
// and the abstract receiver of the core library.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "region_element.h"  // OwnText
#include "unit.h"

namespace veltrane {
namespace intermediate_results {

using basic_structures::CImageTag;

namespace {

// Has to stay even: OppositeOf flips the lowest bit, so with 7 types the type 6 would lead to
// index 7, beyond the array.
constexpr int kMatrixTypes = 6;  // TMT_LOCAL_TO_ORIGINAL_IMAGE .. TMT_SECTION_TO_LOCAL_IMAGE

// Guards each use of a caller's type as an index into matrices: 0 to 5 pass, -1 and 6 do not.
bool IsMatrixType(int type) { return type >= 0 && type < kMatrixTypes; }

// The matrix of the opposite direction: the types come in pairs (0, 1),
// (2, 3), (4, 5).
int OppositeOf(int type) { return type ^ 1; }

// Stored row after row. It starts as the identity, so a new unit's own image and the original
// image share coordinates until a matrix is set.
struct Matrix {
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// The inverse of a 3x3 matrix; false when it has none.
bool Invert(const double a[9], double out[9]) {
  // The cofactors of the first row serve twice: for the determinant and, divided by it, as the
  // first column of the inverse. For a scaling by 2 in x and y, c0 is 2 and det is 4, so out[0] is
  // 2 / 4 = 0.5 and out[8] is 4 / 4 = 1.
  const double c0 = a[4] * a[8] - a[5] * a[7];
  const double c1 = a[5] * a[6] - a[3] * a[8];
  const double c2 = a[3] * a[7] - a[4] * a[6];
  const double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
  // Leaves out untouched. The limit is absolute, so a very strong reduction also counts as having
  // no inverse: a scaling by 1e-7 in x and y has the determinant 1e-14. NaN and infinite
  // determinants are caught by isfinite.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  const double r = 1.0 / det;
  out[0] = c0 * r;
  out[1] = (a[2] * a[7] - a[1] * a[8]) * r;
  out[2] = (a[1] * a[5] - a[2] * a[4]) * r;
  out[3] = c1 * r;
  out[4] = (a[0] * a[8] - a[2] * a[6]) * r;
  out[5] = (a[2] * a[3] - a[0] * a[5]) * r;
  out[6] = c2 * r;
  out[7] = (a[1] * a[6] - a[0] * a[7]) * r;
  out[8] = (a[0] * a[4] - a[1] * a[3]) * r;
  return true;
}

std::unique_ptr<CImageTag> CloneTag(const CImageTag* tag) {
  return std::unique_ptr<CImageTag>(tag == nullptr ? nullptr : tag->Clone());
}

}  // namespace

// All the data that the unit base keeps, behind one pointer, so that copying or assigning a unit's
// common part means copying one object.
struct CIntermediateResultUnit::Common {
  internal::OwnText hashId;
  internal::OwnText originalImageHashId;
  std::unique_ptr<CImageTag> tag;
  int usageCount = 0;
  Matrix matrices[kMatrixTypes];

  Common() = default;
  // Written out because the tag is held by a unique_ptr and has to be cloned. A field added to the
  // struct must be added here too, or clones and replaced units lose it.
  Common(const Common& other)
      : hashId(other.hashId),
        originalImageHashId(other.originalImageHashId),
        tag(CloneTag(other.tag.get())),
        usageCount(other.usageCount) {
    std::copy(std::begin(other.matrices), std::end(other.matrices), matrices);
  }
};

CIntermediateResultUnit::CIntermediateResultUnit() : common_(new Common) {}

CIntermediateResultUnit::CIntermediateResultUnit(const CIntermediateResultUnit& other)
    : common_(new Common(*other.common_)) {}

CIntermediateResultUnit& CIntermediateResultUnit::operator=(const CIntermediateResultUnit& other) {
  if (this != &other) {
    // The copy is complete before the old data is deleted, so an exception leaves the unit as it
    // was. Replace relies on this operator for the ids, tag, matrices and usage count, after the
    // content has been taken.
    std::unique_ptr<Common> copy(new Common(*other.common_));
    delete common_;
    common_ = copy.release();
  }
  return *this;
}

CIntermediateResultUnit::~CIntermediateResultUnit() { delete common_; }

const char* CIntermediateResultUnit::GetHashId() const { return common_->hashId.Get(); }

const char* CIntermediateResultUnit::GetOriginalImageHashId() const { return common_->originalImageHashId.Get(); }

// Lends the unit's own clone, or null when there is no tag; it ends with the next
// SetOriginalImageTag or assignment.
const CImageTag* CIntermediateResultUnit::GetOriginalImageTag() const { return common_->tag.get(); }

void CIntermediateResultUnit::GetTransformMatrix(TransformMatrixType matrixType, double matrix[9]) const {
  // Nothing is written for a bad type, so the caller's array keeps what it held.
  if (matrix == nullptr || !IsMatrixType(matrixType)) return;
  std::copy(common_->matrices[matrixType].m, common_->matrices[matrixType].m + 9, matrix);
}

// Keeps the pair of directions in step: setting type 0 to a scaling by 2 also sets type 1 to a
// scaling by 0.5. Setting both by hand is not needed, and the later call decides both.
void CIntermediateResultUnit::SetTransformMatrix(TransformMatrixType matrixType, const double matrix[9]) {
  if (matrix == nullptr || !IsMatrixType(matrixType)) return;
  std::copy(matrix, matrix + 9, common_->matrices[matrixType].m);
  Matrix inverse;
  // A matrix without an inverse is still stored, while the opposite direction keeps its earlier
  // value.
  if (Invert(matrix, inverse.m)) common_->matrices[OppositeOf(matrixType)] = inverse;
}

void CIntermediateResultUnit::SetHashId(const char* hashId) { common_->hashId.Set(hashId); }

void CIntermediateResultUnit::SetOriginalImageHashId(const char* originalImageHashId) {
  common_->originalImageHashId.Set(originalImageHashId);
}

void CIntermediateResultUnit::SetOriginalImageTag(const CImageTag* tag) {
  // Cloned before the old tag goes, so passing GetOriginalImageTag() is safe.
  std::unique_ptr<CImageTag> clone = CloneTag(tag);
  common_->tag = std::move(clone);
}

int CIntermediateResultUnit::GetUsageCount() const { return common_->usageCount; }

void CIntermediateResultUnit::SetUsageCount(int count) { common_->usageCount = count; }

CIntermediateResult::~CIntermediateResult() = default;

// A derived unit's destructor calls that of its interface, so each of these needs a definition
// although it has nothing to do.
CColourImageUnit::~CColourImageUnit() = default;
CScaledColourImageUnit::~CScaledColourImageUnit() = default;
CGrayscaleImageUnit::~CGrayscaleImageUnit() = default;
CTransformedGrayscaleImageUnit::~CTransformedGrayscaleImageUnit() = default;
CEnhancedGrayscaleImageUnit::~CEnhancedGrayscaleImageUnit() = default;
CBinaryImageUnit::~CBinaryImageUnit() = default;
CTextureRemovedGrayscaleImageUnit::~CTextureRemovedGrayscaleImageUnit() = default;
CTextureRemovedBinaryImageUnit::~CTextureRemovedBinaryImageUnit() = default;
CTextRemovedBinaryImageUnit::~CTextRemovedBinaryImageUnit() = default;
CTextureDetectionResultUnit::~CTextureDetectionResultUnit() = default;
CPredetectedRegionsUnit::~CPredetectedRegionsUnit() = default;
CLineSegmentsUnit::~CLineSegmentsUnit() = default;
CShortLinesUnit::~CShortLinesUnit() = default;
CTextZonesUnit::~CTextZonesUnit() = default;
CContoursUnit::~CContoursUnit() = default;

// --- observation --------------------------------------------------------------

namespace {

// The receiver's parameters. The masks are atomic and the task list is
// guarded, since captures on other threads read them while the receiver's
// owner changes them.
class ObservationParameters final : public CObservationParameters {
 public:
  // Replaces the whole mask; to add a type, combine it with the current value first.
  void SetObservedResultUnitTypes(unsigned long long types) override { observed_.store(types); }
  unsigned long long GetObservedResultUnitTypes() const override { return observed_.load(); }
  bool IsResultUnitTypeObserved(IntermediateResultUnitType type) const override {
    // All bits of type have to be set, so a combination passes only when each part is observed.
    // IRUT_NULL is ruled out first, because a mask of no bits would match anything.
    return type != IRUT_NULL && (observed_.load() & type) == type;
  }

  void AddObservedTask(const char* taskName) override {
    if (taskName == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Names are compared by content, and a name already in the list is not added again.
    if (std::find(tasks_.begin(), tasks_.end(), taskName) == tasks_.end()) tasks_.emplace_back(taskName);
  }
  void RemoveObservedTask(const char* taskName) override {
    if (taskName == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Removing the last name empties the list, and an empty list means all tasks: with only "a"
    // listed, removing "a" turns IsTaskObserved("b") from false to true.
    tasks_.erase(std::remove(tasks_.begin(), tasks_.end(), taskName), tasks_.end());
  }
  bool IsTaskObserved(const char* taskName) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a list every task is observed, even a null name; once there is a list, a null name
    // is not.
    if (tasks_.empty()) return true;
    return taskName != nullptr && std::find(tasks_.begin(), tasks_.end(), taskName) != tasks_.end();
  }

  void SetResultUnitTypesOnlyForInput(unsigned long long types) override { onlyForInput_.store(types); }
  unsigned long long GetResultUnitTypesOnlyForInput() const override { return onlyForInput_.load(); }
  bool IsResultUnitTypeOnlyForInput(IntermediateResultUnitType type) const override {
    return type != IRUT_NULL && (onlyForInput_.load() & type) == type;
  }

 private:
  // A new receiver observes all unit types, and none of them only for input.
  std::atomic<unsigned long long> observed_{IRUT_ALL};
  std::atomic<unsigned long long> onlyForInput_{IRUT_NULL};
  // Mutable because the const IsTaskObserved has to lock it too.
  mutable std::mutex mutex_;
  std::vector<std::string> tasks_;
};

}  // namespace

CObservationParameters::CObservationParameters() = default;
CObservationParameters::~CObservationParameters() = default;

// The receiver owns the parameters from here to its destructor, so the pointer from
// GetObservationParameters must neither be deleted by the caller nor outlive the receiver.
CAbstractIntermediateResultReceiver::CAbstractIntermediateResultReceiver()
    : parameters_(new ObservationParameters) {}

CAbstractIntermediateResultReceiver::~CAbstractIntermediateResultReceiver() { delete parameters_; }

CObservationParameters* CAbstractIntermediateResultReceiver::GetObservationParameters() { return parameters_; }

}  // namespace intermediate_results

// --- moving elements into a unit's image --------------------------------------------

namespace internal {

using basic_structures::CContour;
using basic_structures::CLineSegment;
using basic_structures::CPoint;
using basic_structures::CQuadrilateral;

void MatrixIntoUnit(const intermediate_results::CIntermediateResultUnit& unit, const double toOriginal[9],
                    double out[9]) {
  double local[9];
  unit.GetTransformMatrix(TMT_ORIGINAL_TO_LOCAL_IMAGE, local);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double* b = toOriginal == nullptr ? identity : toOriginal;
  // The product applies toOriginal first and the unit's matrix second. If toOriginal shifts x by
  // 10 and local halves it, out[0] is 0.5 and out[2] is 0.5 * 10 = 5, so x = 4 becomes 7, the same
  // as (4 + 10) / 2. Since out is written while b is still read, out must not be the toOriginal
  // array.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      out[r * 3 + c] = local[r * 3] * b[c] + local[r * 3 + 1] * b[3 + c] + local[r * 3 + 2] * b[6 + c];
}

CQuadrilateral Moved(const CQuadrilateral& quad, const double matrix[9]) {
  CQuadrilateral out = quad;
  for (CPoint& p : out.points) p = CPoint::TransformCoordinates(p, matrix);
  return out;
}

CLineSegment Moved(const CLineSegment& line, const double matrix[9]) {
  CLineSegment out = line;
  out.SetStartPoint(CPoint::TransformCoordinates(line.GetStartPoint(), matrix));
  out.SetEndPoint(CPoint::TransformCoordinates(line.GetEndPoint(), matrix));
  return out;
}

// Changes the contour in place, unlike the two Moved functions, which return a copy. A contour
// without points is left as it is.
void Move(CContour* contour, const double matrix[9]) {
  const int count = contour->GetPointsCount();
  const CPoint* points = contour->GetPoints();
  if (count <= 0 || points == nullptr) return;
  std::vector<CPoint> moved(points, points + count);
  for (CPoint& p : moved) p = CPoint::TransformCoordinates(p, matrix);
  // The contour gets its own copy of the points, so the local vector may end with this function.
  SetCopiedPoints(contour, count, moved.data());
}

}  // namespace internal
}  // namespace veltrane
