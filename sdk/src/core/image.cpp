// Image tags and images.
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "live_objects.h"
#include "veltrane/basic_structures.h"

namespace veltrane {
namespace basic_structures {

using testing_internal::Live;
using testing_internal::LiveAdd;

namespace {

// Implements image tags and images that own deep copies of all they are given: paths, crop
// regions, pixel bytes and tags. The small copy helpers turn null into null, so optional parts
// need no checks in the constructors. Tags are copied through their virtual Clone, which lets an
// image hold any kind of tag without knowing its class. Assignments make the new copies before
// freeing the old ones. Constructors add to the live counts that the destructors reduce, and a
// derived tag counts both as itself and as a plain image tag.
char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

// A null region stays null.
CRect* CopyRect(const CRect* rect) { return rect == nullptr ? nullptr : new CRect(*rect); }

// Null for no bytes, or when they cannot be allocated (length then 0).
unsigned char* CopyBytes(const unsigned char* bytes, unsigned long long& length) {
  // Length is both input and output: it ends up 0 whenever null is returned, so a null pointer and
  // a length of 0 go together. The last test matters where size_t is narrower than 64 bits, since
  // the cast below would cut the length short.
  if (bytes == nullptr || length == 0 || length > static_cast<unsigned long long>(SIZE_MAX)) {
    length = 0;
    return nullptr;
  }
  // Failure shows up as null instead of an exception, so an image too large to copy is still
  // constructed, without bytes.
  unsigned char* copy = new (std::nothrow) unsigned char[static_cast<std::size_t>(length)];
  if (copy == nullptr) {
    length = 0;
    return nullptr;
  }
  std::memcpy(copy, bytes, static_cast<std::size_t>(length));
  return copy;
}

// Clone is virtual, so a file tag stays a file tag and a video frame tag keeps its crop region.
CImageTag* CloneTag(const CImageTag* tag) { return tag == nullptr ? nullptr : tag->Clone(); }

}  // namespace

// --- CImageTag --------------------------------------------------------------------

CImageTag::CImageTag() : imageId(0), distanceMode(ICDM_NEAR) { LiveAdd(Live::ImageTag, 1); }

CImageTag::CImageTag(const CImageTag& other)
    : imageId(other.imageId), distanceMode(other.distanceMode) {
  LiveAdd(Live::ImageTag, 1);
}

CImageTag& CImageTag::operator=(const CImageTag& other) = default;

CImageTag::~CImageTag() { LiveAdd(Live::ImageTag, -1); }

int CImageTag::GetImageId() const { return imageId; }
void CImageTag::SetImageId(int id) { imageId = id; }
ImageCaptureDistanceMode CImageTag::GetImageCaptureDistanceMode() const { return distanceMode; }
void CImageTag::SetImageCaptureDistanceMode(ImageCaptureDistanceMode mode) { distanceMode = mode; }

// --- CFileImageTag ----------------------------------------------------------------

CFileImageTag::CFileImageTag(const char* path, int page, int total)
    : CImageTag(), filePath(CopyText(path)), pageNumber(page), totalPages(total) {
  LiveAdd(Live::FileImageTag, 1);
}

CFileImageTag::CFileImageTag(const CFileImageTag& other)
    : CImageTag(other),
      filePath(CopyText(other.filePath)),
      pageNumber(other.pageNumber),
      totalPages(other.totalPages) {
  LiveAdd(Live::FileImageTag, 1);
}

// The path is copied before the old one is freed. If that allocation throws, this tag still has
// its old path and its other fields unchanged.
CFileImageTag& CFileImageTag::operator=(const CFileImageTag& other) {
  if (this != &other) {
    char* path = CopyText(other.filePath);
    delete[] filePath;
    filePath = path;
    CImageTag::operator=(other);
    pageNumber = other.pageNumber;
    totalPages = other.totalPages;
  }
  return *this;
}

// Frees the path this tag copied for itself; the base destructor then takes care of the plain
// image tag count.
CFileImageTag::~CFileImageTag() {
  delete[] filePath;
  LiveAdd(Live::FileImageTag, -1);
}

ImageTagType CFileImageTag::GetType() const { return ITT_FILE_IMAGE; }
// The caller owns the new tag and must delete it.
CImageTag* CFileImageTag::Clone() const { return new CFileImageTag(*this); }
const char* CFileImageTag::GetFilePath() const { return filePath; }
int CFileImageTag::GetPageNumber() const { return pageNumber; }
int CFileImageTag::GetTotalPages() const { return totalPages; }

// --- CVideoFrameTag ---------------------------------------------------------------

CVideoFrameTag::CVideoFrameTag(VideoFrameQuality frameQuality, bool isCropped,
                               const CRect* region, int width, int height, unsigned int)
    : CImageTag(),
      quality(frameQuality),
      cropped(isCropped),
      cropRegion(CopyRect(region)),
      originalWidth(width),
      originalHeight(height) {
  LiveAdd(Live::VideoFrameTag, 1);
}

CVideoFrameTag::CVideoFrameTag(const CVideoFrameTag& other)
    : CImageTag(other),
      quality(other.quality),
      cropped(other.cropped),
      cropRegion(CopyRect(other.cropRegion)),
      originalWidth(other.originalWidth),
      originalHeight(other.originalHeight) {
  LiveAdd(Live::VideoFrameTag, 1);
}

// Same order as for file tags: copy the region, then free the old one, then take over the plain
// fields, which cannot fail.
CVideoFrameTag& CVideoFrameTag::operator=(const CVideoFrameTag& other) {
  if (this != &other) {
    CRect* region = CopyRect(other.cropRegion);
    delete cropRegion;
    cropRegion = region;
    CImageTag::operator=(other);
    quality = other.quality;
    cropped = other.cropped;
    originalWidth = other.originalWidth;
    originalHeight = other.originalHeight;
  }
  return *this;
}

CVideoFrameTag::~CVideoFrameTag() {
  delete cropRegion;
  LiveAdd(Live::VideoFrameTag, -1);
}

ImageTagType CVideoFrameTag::GetType() const { return ITT_VIDEO_FRAME; }
CImageTag* CVideoFrameTag::Clone() const { return new CVideoFrameTag(*this); }
VideoFrameQuality CVideoFrameTag::GetVideoFrameQuality() const { return quality; }
bool CVideoFrameTag::IsCropped() const { return cropped; }
// Null when the tag was made without a region. The pointer belongs to the tag and ends with it, or
// with the next assignment to it.
const CRect* CVideoFrameTag::GetCropRegion() const { return cropRegion; }
int CVideoFrameTag::GetOriginalWidth() const { return originalWidth; }
int CVideoFrameTag::GetOriginalHeight() const { return originalHeight; }

// --- CImageData ------------------------------------------------------------------

CImageData::CImageData()
    : bytes(nullptr),
      bytesLength(0),
      width(0),
      height(0),
      stride(0),
      format(IPF_BINARY),
      orientation(0),
      tag(nullptr) {
  LiveAdd(Live::ImageData, 1);
}

CImageData::CImageData(unsigned long long length, const unsigned char* data, int w, int h,
                       int s, ImagePixelFormat f, int o, const CImageTag* imageTag)
    : bytes(nullptr),
      bytesLength(length),
      width(w),
      height(h),
      stride(s),
      format(f),
      orientation(o),
      tag(nullptr) {
  // Passes the member bytesLength by reference, so the helper sets it to 0 if there is nothing to
  // copy or no memory. Width, height and stride stay as given even then, so readers of pixels
  // should check GetBytes first.
  bytes = CopyBytes(data, bytesLength);
  try {
    tag = CloneTag(imageTag);
  } catch (...) {
    // A constructor that throws never gets its destructor run, so the bytes copied above must be
    // freed by hand when cloning the tag fails.
    delete[] bytes;
    throw;
  }
  // Counted last, once nothing can throw any more, so a failed construction leaves no stray count.
  LiveAdd(Live::ImageData, 1);
}

CImageData::CImageData(const CImageData& other)
    : bytes(nullptr),
      bytesLength(other.bytesLength),
      width(other.width),
      height(other.height),
      stride(other.stride),
      format(other.format),
      orientation(other.orientation),
      tag(nullptr) {
  // bytesLength already holds the source's length and shrinks to 0 if the copy cannot be made.
  bytes = CopyBytes(other.bytes, bytesLength);
  try {
    tag = CloneTag(other.tag);
  } catch (...) {
    delete[] bytes;
    throw;
  }
  LiveAdd(Live::ImageData, 1);
}

CImageData& CImageData::operator=(const CImageData& other) {
  if (this == &other) return *this;
  // Anything that can throw happens while building this temporary, before this image is changed.
  // If only the bytes cannot be allocated nothing is thrown, and this image ends up with null
  // bytes and length 0.
  CImageData copy(other);
  std::swap(bytes, copy.bytes);
  std::swap(bytesLength, copy.bytesLength);
  std::swap(tag, copy.tag);
  width = other.width;
  height = other.height;
  stride = other.stride;
  format = other.format;
  orientation = other.orientation;
  return *this;  // copy now holds the old bytes and tag and frees them
}

CImageData::~CImageData() {
  delete tag;
  delete[] bytes;
  LiveAdd(Live::ImageData, -1);
}

// Points into the image's own buffer, valid until the image is assigned to or destroyed.
const unsigned char* CImageData::GetBytes() const { return bytes; }
unsigned long long CImageData::GetBytesLength() const { return bytesLength; }
int CImageData::GetWidth() const { return width; }
int CImageData::GetHeight() const { return height; }
int CImageData::GetStride() const { return stride; }
ImagePixelFormat CImageData::GetImagePixelFormat() const { return format; }
int CImageData::GetOrientation() const { return orientation; }
const CImageTag* CImageData::GetImageTag() const { return tag; }

// Stores a clone, so the caller keeps its own tag; null removes the current one. Pointers from an
// earlier GetImageTag are no longer valid after the call.
void CImageData::SetImageTag(const CImageTag* newTag) {
  CImageTag* clone = CloneTag(newTag);  // before the old one goes: newTag may be it
  CImageTag* old = tag;
  // The new tag is in place before the old one is deleted, so the member never points to a freed
  // tag.
  tag = clone;
  delete old;
}

}  // namespace basic_structures
}  // namespace veltrane
