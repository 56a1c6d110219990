// The unit-type table: which class a unit is handed to Python as.
#pragma once

#include "runtime.h"
#include "veltrane/intermediate_results.h"

namespace vrt {

// The record of the unit's most specific class, chosen by its whole type
// value (one bit; any other value is the base class).  The record of a
// class that this module does not declare is looked up by name, so it is
// found while a module that declares it is loaded; null when none is.
TypeRecord* ResolveUnitProxyType(const veltrane::intermediate_results::CIntermediateResultUnit* unit);

// As ResolveUnitProxyType, with the base class's record in place of null.
TypeRecord* UnitProxyType(const veltrane::intermediate_results::CIntermediateResultUnit* unit);

}  // namespace vrt
