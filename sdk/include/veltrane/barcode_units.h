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
#include "veltrane/intermediate_results.h"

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

using veltrane::intermediate_results::CIntermediateResultUnit;

// The units.  Their lists follow the rules of the core library's element
// lists: add and set keep a copy of what they are given (a clone of an
// element), moved by the matrix (which maps the given object's image to
// the original image; null for the identity) and then by the unit's
// TMT_ORIGINAL_TO_LOCAL_IMAGE matrix, so that what a unit holds lies in its
// own image.  They return EC_OK, EC_NULL_POINTER for a null element and
// EC_INDEX_INVALID for an index out of range; element getters return null
// for one.

// IRUT_CANDIDATE_BARCODE_ZONES: the places the search for barcodes found.
// Virtual slots after Replace, in order: GetCount, GetCandidateBarcodeZone,
// RemoveAllCandidateBarcodeZones, RemoveCandidateBarcodeZone,
// AddCandidateBarcodeZone, SetCandidateBarcodeZone.
class VELTRANE_API CCandidateBarcodeZonesUnit : public CIntermediateResultUnit {
 protected:
  ~CCandidateBarcodeZonesUnit() override;

 public:
  virtual int GetCount() const = 0;
  // Assigns zone index to *barcodeZone: EC_OK; EC_INDEX_INVALID (the zone
  // untouched) for an index out of range; EC_NULL_POINTER for null.
  virtual int GetCandidateBarcodeZone(int index, CCandidateBarcodeZone* barcodeZone) const = 0;
  virtual void RemoveAllCandidateBarcodeZones() = 0;
  virtual int RemoveCandidateBarcodeZone(int index) = 0;
  virtual int AddCandidateBarcodeZone(const CCandidateBarcodeZone& barcodeZone,
                                      const double matrixToOriginalImage[9] = nullptr) = 0;
  virtual int SetCandidateBarcodeZone(int index, const CCandidateBarcodeZone& barcodeZone,
                                      const double matrixToOriginalImage[9] = nullptr) = 0;
};

// IRUT_LOCALIZED_BARCODES: where barcodes were found.  Virtual slots after
// Replace, in order: GetCount, GetLocalizedBarcode, operator[] (the same as
// the getter), RemoveAllLocalizedBarcodes, RemoveLocalizedBarcode,
// AddLocalizedBarcode, SetLocalizedBarcode.
class VELTRANE_API CLocalizedBarcodesUnit : public CIntermediateResultUnit {
 protected:
  ~CLocalizedBarcodesUnit() override;

 public:
  virtual int GetCount() const = 0;
  // Lent: valid until the element is removed or replaced or the unit dies.
  virtual const CLocalizedBarcodeElement* GetLocalizedBarcode(int index) const = 0;
  virtual const CLocalizedBarcodeElement* operator[](int index) const = 0;
  virtual void RemoveAllLocalizedBarcodes() = 0;
  virtual int RemoveLocalizedBarcode(int index) = 0;
  virtual int AddLocalizedBarcode(const CLocalizedBarcodeElement* element,
                                  const double matrixToOriginalImage[9] = nullptr) = 0;
  virtual int SetLocalizedBarcode(int index, const CLocalizedBarcodeElement* element,
                                  const double matrixToOriginalImage[9] = nullptr) = 0;
};

// IRUT_SCALED_BARCODE_IMAGE: a part of the image, scaled up, that a small
// barcode was read from; its TMT_LOCAL_TO_ORIGINAL_IMAGE matrix maps it back.
// Virtual slots after Replace, in order: GetImageData, SetImageData.
class VELTRANE_API CScaledBarcodeImageUnit : public CIntermediateResultUnit {
 protected:
  ~CScaledBarcodeImageUnit() override;

 public:
  // The unit's own image, or null.
  virtual const basic_structures::CImageData* GetImageData() const = 0;
  // Keeps a copy of the image (null: none); EC_OK.
  virtual int SetImageData(const basic_structures::CImageData* imageData) = 0;
};

// IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE: one deformation-resisted
// barcode.  Virtual slots after Replace, in order:
// GetDeformationResistedBarcode, SetDeformationResistedBarcode.
class VELTRANE_API CDeformationResistedBarcodeImageUnit : public CIntermediateResultUnit {
 protected:
  ~CDeformationResistedBarcodeImageUnit() override;

 public:
  // A new barcode with a copy of the unit's (its image freed by the library).
  virtual CDeformationResistedBarcode GetDeformationResistedBarcode() const = 0;
  // Keeps a copy of the barcode, its image copied and its location moved:
  // EC_OK.
  virtual int SetDeformationResistedBarcode(const CDeformationResistedBarcode& barcode,
                                            const double matrixToOriginalImage[9] = nullptr) = 0;
};

// IRUT_COMPLEMENTED_BARCODE_IMAGE: the image of one barcode cut out of the
// image it was found in, with its quiet zone made whole, and the barcode's
// location in it.  Virtual slots after Replace, in order: GetImageData,
// GetLocation, SetLocation.
class VELTRANE_API CComplementedBarcodeImageUnit : public CIntermediateResultUnit {
 protected:
  ~CComplementedBarcodeImageUnit() override;

 public:
  virtual const basic_structures::CImageData* GetImageData() const = 0;  // the unit's own, or null
  virtual basic_structures::CQuadrilateral GetLocation() const = 0;
  // Keeps the location, moved: EC_OK.
  virtual int SetLocation(const basic_structures::CQuadrilateral& location,
                          const double matrixToOriginalImage[9] = nullptr) = 0;
};

// IRUT_DECODED_BARCODES: the barcodes decoded.  Virtual slots after
// Replace, in order: GetCount, GetDecodedBarcode, operator[] (the same as
// the getter), RemoveAllDecodedBarcodes, SetDecodedBarcode.
class VELTRANE_API CDecodedBarcodesUnit : public CIntermediateResultUnit {
 protected:
  ~CDecodedBarcodesUnit() override;

 public:
  virtual int GetCount() const = 0;
  // Lent: valid until the element is replaced or removed or the unit dies.
  virtual const CDecodedBarcodeElement* GetDecodedBarcode(int index) const = 0;
  virtual const CDecodedBarcodeElement* operator[](int index) const = 0;
  virtual void RemoveAllDecodedBarcodes() = 0;
  // Keeps a clone of the element, moved, in place of the barcode the unit
  // holds at the same location, or after the others when it holds none
  // there: EC_OK; EC_NULL_POINTER for null.
  virtual int SetDecodedBarcode(const CDecodedBarcodeElement* element,
                                const double matrixToOriginalImage[9] = nullptr) = 0;
};

}  // namespace intermediate_results
}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_BARCODE_UNITS_H
