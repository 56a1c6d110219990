// Region elements: the element base, predetected and auxiliary regions, and
// the image-processing library's two factories.
#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "lists.h"
#include "veltrane/image_processing.h"
#include "veltrane/intermediate_results.h"

namespace vrt::core {

namespace {

using veltrane::basic_structures::CImageData;
using veltrane::intermediate_results::CAuxiliaryRegionElement;
using veltrane::intermediate_results::CPredetectedRegionElement;
using veltrane::intermediate_results::CRegionObjectElement;
using veltrane::vimg::CImageProcessingModule;

// Each Param pairs the type id that an argument is unwrapped as with the C++ type text given for
// it. The const and non-const forms of a class share one type id and differ only in the text, so
// the choice between them changes what is reported, not which objects are asked for.
constexpr Param kElement{TypeId::CRegionObjectElement, "veltrane::intermediate_results::CRegionObjectElement *"};
constexpr Param kConstElement{TypeId::CRegionObjectElement,
                              "veltrane::intermediate_results::CRegionObjectElement const *"};
constexpr Param kPredetected{TypeId::CPredetectedRegionElement,
                             "veltrane::intermediate_results::CPredetectedRegionElement *"};
constexpr Param kConstPredetected{TypeId::CPredetectedRegionElement,
                                  "veltrane::intermediate_results::CPredetectedRegionElement const *"};
constexpr Param kAuxiliary{TypeId::CAuxiliaryRegionElement,
                           "veltrane::intermediate_results::CAuxiliaryRegionElement *"};
constexpr Param kConstAuxiliary{TypeId::CAuxiliaryRegionElement,
                                "veltrane::intermediate_results::CAuxiliaryRegionElement const *"};

// The image is handed to CachedImageData together with the element's own Python object, unlike the
// location, which the table below returns as a copy. The const_cast only fits the pointer to that
// helper's parameter; nothing is written through it here.
PyObject* CRegionObjectElement_GetImageData(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CRegionObjectElement_GetImageData");
  const CRegionObjectElement* element = call.self<CRegionObjectElement>(kConstElement);
  if (!call) return nullptr;
  return CachedImageData(arg, const_cast<CImageData*>(element->GetImageData()));
}

// With METH_NOARGS the interpreter itself refuses arguments and passes null as the second
// parameter, so there is no Call to check. The factory's pointer goes straight to NewObject.
PyObject* CImageProcessingModule_CreatePredetectedRegionElement(PyObject*, PyObject*) {
  return NewObject(CImageProcessingModule::CreatePredetectedRegionElement(), TypeId::CPredetectedRegionElement);
}

// The type id names the derived class, not the region base, so the new object is wrapped as an
// auxiliary region with its name and confidence setters.
PyObject* CImageProcessingModule_CreateAuxiliaryRegionElement(PyObject*, PyObject*) {
  return NewObject(CImageProcessingModule::CreateAuxiliaryRegionElement(), TypeId::CAuxiliaryRegionElement);
}

}  // namespace

// The base's getters are listed once, and the two derived groups add only their own members.
// Entries that change an element take the non-const Param, and getters take the const one. A
// hand-written function's flag must fit how it reads its input: METH_O for a single object,
// METH_NOARGS for none.
Methods ElementMethods() {
  // This id goes to the entries for the referenced element, Clone and Retain, so these name the
  // base as the result's type even when the element is a predetected or auxiliary region.
  constexpr TypeId kBase = TypeId::CRegionObjectElement;
  return {
      // A copy of the location: later changes of the element do not reach it.
      VT_COPY_ENTRY(CRegionObjectElement, GetLocation, kConstElement, TypeId::CQuadrilateral),
      VT_VIEW_ENTRY(CRegionObjectElement, GetReferencedElement, kConstElement, kBase),
      VT_GETTER_ENTRY(CRegionObjectElement, GetElementType, kConstElement),
      {"CRegionObjectElement_GetImageData", CRegionObjectElement_GetImageData, METH_O, nullptr},
      VT_VIEW_ENTRY(CRegionObjectElement, Clone, kConstElement, kBase),
      VT_VIEW_ENTRY(CRegionObjectElement, Retain, kElement, kBase),
      VT_RELEASE_ENTRY(CRegionObjectElement, kElement),
      VT_REGISTER_ENTRY(CRegionObjectElement, kBase),

      VT_GETTER_ENTRY(CPredetectedRegionElement, GetModeName, kConstPredetected),
      VT_SET_LOCATION_ENTRY(CPredetectedRegionElement, kPredetected),
      VT_GETTER_ENTRY(CPredetectedRegionElement, GetLabelId, kConstPredetected),
      VT_GETTER_ENTRY(CPredetectedRegionElement, GetLabelName, kConstPredetected),
      VT_REGISTER_ENTRY(CPredetectedRegionElement, TypeId::CPredetectedRegionElement),

      VT_GETTER_ENTRY(CAuxiliaryRegionElement, GetName, kConstAuxiliary),
      VT_SETTER_ENTRY(CAuxiliaryRegionElement, SetName, kAuxiliary, "char const *"),
      VT_SET_LOCATION_ENTRY(CAuxiliaryRegionElement, kAuxiliary),
      VT_GETTER_ENTRY(CAuxiliaryRegionElement, GetConfidence, kConstAuxiliary),
      VT_SETTER_ENTRY(CAuxiliaryRegionElement, SetConfidence, kAuxiliary, "int"),
      VT_REGISTER_ENTRY(CAuxiliaryRegionElement, TypeId::CAuxiliaryRegionElement),

      {"CImageProcessingModule_CreatePredetectedRegionElement", CImageProcessingModule_CreatePredetectedRegionElement,
       METH_NOARGS, nullptr},
      {"CImageProcessingModule_CreateAuxiliaryRegionElement", CImageProcessingModule_CreateAuxiliaryRegionElement,
       METH_NOARGS, nullptr},
  };
}

}  // namespace vrt::core
