// Image processing module of the Veltrane SDK (libVeltraneImageProcessingx64).
#ifndef VELTRANE_IMAGE_PROCESSING_H
#define VELTRANE_IMAGE_PROCESSING_H

#include "veltrane/api.h"

namespace veltrane {
namespace image_processing {

// Version text of the image processing library; static storage, never null.
VELTRANE_API const char* GetVersion();

}  // namespace image_processing
}  // namespace veltrane

#endif  // VELTRANE_IMAGE_PROCESSING_H
