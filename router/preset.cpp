// Preset template names, the router module class and the module's constants.
#include "call.h"
#include "router_module.h"
#include "veltrane/router.h"

namespace vrt::router {

namespace {

using veltrane::orv::COrvellaRouterModule;
using veltrane::orv::CPresetTemplate;

constexpr Param kPreset{TypeId::CPresetTemplate, "veltrane::orv::CPresetTemplate *"};
constexpr Param kRouterModule{TypeId::COrvellaRouterModule, "veltrane::orv::COrvellaRouterModule *"};

// Pastes NAME into both the Python name and the SDK constant: VT_PRESET(DEFAULT) makes
// `getPT_DEFAULT`, which returns CPresetTemplate::PT_DEFAULT. The constant is read on each call,
// not when the table is built.
#define VT_PRESET(NAME) \
  {"getPT_" #NAME, [](PyObject*, PyObject*) { return FromCString(CPresetTemplate::PT_##NAME); }, METH_NOARGS, nullptr}

}  // namespace

Methods PresetMethods() {
  return {
      VT_PRESET(DEFAULT),
      VT_PRESET(READ_BARCODES),
      VT_PRESET(RECOGNIZE_TEXT_LINES),
      VT_PRESET(DETECT_DOCUMENT_BOUNDARIES),
      VT_PRESET(DETECT_AND_NORMALIZE_DOCUMENT),
      VT_PRESET(NORMALIZE_DOCUMENT),
      VT_PRESET(READ_BARCODES_SPEED_FIRST),
      VT_PRESET(READ_BARCODES_READ_RATE_FIRST),
      VT_PRESET(READ_SINGLE_BARCODE),
      VT_PRESET(RECOGNIZE_NUMBERS),
      VT_PRESET(RECOGNIZE_LETTERS),
      VT_PRESET(RECOGNIZE_NUMBERS_AND_LETTERS),
      VT_PRESET(RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS),
      VT_PRESET(RECOGNIZE_UPPERCASE_LETTERS),
      VT_CLASS_ENTRIES(CPresetTemplate, TypeId::CPresetTemplate, kPreset),
      {"COrvellaRouterModule_GetVersion",
       [](PyObject*, PyObject*) { return FromCString(COrvellaRouterModule::GetVersion()); }, METH_NOARGS, nullptr},
      VT_CLASS_ENTRIES(COrvellaRouterModule, TypeId::COrvellaRouterModule, kRouterModule),
  };
}

// The state listeners hand Python the SDK's enumerator as a plain int, so these literals must stay
// equal to the SDK's values; nothing here ties them together at compile time.
void AddConstants(PyObject* dict) {
  AddModuleConstant(dict, "CS_STARTED", 0);
  AddModuleConstant(dict, "CS_STOPPED", 1);
  AddModuleConstant(dict, "CS_PAUSED", 2);
  AddModuleConstant(dict, "CS_RESUMED", 3);
  // The two groups overlap: 0 is both CS_STARTED and ISS_BUFFER_EMPTY, so a number has meaning
  // only together with the listener method that received it.
  AddModuleConstant(dict, "ISS_BUFFER_EMPTY", 0);
  AddModuleConstant(dict, "ISS_EXHAUSTED", 1);
}

}  // namespace vrt::router
