// The bases of captured results and their items, and the original-image
// item.
#include <memory>
#include <string>
#include <utility>

#include "ref_counted.h"
#include "result_items.h"
#include "veltrane/result.h"

namespace veltrane {
namespace basic_structures {

CCapturedResultItem::~CCapturedResultItem() = default;
COriginalImageResultItem::~COriginalImageResultItem() = default;
CCapturedResultBase::~CCapturedResultBase() = default;

}  // namespace basic_structures

namespace internal {

namespace {

using basic_structures::CCapturedResultItem;
using basic_structures::CImageData;
using basic_structures::COriginalImageResultItem;
using testing_internal::Live;

// Counted once as a result item of any kind and once as an original-image
// item.
class OriginalImageItem final : public RefCounted<COriginalImageResultItem> {
 public:
  // A std::string cannot be built from a null pointer, so null is replaced first. The two text
  // getters therefore never return null, unlike the names of region elements.
  OriginalImageItem(std::shared_ptr<const CImageData> image, const char* roi, const char* task)
      : image_(std::move(image)), roi_(roi == nullptr ? "" : roi), task_(task == nullptr ? "" : task) {}

  CapturedResultItemType GetType() const override { return CRIT_ORIGINAL_IMAGE; }
  const CCapturedResultItem* GetReferenceItem() const override { return nullptr; }
  const char* GetTargetROIDefName() const override { return roi_.c_str(); }
  const char* GetTaskName() const override { return task_.c_str(); }
  // Copies the texts but only shares the image, so a clone costs no pixel copy. The clone has its
  // own single reference for the caller to release.
  CCapturedResultItem* Clone() const override { return new OriginalImageItem(*this); }
  const CImageData* GetImageData() const override { return image_.get(); }

 private:
  OriginalImageItem(const OriginalImageItem&) = default;
  ~OriginalImageItem() override = default;

  LiveToken<Live::CapturedResultItem> liveItem_;
  LiveToken<Live::OriginalImageResultItem> live_;
  std::shared_ptr<const CImageData> image_;  // shared with the item's clones
  std::string roi_;
  std::string task_;
};

}  // namespace

// Copies the image once, so the caller's image may change or go afterwards.
COriginalImageResultItem* NewOriginalImageItem(const CImageData& image, const char* roi,
                                               const char* task) {
  return new OriginalImageItem(std::make_shared<const CImageData>(image), roi, task);
}

// Shares the given image without copying it, so the caller must not change it through another
// pointer while items use it. A null pointer is kept, and GetImageData then returns null.
COriginalImageResultItem* NewOriginalImageItem(std::shared_ptr<const CImageData> image, const char* roi,
                                               const char* task) {
  return new OriginalImageItem(std::move(image), roi, task);
}

// The matrix must have room for nine values; null is ignored. In a 3x3 matrix the diagonal lies at
// indexes 0, 4 and 8, the multiples of 4 below 9, so those get 1.0.
void SetIdentityMatrix(double matrix[9]) {
  if (matrix == nullptr) return;
  for (int i = 0; i < 9; ++i) matrix[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

}  // namespace internal
}  // namespace veltrane
