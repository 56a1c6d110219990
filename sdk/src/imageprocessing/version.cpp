#include "veltrane/image_processing.h"

namespace veltrane {
namespace image_processing {

const char* GetVersion() { return "1.0.0-standin"; }

}  // namespace image_processing
}  // namespace veltrane
