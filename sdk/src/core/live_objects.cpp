/*
 * Keeps one atomic counter per Live value, plus a running total of contour free calls. Changes
 * arrive through LiveAdd, or through LiveAddFromLibrary from the other SDK libraries, and both end
 * in the same array. LiveCount goes the other way: it looks a class name up in a table and loads
 * the counter that the matching row points to. No lock is taken, so a count read while objects
 * come and go is only momentary.
 */
#include "live_objects.h"

#include <atomic>
#include <cstring>

namespace veltrane {
namespace testing_internal {

namespace {

// kCount stands last in Live, whose values run from 0, so it equals the number of values before
// it.
constexpr int kClasses = static_cast<int>(Live::kCount);

// Constant-initialised, so they are usable from any constructor run during
// static initialisation of another library.
std::atomic<long> g_live[kClasses];
std::atomic<long> g_contourFreeCalls{0};

struct Name {
  const char* name;
  Live which;
};

// Each row carries its own Live value, so the order of rows need not follow the enum.
constexpr Name kNames[] = {
    {"CLineSegment", Live::LineSegment},
    {"CCorner", Live::Corner},
    {"CEdge", Live::Edge},
    {"CQuadrilateral", Live::Quadrilateral},
    {"CRect", Live::Rect},
    {"CContour", Live::Contour},
    {"CVector4", Live::Vector4},
    {"CImageData", Live::ImageData},
    {"CImageTag", Live::ImageTag},
    {"CFileImageTag", Live::FileImageTag},
    {"CVideoFrameTag", Live::VideoFrameTag},
    {"CBarcodeDetails", Live::BarcodeDetails},
    {"COneDCodeDetails", Live::OneDCodeDetails},
    {"CQRCodeDetails", Live::QRCodeDetails},
    {"CPDF417Details", Live::PDF417Details},
    {"CDataMatrixDetails", Live::DataMatrixDetails},
    {"CAztecDetails", Live::AztecDetails},
    {"CECISegment", Live::ECISegment},
    {"CCapturedResultItem", Live::CapturedResultItem},
    {"COriginalImageResultItem", Live::OriginalImageResultItem},
    {"CBarcodeResultItem", Live::BarcodeResultItem},
    {"CDecodedBarcodesResult", Live::DecodedBarcodesResult},
    {"CCapturedResult", Live::CapturedResult},
    {"CCapturedResultArray", Live::CapturedResultArray},
    {"CRegionObjectElement", Live::RegionObjectElement},
    {"CPredetectedRegionElement", Live::PredetectedRegionElement},
    {"CAuxiliaryRegionElement", Live::AuxiliaryRegionElement},
    {"CLocalizedBarcodeElement", Live::LocalizedBarcodeElement},
    {"CDecodedBarcodeElement", Live::DecodedBarcodeElement},
    {"CExtendedBarcodeResult", Live::ExtendedBarcodeResult},
    {"CIntermediateResultUnit", Live::IntermediateResultUnit},
    {"CIntermediateResult", Live::IntermediateResult},
    {"CTextZone", Live::TextZone},
    {"CCandidateBarcodeZone", Live::CandidateBarcodeZone},
    {"CDeformationResistedBarcode", Live::DeformationResistedBarcode},
    {"CImageSourceAdapter", Live::ImageSourceAdapter},
    {"COrvellaRouter", Live::OrvellaRouter},
    {"CCapturedResultReceiver", Live::CapturedResultReceiver},
    {"CCapturedResultFilter", Live::CapturedResultFilter},
    {"CCaptureStateListener", Live::CaptureStateListener},
    {"CImageSourceStateListener", Live::ImageSourceStateListener},
    {"CaptureThread", Live::CaptureThread},
};
// Compares lengths only: a Live value added without a row stops the build, but a row that repeats
// another's value does not.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kClasses, "a name for every counter");

}  // namespace

// Release and acquire: a test that reads a count of 0 also sees everything
// the objects' (or threads') last moments wrote.
void LiveAdd(Live which, long delta) {
  g_live[static_cast<int>(which)].fetch_add(delta, std::memory_order_acq_rel);
}

void LiveAddFromLibrary(Live which, long delta) { LiveAdd(which, delta); }

// Relaxed is enough for a bare total that orders no other memory.
void CountContourFreeCall() { g_contourFreeCalls.fetch_add(1, std::memory_order_relaxed); }

// The match is exact and case-sensitive. "CRect" matches the fifth row, whose Live::Rect is 4, so
// g_live[4] is loaded. A result of 0 means a counted class with no instances now, unlike -1.
long LiveCount(const char* className) {
  if (className == nullptr) return -1;
  for (const Name& n : kNames) {
    if (std::strcmp(n.name, className) == 0)
      return g_live[static_cast<int>(n.which)].load(std::memory_order_acquire);
  }
  return -1;
}

long ContourFreeCalls() { return g_contourFreeCalls.load(std::memory_order_relaxed); }

}  // namespace testing_internal
}  // namespace veltrane
