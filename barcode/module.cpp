// The barcode module: start-up.
#include "barcode_module.h"

PyMODINIT_FUNC PyInit__VeltraneTessilon() {
  using namespace vrt;
  static PyModuleDef definition = {
      PyModuleDef_HEAD_INIT, "_VeltraneTessilon", nullptr, -1, AssembleMethods({barcode::ResultMethods()}),
      nullptr, nullptr, nullptr, nullptr,
  };
  return StartModule(&definition, Module::Barcode);
}
