// The method lists of the barcode module's source files.
#pragma once

#include "runtime.h"

namespace vrt::barcode {

Methods ResultMethods();

}  // namespace vrt::barcode
