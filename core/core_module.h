// The method lists of the core module's source files.
#pragma once

#include "runtime.h"
#include "tags.h"
#include "veltrane/basic_structures.h"
#include "veltrane/result.h"

namespace vrt::core {

Methods PointMethods();
Methods GeometryMethods();
Methods ContourMethods();
Methods ImageMethods();
Methods TagMethods();
Methods ImageSourceMethods();
Methods RecordMethods();
Methods ResultMethods();
Methods ElementMethods();
Methods ObservationMethods();
Methods UnitMethods();
Methods ImageUnitMethods();
Methods ListUnitMethods();
Methods TextZoneMethods();
Methods ContoursUnitMethods();

// Installs the module's integer constants into its dict.
void AddConstants(PyObject* dict);

// An item handed to Python as its most specific class, owning the reference
// it carries (no Retain), or None.
PyObject* WrapCapturedResultItem(const veltrane::basic_structures::CCapturedResultItem* item);

}  // namespace vrt::core
