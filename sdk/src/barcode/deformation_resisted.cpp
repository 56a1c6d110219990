// Deformation-resisted barcodes: an image with the function that frees it,
// a location and a format.
#include <utility>

#include "../core/live_objects.h"
#include "veltrane/barcode_units.h"

namespace veltrane {
namespace vtsl {
namespace intermediate_results {

namespace {

using basic_structures::CImageData;
using basic_structures::CQuadrilateral;
using testing_internal::Live;
using testing_internal::LiveAddFromLibrary;

}  // namespace

// Ties an image pointer to the function that frees it, so that the object holding the image last
// releases it. Move assignment, SetImageData and the destructor give up an image through
// DropImage, and a move leaves its source without one. An image with no free function is held but
// not freed here.
CDeformationResistedBarcode::CDeformationResistedBarcode()
    : image_(nullptr), freeImage_(nullptr), format_(BF_NULL) {
  LiveAddFromLibrary(Live::DeformationResistedBarcode, 1);
}

// Takes the pointer itself, not a copy. Without an image the free function is dropped, so a null
// image never carries one.
CDeformationResistedBarcode::CDeformationResistedBarcode(const CImageData* image, FreeImageFunc freeImage,
                                                         const CQuadrilateral& location, BarcodeFormat format)
    : image_(image), freeImage_(image ? freeImage : nullptr), location_(location), format_(format) {
  LiveAddFromLibrary(Live::DeformationResistedBarcode, 1);
}

// The source is emptied so that its destructor frees nothing, but it still counts as a live
// object; hence the new one adds its own.
CDeformationResistedBarcode::CDeformationResistedBarcode(CDeformationResistedBarcode&& other) noexcept
    : image_(std::exchange(other.image_, nullptr)),
      freeImage_(std::exchange(other.freeImage_, nullptr)),
      location_(other.location_),
      format_(other.format_) {
  LiveAddFromLibrary(Live::DeformationResistedBarcode, 1);
}

CDeformationResistedBarcode& CDeformationResistedBarcode::operator=(CDeformationResistedBarcode&& other) noexcept {
  // Without this test, DropImage would free the very image about to be taken over.
  if (this == &other) return *this;
  DropImage();
  image_ = std::exchange(other.image_, nullptr);
  freeImage_ = std::exchange(other.freeImage_, nullptr);
  location_ = other.location_;
  format_ = other.format_;
  return *this;
}

CDeformationResistedBarcode::~CDeformationResistedBarcode() {
  DropImage();
  LiveAddFromLibrary(Live::DeformationResistedBarcode, -1);
}

void CDeformationResistedBarcode::DropImage() {
  // Both members are cleared before the call, so the object no longer points at the image while it
  // is being freed, and a second DropImage does nothing.
  const CImageData* image = std::exchange(image_, nullptr);
  const FreeImageFunc freeImage = std::exchange(freeImage_, nullptr);
  if (image != nullptr && freeImage != nullptr) freeImage(image);
}

const CImageData* CDeformationResistedBarcode::GetImageData() const { return image_; }

void CDeformationResistedBarcode::SetImageData(const CImageData* image, FreeImageFunc freeImage) {
  if (image != nullptr && image == image_) {  // the image held: only its free function changes
    freeImage_ = freeImage;
    return;
  }
  // The old image goes first; this is reached only when the new pointer differs from it or is
  // null.
  DropImage();
  image_ = image;
  freeImage_ = image ? freeImage : nullptr;
}

CQuadrilateral CDeformationResistedBarcode::GetLocation() const { return location_; }

void CDeformationResistedBarcode::SetLocation(const CQuadrilateral& location) { location_ = location; }

BarcodeFormat CDeformationResistedBarcode::GetFormat() const { return format_; }

void CDeformationResistedBarcode::SetFormat(BarcodeFormat format) { format_ = format; }

}  // namespace intermediate_results
}  // namespace vtsl
}  // namespace veltrane
