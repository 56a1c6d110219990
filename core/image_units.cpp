// The nine units that carry an image, and the texture detection unit.
#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "unit_entries.h"
#include "lists.h"
#include "veltrane/intermediate_results.h"

namespace vrt::core {

namespace {

using namespace veltrane::intermediate_results;
using veltrane::basic_structures::CImageData;

// Builds the binding rows for the units that carry an image and for the texture detection unit.
// ImageUnitMethods returns them as one list, which PyInit__VeltraneCore joins with the lists of
// the other groups. No function bodies are written here: the macros make the rows from class and
// method names.
constexpr Param kTexture{TypeId::CTextureDetectionResultUnit,
                         "veltrane::intermediate_results::CTextureDetectionResultUnit *"};

}  // namespace

Methods ImageUnitMethods() {
  // The image units go through one macro, so they get the same kind of rows; the texture unit
  // carries two int spacings instead, so its rows are spelled out.
  return {
      VT_IMAGE_UNIT(CColourImageUnit),
      VT_IMAGE_UNIT(CScaledColourImageUnit),
      VT_IMAGE_UNIT(CGrayscaleImageUnit),
      VT_IMAGE_UNIT(CTransformedGrayscaleImageUnit),
      VT_IMAGE_UNIT(CEnhancedGrayscaleImageUnit),
      VT_IMAGE_UNIT(CBinaryImageUnit),
      VT_IMAGE_UNIT(CTextureRemovedGrayscaleImageUnit),
      VT_IMAGE_UNIT(CTextureRemovedBinaryImageUnit),
      VT_IMAGE_UNIT(CTextRemovedBinaryImageUnit),

      VT_GETTER_ENTRY(CTextureDetectionResultUnit, GetXSpacing, kTexture),
      VT_GETTER_ENTRY(CTextureDetectionResultUnit, GetYSpacing, kTexture),
      VT_SETTER_ENTRY(CTextureDetectionResultUnit, SetXSpacing, kTexture, "int"),
      VT_SETTER_ENTRY(CTextureDetectionResultUnit, SetYSpacing, kTexture, "int"),
      VT_REGISTER_ENTRY(CTextureDetectionResultUnit, TypeId::CTextureDetectionResultUnit),
  };
}

}  // namespace vrt::core
