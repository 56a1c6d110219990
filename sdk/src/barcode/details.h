// What the engine derives for the symbologies' details records and the ECI
// segments from what zxing-cpp reports of a symbol (internal to the
// engine).
#ifndef VELTRANE_SRC_BARCODE_DETAILS_H
#define VELTRANE_SRC_BARCODE_DETAILS_H

#define ZX_USE_UTF8 1
#include <ZXing/Result.h>

#include "engine.h"

namespace veltrane {
namespace vtsl {
namespace engine {

// Fills s->details and s->eciRuns for a symbol whose format, bytes,
// corners (full-size pixels), module counts and module size are set.
// image: the full-size image the corners refer to.
void DeriveDetails(const ZXing::Result& r, const Grayscale& image, Symbol* s);

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_SRC_BARCODE_DETAILS_H
