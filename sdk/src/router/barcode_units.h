// The barcode units of a capture (internal): what the barcode reading of one
// image hands to the receivers that observe it.
#ifndef VELTRANE_SRC_ROUTER_BARCODE_UNITS_H
#define VELTRANE_SRC_ROUTER_BARCODE_UNITS_H

#include <vector>

#include "../barcode/engine.h"
#include "templates.h"
#include "units.h"

namespace veltrane {
namespace orv {
namespace internal {

// The units of reading `symbols` (what the capture's decoded-barcodes
// result holds, in its order, corners in the pixels of gray) from gray,
// each made only when a receiver observes its type: the candidate zones of
// the reader's search, the localized barcodes, the scaled image of the
// smallest symbol read again from it, one deformation-resisted barcode for
// each symbol, the complemented image of the first symbol (a matrix symbol
// when there is one), and the decoded barcodes.
void MakeBarcodeUnits(const vtsl::engine::Grayscale& gray, const std::vector<vtsl::engine::Symbol>& symbols,
                      const CaptureTemplate& t, UnitDelivery* units);

}  // namespace internal
}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_BARCODE_UNITS_H
