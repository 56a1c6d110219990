// Image processing module of the Veltrane SDK (libVeltraneImageProcessingx64).
#ifndef VELTRANE_IMAGE_PROCESSING_H
#define VELTRANE_IMAGE_PROCESSING_H

#include "veltrane/api.h"
#include "veltrane/intermediate_results.h"

namespace veltrane {
namespace image_processing {

// Version text of the image processing library; static storage, never null.
VELTRANE_API const char* GetVersion();

}  // namespace image_processing

namespace vimg {

class VELTRANE_API CImageProcessingModule {
 public:
  // New elements with one reference for the caller: a location of four
  // (0, 0) points, no image and no referenced element.
  static intermediate_results::CPredetectedRegionElement* CreatePredetectedRegionElement();
  static intermediate_results::CAuxiliaryRegionElement* CreateAuxiliaryRegionElement();
};

}  // namespace vimg
}  // namespace veltrane

#endif  // VELTRANE_IMAGE_PROCESSING_H
