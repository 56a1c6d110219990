// Barcode intermediate results (libVeltraneTessilonx64): the candidate zones
// that the search for barcodes finds, deformation-resisted barcodes, and the
// six barcode units that carry them, the localized and decoded barcode
// elements (veltrane/barcode_elements.h) and the barcode images through a
// capture.
//
// Zones and deformation-resisted barcodes are values: their makers own
// them.  Units are reference counted like every unit: Retain adds a
// reference, Release gives one back and deletes the unit at zero, on any
// thread.  A unit owns what it holds; what add and set are given stays the
// caller's (the unit keeps copies or clones).
#ifndef VELTRANE_BARCODE_UNITS_H
#define VELTRANE_BARCODE_UNITS_H

#include "veltrane/api.h"
#include "veltrane/barcode.h"
#include "veltrane/barcode_elements.h"
#include "veltrane/basic_structures.h"

namespace veltrane {
namespace vtsl {
namespace intermediate_results {

// A place that may hold a barcode: its outline and the formats (a mask of
// BF_ bits) it may be.
class VELTRANE_API CCandidateBarcodeZone {
 public:
  CCandidateBarcodeZone();  // four (0, 0) points, no formats
  CCandidateBarcodeZone(const basic_structures::CQuadrilateral& location, unsigned long long possibleFormats);
  CCandidateBarcodeZone(const CCandidateBarcodeZone& other);
  CCandidateBarcodeZone& operator=(const CCandidateBarcodeZone& other);
  ~CCandidateBarcodeZone();

  basic_structures::CQuadrilateral GetLocation() const;
  void SetLocation(const basic_structures::CQuadrilateral& location);
  unsigned long long GetPossibleFormats() const;
  void SetPossibleFormats(unsigned long long formats);

 private:
  basic_structures::CQuadrilateral location_;
  unsigned long long possibleFormats_;
};

// Frees an image that a deformation-resisted barcode was given.
typedef void (*FreeImageFunc)(const basic_structures::CImageData* image);

// The image of a deformed barcode, cut out of the image it was found in,
// with its location there and its format.  The barcode owns its image
// together with the function that frees it, and calls that function
// exactly once: when the image is replaced or the barcode dies.  An image
// given with a null function is only pointed at and stays the giver's.
// Moved, not copied.
class VELTRANE_API CDeformationResistedBarcode {
 public:
  CDeformationResistedBarcode();  // no image, four (0, 0) points, BF_NULL
  CDeformationResistedBarcode(const basic_structures::CImageData* image, FreeImageFunc freeImage,
                              const basic_structures::CQuadrilateral& location, BarcodeFormat format);
  // Takes over the other's image; the other is left without one.
  CDeformationResistedBarcode(CDeformationResistedBarcode&& other) noexcept;
  // Frees this barcode's image, then takes over the other's.
  CDeformationResistedBarcode& operator=(CDeformationResistedBarcode&& other) noexcept;
  CDeformationResistedBarcode(const CDeformationResistedBarcode&) = delete;
  CDeformationResistedBarcode& operator=(const CDeformationResistedBarcode&) = delete;
  ~CDeformationResistedBarcode();

  const basic_structures::CImageData* GetImageData() const;  // null when there is none
  // Frees the image held so far (unless it is `image` itself) and takes
  // `image` with its free function; null gives no image.
  void SetImageData(const basic_structures::CImageData* image, FreeImageFunc freeImage);
  basic_structures::CQuadrilateral GetLocation() const;
  void SetLocation(const basic_structures::CQuadrilateral& location);
  BarcodeFormat GetFormat() const;
  void SetFormat(BarcodeFormat format);

 private:
  void DropImage();

  const basic_structures::CImageData* image_;
  FreeImageFunc freeImage_;
  basic_structures::CQuadrilateral location_;
  BarcodeFormat format_;
};

}  // namespace intermediate_results
}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_BARCODE_UNITS_H
