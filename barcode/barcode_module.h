// The method lists of the barcode module's source files, and the helpers
// that more than one of them uses.
#pragma once

#include "call.h"
#include "runtime.h"
#include "tags.h"
#include "veltrane/barcode.h"
#include "veltrane/barcode_records.h"

namespace vrt::barcode {

Methods SettingsMethods();
Methods DetailsMethods();
Methods ECIMethods();
Methods ResultMethods();
Methods ElementMethods();
Methods CandidateZoneMethods();
Methods DeformationResistedMethods();
Methods UnitMethods();

// A new owned copy of a details record as the class its format picks, or
// None (a null record, a format without a class, or a record that is not of
// the class the format picks).
PyObject* CopyBarcodeDetails(const veltrane::vtsl::CBarcodeDetails* details, veltrane::vtsl::BarcodeFormat format);

// A new segment with the source's fields and its own copy of the charset
// text (freed by delete_CECISegment); null for a null source.
veltrane::vtsl::CECISegment* CopyECISegment(const veltrane::vtsl::CECISegment* source);

// What barcode result items and decoded barcode elements both hand out.

// A bytes copy of the barcode's bytes (empty when it has none).
template <class T>
PyObject* BarcodeBytes(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  const T* barcode = call.self<T>(self);
  if (!call) return nullptr;
  const unsigned char* bytes = barcode->GetBytes();
  const int length = bytes ? barcode->GetBytesLength() : 0;
  return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes), length > 0 ? length : 0);
}

// A copy of the details record as the class the barcode's format picks.
template <class T>
PyObject* BarcodeDetails(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  const T* barcode = call.self<T>(self);
  if (!call) return nullptr;
  const veltrane::vtsl::CBarcodeDetails* details = barcode->GetDetails();
  if (!details) return NoneResult();  // the format is not asked then
  return CopyBarcodeDetails(details, barcode->GetFormat());
}

// An owned copy of ECI segment `index`, or None.
template <class T>
PyObject* BarcodeECISegment(PyObject* args, const char* name, const Param& self) {
  Call call(args, name, 2);
  const T* barcode = call.self<T>(self);
  const int index = call.Int(2);
  if (!call) return nullptr;
  return WrapPointer(CopyECISegment(barcode->GetECISegment(index)), TypeId::CECISegment, WRAP_OWN);
}

// The module's own copy of an image (null for null), deleted by
// FreeClonedImageData: what it hands to deformation-resisted barcodes.
veltrane::basic_structures::CImageData* CloneImageData(const veltrane::basic_structures::CImageData* source);
void FreeClonedImageData(const veltrane::basic_structures::CImageData* image);

// Installs the module's integer constants into its dict.
void AddConstants(PyObject* dict);

// The module remembers the size of every array that its setters store into a
// details record, so that a getter never reads past the end of one.  A
// details object that the module destroys, or whose arrays something else
// replaces or frees, must be forgotten first.
void ForgetDetailsArrays(const veltrane::vtsl::CBarcodeDetails* details);

}  // namespace vrt::barcode

// <Class>_<Method> by one of the helpers above that items and elements share.
#define VT_BARCODE_ENTRY(Class, Method, helper, flags, self)                                                   \
  {#Class "_" #Method, [](PyObject*, PyObject* a) { return ::vrt::barcode::helper<Class>(a, #Class "_" #Method, self); }, \
   flags, nullptr}
