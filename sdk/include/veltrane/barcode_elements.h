// Barcode elements of the intermediate results (libVeltraneTessilonx64):
// where barcodes were found and what was decoded there.  Reference counted
// like every region element (veltrane/intermediate_results.h).
#ifndef VELTRANE_BARCODE_ELEMENTS_H
#define VELTRANE_BARCODE_ELEMENTS_H

#include "veltrane/api.h"
#include "veltrane/barcode.h"
#include "veltrane/barcode_records.h"
#include "veltrane/basic_structures.h"
#include "veltrane/intermediate_results.h"

namespace veltrane {
namespace vtsl {
namespace intermediate_results {

using veltrane::intermediate_results::CRegionObjectElement;

// A place where a barcode was found.  Slots after GetImageData, in order:
// GetPossibleFormats, GetPossibleFormatsString, GetAngle, GetModuleSize,
// GetConfidence, SetPossibleFormats, SetLocation.
class VELTRANE_API CLocalizedBarcodeElement : public CRegionObjectElement {
 protected:
  ~CLocalizedBarcodeElement() override;

 public:
  virtual BarcodeFormat GetPossibleFormats() const = 0;
  // The names of the formats of the mask, separated by ","; "" for none.
  virtual const char* GetPossibleFormatsString() const = 0;
  virtual int GetAngle() const = 0;
  virtual int GetModuleSize() const = 0;
  virtual int GetConfidence() const = 0;
  virtual void SetPossibleFormats(BarcodeFormat formats) = 0;
  virtual int SetLocation(const basic_structures::CQuadrilateral& location) = 0;
};

class CExtendedBarcodeResult;

// A decoded barcode.  Slots after GetImageData, in order: GetFormat,
// GetFormatString, GetText, GetBytes, GetBytesLength, GetDetails, IsDPM,
// IsMirrored, GetAngle, GetModuleSize, GetConfidence,
// GetExtendedBarcodeResultsCount, GetExtendedBarcodeResult, SetFormat,
// SetText, SetBytes, SetConfidence, SetLocation, GetECISegmentsCount,
// GetECISegment.
class VELTRANE_API CDecodedBarcodeElement : public CRegionObjectElement {
 protected:
  ~CDecodedBarcodeElement() override;

 public:
  virtual BarcodeFormat GetFormat() const = 0;
  virtual const char* GetFormatString() const = 0;  // the format's name, "" for none
  virtual const char* GetText() const = 0;          // null after SetText(null)
  virtual const unsigned char* GetBytes() const = 0;  // null when there are none
  virtual int GetBytesLength() const = 0;
  // The details record of the symbology the element was decoded as (lent),
  // or null.  SetFormat does not change it.
  virtual const CBarcodeDetails* GetDetails() const = 0;
  virtual bool IsDPM() const = 0;
  virtual bool IsMirrored() const = 0;
  virtual int GetAngle() const = 0;
  virtual int GetModuleSize() const = 0;
  virtual int GetConfidence() const = 0;
  virtual int GetExtendedBarcodeResultsCount() const = 0;
  // Lent; null for an index out of range.
  virtual const CExtendedBarcodeResult* GetExtendedBarcodeResult(int index) const = 0;
  virtual void SetFormat(BarcodeFormat format) = 0;
  // Copies the text; null stores no text.
  virtual void SetText(const char* text) = 0;
  // Copies length bytes; null or a length below 1 leaves no bytes.
  virtual void SetBytes(unsigned char* bytes, int length) = 0;
  virtual void SetConfidence(int confidence) = 0;
  virtual int SetLocation(const basic_structures::CQuadrilateral& location) = 0;
  virtual int GetECISegmentsCount() const = 0;
  // Lent; null for an index out of range.
  virtual const CECISegment* GetECISegment(int index) const = 0;
};

// One more reading of a decoded barcode.  Slots after GetECISegment, in
// order: GetExtendedBarcodeResultType, GetDeformation, GetClarity,
// GetSamplingImage.
class VELTRANE_API CExtendedBarcodeResult : public CDecodedBarcodeElement {
 protected:
  ~CExtendedBarcodeResult() override;

 public:
  virtual ExtendedBarcodeResultType GetExtendedBarcodeResultType() const = 0;
  virtual int GetDeformation() const = 0;
  virtual int GetClarity() const = 0;
  // The image the barcode was sampled into (lent), or null.
  virtual const basic_structures::CImageData* GetSamplingImage() const = 0;
};

}  // namespace intermediate_results
}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_BARCODE_ELEMENTS_H
