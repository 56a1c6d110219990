// The barcode library's units, made new (internal to the stand-in SDK;
// exported for the router library's capture pipeline and the test hooks).
#ifndef VELTRANE_SRC_BARCODE_UNITS_H
#define VELTRANE_SRC_BARCODE_UNITS_H

#include "veltrane/api.h"
#include "veltrane/barcode_units.h"
#include "veltrane/core_enums.h"

namespace veltrane {
namespace vtsl {
namespace engine {

// A new empty barcode unit of that type (one IRUT_ bit of the barcode
// library, one reference for the caller); null for any other type.  A
// complemented barcode image unit has no image.
VELTRANE_API veltrane::intermediate_results::CIntermediateResultUnit* NewBarcodeUnit(
    IntermediateResultUnitType type);

// A new complemented barcode image unit holding a copy of image and the
// location (in the image), one reference for the caller.
VELTRANE_API intermediate_results::CComplementedBarcodeImageUnit* NewComplementedBarcodeImageUnit(
    const basic_structures::CImageData* image, const basic_structures::CQuadrilateral& location);

// The library's own copy of an image and the function that frees it: what
// it hands to the deformation-resisted barcodes it makes.
VELTRANE_API const basic_structures::CImageData* CopyOwnImage(const basic_structures::CImageData* image);
VELTRANE_API void FreeOwnImage(const basic_structures::CImageData* image);

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_SRC_BARCODE_UNITS_H
