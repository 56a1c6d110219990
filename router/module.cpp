// The router module: start-up and its constants.
#include "router_module.h"

PyMODINIT_FUNC PyInit__VeltraneOrvellaRouter() {
  using namespace vrt;
  // Static because the module keeps using the definition after this function returns; the -1
  // declares that its state is global, so it cannot be loaded separately per sub-interpreter.
  static PyModuleDef definition = {
      PyModuleDef_HEAD_INIT, "_VeltraneOrvellaRouter", nullptr, -1,
      AssembleMethods({router::RouterMethods(), router::ResultMethods(), router::PresetMethods(),
                       router::SettingsRecordMethods(), router::SettingsMethods(),
                       router::IntermediateReceiverMethods()}),
      nullptr, nullptr, nullptr, nullptr,
  };
  PyObject* module = StartModule(&definition, Module::Router);
  if (!module) return nullptr;
  // The dictionary is a borrowed reference, so nothing is released here.
  router::AddConstants(PyModule_GetDict(module));
  return module;
}
