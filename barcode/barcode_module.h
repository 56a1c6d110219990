// The method lists of the barcode module's source files, and the helpers
// that more than one of them uses.
#pragma once

#include "runtime.h"
#include "tags.h"
#include "veltrane/barcode.h"
#include "veltrane/barcode_records.h"

namespace vrt::barcode {

Methods SettingsMethods();
Methods DetailsMethods();
Methods ECIMethods();
Methods ResultMethods();

// A new owned copy of a details record as the class its format picks, or
// None (a null record, a format without a class, or a record that is not of
// the class the format picks).
PyObject* CopyBarcodeDetails(const veltrane::vtsl::CBarcodeDetails* details, veltrane::vtsl::BarcodeFormat format);

// Installs the module's integer constants into its dict.
void AddConstants(PyObject* dict);

// A new segment with the source's fields and its own copy of the charset
// text (freed by delete_CECISegment); null for a null source.
veltrane::vtsl::CECISegment* CopyECISegment(const veltrane::vtsl::CECISegment* source);

// The module remembers the size of every array that its setters store into a
// details record, so that a getter never reads past the end of one.  A
// details object that the module destroys, or whose arrays something else
// replaces or frees, must be forgotten first.
void ForgetDetailsArrays(const veltrane::vtsl::CBarcodeDetails* details);

}  // namespace vrt::barcode
