// Live-object counters of the core library (internal; not part of the SDK's
// headers). Each counted class adds 1 in every constructor and takes 1 away
// in its destructor, so a test can prove that what was made was also freed.
// The test library (sdk/testing) and the C++ tests read them through the two
// exported functions below; the modules never see them.
#ifndef VELTRANE_SRC_CORE_LIVE_OBJECTS_H
#define VELTRANE_SRC_CORE_LIVE_OBJECTS_H

#include "veltrane/api.h"

namespace veltrane {
namespace testing_internal {

enum class Live {
  LineSegment,
  Corner,
  Edge,
  Quadrilateral,
  Rect,
  Contour,
  Vector4,
  ImageData,
  ImageTag,  // every tag, whatever its class (binding callback tags too)
  FileImageTag,
  VideoFrameTag,
  // Barcode library (libVeltraneTessilonx64), counted through LiveAddFromLibrary.
  BarcodeDetails,  // every details object, whatever its class
  OneDCodeDetails,
  QRCodeDetails,
  PDF417Details,
  DataMatrixDetails,
  AztecDetails,
  ECISegment,
  // Results and items (core, router and barcode libraries).
  CapturedResultItem,  // every result item, whatever its class
  OriginalImageResultItem,
  BarcodeResultItem,
  DecodedBarcodesResult,
  CapturedResult,
  CapturedResultArray,
  // Region elements (core and barcode libraries).
  RegionObjectElement,  // every element, whatever its class
  PredetectedRegionElement,
  AuxiliaryRegionElement,
  LocalizedBarcodeElement,
  DecodedBarcodeElement,  // decoded elements and extended results
  ExtendedBarcodeResult,
  // Intermediate results (core and router libraries).
  IntermediateResultUnit,  // every unit, whatever its class
  IntermediateResult,
  TextZone,
  // Barcode intermediate results (barcode library).
  CandidateBarcodeZone,
  DeformationResistedBarcode,
  // Image sources (core library).
  ImageSourceAdapter,
  // Router library.
  OrvellaRouter,
  CapturedResultReceiver,
  CapturedResultFilter,
  CaptureStateListener,
  ImageSourceStateListener,
  CaptureThread,  // fetch and worker threads of continuous capturing, running
  kCount
};

// Hidden: used by the core library's classes only.
void LiveAdd(Live which, long delta);
void CountContourFreeCall();

// LiveAdd for the classes of the other SDK libraries.
VELTRANE_API void LiveAddFromLibrary(Live which, long delta);

// Instances alive now of the class named className ("CRect", "CImageTag",
// ...: the unqualified class name); -1 for a name that is not counted or
// null.
VELTRANE_API long LiveCount(const char* className);

// Calls the contours have made of their free functions since the library
// was loaded.
VELTRANE_API long ContourFreeCalls();

}  // namespace testing_internal
}  // namespace veltrane

#endif  // VELTRANE_SRC_CORE_LIVE_OBJECTS_H
