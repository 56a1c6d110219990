// The barcode module: start-up, its constants and the module class.
#include "barcode_module.h"
#include "call.h"
#include "veltrane/barcode_elements.h"

namespace vrt::barcode {

namespace {

using veltrane::vtsl::CTessilonModule;

// Needed for the class entries alone; the functions below call static methods and convert no
// object.
constexpr Param kModuleClass{TypeId::CTessilonModule, "veltrane::vtsl::CTessilonModule *"};

PyObject* CTessilonModule_GetVersion(PyObject*, PyObject*) { return ToPython(CTessilonModule::GetVersion()); }

PyObject* CTessilonModule_CreateDecodedBarcodeElement(PyObject*, PyObject*) {
  // The SDK's factory makes the element and the new Python object takes it over under the decoded
  // type id. The id must name the class that the factory returns, since the pointer is later read
  // as that class.
  return NewObject(CTessilonModule::CreateDecodedBarcodeElement(), TypeId::CDecodedBarcodeElement);
}

PyObject* CTessilonModule_CreateLocalizedBarcodeElement(PyObject*, PyObject*) {
  return NewObject(CTessilonModule::CreateLocalizedBarcodeElement(), TypeId::CLocalizedBarcodeElement);
}

// A Python object of the class is an empty placeholder.
Methods ModuleClassMethods() {
  // METH_NOARGS fits all three functions: they work without an instance.
  return {
      {"CTessilonModule_GetVersion", CTessilonModule_GetVersion, METH_NOARGS, nullptr},
      {"CTessilonModule_CreateDecodedBarcodeElement", CTessilonModule_CreateDecodedBarcodeElement, METH_NOARGS,
       nullptr},
      {"CTessilonModule_CreateLocalizedBarcodeElement", CTessilonModule_CreateLocalizedBarcodeElement, METH_NOARGS,
       nullptr},
      VT_CLASS_ENTRIES(CTessilonModule, TypeId::CTessilonModule, kModuleClass),
  };
}

}  // namespace

}  // namespace vrt::barcode

PyMODINIT_FUNC PyInit__VeltraneTessilon() {
  using namespace vrt;
  // Static because Python keeps using the definition after this function returns. The method table
  // is therefore assembled once, on the first call. The size of -1 tells Python that the module
  // keeps its state in globals.
  static PyModuleDef definition = {
      PyModuleDef_HEAD_INIT, "_VeltraneTessilon", nullptr, -1,
      AssembleMethods({barcode::SettingsMethods(), barcode::DetailsMethods(), barcode::ECIMethods(),
                       barcode::ResultMethods(), barcode::ElementMethods(), barcode::CandidateZoneMethods(),
                       barcode::DeformationResistedMethods(), barcode::UnitMethods(), barcode::ModuleClassMethods()}),
      nullptr, nullptr, nullptr, nullptr,
  };
  PyObject* module = StartModule(&definition, Module::Barcode);
  // A null return makes the import fail, and no constants are added.
  if (!module) return nullptr;
  // The dictionary is a borrowed reference, so there is nothing to release.
  barcode::AddConstants(PyModule_GetDict(module));
  return module;
}
