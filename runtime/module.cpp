// Module start-up, the link object behind `cvar`, and the packed-value type.
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime.h"

namespace vrt {

namespace {

// ---------------------------------------------------------------------------
// The link object: attributes that read and write native variables.
struct LinkedVariable {
  // The link owns this copy of the name: AddLinkedVariable makes it with strdup and VarLinkDealloc
  // gives it to free, while the node itself goes through new and delete.
  char* name;
  VarGetter getter;
  // May be null, which makes the variable read-only.
  VarSetter setter;
  LinkedVariable* next;
};

struct VarLink {
  PyObject_HEAD
  LinkedVariable* vars;
};

// Walks from the newest entry to the oldest, since AddLinkedVariable puts each one at the head.
// When a name was added twice, the later entry is therefore the one found. Sets no Python
// exception on a miss.
LinkedVariable* FindVariable(PyObject* self, const char* name) {
  for (LinkedVariable* v = reinterpret_cast<VarLink*>(self)->vars; v; v = v->next) {
    if (std::strcmp(v->name, name) == 0) return v;
  }
  return nullptr;
}

// A getter that returns null with an exception set has that exception passed on. One that returns
// null without an exception falls through to the AttributeError, so Python never sees a null
// result with no error.
PyObject* VarLinkGetAttr(PyObject* self, char* name) {
  if (LinkedVariable* v = FindVariable(self, name)) {
    PyObject* value = v->getter();
    if (value || PyErr_Occurred()) return value;
  }
  PyErr_Format(PyExc_AttributeError, "Unknown C global variable '%s'", name);
  return nullptr;
}

// Starts from 1, meaning failure, so an unknown name and a variable without a setter end in the
// same AttributeError. An exception raised by the setter itself is kept. Python also calls this
// slot for `del`, with a null value, so a setter may be handed null.
int VarLinkSetAttr(PyObject* self, char* name, PyObject* value) {
  int result = 1;
  if (LinkedVariable* v = FindVariable(self, name)) result = v->setter ? v->setter(value) : 1;
  if (result != 0 && !PyErr_Occurred()) {
    PyErr_Format(PyExc_AttributeError, "Unknown C global variable '%s'", name);
  }
  return result == 0 ? 0 : -1;
}

PyObject* VarLinkRepr(PyObject*) { return PyUnicode_FromString("<global variables>"); }

// Lists the names in list order, newest first: adding a and then b gives "(b, a)", and an empty
// link gives "()".
PyObject* VarLinkStr(PyObject* self) {
  std::string text = "(";
  for (LinkedVariable* v = reinterpret_cast<VarLink*>(self)->vars; v; v = v->next) {
    text += v->name;
    if (v->next) text += ", ";
  }
  text += ")";
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

void VarLinkDealloc(PyObject* self) {
  LinkedVariable* v = reinterpret_cast<VarLink*>(self)->vars;
  while (v) {
    // Read before the node is deleted, since the link to the rest of the list lives inside it.
    LinkedVariable* next = v->next;
    std::free(v->name);
    delete v;
    v = next;
  }
  PyObject_Free(self);
}

PyTypeObject* VarLinkType() {
  // Made only under the interpreter lock: a plain flag guards it.
  static bool ready = false;
  static PyTypeObject t = {PyVarObject_HEAD_INIT(nullptr, 0) "veltranevarlink"};
  // The flag is set only after PyType_Ready succeeds, so a failed attempt returns null with the
  // error and the next call tries again.
  if (!ready) {
    t.tp_basicsize = sizeof(VarLink);
    t.tp_dealloc = VarLinkDealloc;
    t.tp_getattr = VarLinkGetAttr;
    t.tp_setattr = VarLinkSetAttr;
    t.tp_repr = VarLinkRepr;
    t.tp_str = VarLinkStr;
    t.tp_flags = Py_TPFLAGS_DEFAULT;
    t.tp_doc = "Veltrane var link object";
    if (PyType_Ready(&t) < 0) return nullptr;
    ready = true;
  }
  return &t;
}

// ---------------------------------------------------------------------------
// Packed values: a heap copy of a small native value with its type.
struct Packed {
  PyObject_HEAD
  void* value;
  // Borrowed: NewPacked stores the pointer and PackedDealloc leaves it alone. Null is allowed and
  // is shown as "unknown".
  TypeRecord* type;
  std::size_t size;
};

const char* PackedPrefix() { return S().module == Module::Core ? "<Veltrane Packed " : "<Packed "; }

// The value's bytes as lower-case hex pairs behind an underscore, then the
// type name; false when that would not fit in 1024 characters.
bool PackedText(const Packed* p, std::string* out) {
  // Two digits per byte, plus two characters of reserve. A value of 511 bytes needs 1024 and
  // passes; one of 512 needs 1026 and is refused, leaving *out untouched.
  if (2 * p->size + 2 > 1024) return false;
  static const char kHex[] = "0123456789abcdef";
  std::string text = "_";
  const unsigned char* bytes = static_cast<const unsigned char*>(p->value);
  for (std::size_t i = 0; i < p->size; ++i) {
    // High half first: the byte 0xab adds 'a' and then 'b', so the bytes 01 ab become "_01ab".
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  *out = text;
  return true;
}

const char* PackedTypeName(const Packed* p) { return p->type ? p->type->name : "unknown"; }

// The bytes 01 ab of a type named T give "<Packed at _01abT>" outside the core module. When
// PackedText refuses the value, the "at" part is left out and only the type name remains.
PyObject* PackedRepr(PyObject* self) {
  const Packed* p = reinterpret_cast<Packed*>(self);
  std::string bytes;
  if (PackedText(p, &bytes)) {
    return PyUnicode_FromFormat("%sat %s%s>", PackedPrefix(), bytes.c_str(), PackedTypeName(p));
  }
  return PyUnicode_FromFormat("%s%s>", PackedPrefix(), PackedTypeName(p));
}

PyObject* PackedStr(PyObject* self) {
  const Packed* p = reinterpret_cast<Packed*>(self);
  std::string bytes;
  if (PackedText(p, &bytes)) return PyUnicode_FromFormat("%s%s", bytes.c_str(), PackedTypeName(p));
  return PyUnicode_FromString(PackedTypeName(p));
}

void PackedDealloc(PyObject* self) {
  // The value is freed only for an object known to have the Packed layout, either by its type or
  // by the type's name.
  if (Py_TYPE(self) == PackedType() || std::strcmp(Py_TYPE(self)->tp_name, "VeltranePyPacked") == 0) {
    std::free(reinterpret_cast<Packed*>(self)->value);
  }
  PyObject_Free(self);
}

// ---------------------------------------------------------------------------
// Start-up.
const ConstantRecord kNoConstants[] = {{0, nullptr, 0, 0.0, nullptr, nullptr}};

// Runs until the entry of kind 0, so a table without that end entry would be read past its end. An
// entry of another kind than 4 or 5 leaves value null and is skipped.
void LoadConstantTable(PyObject* dict, const ConstantRecord* constants) {
  for (const ConstantRecord* c = constants; c->kind; ++c) {
    PyObject* value = nullptr;
    // Goes through a pointer to the record's pointer, so the record is looked up when the table is
    // loaded; StartModule has filled the type table by then.
    TypeRecord* type = c->type ? *c->type : nullptr;
    if (c->kind == 4) {
      value = WrapPointer(c->pointer, type, 0);
    } else if (c->kind == 5) {
      // Copies as many bytes as a pointer has, starting at c->pointer, so it must point at that
      // many readable bytes.
      value = c->pointer ? NewPacked(c->pointer, sizeof(void*), type) : Py_NewRef(Py_None);
    }
    if (value) {
      PyDict_SetItemString(dict, c->name, value);
      Py_DECREF(value);
    }
  }
}

}  // namespace

// The initialiser runs once, and its result is kept even when it is null: after a failed
// PyType_Ready later calls return null too.
PyTypeObject* PackedType() {
  static PyTypeObject* type = [] {
    static PyTypeObject t = {PyVarObject_HEAD_INIT(nullptr, 0) "VeltranePyPacked"};
    t.tp_basicsize = sizeof(Packed);
    t.tp_dealloc = PackedDealloc;
    t.tp_repr = PackedRepr;
    t.tp_str = PackedStr;
    t.tp_getattro = PyObject_GenericGetAttr;
    t.tp_flags = Py_TPFLAGS_DEFAULT;
    t.tp_doc = "Veltrane python object carries a C/C++ instance pointer";
    return PyType_Ready(&t) == 0 ? &t : nullptr;
  }();
  return type;
}

PyObject* NewPacked(const void* value, std::size_t size, TypeRecord* type) {
  PyTypeObject* packedType = PackedType();
  if (!packedType) return nullptr;
  Packed* p = PyObject_New(Packed, packedType);
  if (!p) return nullptr;
  // malloc(0) may return null, which would be taken for lack of memory, so an empty value still
  // gets one byte.
  p->value = std::malloc(size ? size : 1);
  if (!p->value) {
    // Frees the bare object instead of dropping a reference, because type and size are not filled
    // in yet and the deallocator must not run.
    PyObject_Free(p);
    return PyErr_NoMemory();
  }
  std::memcpy(p->value, value, size);
  p->type = type;
  p->size = size;
  return reinterpret_cast<PyObject*>(p);
}

// Returns a borrowed reference: the State keeps the object, so a caller that stores or returns it
// needs a reference of its own.
PyObject* GlobalsObject() {
  State& s = S();
  if (!s.globals) {
    PyTypeObject* type = VarLinkType();
    if (!type) return nullptr;
    VarLink* link = PyObject_New(VarLink, type);
    if (!link) return nullptr;
    // PyObject_New fills in only the object header, and the list walks rely on a null end.
    link->vars = nullptr;
    s.globals = reinterpret_cast<PyObject*>(link);
  }
  return s.globals;
}

// `link` must come from GlobalsObject, since it is cast without a check.
void AddLinkedVariable(PyObject* link, const char* name, VarGetter getter, VarSetter setter) {
  LinkedVariable* v = new LinkedVariable{strdup(name), getter, setter, nullptr};
  VarLink* self = reinterpret_cast<VarLink*>(link);
  v->next = self->vars;
  self->vars = v;
}

void AddModuleConstant(PyObject* dict, const char* name, long value) {
  PyObject* v = PyLong_FromLong(value);
  // The dictionary takes its own reference, so the one made here is dropped afterwards.
  PyDict_SetItemString(dict, name, v);
  Py_XDECREF(v);
}

// For values above the range of long, which AddModuleConstant could not carry.
void AddModuleConstantU64(PyObject* dict, const char* name, unsigned long long value) {
  PyObject* v = PyLong_FromUnsignedLongLong(value);
  PyDict_SetItemString(dict, name, v);
  Py_XDECREF(v);
}

PyMethodDef* AssembleMethods(std::initializer_list<Methods> parts) {
  // Allocated and not freed, because the returned pointer goes into the vector's storage. The end
  // entry must be the last insertion: a later one could move the storage.
  auto* table = new Methods{{"Class_init", InitInstance, METH_VARARGS, nullptr}};
  for (const Methods& part : parts) table->insert(table->end(), part.begin(), part.end());
  table->push_back({nullptr, nullptr, 0, nullptr});
  return table->data();
}

// The order matters. The module kind, the `this` name, the type cache and the proxy type are in
// the State before InitTypeTable runs, and the constants come last because wrapping them needs
// type records. Returns null with the error when the module cannot be created.
PyObject* StartModule(PyModuleDef* definition, Module module) {
  State& s = S();
  s.module = module;
  ThisName();
  if (!s.typeCache) s.typeCache = PyDict_New();
  PackedType();
  ProxyType();
  PyObject* m = PyModule_Create2(definition, 1013);
  if (!m) return nullptr;
  PyObject* dict = PyModule_GetDict(m);
  InitTypeTable();
  LoadConstantTable(dict, kNoConstants);
  return m;
}

}  // namespace vrt
