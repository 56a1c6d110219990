// The SDK's own access to an image source adapter (internal): what the
// router's fetch thread needs besides the public members.
#ifndef VELTRANE_SRC_CORE_IMAGE_SOURCE_INTERNAL_H
#define VELTRANE_SRC_CORE_IMAGE_SOURCE_INTERNAL_H

#include <chrono>

#include "veltrane/api.h"
#include "veltrane/image_source.h"

namespace veltrane {
namespace basic_structures {

struct ImageSourceInternals {
  // Tells the adapter's error listener, if it has one, on this thread with
  // no lock held. message may be null.
  VELTRANE_API static void NotifyError(const CImageSourceAdapter& adapter, int errorCode, const char* message);
  // Waits until the buffer holds an image or the time has passed; true when
  // it holds one.
  VELTRANE_API static bool WaitForImage(const CImageSourceAdapter& adapter, std::chrono::milliseconds most);
};

}  // namespace basic_structures
}  // namespace veltrane

#endif  // VELTRANE_SRC_CORE_IMAGE_SOURCE_INTERNAL_H
