// Getters and setters of record fields, written once for every field type.
//
// A field is named by its member pointer; its type picks the conversion:
// ints and enumerations (32-bit), bool, double, unsigned char, unsigned
// 64-bit, char arrays (fixed texts) and embedded classes (views out, copies
// in).  Setters of number, boolean, enumeration and embedded-class fields
// take None as the record and then store nothing; getters refuse it.
#pragma once

#include <cstring>
#include <type_traits>

#include "call.h"

namespace vrt {

template <class M>
struct MemberTraits;
template <class C, class V>
struct MemberTraits<V C::*> {
  using Class = C;
  using Value = V;
};

template <auto M>
using FieldClass = typename MemberTraits<decltype(M)>::Class;
template <auto M>
using FieldValue = typename MemberTraits<decltype(M)>::Value;

// Reads a scalar argument of type V.
template <class V>
V ScalarArg(Call& call, int i, const char* text) {
  if constexpr (std::is_same_v<V, bool>) {
    return call.Bool(i, text);
  } else if constexpr (std::is_same_v<V, double>) {
    return call.Double(i, text);
  } else if constexpr (std::is_same_v<V, float>) {
    return static_cast<float>(call.Double(i, text));
  } else if constexpr (std::is_same_v<V, unsigned char>) {
    return call.UInt8(i, text);
  } else if constexpr (std::is_same_v<V, unsigned long long>) {
    return call.UInt64(i, text);
  } else {
    static_assert(std::is_enum_v<V> || std::is_same_v<V, int>, "no conversion for this field type");
    return static_cast<V>(call.Int(i, text));
  }
}

template <class V>
PyObject* ScalarResult(V value) {
  if constexpr (std::is_enum_v<V>) {
    return ToPython(static_cast<int>(value));
  } else if constexpr (std::is_pointer_v<V>) {
    return ToPython(static_cast<const char*>(value));  // a text
  } else {
    return ToPython(value);
  }
}

// A number, boolean or enumeration field.
template <auto M>
PyObject* GetScalarField(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  auto* object = call.self<FieldClass<M>>(self);
  if (!call) return nullptr;
  return ScalarResult(object->*M);
}

template <auto M>
PyObject* SetScalarField(PyObject* args, const char* name, const Param& self, const char* text) {
  Call call(args, name, 2);
  auto* object = call.pointer<FieldClass<M>>(1, self);
  const auto value = ScalarArg<FieldValue<M>>(call, 2, text);
  if (!call) return nullptr;
  if (object) object->*M = value;
  return NoneResult();
}

// An embedded class: the getter hands out a view into the record, the setter
// copies a value in with the class's assignment (None is not a value).
template <auto M>
PyObject* GetObjectField(PyObject* arg, const char* name, const Param& self, TypeId type) {
  Call call(OneArg{}, arg, name);
  auto* object = call.self<FieldClass<M>>(self);
  if (!call) return nullptr;
  return WrapPointer(&(object->*M), type, 0);
}

template <auto M>
PyObject* SetObjectField(PyObject* args, const char* name, const Param& self, const Param& value) {
  Call call(args, name, 2);
  auto* object = call.pointer<FieldClass<M>>(1, self);
  auto* source = call.pointer<FieldValue<M>>(2, value);
  if (call && !source) call.fail(ERR_TYPE, 2, value.text);
  if (!call) return nullptr;
  if (object) object->*M = *source;
  return NoneResult();
}

// A const member function without arguments: its value, converted by type.
template <class T, class R, R (T::*Get)() const>
PyObject* GetMemberValue(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  const T* object = call.self<T>(self);
  if (!call) return nullptr;
  return ScalarResult((object->*Get)());
}

// Release of a reference-counted object.
template <class T>
PyObject* ReleaseObject(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  T* object = call.self<T>(self);
  if (!call) return nullptr;
  object->Release();
  return NoneResult();
}

}  // namespace vrt

// The method-table row of a getter: <Class>_<Getter>, a one-object entry.
#define VT_GETTER_ENTRY(Class, Getter, R, self)                                                             \
  {#Class "_" #Getter,                                                                                      \
   [](PyObject*, PyObject* a) { return ::vrt::GetMemberValue<Class, R, &Class::Getter>(a, #Class "_" #Getter, self); }, \
   METH_O, nullptr}

#define VT_RELEASE_ENTRY(Class, self) \
  {#Class "_Release", [](PyObject*, PyObject* a) { return ::vrt::ReleaseObject<Class>(a, #Class "_Release", self); }, METH_O, nullptr}

// Method-table rows: the setter, then the getter, of one field.
#define VT_SCALAR_FIELD(Class, field, setSelf, getSelf, text)                                  \
  {#Class "_" #field "_set",                                                                  \
   [](PyObject*, PyObject* a) {                                                               \
     return ::vrt::SetScalarField<&Class::field>(a, #Class "_" #field "_set", setSelf, text); \
   },                                                                                         \
   METH_VARARGS, nullptr},                                                                    \
  {                                                                                           \
    #Class "_" #field "_get",                                                                 \
        [](PyObject*, PyObject* a) {                                                          \
          return ::vrt::GetScalarField<&Class::field>(a, #Class "_" #field "_get", getSelf);  \
        },                                                                                    \
        METH_O, nullptr                                                                       \
  }

#define VT_OBJECT_FIELD(Class, field, setSelf, getSelf, value)                                  \
  {#Class "_" #field "_set",                                                                   \
   [](PyObject*, PyObject* a) {                                                                \
     return ::vrt::SetObjectField<&Class::field>(a, #Class "_" #field "_set", setSelf, value); \
   },                                                                                          \
   METH_VARARGS, nullptr},                                                                     \
  {                                                                                            \
    #Class "_" #field "_get",                                                                  \
        [](PyObject*, PyObject* a) {                                                           \
          return ::vrt::GetObjectField<&Class::field>(a, #Class "_" #field "_get", getSelf,    \
                                                      (value).type);                           \
        },                                                                                     \
        METH_O, nullptr                                                                        \
  }
