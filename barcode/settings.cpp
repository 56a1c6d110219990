// The simplified barcode settings record: one getter and one setter per
// field.  The record is plain memory of 928 bytes, owned by its proxy or
// embedded in the router's settings record.
#include <cstring>

#include "barcode_module.h"
#include "call.h"
#include "fields.h"

namespace vrt::barcode {

namespace {

constexpr Param kSettings{TypeId::SimplifiedTessilonSettings, "tagSimplifiedTessilonSettings *"};

PyObject* new_SimplifiedTessilonSettings(PyObject*, PyObject*) {
  auto* settings = new SimplifiedTessilonSettings;
  std::memset(settings, 0, sizeof(SimplifiedTessilonSettings));
  return NewObject(settings, TypeId::SimplifiedTessilonSettings);
}

}  // namespace

Methods SettingsMethods() {
  return {
      // Embedded in the router's record at byte 52, the mask lies at an
      // offset that is no multiple of 8.
      VT_UNALIGNED_SCALAR_FIELD(SimplifiedTessilonSettings, barcodeFormatIds, kSettings, kSettings,
                                "unsigned long long"),
      VT_SCALAR_FIELD(SimplifiedTessilonSettings, expectedBarcodesCount, kSettings, kSettings, "int"),
      VT_INT_ARRAY_FIELD(SimplifiedTessilonSettings, grayscaleTransformationModes, kSettings, "GrayscaleTransformationMode [8]"),
      VT_INT_ARRAY_FIELD(SimplifiedTessilonSettings, grayscaleEnhancementModes, kSettings, "GrayscaleEnhancementMode [8]"),
      VT_INT_ARRAY_FIELD(SimplifiedTessilonSettings, localizationModes, kSettings, "LocalizationMode [8]"),
      VT_INT_ARRAY_FIELD(SimplifiedTessilonSettings, deblurModes, kSettings, "DeblurMode [10]"),
      VT_SCALAR_FIELD(SimplifiedTessilonSettings, minResultConfidence, kSettings, kSettings, "int"),
      VT_SCALAR_FIELD(SimplifiedTessilonSettings, minBarcodeTextLength, kSettings, kSettings, "int"),
      VT_CHAR_ARRAY_FIELD(SimplifiedTessilonSettings, barcodeTextRegExPattern, kSettings, "char [256]"),
      VT_SCALAR_FIELD(SimplifiedTessilonSettings, maxThreadsInOneTask, kSettings, kSettings, "int"),
      VT_SCALAR_FIELD(SimplifiedTessilonSettings, scaleDownThreshold, kSettings, kSettings, "int"),
      VT_CHAR_ARRAY_FIELD(SimplifiedTessilonSettings, reserved, kSettings, "char [508]"),
      {"new_SimplifiedTessilonSettings", new_SimplifiedTessilonSettings, METH_NOARGS, nullptr},
      VT_DELETE_ENTRY(SimplifiedTessilonSettings, SimplifiedTessilonSettings, kSettings),
      VT_REGISTER_ENTRY(SimplifiedTessilonSettings, TypeId::SimplifiedTessilonSettings),
  };
}

}  // namespace vrt::barcode
