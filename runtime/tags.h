// Image tags handed to Python as their most specific class.
#pragma once

#include "runtime.h"
#include "veltrane/basic_structures.h"

namespace vrt {

// A view of the tag typed CFileImageTag or CVideoFrameTag when it really is
// one, else CImageTag; None for a null tag.
PyObject* WrapImageTag(const veltrane::basic_structures::CImageTag* tag);

}  // namespace vrt
