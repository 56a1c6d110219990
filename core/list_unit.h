// What the units that hold a list (of regions, segments or text zones)
// share: removing, adding and setting, with the transform matrix of the
// element's image given last.
#pragma once

#include <type_traits>

#include "call.h"
#include "veltrane/intermediate_results.h"

namespace vrt::core {

// Region elements are passed by pointer (None: null); segments and text
// zones by reference.
template <class E>
constexpr bool kByPointer = std::is_same_v<E, veltrane::intermediate_results::CPredetectedRegionElement>;

template <class E>
const E* ElementArg(Call& call, int i, const Param& p) {
  if constexpr (kByPointer<E>) {
    return call.pointer<E>(i, p);
  } else {
    return call.reference<E>(i, p);
  }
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

}  // namespace vrt::core

#define VT_UNIT_TEXT(U) "veltrane::intermediate_results::" #U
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
     return ::vrt::core::RemoveAllElements<U, &U::RemoveAll##Es>(a, #U "_RemoveAll" #Es, VT_UNIT_PARAM(U, " *")); \
   },                                                                                                            \
   METH_O, nullptr},                                                                                             \
      {#U "_Remove" #E,                                                                                          \
       [](PyObject*, PyObject* a) {                                                                              \
         return ::vrt::core::RemoveElement<U, &U::Remove##E>(a, #U "_Remove" #E, VT_UNIT_PARAM(U, " *"));        \
       },                                                                                                        \
       METH_VARARGS, nullptr},                                                                                   \
      {#U "_Add" #E,                                                                                             \
       [](PyObject*, PyObject* a) {                                                                              \
         return ::vrt::core::AddElement<U, Element, &U::Add##E, addStrict>(                                         \
             a, #U "_Add" #E, VT_ELEMENT_OVERLOADS(#U "_Add" #E, VT_UNIT_TEXT(U) "::Add" #E, "", elementText),   \
             VT_UNIT_PARAM(U, " *"), element);                                                                   \
       },                                                                                                        \
       METH_VARARGS, nullptr},                                                                                   \
  {                                                                                                              \
    #U "_Set" #E,                                                                                                \
        [](PyObject*, PyObject* a) {                                                                             \
          return ::vrt::core::SetElement<U, Element, &U::Set##E, setStrict>(                                        \
              a, #U "_Set" #E, VT_ELEMENT_OVERLOADS(#U "_Set" #E, VT_UNIT_TEXT(U) "::Set" #E, "int,", elementText), \
              VT_UNIT_PARAM(U, " *"), element);                                                                  \
        },                                                                                                       \
        METH_VARARGS, nullptr                                                                                    \
  }
