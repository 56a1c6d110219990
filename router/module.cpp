// The router module: start-up.
#include "runtime.h"

PyMODINIT_FUNC PyInit__VeltraneOrvellaRouter() {
  using namespace vrt;
  static PyModuleDef definition = {
      PyModuleDef_HEAD_INIT, "_VeltraneOrvellaRouter", nullptr, -1, AssembleMethods({}),
      nullptr, nullptr, nullptr, nullptr,
  };
  return StartModule(&definition, Module::Router);
}
