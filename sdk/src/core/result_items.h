// Result items of the core library that the other libraries make
// (internal; not part of the SDK's headers).
#ifndef VELTRANE_SRC_CORE_RESULT_ITEMS_H
#define VELTRANE_SRC_CORE_RESULT_ITEMS_H

#include <memory>

#include "veltrane/api.h"
#include "veltrane/basic_structures.h"
#include "veltrane/result.h"

namespace veltrane {
namespace internal {

// A new original-image item holding its own copy of image (bytes and tag),
// with one reference for the caller. The names are copied; null gives "".
VELTRANE_API basic_structures::COriginalImageResultItem* NewOriginalImageItem(
    const basic_structures::CImageData& image, const char* targetROIDefName = "",
    const char* taskName = "");

// The same holding image itself, shared with whoever else holds it (which
// must leave it as it is).
VELTRANE_API basic_structures::COriginalImageResultItem* NewOriginalImageItem(
    std::shared_ptr<const basic_structures::CImageData> image, const char* targetROIDefName = "",
    const char* taskName = "");

// Writes the 3x3 identity, row after row; a null matrix is left alone.
VELTRANE_API void SetIdentityMatrix(double matrix[9]);

}  // namespace internal
}  // namespace veltrane

#endif  // VELTRANE_SRC_CORE_RESULT_ITEMS_H
