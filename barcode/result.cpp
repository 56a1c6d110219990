// Barcode result items and decoded-barcodes results.
#include "barcode_module.h"
#include "call.h"
#include "fields.h"
#include "veltrane/barcode.h"

namespace vrt::barcode {

namespace {

using veltrane::vtsl::CDecodedBarcodesResult;

constexpr Param kResult{TypeId::CDecodedBarcodesResult, "veltrane::vtsl::CDecodedBarcodesResult *"};

}  // namespace

Methods ResultMethods() {
  return {
      VT_REGISTER_ENTRY(CBarcodeResultItem, TypeId::CBarcodeResultItem),
      VT_RELEASE_ENTRY(CDecodedBarcodesResult, kResult),
      VT_REGISTER_ENTRY(CDecodedBarcodesResult, TypeId::CDecodedBarcodesResult),
  };
}

}  // namespace vrt::barcode
