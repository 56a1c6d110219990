// Text zones (a value class Python makes and deletes) and the unit that
// holds the text zones found in an image.
#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "unit_entries.h"
#include "lists.h"
#include "veltrane/intermediate_results.h"

namespace vrt::core {

namespace {

using veltrane::basic_structures::CQuadrilateral;
using veltrane::intermediate_results::CTextZone;
using veltrane::intermediate_results::CTextZonesUnit;

#define VT_ZONE_TEXT "veltrane::intermediate_results::CTextZone const &"

constexpr Param kZone{TypeId::CTextZone, "veltrane::intermediate_results::CTextZone *"};
constexpr Param kConstZone{TypeId::CTextZone, "veltrane::intermediate_results::CTextZone const *"};
constexpr Param kZoneArg{TypeId::CTextZone, VT_ZONE_TEXT};
constexpr Param kQuadRef{TypeId::CQuadrilateral, "veltrane::basic_structures::CQuadrilateral const &"};
constexpr Param kConstUnit{TypeId::CTextZonesUnit, "veltrane::intermediate_results::CTextZonesUnit const *"};
constexpr const char kIndexesText[] = "int const []";

constexpr const char kNewZoneOverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_CTextZone'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::intermediate_results::CTextZone::CTextZone()\n"
    "    veltrane::intermediate_results::CTextZone::CTextZone(veltrane::basic_structures::CQuadrilateral const &)\n"
    "    veltrane::intermediate_results::CTextZone::CTextZone(veltrane::basic_structures::CQuadrilateral const "
    "&,int const [])\n";

void FreeInts(void* p) { delete[] static_cast<int*>(p); }

// A list of ints with its own length, freed when the call ends; a refused
// value is the argument's error with `code`.
const int* IndexList(Call& call, int i, int code, int* length) {
  *length = 0;
  if (!call) return nullptr;
  int* indexes = ListToIntArray(call.arg(i), length);
  if (!indexes) {
    call.fail(code, i, kIndexesText);
    return nullptr;
  }
  call.keep(indexes, FreeInts);
  return indexes;
}

// new_CTextZone(location or None, indexes or None): a location may be left
// out only together with the indexes.
PyObject* new_CTextZone(PyObject*, PyObject* args) {
  if (!OverloadArity(args, "new_CTextZone", kNewZoneOverloads, 2, true)) return nullptr;
  Call call(args, "new_CTextZone", 2);
  CQuadrilateral* location = call.pointer<CQuadrilateral>(1, kQuadRef);
  if (!call) return nullptr;
  if (location) SyncPointList(call.arg(1), location);
  CTextZone* zone = nullptr;
  if (call.arg(2) == Py_None) {
    zone = location ? new CTextZone(*location) : new CTextZone();
  } else {
    if (!location) return RaiseNullReference("new_CTextZone", 1, kQuadRef.text);
    int length = 0;
    const int* indexes = IndexList(call, 2, 0, &length);  // RuntimeError
    if (!call) return nullptr;
    zone = new CTextZone(*location, indexes, length);
  }
  return NewObject(zone, TypeId::CTextZone);
}

PyObject* CTextZone_GetCharContoursIndices(PyObject*, PyObject* args) {
  Call call(args, "CTextZone_GetCharContoursIndices", 1);
  const CTextZone* zone = call.self<CTextZone>(kConstZone);
  if (!call) return nullptr;
  const int* indexes = nullptr;
  int count = 0;
  zone->GetCharContoursIndices(&indexes, &count);
  return IntArrayToList(indexes, indexes && count > 0 ? count : 0);
}

PyObject* CTextZone_SetCharContoursIndices(PyObject*, PyObject* args) {
  Call call(args, "CTextZone_SetCharContoursIndices", 2);
  CTextZone* zone = call.self<CTextZone>(kZone);
  int length = 0;
  const int* indexes = IndexList(call, 2, ERR_TYPE, &length);
  if (!call) return nullptr;
  zone->SetCharContoursIndices(indexes, length);
  return NoneResult();
}

// (the SDK's int, a new zone that it filled, or left empty).
PyObject* CTextZonesUnit_GetTextZone(PyObject*, PyObject* args) {
  Call call(args, "CTextZonesUnit_GetTextZone", 2);
  const CTextZonesUnit* unit = call.self<CTextZonesUnit>(kConstUnit);
  const int index = call.Int(2);
  if (!call) return nullptr;
  auto* zone = new CTextZone();
  const int code = unit->GetTextZone(index, zone);
  return CodeAndNewCopy(code, zone, TypeId::CTextZone);
}

}  // namespace

Methods TextZoneMethods() {
  return {
      {"new_CTextZone", new_CTextZone, METH_VARARGS, nullptr},
      VT_DELETE_ENTRY(CTextZone, CTextZone, kZone),
      // A copy of the location: later changes of the copy do not reach the zone.
      VT_COPY_ENTRY(CTextZone, GetLocation, kConstZone, TypeId::CQuadrilateral),
      VT_SET_LOCATION_ENTRY(CTextZone, kZone),
      {"CTextZone_GetCharContoursIndices", CTextZone_GetCharContoursIndices, METH_VARARGS, nullptr},
      {"CTextZone_SetCharContoursIndices", CTextZone_SetCharContoursIndices, METH_VARARGS, nullptr},
      VT_REGISTER_ENTRY(CTextZone, TypeId::CTextZone),

      VT_GETTER_ENTRY(CTextZonesUnit, GetCount, kConstUnit),
      {"CTextZonesUnit_GetTextZone", CTextZonesUnit_GetTextZone, METH_VARARGS, nullptr},
      // A strict dispatcher for add, a loose one for set.
      VT_LIST_EDIT_ENTRIES(CTextZonesUnit, TextZone, TextZones, CTextZone, kZoneArg, VT_ZONE_TEXT, true, false),
      VT_REGISTER_ENTRY(CTextZonesUnit, TypeId::CTextZonesUnit),
  };
}

}  // namespace vrt::core
