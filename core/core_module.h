// The method lists of the core module's source files.
#pragma once

#include "runtime.h"

namespace vrt::core {

Methods PointMethods();

}  // namespace vrt::core
