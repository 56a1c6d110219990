#include "tags.h"

#include "call.h"

namespace vrt {

using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageTag;
using veltrane::basic_structures::CVideoFrameTag;

PyObject* WrapImageTag(const CImageTag* tag) {
  if (!tag) return NoneResult();
  // The answer of GetType names the class only when the object really is one:
  // a Python tag that answers 0 or 1 without being a file or video tag is a
  // plain tag.
  TypeId type = TypeId::CImageTag;
  const int answer = tag->GetType();
  if (answer == ITT_FILE_IMAGE && dynamic_cast<const CFileImageTag*>(tag)) {
    type = TypeId::CFileImageTag;
  } else if (answer == ITT_VIDEO_FRAME && dynamic_cast<const CVideoFrameTag*>(tag)) {
    type = TypeId::CVideoFrameTag;
  }
  return WrapPointer(const_cast<CImageTag*>(tag), type, 0);
}

}  // namespace vrt
