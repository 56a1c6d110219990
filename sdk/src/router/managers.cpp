#include "managers.h"

#include <algorithm>

namespace veltrane {
namespace orv {

CIntermediateResultManager::CIntermediateResultManager() = default;
CIntermediateResultManager::~CIntermediateResultManager() = default;
CBufferedItemsManager::CBufferedItemsManager() = default;
CBufferedItemsManager::~CBufferedItemsManager() = default;

namespace internal {

using basic_structures::CImageData;

int IntermediateResultManager::AddResultReceiver(CIntermediateResultReceiver* receiver) {
  if (receiver == nullptr) return EC_NULL_POINTER;
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(receivers_.begin(), receivers_.end(), receiver) == receivers_.end()) receivers_.push_back(receiver);
  return EC_OK;
}

int IntermediateResultManager::RemoveResultReceiver(CIntermediateResultReceiver* receiver) {
  if (receiver == nullptr) return EC_NULL_POINTER;
  std::lock_guard<std::mutex> lock(mutex_);
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), receiver), receivers_.end());
  return EC_OK;
}

std::vector<CIntermediateResultReceiver*> IntermediateResultManager::Receivers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return receivers_;
}

// The image lent last to each thread stays alive until that thread asks
// again or the manager is gone, whether the manager still keeps it or not:
// a caller that copies it at once never reads an image that a capture on
// another thread has just made the manager let go.
CImageData* IntermediateResultManager::GetOriginalImage(const char* imageHashId) {
  std::shared_ptr<CImageData> before;  // let go of once the mutex is given back
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<CImageData>& lent = lent_[std::this_thread::get_id()];
  before = std::move(lent);
  if (imageHashId == nullptr) return nullptr;
  for (auto& kept : images_)
    if (kept.first == imageHashId) {
      lent = kept.second;
      return lent.get();
    }
  return nullptr;
}

void IntermediateResultManager::KeepOriginalImage(const std::string& hashId, std::shared_ptr<CImageData> image) {
  if (hashId.empty() || !image) return;
  std::shared_ptr<CImageData> dropped[2];  // let go once the mutex is given back
  std::lock_guard<std::mutex> lock(mutex_);
  auto same = std::find_if(images_.begin(), images_.end(), [&](const auto& kept) { return kept.first == hashId; });
  if (same != images_.end()) {
    dropped[0] = std::move(same->second);
    images_.erase(same);
  }
  images_.emplace_back(hashId, std::move(image));
  if (images_.size() > kKeptImages) {
    dropped[1] = std::move(images_.front().second);
    images_.pop_front();
  }
}

void BufferedItemsManager::SetMaxBufferedItems(int count) {
  if (count < 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  max_ = count;
}

int BufferedItemsManager::GetMaxBufferedItems() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return max_;
}

vqln::CBufferedCharacterItemSet* BufferedItemsManager::GetBufferedCharacterItemSet() const { return nullptr; }

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
