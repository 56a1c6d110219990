// The method lists of the router module's source files, and what they share.
#pragma once

#include "runtime.h"

namespace vrt::router {

Methods RouterMethods();
Methods ResultMethods();
Methods PresetMethods();
Methods SettingsRecordMethods();
Methods SettingsMethods();

// Installs the module's integer constants into its dict.
void AddConstants(PyObject* dict);

}  // namespace vrt::router
