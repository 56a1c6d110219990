// A test-only module built from the runtime's own sources: it reaches the
// runtime's functions directly where no module function does yet.  It joins
// the shared type table with the core module's types.  Never installed.
#include <cstring>
#include <string>
#include <vector>

#include "call.h"
#include "lists.h"
#include "runtime.h"
#include "veltrane/intermediate_results.h"

namespace {

using namespace vrt;

// Native memory that proxies made here point at; lives as long as the process.
std::vector<std::string*>& Buffers() {
  // Holds pointers rather than strings, so when the vector grows the string objects stay where
  // they are. CharProxy hands out addresses of their characters, and a short string may keep those
  // inside the object itself, so moving it would leave its proxy pointing at old memory.
  static std::vector<std::string*> buffers;
  return buffers;
}

// A null result has two meanings: None was given (no exception set), or the lookup failed
// (TypeError or similar from the UTF-8 conversion, LookupError for an unknown name). Wrap, Unwrap
// and Packed take None as "no record", so they test PyErr_Occurred() to tell the two apart.
TypeRecord* RecordByName(PyObject* name) {
  if (name == Py_None) return nullptr;
  const char* text = PyUnicode_AsUTF8(name);
  if (!text) return nullptr;
  TypeRecord* record = QueryType(text);
  if (!record) PyErr_Format(PyExc_LookupError, "no type record '%s'", text);
  return record;
}

// Takes over the caller's reference to value: the N format passes it into the tuple without adding
// one. A null value means that building it failed, so null is passed on with the exception already
// set, and callers can nest the constructor call directly.
PyObject* StatusValue(int status, PyObject* value) {
  if (!value) return nullptr;
  return Py_BuildValue("(iN)", status, value);
}

// wrap(type_name, address, flags)
PyObject* Wrap(PyObject*, PyObject* args) {
  PyObject* name;
  unsigned long long address;
  int flags;
  // The K format converts without an overflow check, so any Python integer is reduced to an
  // unsigned long long and then used as an address.
  if (!PyArg_ParseTuple(args, "OKi", &name, &address, &flags)) return nullptr;
  TypeRecord* record = RecordByName(name);
  if (!record && PyErr_Occurred()) return nullptr;
  return WrapPointer(reinterpret_cast<void*>(address), record, flags);
}

// unwrap(object, type_name or None, flags) -> (status, address, matched proxy or None)
PyObject* Unwrap(PyObject*, PyObject* args) {
  PyObject *object, *name;
  int flags = 0;
  if (!PyArg_ParseTuple(args, "OO|i", &object, &name, &flags)) return nullptr;
  TypeRecord* record = RecordByName(name);
  if (!record && PyErr_Occurred()) return nullptr;
  Unwrapped u = UnwrapPointer(object, record, flags);
  PyObject* matched = u.matched ? reinterpret_cast<PyObject*>(u.matched) : Py_None;
  PyObject* result = Py_BuildValue("(iKO)", u.status,
                                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(u.pointer)),
                                   matched);
  // Released only after the tuple is built, by which time the O format has taken the tuple's own
  // reference to matched. The address in the result is a plain number and keeps nothing alive.
  Py_XDECREF(u.holder);
  return result;
}

// cast_sources(type_name) -> the mangled names of its cast list, in order
PyObject* CastSources(PyObject*, PyObject* name) {
  TypeRecord* record = RecordByName(name);
  if (!record) return nullptr;
  PyObject* list = PyList_New(0);
  // The condition tests list as well as c: a failed append clears list, which ends the walk and
  // makes the function return null with the exception still set.
  for (CastRecord* c = record->casts; c && list; c = c->next) {
    PyObject* s = PyUnicode_FromString(c->source->name);
    // PyList_Append takes its own reference, so the one from PyUnicode_FromString is dropped below
    // whether or not the append worked. The X form there covers a string that could not be made.
    if (!s || PyList_Append(list, s) < 0) Py_CLEAR(list);
    Py_XDECREF(s);
  }
  return list;
}

// check_cast(source_name, wanted_name) -> bool (moves a hit to the front)
PyObject* Check(PyObject*, PyObject* args) {
  const char* source;
  PyObject* wanted;
  if (!PyArg_ParseTuple(args, "sO", &source, &wanted)) return nullptr;
  // Only the wanted name is looked up as a record. The source name goes to CheckCast as plain
  // text, so an unknown source raises no LookupError here.
  TypeRecord* record = RecordByName(wanted);
  if (!record) return nullptr;
  return PyBool_FromLong(CheckCast(source, record) != nullptr);
}

// query_type(name) -> (mangled name, record address, display names) or None
PyObject* Query(PyObject*, PyObject* name) {
  // Does its own lookup instead of calling RecordByName, because an unknown name is an ordinary
  // answer here: it gives None, not a LookupError.
  const char* text = PyUnicode_AsUTF8(name);
  if (!text) return nullptr;
  TypeRecord* record = QueryType(text);
  if (!record) Py_RETURN_NONE;
  // The z format turns null display names into None.
  return Py_BuildValue("(sKz)", record->name,
                       static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(record)),
                       record->displayNames);
}

// ring() -> one dict per module table in the ring: mangled name -> record address
PyObject* Ring(PyObject*, PyObject*) {
  // Imports the module and fetches its attribute; the capsule's own name must equal this whole
  // dotted string, or the import fails with an exception.
  void* head = PyCapsule_Import("runtime_data_veltrane.type_pointer_capsule", 1);
  if (!head) return nullptr;
  PyObject* tables = PyList_New(0);
  ModuleTypeTable* it = static_cast<ModuleTypeTable*>(head);
  // The tables form a circle, so the body has to run before the test: it starts at head, and a
  // test made first would stop at once. A lone table whose next is itself gives a list with one
  // dict.
  do {
    PyObject* d = PyDict_New();
    for (std::uint64_t i = 0; i < it->count; ++i) {
      // PyDict_SetItemString adds its own reference to the number, hence the release after it. The
      // same holds for each dict once it is in the list.
      PyObject* a = PyLong_FromVoidPtr(it->types[i]);
      PyDict_SetItemString(d, it->types[i]->name, a);
      Py_DECREF(a);
    }
    PyList_Append(tables, d);
    Py_DECREF(d);
    it = it->next;
  } while (it != head);
  return tables;
}

PyObject* OwnsCapsule(PyObject*, PyObject*) { return PyBool_FromLong(S().publishedCapsules > 0); }

PyObject* ReinitTypeTable(PyObject*, PyObject*) {
  InitTypeTable();
  Py_RETURN_NONE;
}

// register(type_name, cls): binds a class to any record
PyObject* Register(PyObject*, PyObject* args) {
  PyObject *name, *cls;
  if (!PyArg_ParseTuple(args, "OO", &name, &cls)) return nullptr;
  TypeRecord* record = RecordByName(name);
  if (!record) return nullptr;
  // Compares names, not record addresses, to find the position in kTypeInfo. That position is then
  // used as the TypeId, so the order of kTypeInfo has to match the enumeration: a match at index 3
  // registers the class for the TypeId with value 3.
  for (std::size_t i = 0; i < kTypeCount; ++i) {
    if (std::strcmp(kTypeInfo[i].name, record->name) == 0) {
      return RegisterClass(static_cast<TypeId>(i), cls);
    }
  }
  PyErr_SetString(PyExc_LookupError, "not a type of this module");
  return nullptr;
}

// unpack(args, name, min, max): args ... stands for no argument tuple at all
PyObject* Unpack(PyObject*, PyObject* args) {
  PyObject* given;
  const char* name;
  int min, max;
  if (!PyArg_ParseTuple(args, "Osii", &given, &name, &min, &max)) return nullptr;
  PyObject* out[Call::kMaxArgs];
  // An ellipsis becomes a null tuple pointer, which lets a caller try "no tuple" separately from
  // the empty tuple ().
  const Py_ssize_t n = UnpackArgs(given == Py_Ellipsis ? nullptr : given, name, min, max, out);
  if (n < 0) return nullptr;
  PyObject* result = PyTuple_New(max);
  // Slots left null come back as an ellipsis: with max 3, slots holding 7, null, null give (7,
  // ..., ...). PyTuple_SET_ITEM takes over a reference, while out holds pointers this function
  // does not own, so each one needs a new reference.
  for (int i = 0; i < max; ++i) PyTuple_SET_ITEM(result, i, Py_NewRef(out[i] ? out[i] : Py_Ellipsis));
  return result;
}

// The converter is a template argument, so every instantiation is a separate plain function that
// fits the method table and needs no state to know which conversion to run.
template <class V, int (*Convert)(PyObject*, V*)>
PyObject* Scalar(PyObject*, PyObject* object) {
  V value{};
  const int status = Convert(object, &value);
  if (PyErr_Occurred()) return nullptr;  // a conversion never leaves an error behind
  // The value is not looked at when the status is not kOk; the caller sees the status paired with
  // None.
  if (status != kOk) return StatusValue(status, Py_NewRef(Py_None));
  if constexpr (std::is_same_v<V, bool>) return StatusValue(status, PyBool_FromLong(value));
  if constexpr (std::is_same_v<V, double>) return StatusValue(status, PyFloat_FromDouble(value));
  // Needs its own branch, since the signed conversion below would turn values above the long long
  // range negative: 18446744073709551615 would come out as -1.
  if constexpr (std::is_same_v<V, unsigned long long>) return StatusValue(status, FromUInt64(value));
  // Reached by int and unsigned char. The line still compiles for the other types, as each of them
  // converts to long long.
  return StatusValue(status, PyLong_FromLongLong(static_cast<long long>(value)));
}

// as_cstring(object) -> (status, bytes or None, copied)
PyObject* CString(PyObject*, PyObject* object) {
  char* text = nullptr;
  bool copied = false;
  const int status = AsCString(object, &text, &copied);
  if (PyErr_Occurred()) return nullptr;
  // Copies the characters into a bytes object before the buffer is freed below, and stops at the
  // first NUL. A null text is reported as None.
  PyObject* value = text ? PyBytes_FromString(text) : Py_NewRef(Py_None);
  // With copied set, the text is an array this function has to free with delete[]; otherwise the
  // memory belongs to someone else and is left alone.
  if (copied) delete[] text;
  return Py_BuildValue("(iNO)", status, value, copied ? Py_True : Py_False);
}

// fixed_cstring(value, initial bytes) -> (status, bytes of the array after the call)
PyObject* FixedCString(PyObject*, PyObject* args) {
  PyObject* value;
  const char* initial;
  Py_ssize_t size;
  if (!PyArg_ParseTuple(args, "Oy#", &value, &initial, &size)) return nullptr;
  // A writable copy, because the bytes object's own buffer must not be changed. Its length is the
  // size of the array offered to AsFixedCString, so b"xxxx" stands for a char[4] filled with x.
  std::string array(initial, static_cast<std::size_t>(size));
  const int status = AsFixedCString(value, array.data(), array.size());
  if (PyErr_Occurred()) return nullptr;
  // Returns all size bytes, whatever the status, instead of stopping at a NUL. This shows what was
  // written, where the terminator went and which initial bytes were left in place.
  return StatusValue(status, PyBytes_FromStringAndSize(array.data(), size));
}

// None stands for a null char pointer. For bytes no length is passed on, so the text ends at the
// first NUL; a bytes object has one after its last byte, so b"ab" is terminated too.
PyObject* FromText(PyObject*, PyObject* bytes) {
  if (bytes == Py_None) return FromCString(nullptr);
  if (!PyBytes_Check(bytes)) return PyErr_Format(PyExc_TypeError, "bytes expected");
  return FromCString(PyBytes_AS_STRING(bytes));
}

// Passes the length along, unlike FromText, so an array with no terminator inside its bounds can
// be tried: b"abc" is an array of exactly 3 characters.
PyObject* FromArray(PyObject*, PyObject* bytes) {
  if (!PyBytes_Check(bytes)) return PyErr_Format(PyExc_TypeError, "bytes expected");
  return FromCharArray(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
}

// char_proxy(bytes): a char * proxy of a NUL-terminated copy kept by this module
PyObject* CharProxy(PyObject*, PyObject* bytes) {
  if (!PyBytes_Check(bytes)) return PyErr_Format(PyExc_TypeError, "bytes expected");
  // The proxy must not point into the bytes argument, which may be gone after the call, so the
  // content is copied first.
  auto* buffer = new std::string(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
  Buffers().push_back(buffer);
  // Flags are 0, without WRAP_OWN: the characters belong to the std::string kept in Buffers().
  return WrapPointer(buffer->data(), CharPointerType(), 0);
}

PyObject* ExceptionOf(PyObject*, PyObject* code) {
  const long c = PyLong_AsLong(code);
  // -1 is also a valid code, so the error check decides whether the conversion failed.
  if (c == -1 && PyErr_Occurred()) return nullptr;
  return Py_NewRef(ExceptionForCode(static_cast<int>(c)));
}

// overload_error(pending exception or None, text): raises what the dispatcher would
PyObject* OverloadError(PyObject*, PyObject* args) {
  PyObject* pending;
  const char* text;
  if (!PyArg_ParseTuple(args, "Os", &pending, &text)) return nullptr;
  // Puts the given exception in place as the current one, as if a chosen form had just failed with
  // it, so that RaiseOverloadTypeError runs with that error pending.
  if (pending != Py_None) PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(pending)), pending);
  RaiseOverloadTypeError(text);
  return nullptr;
}

// argument_error(code, function, number, type)
PyObject* ArgumentError(PyObject*, PyObject* args) {
  int code, number;
  const char *function, *type;
  if (!PyArg_ParseTuple(args, "isis", &code, &function, &number, &type)) return nullptr;
  return RaiseArgumentError(code, function, number, type);
}

// Copies the coordinates into (x, y) tuples and leaves ownership of points with the caller.
// PyList_SET_ITEM takes over each new tuple.
PyObject* PointsToList(const CPoint* points, int count) {
  PyObject* list = PyList_New(count);
  for (int i = 0; i < count; ++i) {
    PyList_SET_ITEM(list, i, Py_BuildValue("(ii)", points[i].coordinate[0], points[i].coordinate[1]));
  }
  return list;
}

PyObject* ListToPoints(PyObject*, PyObject* object) {
  CPoint* points = nullptr;
  // Starts at -1 so that a failed conversion, reported as (None, count), also shows whether
  // ListToPointArray wrote the count.
  int count = -1;
  const bool ok = ListToPointArray(object, &points, &count);
  if (PyErr_Occurred()) return nullptr;
  if (!ok) return Py_BuildValue("(Oi)", Py_None, count);
  PyObject* list = PointsToList(points, count);
  // The list holds copies by now, so the array can go back through the function that pairs with
  // ListToPointArray.
  FreePointArray(points);
  return list;
}

// list_to_ints(object, expected) -> (list, expected after) or (None, expected after)
PyObject* ListToInts(PyObject*, PyObject* args) {
  PyObject* object;
  int expected;
  if (!PyArg_ParseTuple(args, "Oi", &object, &expected)) return nullptr;
  // expected goes in as the wanted length and may be changed by the call. Afterwards it serves as
  // the length of values and is part of the result, so it must not be read as the original
  // argument.
  int* values = ListToIntArray(object, &expected);
  if (PyErr_Occurred()) return nullptr;
  if (!values) return Py_BuildValue("(Oi)", Py_None, expected);
  PyObject* list = IntArrayToList(values, expected);
  delete[] values;
  return Py_BuildValue("(Ni)", list, expected);
}

PyObject* ListToMatrix(PyObject*, PyObject* object) {
  double* matrix = ListToMatrix9(object);
  if (PyErr_Occurred()) return nullptr;
  // Null without an exception is a refused input and becomes None; an exception was already passed
  // on above.
  if (!matrix) Py_RETURN_NONE;
  PyObject* list = Matrix9ToList(matrix);
  delete[] matrix;
  return list;
}

// sync_point_list(owner, four (x, y) pairs) -> the four corners afterwards
struct FourCorners {
  CPoint points[4];
};
PyObject* SyncPoints(PyObject*, PyObject* args) {
  PyObject* owner;
  FourCorners quad;
  int v[8];
  if (!PyArg_ParseTuple(args, "O((ii)(ii)(ii)(ii))", &owner, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                        &v[6], &v[7])) {
    return nullptr;
  }
  // The four pairs were parsed flat into v, so corner i sits at 2i and 2i+1: corner 2 takes v[4]
  // and v[5].
  for (int i = 0; i < 4; ++i) quad.points[i] = CPoint(v[2 * i], v[2 * i + 1]);
  // Works on quad in place; the result is built from quad afterwards, so it shows any corner the
  // call changed.
  SyncPointList(owner, &quad);
  if (PyErr_Occurred()) return nullptr;
  return PointsToList(quad.points, 4);
}

// cached_image_data(owner, address)
PyObject* CachedImage(PyObject*, PyObject* args) {
  PyObject* owner;
  unsigned long long address;
  if (!PyArg_ParseTuple(args, "OK", &owner, &address)) return nullptr;
  return CachedImageData(owner, reinterpret_cast<void*>(address));
}

// new_packed(bytes, type_name)
PyObject* Packed(PyObject*, PyObject* args) {
  const char* bytes;
  Py_ssize_t size;
  PyObject* name;
  if (!PyArg_ParseTuple(args, "y#O", &bytes, &size, &name)) return nullptr;
  TypeRecord* record = RecordByName(name);
  if (!record && PyErr_Occurred()) return nullptr;
  // None as the type name arrives here as a null record. The size is passed because the bytes may
  // contain NULs.
  return NewPacked(bytes, static_cast<std::size_t>(size), record);
}

// guarded_set(image): a setter of an image with the read-only guard
constexpr Param kImage{TypeId::CImageData, "veltrane::basic_structures::CImageData *"};
// Reads both arguments first and tests call once, before either value is used. Nothing is written
// to the image: the function reports what a setter would have received.
PyObject* GuardedSet(PyObject*, PyObject* args) {
  Call call(args, "guarded_set", 2);
  void* image = call.writable<void>(kImage, "This ImageData instance is read-only and cannot be modified.");
  const int value = call.Int(2);
  if (!call) return nullptr;
  // Returns the image's address, or the value itself when the image is null: a null image with
  // value 5 gives 5.
  return PyLong_FromVoidPtr(image ? image : reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
}

// choose(...): a dispatcher over forms of every parameter kind; returns the form's name
template <int N>
PyObject* Chosen(PyObject*, PyObject*) {
  // Indexed by N, so the order must follow the rows of kChooseForms. The arguments are ignored;
  // the name alone tells which form Dispatch picked.
  static const char* const kNames[] = {"int", "double,double", "text", "point,bool", "pointref,uint64",
                                       "uint8,uint8,uint8"};
  return PyUnicode_FromString(kNames[N]);
}
// Each row gives the handler, its argument count and one accepted kind per argument. Forms 0 and 2
// share a count of one, and forms 1, 3 and 4 a count of two, so the count alone cannot settle the
// choice there.
const Form kChooseForms[] = {
    {Chosen<0>, 1, {kAcceptInt}},
    {Chosen<1>, 2, {kAcceptDouble, kAcceptDouble}},
    {Chosen<2>, 1, {kAcceptCString}},
    {Chosen<3>, 2, {AcceptPointer(TypeId::CPoint), kAcceptBool}},
    {Chosen<4>, 2, {AcceptReference(TypeId::CPoint), kAcceptUInt64}},
    {Chosen<5>, 3, {kAcceptUInt8, kAcceptUInt8, kAcceptUInt8}},
};
constexpr const char kChooseText[] =
    "Wrong number or type of arguments for overloaded function 'choose'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    choose(int)\n";
PyObject* Choose(PyObject* self, PyObject* args) {
  return Dispatch(self, args, "choose", kChooseText, kChooseForms);
}

// odd_contours_unit(count, with_arrays): a contours unit whose GetContours
// reports `count` contours with arrays of one contour and entry, or with no
// arrays: what a faulty SDK might answer.  Owned by the returned object.
using veltrane::basic_structures::CContour;
using veltrane::basic_structures::CVector4;
using veltrane::intermediate_results::CContoursUnit;
using veltrane::intermediate_results::CIntermediateResultUnit;

// Counts its own references and deletes itself, so it must be created with new. The count starts
// at 1, and that first reference belongs to whoever created the unit.
class OddContoursUnit : public CContoursUnit {
 public:
  OddContoursUnit(int count, bool arrays) : count_(count), arrays_(arrays) {}
  IntermediateResultUnitType GetType() const override { return IRUT_CONTOURS; }
  CIntermediateResultUnit* Clone() const override { return nullptr; }
  CIntermediateResultUnit* Retain() override {
    ++references_;
    return this;
  }
  // The unit may be gone when this returns, and with it the contour and hierarchy that GetContours
  // handed out.
  void Release() override {
    if (--references_ == 0) delete this;
  }
  int Replace(CIntermediateResultUnit*) override { return EC_UNKNOWN; }
  // Reports success with whatever count was given, even when it does not fit the arrays: a count
  // of 5 with arrays still points at a single contour and a single hierarchy entry. Both pointers
  // lead into this object and are valid only while it lives.
  int GetContours(int* count, const CContour** contours, const CVector4** hierarchies) const override {
    *count = count_;
    *contours = arrays_ ? &contour_ : nullptr;
    *hierarchies = arrays_ ? &hierarchy_ : nullptr;
    return EC_OK;
  }
  int SetContours(int, const CContour*, const CVector4*, const double*) override { return EC_UNKNOWN; }

 private:
  int count_;
  bool arrays_;
  int references_ = 1;
  CContour contour_;
  CVector4 hierarchy_{-1, -1, -1, -1};
};

PyObject* OddContours(PyObject*, PyObject* args) {
  int count = 0, arrays = 0;
  if (!PyArg_ParseTuple(args, "ip", &count, &arrays)) return nullptr;
  CIntermediateResultUnit* unit = new OddContoursUnit(count, arrays != 0);
  // The pointer is cast to the class that the TypeId names before it is wrapped, since its address
  // need not equal that of the base. WRAP_OWN hands the proxy the unit's first reference.
  return WrapPointer(static_cast<CContoursUnit*>(unit), TypeId::CContoursUnit, WRAP_OWN);
}

// The flag must fit how the function reads its input: METH_O passes the object itself,
// METH_VARARGS a tuple to parse.
Methods ProbeMethods() {
  return {
      {"wrap", Wrap, METH_VARARGS, nullptr},
      {"unwrap", Unwrap, METH_VARARGS, nullptr},
      {"cast_sources", CastSources, METH_O, nullptr},
      {"check_cast", Check, METH_VARARGS, nullptr},
      {"query_type", Query, METH_O, nullptr},
      {"ring", Ring, METH_NOARGS, nullptr},
      {"owns_capsule", OwnsCapsule, METH_NOARGS, nullptr},
      {"reinit_type_table", ReinitTypeTable, METH_NOARGS, nullptr},
      {"register", Register, METH_VARARGS, nullptr},
      {"unpack", Unpack, METH_VARARGS, nullptr},
      {"as_int", Scalar<int, AsInt>, METH_O, nullptr},
      {"as_uint8", Scalar<unsigned char, AsUInt8>, METH_O, nullptr},
      {"as_uint64", Scalar<unsigned long long, AsUInt64>, METH_O, nullptr},
      {"as_bool", Scalar<bool, AsBool>, METH_O, nullptr},
      {"as_double", Scalar<double, AsDouble>, METH_O, nullptr},
      {"as_cstring", CString, METH_O, nullptr},
      {"fixed_cstring", FixedCString, METH_VARARGS, nullptr},
      {"from_cstring", FromText, METH_O, nullptr},
      {"from_char_array", FromArray, METH_O, nullptr},
      {"char_proxy", CharProxy, METH_O, nullptr},
      {"exception_for_code", ExceptionOf, METH_O, nullptr},
      {"overload_error", OverloadError, METH_VARARGS, nullptr},
      {"argument_error", ArgumentError, METH_VARARGS, nullptr},
      {"list_to_points", ListToPoints, METH_O, nullptr},
      {"list_to_ints", ListToInts, METH_VARARGS, nullptr},
      {"list_to_matrix", ListToMatrix, METH_O, nullptr},
      {"sync_point_list", SyncPoints, METH_VARARGS, nullptr},
      {"cached_image_data", CachedImage, METH_VARARGS, nullptr},
      {"new_packed", Packed, METH_VARARGS, nullptr},
      {"guarded_set", GuardedSet, METH_VARARGS, nullptr},
      {"choose", Choose, METH_VARARGS, nullptr},
      {"odd_contours_unit", OddContours, METH_VARARGS, nullptr},
  };
}

}  // namespace

PyMODINIT_FUNC PyInit__veltrane_runtime_test() {
  // Static because Python keeps using the definition after this function returns. The size of -1
  // says that the module keeps its state in globals.
  static PyModuleDef definition = {
      PyModuleDef_HEAD_INIT, "_veltrane_runtime_test", nullptr, -1, AssembleMethods({ProbeMethods()}),
      nullptr, nullptr, nullptr, nullptr,
  };
  return StartModule(&definition, Module::Core);
}
