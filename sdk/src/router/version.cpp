#include "veltrane/router.h"

namespace veltrane {
namespace orv {

const char* COrvellaRouterModule::GetVersion() { return "1.0.0-standin"; }

}  // namespace orv
}  // namespace veltrane
