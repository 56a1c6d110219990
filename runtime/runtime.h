// The binding runtime that each extension module carries: proxy objects, the
// type table shared by all loaded modules, argument conversions and start-up.
//
// Every module links its own copy (hidden visibility), so each has its own
// statics; only the type table is shared, through a capsule.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "catalog.h"

namespace vrt {

// ---------------------------------------------------------------------------
// Status codes of the conversions (0 is success).
enum Status : int {
  kOk = 0,
  ERR_FAIL = -1,
  ERR_IO = -2,
  ERR_RUNTIME = -3,
  ERR_INDEX = -4,
  ERR_TYPE = -5,
  ERR_DIVISION_BY_ZERO = -6,
  ERR_OVERFLOW = -7,
  ERR_SYNTAX = -8,
  ERR_VALUE = -9,
  ERR_SYSTEM = -10,
  ERR_ATTRIBUTE = -11,
  ERR_MEMORY = -12,
};

// Flags of WrapPointer and UnwrapPointer.
enum : int { WRAP_OWN = 1, WRAP_BARE = 2, WRAP_READ_ONLY = 8 };
enum : int { UNWRAP_DISOWN = 1 };

// ---------------------------------------------------------------------------
// Type records.
struct TypeRecord;
struct ClassBinding;

using CastFunc = void* (*)(void*, int*);

struct CastRecord {
  TypeRecord* source;
  CastFunc converter;
  CastRecord* next;
  CastRecord* prev;
};

struct TypeRecord {
  const char* name;
  const char* displayNames;
  void* dynamicCast;  // unused
  CastRecord* casts;
  ClassBinding* binding;
  std::int32_t ownsBinding;
};

struct ModuleTypeTable {
  TypeRecord** types;
  std::uint64_t count;
  ModuleTypeTable* next;
  TypeRecord** initialTypes;
  CastRecord** initialCasts;
  void* clientData;
};

struct ClassBinding {
  PyObject* pyClass;
  PyObject* newRaw;
  PyObject* newArgs;
  PyObject* destroy;
  std::int32_t destroyTakesArgs;
  std::int32_t implicitConv;
  PyTypeObject* pyType;
};

// The proxy object that carries a native pointer.
struct VeltranePyObject {
  PyObject_HEAD
  void* pointer;
  TypeRecord* type;
  std::int32_t own;
  std::int32_t readOnly;
  PyObject* next;
};

// ---------------------------------------------------------------------------
// Per-module statics.
struct State {
  Module module = Module::Core;
  PyObject* thisName = nullptr;     // the string "this"
  PyObject* typeCache = nullptr;    // name -> capsule of a TypeRecord
  PyObject* capsule = nullptr;      // the shared capsule (a reference of its own in a later module)
  int publishedCapsules = 0;
  PyObject* globals = nullptr;      // the link object (core module)
  bool charTypeKnown = false;
  TypeRecord* charType = nullptr;
  ModuleTypeTable table{};
  TypeRecord* byId[kTypeCount] = {};  // this module's record of each type, or null
  PyTypeObject* proxyType = nullptr;  // set once the proxy type is ready
};

extern State gState;  // hidden: one per module
inline State& S() { return gState; }

// The record this module uses for a type (null when the module lacks it).
inline TypeRecord* Type(TypeId id) { return S().byId[static_cast<std::size_t>(id)]; }

PyObject* ThisName();

// ---------------------------------------------------------------------------
// Type table.
void InitTypeTable();
TypeRecord* FindTypeByName(ModuleTypeTable* start, ModuleTypeTable* end, const char* name);
TypeRecord* QueryType(const char* name);
CastRecord* CheckCast(const char* name, TypeRecord* wanted);
void* ApplyCast(CastRecord* cast, void* pointer);
void* IdentityCast(void* pointer, int* newMemory);
const char* TypeDisplayName(const TypeRecord* record);
TypeRecord* CharPointerType();

// ---------------------------------------------------------------------------
// Proxies.
PyTypeObject* ProxyType();
// A proxy of another module: a static type named "VeltranePyObject".
bool IsForeignProxy(PyTypeObject* type);
inline bool IsProxy(PyObject* object) {
  PyTypeObject* type = Py_TYPE(object);
  return type == S().proxyType || IsForeignProxy(type);
}
PyObject* NewProxy(void* pointer, TypeRecord* type, int own, int readOnly);
PyObject* WrapPointer(void* pointer, TypeRecord* type, int flags);
inline PyObject* WrapPointer(void* pointer, TypeId id, int flags) {
  return WrapPointer(pointer, Type(id), flags);
}

// Where `this` lives.  The package's classes keep it in a slot of their
// shared base class.  For a type whose attribute lookup and assignment are
// the generic ones and whose `this` is such a slot, the slot's offset is
// remembered with the type's version tag, which the interpreter clears
// whenever the type or one of its bases changes; reading and writing the
// slot then does what the generic lookup would do, without the lookup.
// Types that keep `this` otherwise are remembered too, with offset 0.  The
// entries are used under the interpreter lock.
struct ThisSlotEntry {
  PyTypeObject* type;
  unsigned int version;  // 0: the entry holds nothing
  Py_ssize_t offset;
};
constexpr std::size_t kThisSlotEntries = 64;
extern ThisSlotEntry gThisSlots[kThisSlotEntries];

inline std::size_t ThisSlotIndex(PyTypeObject* type) {
  const auto address = reinterpret_cast<std::uintptr_t>(type);
  return ((address >> 4) ^ (address >> 10)) % kThisSlotEntries;
}
// Fills the entry of `type`; the offset of `this` in its instances, or 0.
Py_ssize_t LearnThisSlot(PyTypeObject* type, ThisSlotEntry* entry);

// The slot of `this` in `object` when its type is known to keep it in one.
inline PyObject** KnownThisSlot(PyObject* object) {
  PyTypeObject* type = Py_TYPE(object);
  const ThisSlotEntry& entry = gThisSlots[ThisSlotIndex(type)];
  if (entry.type != type || entry.version != type->tp_version_tag || !entry.offset) return nullptr;
  return reinterpret_cast<PyObject**>(reinterpret_cast<char*>(object) + entry.offset);
}

// The proxy that an object is or carries in `this` (following `this` as far
// as it goes), as a new reference, or null (no error set).
PyObject* FindProxyChain(PyObject* object);
inline PyObject* FindProxy(PyObject* object) {
  PyTypeObject* proxyType = S().proxyType;
  if (Py_TYPE(object) == proxyType) return Py_NewRef(object);
  if (PyObject** slot = KnownThisSlot(object)) {  // an instance of a package class
    PyObject* value = *slot;
    if (!value) return nullptr;  // `this` not set: the generic lookup finds none either
    if (Py_TYPE(value) == proxyType) return Py_NewRef(value);
  }
  return FindProxyChain(object);
}

// An object handed to Python owned by its proxy, where a failed wrap must
// free nothing: the object is wrapped as a view, and its proxy owns it only
// once the instance exists.  None for a null pointer; null with the error
// when it cannot be wrapped (the object is then still the caller's).
PyObject* WrapOwned(void* pointer, TypeRecord* type, int flags = 0);
// Takes the ownership back from the proxy of `wrapped` and returns the
// object it owned, or null when it owned nothing.
void* TakeBackOwnership(PyObject* wrapped);

// A new copy made for Python, owned by its proxy; freed here when it
// cannot be wrapped.
template <class T>
PyObject* WrapNewCopy(T* copy, TypeId type) {
  PyObject* proxy = WrapOwned(copy, Type(type));
  if (!proxy) delete copy;
  return proxy;
}

// Drops an object made by WrapNewCopy that is not handed out after all,
// freeing its copy here (whether or not its class has a destroy function).
template <class T>
void DropNewCopy(PyObject* wrapped) {
  if (!wrapped) return;
  delete static_cast<T*>(TakeBackOwnership(wrapped));
  Py_DECREF(wrapped);
}

// (code, copy): the SDK's int with a new copy made for Python, as
// WrapNewCopy hands it out; the copy is freed here when the pair cannot be
// made.
template <class T>
PyObject* CodeAndNewCopy(int code, T* copy, TypeId type) {
  PyObject* proxy = WrapNewCopy(copy, type);
  if (!proxy) return nullptr;
  PyObject* number = PyLong_FromLong(code);
  PyObject* pair = number ? PyTuple_New(2) : nullptr;
  if (!pair) {
    Py_XDECREF(number);
    DropNewCopy<T>(proxy);
    return nullptr;
  }
  PyTuple_SET_ITEM(pair, 0, number);
  PyTuple_SET_ITEM(pair, 1, proxy);
  return pair;
}

// A reference-counted object that the SDK lends, handed to Python owned by
// its proxy with a reference of its own: retained only once the proxy that
// owns it exists, so a failed wrap takes no reference.  None for null.
template <class T>
PyObject* WrapRetained(const T* object, TypeRecord* type, int flags = 0) {
  T* lent = const_cast<T*>(object);
  PyObject* proxy = WrapOwned(lent, type, flags);
  if (proxy && proxy != Py_None) lent->Retain();
  return proxy;
}

struct Unwrapped {
  int status = ERR_FAIL;
  void* pointer = nullptr;
  VeltranePyObject* matched = nullptr;  // the proxy of the chain that matched
  PyObject* holder = nullptr;           // new reference that keeps the chain alive
};
// None gives a null pointer with status 0.  The caller drops `holder`.
Unwrapped UnwrapPointer(PyObject* object, TypeRecord* wanted, int flags);
// The same from a proxy that FindProxy found (its reference is taken over).
Unwrapped UnwrapProxyChain(PyObject* found, TypeRecord* wanted, int flags);

// What `Class_init` does: `proxy` becomes `this` of `self`, or, when self
// already carries a proxy, goes right behind that one.  -1 with an error.
int AttachProxy(PyObject* self, PyObject* proxy);
PyObject* InitInstance(PyObject* self, PyObject* args);      // "Class_init"
PyObject* RegisterClass(TypeId id, PyObject* argument);       // "<Class>_register"

// ---------------------------------------------------------------------------
// Errors and argument unpacking.
PyObject* ExceptionForCode(int code);
inline int ArgumentErrorCode(int code) { return code == ERR_FAIL ? ERR_TYPE : code; }
// Raises the argument error; always returns null.
PyObject* RaiseArgumentError(int code, const char* function, int number, const char* type);
PyObject* RaiseNullReference(const char* function, int number, const char* type);
void RaiseOverloadTypeError(const char* text);

// Unpacks `args` into `out` (max slots; missing optional ones are null).
// Returns the number of arguments, or -1 with the count error set.
Py_ssize_t UnpackArgs(PyObject* args, const char* name, Py_ssize_t min, Py_ssize_t max,
                      PyObject** out);

// ---------------------------------------------------------------------------
// Scalar and string conversions.
int AsInt(PyObject* object, int* value);
int AsUInt8(PyObject* object, unsigned char* value);
int AsUInt64(PyObject* object, unsigned long long* value);
int AsBool(PyObject* object, bool* value);
int AsDouble(PyObject* object, double* value);
// A str gives a new UTF-8 copy (*copied = true, free with delete[]); None gives
// null; a proxy of char * gives its pointer.
int AsCString(PyObject* object, char** value, bool* copied);
// The same text without a copy: a str's own UTF-8 bytes (*length of them
// before the NUL), or null for None, or a char * proxy's pointer (*length -1
// for these two).
int TextOf(PyObject* object, const char** text, Py_ssize_t* length);
int AsFixedCString(PyObject* object, char* array, std::size_t size);

PyObject* FromUInt64(unsigned long long value);
PyObject* FromCString(const char* text);
PyObject* FromCharArray(const char* array, std::size_t size);

// ---------------------------------------------------------------------------
// Start-up.
struct ConstantRecord {
  int kind;  // 4 pointer, 5 packed, 0 end
  const char* name;
  long intValue;
  double doubleValue;
  void* pointer;
  TypeRecord** type;
};

// A module's method table is put together from one list per source file.
using Methods = std::vector<PyMethodDef>;
// `Class_init` first, then the lists in order, then the end entry.  Lives as
// long as the process.
PyMethodDef* AssembleMethods(std::initializer_list<Methods> parts);

// Runs the start-up steps shared by every module and returns the new module.
PyObject* StartModule(PyModuleDef* definition, Module module);
void AddModuleConstant(PyObject* dict, const char* name, long value);
void AddModuleConstantU64(PyObject* dict, const char* name, unsigned long long value);

using VarGetter = PyObject* (*)();
using VarSetter = int (*)(PyObject*);
PyObject* GlobalsObject();
void AddLinkedVariable(PyObject* link, const char* name, VarGetter getter, VarSetter setter);

PyTypeObject* PackedType();
PyObject* NewPacked(const void* value, std::size_t size, TypeRecord* type);

}  // namespace vrt
