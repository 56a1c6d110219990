// Candidate barcode zones.
#include "../core/live_objects.h"
#include "veltrane/barcode_units.h"

namespace veltrane {
namespace vtsl {
namespace intermediate_results {

namespace {

using testing_internal::Live;
using testing_internal::LiveAddFromLibrary;

}  // namespace

// Keeps a location and a format mask as a plain value, storing both unchecked, and keeps the count
// of live zones in step: constructors add one, the destructor takes one off.
CCandidateBarcodeZone::CCandidateBarcodeZone() : possibleFormats_(BF_NULL) {
  LiveAddFromLibrary(Live::CandidateBarcodeZone, 1);
}

CCandidateBarcodeZone::CCandidateBarcodeZone(const basic_structures::CQuadrilateral& location,
                                             unsigned long long possibleFormats)
    : location_(location), possibleFormats_(possibleFormats) {
  LiveAddFromLibrary(Live::CandidateBarcodeZone, 1);
}

// Written out for the count: with a defaulted copy, one zone and its copy would add 1 and take off
// 2. No move constructor is generated beside it, so temporaries are copied and counted here too.
CCandidateBarcodeZone::CCandidateBarcodeZone(const CCandidateBarcodeZone& other)
    : location_(other.location_), possibleFormats_(other.possibleFormats_) {
  LiveAddFromLibrary(Live::CandidateBarcodeZone, 1);
}

// Assignment neither creates nor ends an object, so the count stays untouched.
CCandidateBarcodeZone& CCandidateBarcodeZone::operator=(const CCandidateBarcodeZone& other) = default;

CCandidateBarcodeZone::~CCandidateBarcodeZone() { LiveAddFromLibrary(Live::CandidateBarcodeZone, -1); }

basic_structures::CQuadrilateral CCandidateBarcodeZone::GetLocation() const { return location_; }

void CCandidateBarcodeZone::SetLocation(const basic_structures::CQuadrilateral& location) { location_ = location; }

unsigned long long CCandidateBarcodeZone::GetPossibleFormats() const { return possibleFormats_; }

void CCandidateBarcodeZone::SetPossibleFormats(unsigned long long formats) { possibleFormats_ = formats; }

}  // namespace intermediate_results
}  // namespace vtsl
}  // namespace veltrane
