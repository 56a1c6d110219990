// Test-only entry points of the stand-in SDK, loaded by the Python tests
// through ctypes (build/testlib/libveltrane_sdk_testing.so).
#include "veltrane/api.h"

extern "C" VELTRANE_API int veltrane_testing_version(void) { return 1; }
