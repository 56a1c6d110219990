// The method lists of the router module's source files, and what they share.
#pragma once

#include "runtime.h"

namespace vrt::router {

Methods RouterMethods();
Methods ResultMethods();
Methods PresetMethods();
Methods SettingsRecordMethods();
Methods SettingsMethods();
Methods IntermediateReceiverMethods();

// A message buffer for the SDK: 1024 zero bytes, of which the SDK gets
// 1023, so the last byte stays a NUL.
struct MessageBuffer {
  static constexpr int kLength = 1023;
  char text[kLength + 1] = {};
};

// Installs the module's integer constants into its dict.
void AddConstants(PyObject* dict);

}  // namespace vrt::router
