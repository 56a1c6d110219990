// The barcode module: start-up.
#include "runtime.h"

PyMODINIT_FUNC PyInit__VeltraneTessilon() {
  using namespace vrt;
  static PyModuleDef definition = {
      PyModuleDef_HEAD_INIT, "_VeltraneTessilon", nullptr, -1, AssembleMethods({}),
      nullptr, nullptr, nullptr, nullptr,
  };
  return StartModule(&definition, Module::Barcode);
}
