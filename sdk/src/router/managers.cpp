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

CImageData* IntermediateResultManager::GetOriginalImage(const char* imageHashId) {
  if (imageHashId == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& kept : images_)
    if (kept.first == imageHashId) return kept.second.get();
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
