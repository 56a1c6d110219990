// Getters and setters of record fields, written once for every field type.
//
// A field is named by its member pointer; its type picks the conversion:
// ints and enumerations (32-bit), bool, double, unsigned char, unsigned
// 64-bit, char arrays (fixed texts) and embedded classes (views out, copies
// in).  Setters of number, boolean, enumeration and embedded-class fields
// take None as the record and then store nothing; getters refuse it.
#pragma once

#include <array>
#include <cstring>
#include <type_traits>

#include "call.h"
#include "lists.h"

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

// Loads and stores of a field that may lie below the natural alignment of
// its type: records with 4-byte packing hold 8-byte numbers and pointers at
// offsets that are no multiple of 8, and a record may itself be embedded at
// such an offset.
template <auto M>
FieldValue<M> LoadField(const FieldClass<M>* object) {
  FieldValue<M> value;
  std::memcpy(&value, &(object->*M), sizeof value);
  return value;
}

template <auto M>
void StoreField(FieldClass<M>* object, const FieldValue<M>& value) {
  std::memcpy(&(object->*M), &value, sizeof value);
}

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

// The same for a number field that may lie below its natural alignment.
template <auto M>
PyObject* GetUnalignedScalarField(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  auto* object = call.self<FieldClass<M>>(self);
  if (!call) return nullptr;
  return ScalarResult(LoadField<M>(object));
}

template <auto M>
PyObject* SetUnalignedScalarField(PyObject* args, const char* name, const Param& self, const char* text) {
  Call call(args, name, 2);
  auto* object = call.pointer<FieldClass<M>>(1, self);
  const auto value = ScalarArg<FieldValue<M>>(call, 2, text);
  if (!call) return nullptr;
  if (object) StoreField<M>(object, value);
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
template <class T, auto Get>
PyObject* GetMemberValue(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  T* object = call.self<T>(self);  // const or not, as the member function is
  if (!call) return nullptr;
  return ScalarResult((object->*Get)());
}

// A member function without arguments that returns an object: a view of it
// (not owned) typed `type`, or None for null.
template <class T, auto Get>
PyObject* GetMemberView(PyObject* arg, const char* name, const Param& self, TypeId type) {
  Call call(OneArg{}, arg, name);
  T* object = call.self<T>(self);
  if (!call) return nullptr;
  return WrapPointer(const_cast<void*>(static_cast<const void*>((object->*Get)())), type, 0);
}

// A member function without arguments that returns an object by value: a
// new copy of it, owned by its proxy, typed `type`.
template <class T, auto Get>
PyObject* GetMemberCopy(PyObject* arg, const char* name, const Param& self, TypeId type) {
  Call call(OneArg{}, arg, name);
  T* object = call.self<T>(self);
  if (!call) return nullptr;
  using V = decltype((object->*Get)());
  return WrapNewCopy(new V((object->*Get)()), type);
}

template <class M>
struct SetterTraits;
template <class C, class V>
struct SetterTraits<void (C::*)(V)> {
  using Value = V;
};
template <class C, class R, class V>
struct SetterTraits<R (C::*)(V) const> {
  using Value = V;
};

// Reads a value argument: a number, boolean, enumeration or text (a UTF-8
// copy freed after the call, None as null, a char * proxy).
template <class V>
V ValueArg(Call& call, int i, const char* text) {
  if constexpr (std::is_same_v<V, const char*>) {
    return call.CString(i, text);
  } else {
    return ScalarArg<V>(call, i, text);
  }
}

// A member function that takes one value and returns nothing.
template <class T, auto Set>
PyObject* SetMemberValue(PyObject* args, const char* name, const Param& self, const char* text) {
  using V = typename SetterTraits<decltype(Set)>::Value;
  Call call(args, name, 2);
  T* object = call.self<T>(self);
  const V value = ValueArg<V>(call, 2, text);
  if (!call) return nullptr;
  (object->*Set)(value);
  return NoneResult();
}

// A const member function that takes one value: its result, converted by type.
template <class T, auto Ask>
PyObject* AskMemberValue(PyObject* args, const char* name, const Param& self, const char* text) {
  using V = typename SetterTraits<decltype(Ask)>::Value;
  Call call(args, name, 2);
  const T* object = call.self<T>(self);
  const V value = ValueArg<V>(call, 2, text);
  if (!call) return nullptr;
  return ScalarResult((object->*Ask)(value));
}

// A SetLocation-like member function: the quadrilateral by reference, with
// the four points of its Python object's point list copied in first.  Its
// int result, or None when it returns nothing.
template <class T, auto Set>
PyObject* SetMemberLocation(PyObject* args, const char* name, const Param& self) {
  using veltrane::basic_structures::CQuadrilateral;
  static constexpr Param kQuadRef{TypeId::CQuadrilateral, "veltrane::basic_structures::CQuadrilateral const &"};
  Call call(args, name, 2);
  T* object = call.self<T>(self);
  auto* location = call.reference<CQuadrilateral>(2, kQuadRef);
  if (!call) return nullptr;
  SyncPointList(call.arg(2), location);
  if constexpr (std::is_void_v<decltype((object->*Set)(*location))>) {
    (object->*Set)(*location);
    return NoneResult();
  } else {
    return ToPython((object->*Set)(*location));
  }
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

// ---------------------------------------------------------------------------
// Member arrays of fixed size: char arrays (texts), int and enumeration
// arrays, float arrays.  Setters refuse None as the record and write the
// whole array or nothing.

template <auto M>
using FieldElement = std::remove_extent_t<FieldValue<M>>;
template <auto M>
constexpr std::size_t kFieldExtent = std::extent_v<FieldValue<M>>;

// The ValueError of a member array assigned from a value that gives no array.
inline PyObject* RaiseNullVariable(const char* variable, const char* type) {
  PyErr_Format(PyExc_ValueError, "invalid null reference in variable '%s' of type '%s'", variable, type);
  return nullptr;
}

// A list (or list subclass) of exactly n numbers as a new float array (free
// with delete[]): floats, and ints that fit a double, each narrowed to float.
// Null for anything else, with no Python error left.
inline float* ListToFloatArray(PyObject* object, std::size_t n) {
  if (!PyList_Check(object) || static_cast<std::size_t>(PyList_GET_SIZE(object)) != n) return nullptr;
  float* values = new float[n]();
  for (std::size_t i = 0; i < n; ++i) {
    double value = 0;
    // Reading a number runs no Python code: the list keeps its size.
    if (AsDouble(PyList_GET_ITEM(object, static_cast<Py_ssize_t>(i)), &value) != kOk) {
      delete[] values;
      return nullptr;
    }
    values[i] = static_cast<float>(value);
  }
  return values;
}

// A new list of n floats, or null with the interpreter's error.
inline PyObject* FloatArrayToList(const float* array, std::size_t n) {
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(n));
  for (std::size_t i = 0; list && i < n; ++i) {
    PyObject* value = PyFloat_FromDouble(array[i]);
    if (!value) {
      Py_CLEAR(list);
      break;
    }
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), value);
  }
  return list;
}

// A char array holding a NUL-terminated UTF-8 text: a str, a char * proxy or
// None (empty) of at most N-1 bytes; `text` names the array ("char [256]").
template <auto M>
PyObject* SetCharArrayField(PyObject* args, const char* name, const Param& self, const char* text) {
  constexpr std::size_t N = kFieldExtent<M>;
  static_assert(std::is_same_v<FieldElement<M>, char>, "a char array");
  Call call(args, name, 2);
  auto* object = call.self<FieldClass<M>>(self);
  if (!call) return nullptr;
  char buffer[N];
  const int status = AsFixedCString(call.arg(2), buffer, N);
  if (status != kOk) {
    call.fail(status, 2, text);
    return nullptr;
  }
  std::memcpy(object->*M, buffer, N);
  return NoneResult();
}

template <auto M>
PyObject* GetCharArrayField(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  auto* object = call.self<FieldClass<M>>(self);
  if (!call) return nullptr;
  return FromCharArray(object->*M, kFieldExtent<M>);
}

// An array of N ints or 32-bit enumerations from a list of exactly N ints;
// any other value is the ValueError naming the field and `type` ("int [4]").
template <auto M>
PyObject* SetIntArrayField(PyObject* args, const char* name, const Param& self, const char* variable,
                           const char* type) {
  constexpr std::size_t N = kFieldExtent<M>;
  static_assert(sizeof(FieldElement<M>) == sizeof(int), "32-bit elements");
  Call call(args, name, 2);
  auto* object = call.self<FieldClass<M>>(self);
  if (!call) return nullptr;
  int expected = static_cast<int>(N);
  int* values = ListToIntArray(call.arg(2), &expected);
  if (!values) return RaiseNullVariable(variable, type);
  for (std::size_t i = 0; i < N; ++i) (object->*M)[i] = static_cast<FieldElement<M>>(values[i]);
  delete[] values;
  return NoneResult();
}

template <auto M>
PyObject* GetIntArrayField(PyObject* arg, const char* name, const Param& self) {
  constexpr std::size_t N = kFieldExtent<M>;
  Call call(OneArg{}, arg, name);
  auto* object = call.self<FieldClass<M>>(self);
  if (!call) return nullptr;
  int values[N];
  for (std::size_t i = 0; i < N; ++i) values[i] = static_cast<int>((object->*M)[i]);
  return IntArrayToList(values, static_cast<int>(N));
}

// An array of N floats from a list of exactly N numbers; any other value is
// the ValueError naming the field and `type` ("float [2]").
template <auto M>
PyObject* SetFloatArrayField(PyObject* args, const char* name, const Param& self, const char* variable,
                             const char* type) {
  constexpr std::size_t N = kFieldExtent<M>;
  static_assert(std::is_same_v<FieldElement<M>, float>, "a float array");
  Call call(args, name, 2);
  auto* object = call.self<FieldClass<M>>(self);
  if (!call) return nullptr;
  float* values = ListToFloatArray(call.arg(2), N);
  if (!values) return RaiseNullVariable(variable, type);
  std::memcpy(object->*M, values, sizeof(float) * N);
  delete[] values;
  return NoneResult();
}

template <auto M>
PyObject* GetFloatArrayField(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  auto* object = call.self<FieldClass<M>>(self);
  if (!call) return nullptr;
  return FloatArrayToList(object->*M, kFieldExtent<M>);
}

// A number field of a class whose views may be read-only: None as the record
// converts the value and stores nothing; a read-only view is refused with
// RuntimeError `readOnlyText` before the value is looked at.
template <auto M>
PyObject* SetGuardedScalarField(PyObject* args, const char* name, const Param& self, const char* text,
                                const char* readOnlyText) {
  Call call(args, name, 2);
  auto* object = call.pointer<FieldClass<M>>(1, self);
  if (object && call.matched() && call.matched()->readOnly == WRAP_READ_ONLY) {
    PyErr_SetString(PyExc_RuntimeError, readOnlyText);
    return nullptr;
  }
  const auto value = ScalarArg<FieldValue<M>>(call, 2, text);
  if (!call) return nullptr;
  if (object) object->*M = value;
  return NoneResult();
}

// The forms of a constructor that takes the first n of N ints (n = N down to
// 0), in that order, all handled by one worker.
template <int N>
constexpr std::array<Form, N + 1> IntPrefixForms(PyCFunction worker) {
  std::array<Form, N + 1> forms{};
  for (int n = N; n >= 0; --n) {
    Form& form = forms[static_cast<std::size_t>(N - n)];
    form.worker = worker;
    form.arity = n;
    for (int i = 0; i < n; ++i) form.params[i] = kAcceptInt;
  }
  return forms;
}

}  // namespace vrt

// The method-table row of a getter: <Class>_<Getter>, a one-object entry.
#define VT_GETTER_ENTRY(Class, Getter, self)                                                             \
  {#Class "_" #Getter,                                                                                      \
   [](PyObject*, PyObject* a) { return ::vrt::GetMemberValue<Class, &Class::Getter>(a, #Class "_" #Getter, self); }, \
   METH_O, nullptr}

// <Class>_<Method>: a view of the object the member function returns.
#define VT_VIEW_ENTRY(Class, Method, self, type)                                                               \
  {#Class "_" #Method,                                                                                          \
   [](PyObject*, PyObject* a) { return ::vrt::GetMemberView<Class, &Class::Method>(a, #Class "_" #Method, self, type); }, \
   METH_O, nullptr}

// <Class>_<Method>: an owned copy of the value the member function returns.
#define VT_COPY_ENTRY(Class, Method, self, type)                                                               \
  {#Class "_" #Method,                                                                                          \
   [](PyObject*, PyObject* a) { return ::vrt::GetMemberCopy<Class, &Class::Method>(a, #Class "_" #Method, self, type); }, \
   METH_O, nullptr}

// <Class>_<Method>: (object, value) of a const member function with a result.
#define VT_ASK_ENTRY(Class, Method, self, text)                                                                    \
  {#Class "_" #Method,                                                                                              \
   [](PyObject*, PyObject* a) { return ::vrt::AskMemberValue<Class, &Class::Method>(a, #Class "_" #Method, self, text); }, \
   METH_VARARGS, nullptr}

// <Class>_<Setter>: (object, value), a positional entry of exactly two.
#define VT_SETTER_ENTRY(Class, Setter, self, text)                                                                 \
  {#Class "_" #Setter,                                                                                              \
   [](PyObject*, PyObject* a) { return ::vrt::SetMemberValue<Class, &Class::Setter>(a, #Class "_" #Setter, self, text); }, \
   METH_VARARGS, nullptr}

// <Class>_SetLocation: (object, quadrilateral), the point list synced first.
#define VT_SET_LOCATION_ENTRY(Class, self)                                                                           \
  {#Class "_SetLocation",                                                                                             \
   [](PyObject*, PyObject* a) { return ::vrt::SetMemberLocation<Class, &Class::SetLocation>(a, #Class "_SetLocation", self); }, \
   METH_VARARGS, nullptr}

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

// Method-table rows of the fixed member arrays: the setter, then the getter.
#define VT_FIELD_GETTER_ROW(Class, field, getter, self)                                                 \
  {#Class "_" #field "_get",                                                                             \
   [](PyObject*, PyObject* a) { return ::vrt::getter<&Class::field>(a, #Class "_" #field "_get", self); }, \
   METH_O, nullptr}

#define VT_CHAR_ARRAY_FIELD(Class, field, self, text)                                                 \
  {#Class "_" #field "_set",                                                                         \
   [](PyObject*, PyObject* a) {                                                                      \
     return ::vrt::SetCharArrayField<&Class::field>(a, #Class "_" #field "_set", self, text);        \
   },                                                                                                \
   METH_VARARGS, nullptr},                                                                           \
      VT_FIELD_GETTER_ROW(Class, field, GetCharArrayField, self)

#define VT_INT_ARRAY_FIELD(Class, field, self, type)                                                  \
  {#Class "_" #field "_set",                                                                         \
   [](PyObject*, PyObject* a) {                                                                      \
     return ::vrt::SetIntArrayField<&Class::field>(a, #Class "_" #field "_set", self, #field, type); \
   },                                                                                                \
   METH_VARARGS, nullptr},                                                                           \
      VT_FIELD_GETTER_ROW(Class, field, GetIntArrayField, self)

#define VT_FLOAT_ARRAY_FIELD(Class, field, self, type)                                                  \
  {#Class "_" #field "_set",                                                                           \
   [](PyObject*, PyObject* a) {                                                                        \
     return ::vrt::SetFloatArrayField<&Class::field>(a, #Class "_" #field "_set", self, #field, type); \
   },                                                                                                  \
   METH_VARARGS, nullptr},                                                                             \
      VT_FIELD_GETTER_ROW(Class, field, GetFloatArrayField, self)

// A number field that may lie below its natural alignment (an 8-byte field
// of a record with 4-byte packing): read and written byte for byte.
#define VT_UNALIGNED_SCALAR_FIELD(Class, field, setSelf, getSelf, text)                                 \
  {#Class "_" #field "_set",                                                                           \
   [](PyObject*, PyObject* a) {                                                                        \
     return ::vrt::SetUnalignedScalarField<&Class::field>(a, #Class "_" #field "_set", setSelf, text); \
   },                                                                                                  \
   METH_VARARGS, nullptr},                                                                             \
      VT_FIELD_GETTER_ROW(Class, field, GetUnalignedScalarField, getSelf)

// A number field whose setter carries the read-only guard of its class.
#define VT_GUARDED_SCALAR_FIELD(Class, field, self, text, readOnlyText)                                            \
  {#Class "_" #field "_set",                                                                                      \
   [](PyObject*, PyObject* a) {                                                                                   \
     return ::vrt::SetGuardedScalarField<&Class::field>(a, #Class "_" #field "_set", self, text, readOnlyText); \
   },                                                                                                             \
   METH_VARARGS, nullptr},                                                                                        \
  {                                                                                                               \
    #Class "_" #field "_get",                                                                                     \
        [](PyObject*, PyObject* a) {                                                                              \
          return ::vrt::GetScalarField<&Class::field>(a, #Class "_" #field "_get", self);                         \
        },                                                                                                        \
        METH_O, nullptr                                                                                           \
  }
