// The router's two managers (internal): the intermediate-result manager,
// which keeps the intermediate-result receivers and the original images of
// the latest captures, and the buffered-items manager.
#ifndef VELTRANE_SRC_ROUTER_MANAGERS_H
#define VELTRANE_SRC_ROUTER_MANAGERS_H

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "veltrane/router.h"

namespace veltrane {
namespace orv {
namespace internal {

class IntermediateResultManager final : public CIntermediateResultManager {
 public:
  // Original images kept for GetOriginalImage.
  static constexpr std::size_t kKeptImages = 16;

  int AddResultReceiver(CIntermediateResultReceiver* receiver) override;
  int RemoveResultReceiver(CIntermediateResultReceiver* receiver) override;
  basic_structures::CImageData* GetOriginalImage(const char* imageHashId) override;

  // The receivers now, in the order they were added, for the capture
  // pipeline to call with no lock held.
  std::vector<CIntermediateResultReceiver*> Receivers() const;
  // Keeps the original image of a capture under its hash id, in place of
  // an image kept under that id before; the oldest goes when more than
  // kKeptImages are kept. An empty hash id keeps nothing.
  void KeepOriginalImage(const std::string& hashId, std::shared_ptr<basic_structures::CImageData> image);

 private:
  mutable std::mutex mutex_;
  std::vector<CIntermediateResultReceiver*> receivers_;
  std::deque<std::pair<std::string, std::shared_ptr<basic_structures::CImageData>>> images_;  // oldest first
  std::map<std::thread::id, std::shared_ptr<basic_structures::CImageData>> lent_;  // the last to each thread
};

class BufferedItemsManager final : public CBufferedItemsManager {
 public:
  void SetMaxBufferedItems(int count) override;
  int GetMaxBufferedItems() const override;
  vqln::CBufferedCharacterItemSet* GetBufferedCharacterItemSet() const override;

 private:
  mutable std::mutex mutex_;
  int max_ = 10;
};

}  // namespace internal
}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_MANAGERS_H
