// The method lists of the core module's source files.
#pragma once

#include "runtime.h"

namespace vrt::core {

Methods PointMethods();

// Installs the module's integer constants into its dict.
void AddConstants(PyObject* dict);

}  // namespace vrt::core
