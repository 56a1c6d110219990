// What the units of the core and barcode modules share: the image of an
// image unit, and the elements of a list unit (of regions, barcodes,
// segments or zones): getting, removing, adding and setting, with the
// transform matrix of the element's image given last.
//
// The type texts of a file's units name the namespace VT_UNIT_NAMESPACE,
// which a file whose units lie elsewhere defines before it includes this
// header.
#pragma once

#include <type_traits>

#include "call.h"
#include "fields.h"
#include "lists.h"
#include "veltrane/intermediate_results.h"

namespace vrt {

// Region elements (reference counted) are passed by pointer (None: null);
// segments and zones (values) by reference.
template <class E>
constexpr bool kByPointer = std::is_base_of_v<veltrane::intermediate_results::CRegionObjectElement, E>;

template <class E>
const E* ElementArg(Call& call, int i, const Param& p) {
  if constexpr (kByPointer<E>) {
    return call.pointer<E>(i, p);
  } else {
    return call.reference<E>(i, p);
  }
}

// A region element with a reference of its own, typed `type`; a value as a
// new copy, made with its default constructor and assignment.
template <class E>
PyObject* ElementResult(const E* element, TypeId type) {
  if (!element) return NoneResult();
  if constexpr (kByPointer<E>) {
    return WrapRetained(element, Type(type));
  } else {
    auto* copy = new E();
    *copy = *element;
    return WrapNewCopy(copy, type);
  }
}

// The element at an index (unit, index), handed out as its class `type`.
template <class U, class E, auto Get, TypeId kType>
PyObject* GetElement(PyObject* args, const char* name, const Param& self) {
  Call call(args, name, 2);
  const U* unit = call.self<U>(self);
  const int index = call.Int(2);
  if (!call) return nullptr;
  return ElementResult<E>((unit->*Get)(index), kType);
}

template <class U, auto RemoveAll>
PyObject* RemoveAllElements(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  U* unit = call.self<U>(self);
  if (!call) return nullptr;
  (unit->*RemoveAll)();
  return NoneResult();
}

template <class U, auto Remove>
PyObject* RemoveElement(PyObject* args, const char* name, const Param& self) {
  Call call(args, name, 2);
  U* unit = call.self<U>(self);
  const int index = call.Int(2);
  if (!call) return nullptr;
  return ToPython((unit->*Remove)(index));
}

// Add (unit, element, matrix) and set (unit, index, element, matrix): the
// overload dispatcher accepts only the full count (Strict: see
// OverloadArity); the matrix is converted last.
template <class U, class E, auto Add, bool Strict>
PyObject* AddElement(PyObject* args, const char* name, const char* overloads, const Param& self,
                     const Param& element) {
  if (!OverloadArity(args, name, overloads, 3, Strict)) return nullptr;
  Call call(args, name, 3);
  U* unit = call.self<U>(self);
  const E* value = ElementArg<E>(call, 2, element);
  const double* matrix = call.Matrix9(3);
  if (!call) return nullptr;
  if constexpr (kByPointer<E>) {
    return ToPython((unit->*Add)(value, matrix));
  } else {
    return ToPython((unit->*Add)(*value, matrix));
  }
}

template <class U, class E, auto Set, bool Strict>
PyObject* SetElement(PyObject* args, const char* name, const char* overloads, const Param& self,
                     const Param& element) {
  if (!OverloadArity(args, name, overloads, 4, Strict)) return nullptr;
  Call call(args, name, 4);
  U* unit = call.self<U>(self);
  const int index = call.Int(2);
  const E* value = ElementArg<E>(call, 3, element);
  const double* matrix = call.Matrix9(4);
  if (!call) return nullptr;
  if constexpr (kByPointer<E>) {
    return ToPython((unit->*Set)(index, value, matrix));
  } else {
    return ToPython((unit->*Set)(index, *value, matrix));
  }
}

// The unit's image as the read-only view kept on the unit's Python object.
template <class U>
PyObject* GetUnitImage(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  const U* unit = call.self<U>(self);
  if (!call) return nullptr;
  return CachedImageData(arg, const_cast<veltrane::basic_structures::CImageData*>(unit->GetImageData()));
}

// The image stays the caller's (None: no image).
template <class U>
PyObject* SetUnitImage(PyObject* args, const char* name, const Param& self) {
  static constexpr Param kConstImage{TypeId::CImageData, "veltrane::basic_structures::CImageData const *"};
  Call call(args, name, 2);
  U* unit = call.self<U>(self);
  const auto* image = call.pointer<veltrane::basic_structures::CImageData>(2, kConstImage);
  if (!call) return nullptr;
  return ToPython(unit->SetImageData(image));
}

}  // namespace vrt

#ifndef VT_UNIT_NAMESPACE
#define VT_UNIT_NAMESPACE "veltrane::intermediate_results::"
#endif

// The Param of unit class U of VT_UNIT_NAMESPACE, its text the class's name
// followed by `qualifier` (" *", " const *").
#define VT_UNIT_TEXT(U) VT_UNIT_NAMESPACE #U
#define VT_UNIT_PARAM(U, qualifier) \
  ::vrt::Param { ::vrt::TypeId::U, VT_UNIT_TEXT(U) qualifier }

// The overload message of an add or set function whose prototypes take
// `before`, the element and the matrix, or the same without the matrix.
#define VT_ELEMENT_OVERLOADS(function, prototype, before, element)                \
  "Wrong number or type of arguments for overloaded function '" function "'.\n"   \
  "  Possible C/C++ prototypes are:\n"                                            \
  "    " prototype "(" before element ",double const [9])\n"                      \
  "    " prototype "(" before element ")\n"

// The remove-all, remove, add and set entries of list unit U, whose
// elements (class Element, Param `element` with the text `elementText`)
// are named E, plural Es; the two flags pick strict dispatchers.
#define VT_LIST_EDIT_ENTRIES(U, E, Es, Element, element, elementText, addStrict, setStrict)                                    \
  {#U "_RemoveAll" #Es,                                                                                          \
   [](PyObject*, PyObject* a) {                                                                                  \
     return ::vrt::RemoveAllElements<U, &U::RemoveAll##Es>(a, #U "_RemoveAll" #Es, VT_UNIT_PARAM(U, " *")); \
   },                                                                                                            \
   METH_O, nullptr},                                                                                             \
      {#U "_Remove" #E,                                                                                          \
       [](PyObject*, PyObject* a) {                                                                              \
         return ::vrt::RemoveElement<U, &U::Remove##E>(a, #U "_Remove" #E, VT_UNIT_PARAM(U, " *"));        \
       },                                                                                                        \
       METH_VARARGS, nullptr},                                                                                   \
      {#U "_Add" #E,                                                                                             \
       [](PyObject*, PyObject* a) {                                                                              \
         return ::vrt::AddElement<U, Element, &U::Add##E, addStrict>(                                         \
             a, #U "_Add" #E, VT_ELEMENT_OVERLOADS(#U "_Add" #E, VT_UNIT_TEXT(U) "::Add" #E, "", elementText),   \
             VT_UNIT_PARAM(U, " *"), element);                                                                   \
       },                                                                                                        \
       METH_VARARGS, nullptr},                                                                                   \
  {                                                                                                              \
    #U "_Set" #E,                                                                                                \
        [](PyObject*, PyObject* a) {                                                                             \
          return ::vrt::SetElement<U, Element, &U::Set##E, setStrict>(                                        \
              a, #U "_Set" #E, VT_ELEMENT_OVERLOADS(#U "_Set" #E, VT_UNIT_TEXT(U) "::Set" #E, "int,", elementText), \
              VT_UNIT_PARAM(U, " *"), element);                                                                  \
        },                                                                                                       \
        METH_VARARGS, nullptr                                                                                    \
  }

// The count and the getter of list unit U, whose elements (class Element)
// are named E.
#define VT_LIST_READ_ENTRIES(U, E, Element)                                                                  \
  {#U "_GetCount",                                                                                          \
   [](PyObject*, PyObject* a) {                                                                              \
     return ::vrt::GetMemberValue<U, &U::GetCount>(a, #U "_GetCount", VT_UNIT_PARAM(U, " const *"));         \
   },                                                                                                        \
   METH_O, nullptr},                                                                                         \
  {                                                                                                          \
    #U "_Get" #E,                                                                                            \
        [](PyObject*, PyObject* a) {                                                                         \
          return ::vrt::GetElement<U, Element, &U::Get##E, ::vrt::TypeId::Element>(                          \
              a, #U "_Get" #E, VT_UNIT_PARAM(U, " const *"));                                                \
        },                                                                                                   \
        METH_VARARGS, nullptr                                                                                \
  }

// The three entries of an image unit.
#define VT_IMAGE_UNIT(Class)                                                                                  \
  {#Class "_GetImageData",                                                                                    \
   [](PyObject*, PyObject* a) {                                                                               \
     return ::vrt::GetUnitImage<Class>(a, #Class "_GetImageData", VT_UNIT_PARAM(Class, " const *"));          \
   },                                                                                                         \
   METH_O, nullptr},                                                                                          \
      {#Class "_SetImageData",                                                                                \
       [](PyObject*, PyObject* a) {                                                                           \
         return ::vrt::SetUnitImage<Class>(a, #Class "_SetImageData", VT_UNIT_PARAM(Class, " *"));            \
       },                                                                                                     \
       METH_VARARGS, nullptr},                                                                                \
      VT_REGISTER_ENTRY(Class, ::vrt::TypeId::Class)
