/*
 * Picks a unit's type record with a switch generated from units.def, trying the id first, then the
 * class name.
 */
#include "units.h"

namespace vrt {

namespace {

TypeRecord* RecordOf(TypeId id) {
  if (TypeRecord* own = Type(id)) return own;
  // Indexed by id, so kTypeInfo must keep the order of TypeId.
  return QueryType(kTypeInfo[static_cast<std::size_t>(id)].name);
}

}  // namespace

TypeRecord* ResolveUnitProxyType(const veltrane::intermediate_results::CIntermediateResultUnit* unit) {
  switch (unit->GetType()) {
// ULL is pasted onto bit, so each row needs a bare integer literal; a repeated value fails to
// compile.
#define VT_UNIT(bit, ns, Class, operation, method) \
  case bit##ULL:                                    \
    return RecordOf(TypeId::Class);
#include "units.def"
#undef VT_UNIT
    default:
      return Type(TypeId::CIntermediateResultUnit);
  }
}

TypeRecord* UnitProxyType(const veltrane::intermediate_results::CIntermediateResultUnit* unit) {
  TypeRecord* record = ResolveUnitProxyType(unit);
  return record ? record : Type(TypeId::CIntermediateResultUnit);
}

}  // namespace vrt
