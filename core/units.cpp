// The unit base and the containers of the units of one task.
#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "lists.h"
#include "units.h"
#include "veltrane/intermediate_results.h"

namespace vrt::core {

using veltrane::intermediate_results::CIntermediateResult;
using veltrane::intermediate_results::CIntermediateResultUnit;

namespace {

using veltrane::basic_structures::CImageTag;

// Used for methods that change a unit, and for both units in Replace; kConstUnit serves the ones
// that just read. Both carry the same TypeId.
constexpr Param kUnit{TypeId::CIntermediateResultUnit, "veltrane::intermediate_results::CIntermediateResultUnit *"};
constexpr Param kConstUnit{TypeId::CIntermediateResultUnit,
                           "veltrane::intermediate_results::CIntermediateResultUnit const *"};
constexpr Param kConstTag{TypeId::CImageTag, "veltrane::basic_structures::CImageTag const *"};
constexpr Param kConstResult{TypeId::CIntermediateResult,
                             "veltrane::intermediate_results::CIntermediateResult const *"};
// Shared by the getter and the setter, so both name the argument's type alike.
constexpr const char kMatrixType[] = "TransformMatrixType";

PyObject* CIntermediateResultUnit_GetOriginalImageTag(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CIntermediateResultUnit_GetOriginalImageTag");
  const CIntermediateResultUnit* unit = call.self<CIntermediateResultUnit>(kConstUnit);
  if (!call) return nullptr;
  // Goes through WrapImageTag rather than a plain CImageTag wrapper, so that Python receives a
  // file or video-frame tag as that class.
  return WrapImageTag(unit->GetOriginalImageTag());
}

PyObject* CIntermediateResultUnit_GetTransformMatrix(PyObject*, PyObject* args) {
  Call call(args, "CIntermediateResultUnit_GetTransformMatrix", 2);
  const CIntermediateResultUnit* unit = call.self<CIntermediateResultUnit>(kConstUnit);
  const int type = call.Int(2, kMatrixType);
  if (!call) return nullptr;
  // Starts as nine zeros, so if the SDK leaves the array untouched Python gets zeros and not stack
  // garbage.
  double matrix[9] = {};
  unit->GetTransformMatrix(static_cast<TransformMatrixType>(type), matrix);
  // The list is built from the local array. Editing it in Python does not change the unit; that
  // takes a call of SetTransformMatrix.
  return Matrix9ToList(matrix);
}

PyObject* CIntermediateResultUnit_SetTransformMatrix(PyObject*, PyObject* args) {
  Call call(args, "CIntermediateResultUnit_SetTransformMatrix", 3);
  CIntermediateResultUnit* unit = call.self<CIntermediateResultUnit>(kUnit);
  const int type = call.Int(2, kMatrixType);
  const double* matrix = call.Matrix9(3);
  // One test covers the unit, the type and the matrix, so the pointers above must not be used
  // before it.
  if (!call) return nullptr;
  unit->SetTransformMatrix(static_cast<TransformMatrixType>(type), matrix);
  return NoneResult();
}

// The SDK hands the clone over: the proxy owns it without a Retain.
PyObject* CIntermediateResultUnit_Clone(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CIntermediateResultUnit_Clone");
  const CIntermediateResultUnit* unit = call.self<CIntermediateResultUnit>(kConstUnit);
  if (!call) return nullptr;
  CIntermediateResultUnit* clone = unit->Clone();
  // A null clone is answered with None, not an exception, and has to be caught before
  // UnitProxyType looks at the unit.
  if (!clone) return NoneResult();
  // The proxy class is chosen from the clone itself, so Python gets the unit's specific class and
  // not just the base.
  PyObject* proxy = WrapOwned(clone, UnitProxyType(clone));
  // Without a proxy nobody else holds the clone's reference, so it is given back here or the unit
  // would leak.
  if (!proxy) clone->Release();
  return proxy;
}

PyObject* CIntermediateResultUnit_SetOriginalImageTag(PyObject*, PyObject* args) {
  Call call(args, "CIntermediateResultUnit_SetOriginalImageTag", 2);
  CIntermediateResultUnit* unit = call.self<CIntermediateResultUnit>(kUnit);
  const CImageTag* tag = call.pointer<CImageTag>(2, kConstTag);
  if (!call) return nullptr;
  // Nothing here changes who owns the tag: the Python object that owned it before still does. If
  // the SDK clones a Python-defined tag, that tag's Python clone method runs inside this call.
  unit->SetOriginalImageTag(tag);
  return NoneResult();
}

PyObject* CIntermediateResultUnit_Replace(PyObject*, PyObject* args) {
  Call call(args, "CIntermediateResultUnit_Replace", 2);
  CIntermediateResultUnit* unit = call.self<CIntermediateResultUnit>(kUnit);
  CIntermediateResultUnit* other = call.pointer<CIntermediateResultUnit>(2, kUnit);
  if (!call) return nullptr;
  // The SDK's answer goes back as a plain value and raises nothing, so it is up to the Python
  // caller to look at it.
  return ToPython(unit->Replace(other));
}

// The container keeps its unit: the proxy owns a reference of its own.
PyObject* CIntermediateResult_GetIntermediateResultUnit(PyObject*, PyObject* args) {
  Call call(args, "CIntermediateResult_GetIntermediateResultUnit", 2);
  const CIntermediateResult* result = call.self<CIntermediateResult>(kConstResult);
  const int index = call.Int(2);
  if (!call) return nullptr;
  // The index goes to the SDK as given. A null answer becomes None below, so a Python caller must
  // test for None and not expect an IndexError.
  const CIntermediateResultUnit* unit = result->GetIntermediateResultUnit(index);
  if (!unit) return NoneResult();
  // Unlike Clone, this needs a Retain. If the container holds the sole reference, the count goes
  // from 1 to 2 and returns to 1 when the proxy dies. With WrapOwned the proxy would give up the
  // container's reference and leave it with a dangling unit.
  return WrapRetained(unit, UnitProxyType(unit));
}

}  // namespace

// The flag of an entry must match how its function builds its Call: METH_O with OneArg, where the
// argument is the object itself, and METH_VARARGS where Call reads a tuple. Clone and
// GetOriginalImageTag are the METH_O ones written out here.
Methods UnitMethods() {
  return {
      VT_GETTER_ENTRY(CIntermediateResultUnit, GetHashId, kConstUnit),
      VT_GETTER_ENTRY(CIntermediateResultUnit, GetOriginalImageHashId, kConstUnit),
      {"CIntermediateResultUnit_GetOriginalImageTag", CIntermediateResultUnit_GetOriginalImageTag, METH_O, nullptr},
      {"CIntermediateResultUnit_GetTransformMatrix", CIntermediateResultUnit_GetTransformMatrix, METH_VARARGS,
       nullptr},
      {"CIntermediateResultUnit_SetTransformMatrix", CIntermediateResultUnit_SetTransformMatrix, METH_VARARGS,
       nullptr},
      VT_GETTER_ENTRY(CIntermediateResultUnit, GetType, kConstUnit),
      {"CIntermediateResultUnit_Clone", CIntermediateResultUnit_Clone, METH_O, nullptr},
      VT_SETTER_ENTRY(CIntermediateResultUnit, SetHashId, kUnit, "char const *"),
      VT_SETTER_ENTRY(CIntermediateResultUnit, SetOriginalImageHashId, kUnit, "char const *"),
      {"CIntermediateResultUnit_SetOriginalImageTag", CIntermediateResultUnit_SetOriginalImageTag, METH_VARARGS,
       nullptr},
      // Retain hands out a view: the caller balances it with Release.
      VT_VIEW_ENTRY(CIntermediateResultUnit, Retain, kUnit, TypeId::CIntermediateResultUnit),
      VT_RELEASE_ENTRY(CIntermediateResultUnit, kUnit),
      {"CIntermediateResultUnit_Replace", CIntermediateResultUnit_Replace, METH_VARARGS, nullptr},
      VT_GETTER_ENTRY(CIntermediateResultUnit, GetUsageCount, kConstUnit),
      VT_SETTER_ENTRY(CIntermediateResultUnit, SetUsageCount, kUnit, "int"),
      VT_REGISTER_ENTRY(CIntermediateResultUnit, TypeId::CIntermediateResultUnit),

      VT_GETTER_ENTRY(CIntermediateResult, GetCount, kConstResult),
      {"CIntermediateResult_GetIntermediateResultUnit", CIntermediateResult_GetIntermediateResultUnit, METH_VARARGS,
       nullptr},
      VT_REGISTER_ENTRY(CIntermediateResult, TypeId::CIntermediateResult),
  };
}

}  // namespace vrt::core
