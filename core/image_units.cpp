// The nine units that carry an image, and the texture detection unit.
#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "list_unit.h"
#include "lists.h"
#include "veltrane/intermediate_results.h"

namespace vrt::core {

namespace {

using namespace veltrane::intermediate_results;
using veltrane::basic_structures::CImageData;

constexpr Param kConstImage{TypeId::CImageData, "veltrane::basic_structures::CImageData const *"};
constexpr Param kTexture{TypeId::CTextureDetectionResultUnit,
                         "veltrane::intermediate_results::CTextureDetectionResultUnit *"};

// The unit's image as the read-only view kept on the unit's Python object.
template <class U>
PyObject* GetUnitImage(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  const U* unit = call.self<U>(self);
  if (!call) return nullptr;
  return CachedImageData(arg, const_cast<CImageData*>(unit->GetImageData()));
}

// The image stays the caller's (None: no image).
template <class U>
PyObject* SetUnitImage(PyObject* args, const char* name, const Param& self) {
  Call call(args, name, 2);
  U* unit = call.self<U>(self);
  const CImageData* image = call.pointer<CImageData>(2, kConstImage);
  if (!call) return nullptr;
  return ToPython(unit->SetImageData(image));
}

// The three entries of an image unit.
#define VT_IMAGE_UNIT(Class)                                                                                \
  {#Class "_GetImageData",                                                                                  \
   [](PyObject*, PyObject* a) {                                                                             \
     return GetUnitImage<Class>(a, #Class "_GetImageData", VT_UNIT_PARAM(Class, " const *"));               \
   },                                                                                                       \
   METH_O, nullptr},                                                                                        \
      {#Class "_SetImageData",                                                                              \
       [](PyObject*, PyObject* a) { return SetUnitImage<Class>(a, #Class "_SetImageData", VT_UNIT_PARAM(Class, " *")); }, \
       METH_VARARGS, nullptr},                                                                              \
      VT_REGISTER_ENTRY(Class, TypeId::Class)

}  // namespace

Methods ImageUnitMethods() {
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
