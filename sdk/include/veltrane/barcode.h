// Tessilon barcode reader module of the Veltrane SDK (libVeltraneTessilonx64).
#ifndef VELTRANE_BARCODE_H
#define VELTRANE_BARCODE_H

#include "veltrane/api.h"
#include "veltrane/basic_structures.h"
#include "veltrane/result.h"

namespace veltrane {
namespace vtsl {

// A mask of BF_ bits.
typedef unsigned long long BarcodeFormat;

class CBarcodeDetails;  // the symbology's details record
class CECISegment;      // one ECI segment of a symbol's data

namespace intermediate_results {
class CDecodedBarcodeElement;
class CLocalizedBarcodeElement;
}  // namespace intermediate_results

class VELTRANE_API CTessilonModule {
 public:
  // Version text of the barcode reader library; static storage, never null.
  static const char* GetVersion();
  // New elements with one reference for the caller (barcode_elements.h):
  // a location of four (0, 0) points, no image, no formats, no text or
  // bytes, no details, zeros elsewhere.
  static intermediate_results::CDecodedBarcodeElement* CreateDecodedBarcodeElement();
  static intermediate_results::CLocalizedBarcodeElement* CreateLocalizedBarcodeElement();
};

// One decoded barcode.  Slots after those of CCapturedResultItem, in order:
// GetFormat, GetFormatString, GetText, GetBytes, GetBytesLength,
// GetLocation, GetConfidence, GetAngle, GetModuleSize, GetDetails, IsDPM,
// IsMirrored, SetLocation, GetECISegmentsCount, GetECISegment.
class VELTRANE_API CBarcodeResultItem : public basic_structures::CCapturedResultItem {
 protected:
  ~CBarcodeResultItem() override;

 public:
  virtual BarcodeFormat GetFormat() const = 0;
  virtual const char* GetFormatString() const = 0;
  virtual const char* GetText() const = 0;
  virtual const unsigned char* GetBytes() const = 0;
  virtual int GetBytesLength() const = 0;
  virtual basic_structures::CQuadrilateral GetLocation() const = 0;
  virtual int GetConfidence() const = 0;
  virtual int GetAngle() const = 0;
  virtual int GetModuleSize() const = 0;
  virtual const CBarcodeDetails* GetDetails() const = 0;
  virtual bool IsDPM() const = 0;
  virtual bool IsMirrored() const = 0;
  virtual int SetLocation(const basic_structures::CQuadrilateral& location) = 0;
  virtual int GetECISegmentsCount() const = 0;
  virtual const CECISegment* GetECISegment(int index) const = 0;
};

// The barcodes of one captured image.  Slots after those of
// CCapturedResultBase, in order: GetItemsCount, GetItem, HasItem,
// RemoveItem, AddItem, Retain, Release.
class VELTRANE_API CDecodedBarcodesResult : public basic_structures::CCapturedResultBase {
 protected:
  ~CDecodedBarcodesResult() override;

 public:
  virtual int GetItemsCount() const = 0;
  // Lent: valid while the result lives; null for an index out of range.
  virtual const CBarcodeResultItem* GetItem(int index) const = 0;
  virtual bool HasItem(const CBarcodeResultItem* item) const = 0;
  virtual int RemoveItem(const CBarcodeResultItem* item) = 0;
  virtual int AddItem(const CBarcodeResultItem* item) = 0;
  virtual CDecodedBarcodesResult* Retain() = 0;
  virtual void Release() = 0;
};

}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_BARCODE_H
