// Reading the barcodes of a capture as its template's settings ask
// (internal): the region of interest, the deadline, and the filters on what
// the reader finds.
#ifndef VELTRANE_SRC_ROUTER_READING_H
#define VELTRANE_SRC_ROUTER_READING_H

#include <chrono>

#include "../barcode/engine.h"
#include "templates.h"

namespace veltrane {
namespace orv {
namespace internal {

using Clock = std::chrono::steady_clock;

// The end of a capture that starts now under the template's timeout
// (Clock::time_point::max() for none).
Clock::time_point DeadlineOf(const CaptureTemplate& t);

// The symbols of the template's region of interest of the image, corners
// in the image's pixels, that pass the template's filters, at most the
// expected count of them. timedOut when the deadline stopped the reader.
vtsl::engine::DecodeOutcome ReadBarcodes(const vtsl::engine::Grayscale& image, const CaptureTemplate& t,
                                         Clock::time_point deadline);

}  // namespace internal
}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_READING_H
