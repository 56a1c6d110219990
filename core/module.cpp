// The core module: start-up, `cvar` and its variable IDENTITY_MATRIX.
#include "core_module.h"

namespace vrt::core {

namespace {

// Starts the core module: PyInit__VeltraneCore joins the method tables, creates the module, adds
// the constants and then attaches the cvar object. Reading cvar.IDENTITY_MATRIX goes through
// GetIdentityMatrix, and assigning to it ends in SetIdentityMatrix, which refuses.
const double kIdentityMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

PyObject* GetIdentityMatrix() {
  // Flag 0 hands out a view: the array is static, so Python must not free it.
  return WrapPointer(const_cast<double*>(kIdentityMatrix), TypeId::Double, 0);
}

int SetIdentityMatrix(PyObject*) {
  PyErr_SetString(PyExc_AttributeError, "Variable IDENTITY_MATRIX is read-only.");
  // Nonzero reports the failed assignment; the exception is already set.
  return 1;
}

}  // namespace

}  // namespace vrt::core

PyMODINIT_FUNC PyInit__VeltraneCore() {
  using namespace vrt;
  // Static, because Python keeps a pointer to the definition after this function returns.
  static PyModuleDef definition = {
      PyModuleDef_HEAD_INIT, "_VeltraneCore", nullptr, -1,
      AssembleMethods({core::PointMethods(), core::GeometryMethods(), core::ContourMethods(),
                       core::ImageMethods(), core::TagMethods(), core::RecordMethods(), core::ResultMethods(),
                       core::ElementMethods(), core::ObservationMethods(), core::UnitMethods(),
                       core::ImageUnitMethods(), core::ListUnitMethods(), core::TextZoneMethods(),
                       core::ContoursUnitMethods()}),
      nullptr, nullptr, nullptr, nullptr,
  };
  PyObject* module = StartModule(&definition, Module::Core);
  if (!module) return nullptr;
  PyObject* dict = PyModule_GetDict(module);
  core::AddConstants(dict);
  PyObject* globals = GlobalsObject();
  if (!globals) {
    PyErr_SetString(PyExc_TypeError, "Failure to create Veltrane globals.");
    // The new module is still owned here, so it is dropped before the error is returned.
    Py_DECREF(module);
    return nullptr;
  }
  PyDict_SetItemString(dict, "cvar", globals);
  AddLinkedVariable(globals, "IDENTITY_MATRIX", core::GetIdentityMatrix, core::SetIdentityMatrix);
  return module;
}
