#include "veltrane/core.h"

namespace veltrane {
namespace basic_structures {

const char* CCoreModule::GetVersion() { return "1.0.0-standin"; }

}  // namespace basic_structures
}  // namespace veltrane
