// The image source adapter's buffer: images in the order they came, at
// most a maximum of them, behind one mutex. Adders that wait for room wait
// on one condition; the router's fetch thread waits for an image on another.
// No callback is ever made with the mutex held.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "image_source_internal.h"
#include "live_objects.h"
#include "veltrane/image_source.h"

namespace veltrane {
namespace basic_structures {

using testing_internal::Live;
using testing_internal::LiveAdd;

namespace {

constexpr int kDefaultMaxImageCount = 100;

// A buffered image. Shared so that a copy of it can be made with the mutex
// given back (copying clones its tag, which may call back into the
// caller); only the buffer hands out such shares, and only while the entry
// is buffered.
struct Held {
  std::unique_ptr<CImageData> image;
};

struct Entry {
  std::shared_ptr<Held> held;
  bool hasId = false;
  int id = 0;
};

Entry EntryOf(std::unique_ptr<CImageData> image) {
  Entry e;
  const CImageTag* tag = image->GetImageTag();
  e.hasId = tag != nullptr;
  e.id = tag != nullptr ? tag->GetImageId() : 0;
  e.held = std::make_shared<Held>();
  e.held->image = std::move(image);
  return e;
}

// The image of an entry taken out of the buffer, for the caller to own: the
// image itself when nothing else shares the entry any more, else a copy.
CImageData* TakeOver(std::shared_ptr<Held> held) {
  if (held.use_count() == 1) return held->image.release();
  return new CImageData(*held->image);
}

}  // namespace

CImageSourceErrorListener::CImageSourceErrorListener() = default;

struct CImageSourceAdapter::Buffer {
  mutable std::mutex mutex;
  std::condition_variable room;   // an adder may find room now
  std::condition_variable filled;  // an image was added
  std::deque<Entry> images;       // oldest first
  int maxCount = kDefaultMaxImageCount;
  BufferOverflowProtectionMode mode = BOPM_BLOCK;
  ColourChannelUsageType channels = CCUT_AUTO;
  CImageSourceErrorListener* listener = nullptr;
  // The entry GetImage gives next (SetNextImageToReturn), or null.
  const Held* next = nullptr;
  bool keepNext = true;

  // Under the mutex: moves the oldest images into dropped (deleted by the
  // caller once the mutex is given back) until count are left.
  void DropOldestBeyond(std::size_t count, std::deque<Entry>* dropped) {
    while (images.size() > count) {
      if (images.front().held.get() == next) next = nullptr;
      dropped->push_back(std::move(images.front()));
      images.pop_front();
    }
  }
};

CImageSourceAdapter::CImageSourceAdapter() : buffer_(new Buffer) { LiveAdd(Live::ImageSourceAdapter, 1); }

CImageSourceAdapter::~CImageSourceAdapter() {
  delete buffer_;
  LiveAdd(Live::ImageSourceAdapter, -1);
}

void CImageSourceAdapter::StartFetching() {}

void CImageSourceAdapter::StopFetching() {}

CImageData* CImageSourceAdapter::GetImage() {
  std::shared_ptr<Held> held;
  bool keep = false;
  {
    std::lock_guard<std::mutex> lock(buffer_->mutex);
    std::deque<Entry>& images = buffer_->images;
    if (images.empty()) return nullptr;
    auto it = std::find_if(images.begin(), images.end(),
                           [&](const Entry& e) { return e.held.get() == buffer_->next; });
    if (it == images.end()) it = images.begin();
    keep = it->held.get() == buffer_->next && buffer_->keepNext;
    buffer_->next = nullptr;
    held = it->held;
    if (!keep) images.erase(it);
  }
  if (keep) return new CImageData(*held->image);
  buffer_->room.notify_all();
  return TakeOver(std::move(held));
}

void CImageSourceAdapter::SetMaxImageCount(int maxImageCount) {
  if (maxImageCount < 1) return;
  std::deque<Entry> dropped;
  {
    std::lock_guard<std::mutex> lock(buffer_->mutex);
    buffer_->maxCount = maxImageCount;
    if (buffer_->mode == BOPM_UPDATE) buffer_->DropOldestBeyond(static_cast<std::size_t>(maxImageCount), &dropped);
  }
  buffer_->room.notify_all();
}

int CImageSourceAdapter::GetMaxImageCount() const {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  return buffer_->maxCount;
}

void CImageSourceAdapter::SetBufferOverflowProtectionMode(BufferOverflowProtectionMode mode) {
  if (mode != BOPM_BLOCK && mode != BOPM_UPDATE) return;
  {
    std::lock_guard<std::mutex> lock(buffer_->mutex);
    buffer_->mode = mode;
  }
  buffer_->room.notify_all();  // waiting adders now drop the oldest instead
}

BufferOverflowProtectionMode CImageSourceAdapter::GetBufferOverflowProtectionMode() const {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  return buffer_->mode;
}

bool CImageSourceAdapter::HasImage(int imageId) const {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  return std::any_of(buffer_->images.begin(), buffer_->images.end(),
                     [&](const Entry& e) { return e.hasId && e.id == imageId; });
}

bool CImageSourceAdapter::SetNextImageToReturn(int imageId, bool keepInBuffer) {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  for (const Entry& e : buffer_->images)
    if (e.hasId && e.id == imageId) {
      buffer_->next = e.held.get();
      buffer_->keepNext = keepInBuffer;
      return true;
    }
  return false;
}

int CImageSourceAdapter::GetImageCount() const {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  return static_cast<int>(buffer_->images.size());
}

bool CImageSourceAdapter::IsBufferEmpty() const {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  return buffer_->images.empty();
}

void CImageSourceAdapter::ClearBuffer() {
  std::deque<Entry> dropped;  // deleted after the mutex is given back
  {
    std::lock_guard<std::mutex> lock(buffer_->mutex);
    dropped.swap(buffer_->images);
    buffer_->next = nullptr;
  }
  buffer_->room.notify_all();
}

void CImageSourceAdapter::SetColourChannelUsageType(ColourChannelUsageType type) {
  if (type < CCUT_AUTO || type > CCUT_RGB_B_CHANNEL_ONLY) return;
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  buffer_->channels = type;
}

ColourChannelUsageType CImageSourceAdapter::GetColourChannelUsageType() const {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  return buffer_->channels;
}

void CImageSourceAdapter::SetErrorListener(CImageSourceErrorListener* listener) {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  buffer_->listener = listener;
}

void CImageSourceAdapter::AddImageToBuffer(const CImageData* image, bool copyImage) {
  if (image == nullptr) {
    ImageSourceInternals::NotifyError(*this, EC_NULL_POINTER, "The image added to the buffer is null.");
    return;
  }
  // Copied (or taken over) before waiting, so that the caller's image is
  // free to change while this call waits for room.
  Entry entry = EntryOf(copyImage ? std::make_unique<CImageData>(*image)
                                  : std::unique_ptr<CImageData>(const_cast<CImageData*>(image)));
  std::deque<Entry> dropped;
  {
    std::unique_lock<std::mutex> lock(buffer_->mutex);
    Buffer& b = *buffer_;
    b.room.wait(lock, [&] {
      return b.mode == BOPM_UPDATE || b.images.size() < static_cast<std::size_t>(b.maxCount);
    });
    b.DropOldestBeyond(static_cast<std::size_t>(b.maxCount) - 1, &dropped);
    b.images.push_back(std::move(entry));
  }
  buffer_->filled.notify_all();
}

void ImageSourceInternals::NotifyError(const CImageSourceAdapter& adapter, int errorCode, const char* message) {
  CImageSourceErrorListener* listener = nullptr;
  {
    std::lock_guard<std::mutex> lock(adapter.buffer_->mutex);
    listener = adapter.buffer_->listener;
  }
  if (listener != nullptr) listener->OnErrorReceived(errorCode, message);
}

bool ImageSourceInternals::WaitForImage(const CImageSourceAdapter& adapter, std::chrono::milliseconds most) {
  std::unique_lock<std::mutex> lock(adapter.buffer_->mutex);
  return adapter.buffer_->filled.wait_for(lock, most, [&] { return !adapter.buffer_->images.empty(); });
}

}  // namespace basic_structures
}  // namespace veltrane
