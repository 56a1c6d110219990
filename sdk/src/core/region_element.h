// What every region element holds besides its own values: its location,
// its own copy of the image the location refers to, and one reference on
// the element it refers to (internal; header only, used by the core and
// barcode libraries).
//
//   class AuxiliaryRegion final : public RegionElement<CAuxiliaryRegionElement> { ... };
#ifndef VELTRANE_SRC_CORE_REGION_ELEMENT_H
#define VELTRANE_SRC_CORE_REGION_ELEMENT_H

#include <memory>
#include <string>

#include "ref_counted.h"
#include "veltrane/api.h"
#include "veltrane/intermediate_results.h"

namespace veltrane {
namespace internal {

// Where an element lies and what it refers to.  The element copies the
// image and retains the referenced element; both may be null.
struct ElementSource {
  basic_structures::CQuadrilateral location;
  const basic_structures::CImageData* image = nullptr;
  const intermediate_results::CRegionObjectElement* reference = nullptr;
};

// A text that an element keeps as its own copy; null stays null.
class OwnText {
 public:
  explicit OwnText(const char* text = nullptr) { Set(text); }
  void Set(const char* text) {
    null_ = text == nullptr;
    value_ = null_ ? "" : text;
  }
  const char* Get() const { return null_ ? nullptr : value_.c_str(); }

 private:
  bool null_ = true;
  std::string value_;
};

template <class Interface>
class RegionElement : public RefCounted<Interface> {
 public:
  using Element = intermediate_results::CRegionObjectElement;

  basic_structures::CQuadrilateral GetLocation() const override { return location_; }
  const Element* GetReferencedElement() const override { return reference_; }
  const basic_structures::CImageData* GetImageData() const override { return image_.get(); }

 protected:
  RegionElement() = default;
  explicit RegionElement(const ElementSource& source)
      : location_(source.location), image_(CopyImage(source.image)), reference_(RetainConst(source.reference)) {}
  // A clone refers to the same element and has its own copy of the image.
  RegionElement(const RegionElement& other)
      : RefCounted<Interface>(other),
        location_(other.location_),
        image_(CopyImage(other.image_.get())),
        reference_(RetainConst(other.reference_)) {}
  ~RegionElement() override {
    if (reference_ != nullptr) const_cast<Element*>(reference_)->Release();
  }

  int StoreLocation(const basic_structures::CQuadrilateral& location) {
    location_ = location;
    return EC_OK;
  }

  static std::unique_ptr<basic_structures::CImageData> CopyImage(const basic_structures::CImageData* image) {
    return image == nullptr ? nullptr : std::make_unique<basic_structures::CImageData>(*image);
  }

 private:
  basic_structures::CQuadrilateral location_;
  std::unique_ptr<basic_structures::CImageData> image_;
  const Element* reference_ = nullptr;  // one reference held, or null
};

// New elements of the core library with one reference for the caller.
// Null names are kept as null.
VELTRANE_API intermediate_results::CPredetectedRegionElement* NewPredetectedRegionElement(
    const ElementSource& source, const char* modeName, int labelId, const char* labelName);
VELTRANE_API intermediate_results::CAuxiliaryRegionElement* NewAuxiliaryRegionElement(
    const ElementSource& source, const char* name, int confidence);

}  // namespace internal
}  // namespace veltrane

#endif  // VELTRANE_SRC_CORE_REGION_ELEMENT_H
