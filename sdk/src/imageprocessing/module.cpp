// The image processing library's element factories.
#include "../core/region_element.h"
#include "veltrane/image_processing.h"

namespace veltrane {
namespace vimg {

// A new predetected region has no mode, label 0 and no label name; a new
// auxiliary region has no name and confidence 0.
intermediate_results::CPredetectedRegionElement* CImageProcessingModule::CreatePredetectedRegionElement() {
  return internal::NewPredetectedRegionElement(internal::ElementSource{}, nullptr, 0, nullptr);
}

intermediate_results::CAuxiliaryRegionElement* CImageProcessingModule::CreateAuxiliaryRegionElement() {
  return internal::NewAuxiliaryRegionElement(internal::ElementSource{}, nullptr, 0);
}

}  // namespace vimg
}  // namespace veltrane
