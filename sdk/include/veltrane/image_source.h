// Image sources of continuous capturing (libVeltraneCorex64): the adapter a
// capture router pulls images from, and the listener of its errors.
#ifndef VELTRANE_IMAGE_SOURCE_H
#define VELTRANE_IMAGE_SOURCE_H

#include "veltrane/api.h"
#include "veltrane/basic_structures.h"
#include "veltrane/core_enums.h"

namespace veltrane {
namespace basic_structures {

// Told of the errors of an image source: images it could not use (a null
// image added to the buffer, an image a router could not read). One virtual
// slot, no virtual destructor. Called on whatever thread met the error, with
// no lock of the SDK held.
class VELTRANE_API CImageSourceErrorListener {
 public:
  CImageSourceErrorListener();
  // errorMessage: UTF-8, valid during the call only; may be null.
  virtual void OnErrorReceived(int errorCode, const char* errorMessage) = 0;
};

// What a capture router captures from in continuous capturing. A subclass
// says whether more images will come and hands them out; the adapter's own
// buffer holds copies of images added with AddImageToBuffer, which the
// adapter's own GetImage gives out again, oldest first.
//
// The router calls StartFetching when capturing starts, then, on its fetch
// thread, HasNextImageToFetch and GetImage for each image (HasNextImageToFetch
// first: when it said false and GetImage then gives null, the source is
// exhausted and capturing ends once the images taken are captured), and
// StopFetching once when fetching ends.
//
// The buffer is thread safe. It holds at most GetMaxImageCount() images
// (100 at first). When it is full, BOPM_BLOCK (the first mode) makes
// AddImageToBuffer wait until there is room: an image taken out, the buffer
// cleared, the maximum raised or the mode changed to BOPM_UPDATE. With
// BOPM_UPDATE the oldest image is dropped to make room. An image's id is
// its tag's image id (an image without a tag has none).
//
// Virtual slots in order: destructor, HasNextImageToFetch, StartFetching,
// StopFetching, GetImage.
class VELTRANE_API CImageSourceAdapter {
 public:
  // Deletes the images still buffered. No thread may be inside a member.
  virtual ~CImageSourceAdapter();
  CImageSourceAdapter(const CImageSourceAdapter&) = delete;
  CImageSourceAdapter& operator=(const CImageSourceAdapter&) = delete;

  // True while the source has (or will have) images to give.
  virtual bool HasNextImageToFetch() const = 0;
  // The adapter's own StartFetching and StopFetching do nothing: a subclass
  // starts and stops whatever feeds it.
  virtual void StartFetching();
  virtual void StopFetching();
  // The next image, which the caller takes over (delete it), or null. The
  // adapter's own: the image SetNextImageToReturn chose, else the oldest in
  // the buffer; taken out of the buffer unless it was chosen to be kept.
  virtual CImageData* GetImage();

  // At least 1; a smaller value is ignored. Lowering it in BOPM_UPDATE mode
  // drops the oldest images beyond the new maximum; in BOPM_BLOCK mode the
  // images stay and adding waits until the buffer is below the maximum.
  void SetMaxImageCount(int maxImageCount);
  int GetMaxImageCount() const;
  // BOPM_BLOCK or BOPM_UPDATE; any other value is ignored.
  void SetBufferOverflowProtectionMode(BufferOverflowProtectionMode mode);
  BufferOverflowProtectionMode GetBufferOverflowProtectionMode() const;
  // True when an image with that id is buffered.
  bool HasImage(int imageId) const;
  // Makes the buffered image with that id (the oldest of them) the next
  // that GetImage gives; keepInBuffer leaves it in the buffer then. False,
  // and nothing changes, when no image has that id.
  bool SetNextImageToReturn(int imageId, bool keepInBuffer = true);
  int GetImageCount() const;
  bool IsBufferEmpty() const;
  // Deletes every buffered image; waiting adders find room.
  void ClearBuffer();
  // Stored for the router (CCUT_AUTO at first); any value outside CCUT_ is
  // ignored.
  void SetColourChannelUsageType(ColourChannelUsageType type);
  ColourChannelUsageType GetColourChannelUsageType() const;
  // Kept by pointer (null: none) until replaced; it must outlive its use.
  void SetErrorListener(CImageSourceErrorListener* listener);

 protected:
  CImageSourceAdapter();
  // Buffers the image: a copy of it when copyImage is true, else the image
  // itself, which the adapter then owns (and deletes). A null image is not
  // buffered; the error listener is told (EC_NULL_POINTER).
  void AddImageToBuffer(const CImageData* image, bool copyImage);

 private:
  friend struct ImageSourceInternals;  // the SDK's own access (router, tests)
  struct Buffer;
  Buffer* buffer_;
};

}  // namespace basic_structures
}  // namespace veltrane

#endif  // VELTRANE_IMAGE_SOURCE_H
