#include "veltrane/barcode.h"

namespace veltrane {
namespace vtsl {

const char* CTessilonModule::GetVersion() { return "1.0.0-standin"; }

}  // namespace vtsl
}  // namespace veltrane
