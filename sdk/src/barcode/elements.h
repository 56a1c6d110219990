// Barcode elements of what the engine found (internal to the barcode
// library; the test library uses them too).
#ifndef VELTRANE_SRC_BARCODE_ELEMENTS_H
#define VELTRANE_SRC_BARCODE_ELEMENTS_H

#include "engine.h"
#include "veltrane/barcode_elements.h"

namespace veltrane {
namespace vtsl {
namespace engine {

// New elements with one reference for the caller, located at the symbol's
// corners.  They keep a copy of image (the image the corners refer to) and
// a reference on `reference`; both may be null.  A localized element's
// possible formats are the symbol's format.
VELTRANE_API intermediate_results::CLocalizedBarcodeElement* NewLocalizedBarcodeElement(
    const Symbol& symbol, const basic_structures::CImageData* image,
    const veltrane::intermediate_results::CRegionObjectElement* reference);
VELTRANE_API intermediate_results::CDecodedBarcodeElement* NewDecodedBarcodeElement(
    const Symbol& symbol, const basic_structures::CImageData* image,
    const veltrane::intermediate_results::CRegionObjectElement* reference);

// What an extended result adds to its reading of a symbol.
struct ExtendedReading {
  ExtendedBarcodeResultType type = EBRT_STANDARD_RESULT;
  int deformation = 0;
  int clarity = 0;
  const basic_structures::CImageData* samplingImage = nullptr;  // copied; may be null
};

// Adds an extended result of the symbol to a decoded element that this
// library made; false (nothing added) for any other element.
VELTRANE_API bool AddExtendedBarcodeResult(intermediate_results::CDecodedBarcodeElement* element,
                                           const Symbol& symbol, const ExtendedReading& reading);

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_SRC_BARCODE_ELEMENTS_H
