// The wrapper toolkit: one wrapper call's arguments, converted in order, with
// the exact error of the first failure and every temporary freed at the end.
//
//   PyObject* CPoint_DistanceTo(PyObject*, PyObject* args) {
//     Call call(args, "CPoint_DistanceTo", 2);
//     auto* self = call.self<CPoint>(kPointConstPtr);
//     auto* other = call.reference<CPoint>(2, kPointConstRef);
//     if (!call) return nullptr;
//     return ToPython(self->DistanceTo(*other));
//   }
//
// Arguments are numbered from 1 as the native call counts them; the number in
// a message is the Python position unless a conversion is given another.
#pragma once

#include <climits>
#include <cstddef>

#include "runtime.h"

namespace vrt {

// A proxy parameter: the type it converts to and the type text of its messages.
struct Param {
  TypeId type;
  const char* text;
};

struct OneArg {};  // tag: a one-object entry (METH_O)

class Call {
 public:
  static constexpr int kMaxArgs = 12;

  // A positional entry: unpacks `args` with the count messages of `name`.
  Call(PyObject* args, const char* name, int min, int max) : name_(name) {
    if (args && PyTuple_CheckExact(args)) {  // the common case, inline
      const Py_ssize_t n = PyTuple_GET_SIZE(args);
      if (n >= min && n <= max) {
        for (Py_ssize_t i = 0; i < n; ++i) items_[i] = PyTuple_GET_ITEM(args, i);
        count_ = static_cast<int>(n);
        ok_ = true;
        return;
      }
    }
    const Py_ssize_t n = UnpackArgs(args, name, min, max, items_);
    ok_ = n >= 0;
    count_ = ok_ ? static_cast<int>(n) : 0;
  }
  Call(PyObject* args, const char* name, int count) : Call(args, name, count, count) {}
  // A one-object entry receives its argument directly.
  Call(OneArg, PyObject* arg, const char* name) : name_(name), count_(1), ok_(true) {
    items_[0] = arg;
  }
  ~Call() {
    for (int i = 0; i < holders_; ++i) Py_DECREF(held_[i]);
    for (int i = 0; i < temps_; ++i) temp_[i].free(temp_[i].pointer);
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  explicit operator bool() const { return ok_; }
  const char* name() const { return name_; }
  int size() const { return count_; }
  // Python argument i (from 1), or null when it was not given.
  PyObject* arg(int i) const { return i >= 1 && i <= count_ ? items_[i - 1] : nullptr; }

  // The object a member works on: None and objects without a proxy of the
  // type are refused with the argument's TypeError.
  template <class T>
  T* self(const Param& p, int i = 1) {
    if (!ok_) return nullptr;
    if (arg(i) == Py_None) return fail(ERR_TYPE, i, p.text), nullptr;
    return static_cast<T*>(unwrap(i, p, 0, 0));
  }
  // As self(), and refused with RuntimeError `readOnlyText` on a read-only view.
  template <class T>
  T* writable(const Param& p, const char* readOnlyText, int i = 1) {
    T* object = self<T>(p, i);
    if (object && matched_ && matched_->readOnly == WRAP_READ_ONLY) {
      PyErr_SetString(PyExc_RuntimeError, readOnlyText);
      ok_ = false;
      return nullptr;
    }
    return object;
  }
  // A pointer parameter: None gives null.
  template <class T>
  T* pointer(int i, const Param& p, int number = 0) {
    return static_cast<T*>(unwrap(i, p, 0, number));
  }
  // A reference parameter: None, or a proxy of a null pointer, is the
  // null-reference ValueError.
  template <class T>
  T* reference(int i, const Param& p, int number = 0) {
    if (!ok_) return nullptr;
    T* object = arg(i) == Py_None ? nullptr : static_cast<T*>(unwrap(i, p, 0, number));
    if (ok_ && !object) {
      RaiseNullReference(name_, number ? number : i, p.text);
      ok_ = false;
    }
    return object;
  }
  // The object of a delete_ function: its proxy gives up ownership; None gives null.
  template <class T>
  T* disown(const Param& p, int i = 1) {
    return static_cast<T*>(unwrap(i, p, UNWRAP_DISOWN, 0));
  }

  int Int(int i, const char* text = "int", int number = 0) { return scalar<int>(AsInt, i, text, number); }
  unsigned char UInt8(int i, const char* text = "unsigned char", int number = 0) {
    return scalar<unsigned char>(AsUInt8, i, text, number);
  }
  unsigned long long UInt64(int i, const char* text, int number = 0) {
    return scalar<unsigned long long>(AsUInt64, i, text, number);
  }
  bool Bool(int i, const char* text = "bool", int number = 0) { return scalar<bool>(AsBool, i, text, number); }
  double Double(int i, const char* text = "double", int number = 0) {
    return scalar<double>(AsDouble, i, text, number);
  }
  // A text: str (a UTF-8 copy freed after the call), None (null) or a char * proxy.
  const char* CString(int i, const char* text = "char const *", int number = 0);
  // Nine numbers of a 3x3 matrix, freed after the call.
  const double* Matrix9(int i, const char* text = "double const [9]", int number = 0);
  // A bytes object of at least one byte: its own buffer (no copy) and its
  // size.  Anything else is the argument's RuntimeError; more bytes than a
  // 32-bit count holds, its OverflowError.
  unsigned char* Bytes(int i, int* length, const char* text = "unsigned char *", int number = 0) {
    *length = 0;
    if (!ok_) return nullptr;
    PyObject* data = arg(i);
    if (!data || !PyBytes_Check(data) || PyBytes_GET_SIZE(data) == 0) {
      fail(0, number ? number : i, text);  // RuntimeError, in place of Python's own
      return nullptr;
    }
    if (PyBytes_GET_SIZE(data) > INT_MAX) {
      fail(ERR_OVERFLOW, number ? number : i, text);
      return nullptr;
    }
    *length = static_cast<int>(PyBytes_GET_SIZE(data));
    return reinterpret_cast<unsigned char*>(PyBytes_AS_STRING(data));
  }

  // Raises the argument error for argument `number` (once) and fails the call.
  void fail(int code, int number, const char* text) {
    if (!ok_) return;
    RaiseArgumentError(code, name_, number, text);
    ok_ = false;
  }

  // The proxy that the last object conversion matched.
  VeltranePyObject* matched() const { return matched_; }

  // Frees `pointer` with `free` when the call ends.
  void keep(void* pointer, void (*free)(void*)) {
    if (temps_ < kMaxTemps) {
      temp_[temps_++] = {pointer, free};
    } else {
      free(pointer);  // never happens: no wrapper has that many temporaries
    }
  }

 private:
  static constexpr int kMaxTemps = 8;
  struct Temp {
    void* pointer;
    void (*free)(void*);
  };

  void* unwrap(int i, const Param& p, int flags, int number) {
    if (!ok_) return nullptr;
    PyObject* object = arg(i);
    if (object == Py_None) {
      matched_ = nullptr;
      return nullptr;
    }
    TypeRecord* wanted = Type(p.type);
    PyObject* found = FindProxy(object);
    if (!found) {
      fail(ERR_FAIL, number ? number : i, p.text);
      return nullptr;
    }
    auto* first = reinterpret_cast<VeltranePyObject*>(found);
    Unwrapped u;
    if (first->type == wanted) {  // the common case, inline
      if (flags & UNWRAP_DISOWN) first->own = 0;
      u.status = kOk;
      u.pointer = first->pointer;
      u.matched = first;
      u.holder = found;
    } else {
      u = UnwrapProxyChain(found, wanted, flags);
    }
    if (u.status != kOk) {
      fail(u.status, number ? number : i, p.text);
      return nullptr;
    }
    matched_ = u.matched;
    if (holders_ < kMaxArgs) {
      held_[holders_++] = u.holder;
    } else {
      Py_DECREF(u.holder);  // the argument holds its proxy in any case
    }
    return u.pointer;
  }

  template <class V, class F>
  V scalar(F convert, int i, const char* text, int number) {
    V value{};
    if (!ok_) return value;
    const int status = convert(arg(i), &value);
    if (status != kOk) fail(status, number ? number : i, text);
    return value;
  }

  const char* name_;
  PyObject* items_[kMaxArgs];
  int count_ = 0;
  bool ok_ = false;
  VeltranePyObject* matched_ = nullptr;
  PyObject* held_[kMaxArgs];
  int holders_ = 0;
  Temp temp_[kMaxTemps];
  int temps_ = 0;
};

// ---------------------------------------------------------------------------
// Results.
inline PyObject* ToPython(int value) { return PyLong_FromLong(value); }
inline PyObject* ToPython(unsigned char value) { return PyLong_FromLong(value); }
inline PyObject* ToPython(unsigned int value) { return PyLong_FromUnsignedLong(value); }
inline PyObject* ToPython(bool value) { return PyBool_FromLong(value); }
inline PyObject* ToPython(double value) { return PyFloat_FromDouble(value); }
inline PyObject* ToPython(float value) { return PyFloat_FromDouble(value); }
inline PyObject* ToPython(unsigned long long value) { return FromUInt64(value); }
inline PyObject* ToPython(const char* text) { return FromCString(text); }
inline PyObject* NoneResult() { return Py_NewRef(Py_None); }

// ---------------------------------------------------------------------------
// Overload dispatch: the first form whose arity and parameter checks fit.
enum class Kind : unsigned char { Any, Int, UInt8, UInt64, Bool, Double, CString, Bytes, Pointer, Reference, Object };

struct Accept {
  Kind kind;
  TypeId type;
};

constexpr Accept kAcceptAny{Kind::Any, TypeId{}};
constexpr Accept kAcceptInt{Kind::Int, TypeId{}};
constexpr Accept kAcceptUInt8{Kind::UInt8, TypeId{}};
constexpr Accept kAcceptUInt64{Kind::UInt64, TypeId{}};
constexpr Accept kAcceptBool{Kind::Bool, TypeId{}};
constexpr Accept kAcceptDouble{Kind::Double, TypeId{}};
constexpr Accept kAcceptCString{Kind::CString, TypeId{}};
constexpr Accept kAcceptBytes{Kind::Bytes, TypeId{}};  // bytes or a subclass
constexpr Accept AcceptPointer(TypeId type) { return {Kind::Pointer, type}; }
constexpr Accept AcceptReference(TypeId type) { return {Kind::Reference, type}; }
// A reference whose proxy holds an object: None and proxies of null refused.
constexpr Accept AcceptObject(TypeId type) { return {Kind::Object, type}; }

struct Form {
  PyCFunction worker;  // called with the dispatcher's argument tuple
  int arity;
  Accept params[Call::kMaxArgs];
};

// `text` is the whole overload message with its prototypes.  The count check
// accepts from `least` (0 unless given) up to the largest arity, or up to
// `most` when that is given.
PyObject* Dispatch(PyObject* self, PyObject* args, const char* name, const char* text,
                   const Form* forms, std::size_t count, int most = -1, int least = 0);

// The count check of an overloaded function of which only the full form,
// `count` arguments, is accepted.  Strict: any other count is the count
// error joined with the overload message `text`.  Loose: more arguments are
// refused that way, fewer with `text` alone.  False with the error set.
bool OverloadArity(PyObject* args, const char* name, const char* text, int count, bool strict);

template <std::size_t N>
PyObject* Dispatch(PyObject* self, PyObject* args, const char* name, const char* text,
                   const Form (&forms)[N], int most = -1, int least = 0) {
  return Dispatch(self, args, name, text, forms, N, most, least);
}

// ---------------------------------------------------------------------------
// Entries every registered class has.

// A constructor's result: the bare proxy that owns the new object (the
// Python class attaches it to itself).
inline PyObject* NewObject(void* object, TypeId type) { return WrapPointer(object, type, WRAP_OWN | WRAP_BARE); }

// The same for an object made with new: deleted again when no proxy can be
// made.
template <class T>
PyObject* NewValue(T* object, TypeId type) {
  PyObject* proxy = NewObject(object, type);
  if (!proxy) delete object;
  return proxy;
}

template <class T>
PyObject* ConstructObject(TypeId type) {
  return NewObject(new T(), type);
}

// new_<Class>(object): a callback object that calls `object`, which it holds
// without a reference (the object owns it through the bare proxy).
template <class Base, class Helper>
PyObject* NewCallbackObject(PyObject* args, const char* name, TypeId type) {
  Call call(args, name, 1);
  if (!call) return nullptr;
  Base* object = new Helper(call.arg(1));
  return NewObject(object, type);
}

template <class T>
PyObject* DeleteObject(PyObject* arg, const char* name, const Param& p) {
  if (Py_TYPE(arg) == S().proxyType) {  // the common case, a proxy of the type itself
    auto* proxy = reinterpret_cast<VeltranePyObject*>(arg);
    if (proxy->type == Type(p.type)) {
      proxy->own = 0;
      delete static_cast<T*>(proxy->pointer);
      return NoneResult();
    }
  }
  Call call(OneArg{}, arg, name);
  T* object = call.disown<T>(p);
  if (!call) return nullptr;
  delete object;
  return NoneResult();
}

// delete_<Class> of an object that belongs to another one, which Python
// reaches only as views: only a proxy that owns its object destroys it.
template <class T>
PyObject* DeleteIfOwned(PyObject* arg, const char* name, const Param& p) {
  Call call(OneArg{}, arg, name);
  T* object = call.pointer<T>(1, p);
  if (!call) return nullptr;
  if (object && call.matched()->own) {
    call.matched()->own = 0;  // as delete_ functions disown
    delete object;
  }
  return NoneResult();
}

}  // namespace vrt

// Method-table rows of the entries every class has.
#define VT_REGISTER_ENTRY(Class, id)                                                   \
  {#Class "_register", [](PyObject*, PyObject* arg) { return ::vrt::RegisterClass(id, arg); }, \
   METH_O, nullptr}

// new_<Class> without arguments, delete_<Class> and <Class>_register.
#define VT_CLASS_ENTRIES(Class, id, param)                                                             \
  {"new_" #Class, [](PyObject*, PyObject*) { return ::vrt::ConstructObject<Class>(id); }, METH_NOARGS, \
   nullptr},                                                                                           \
      VT_DELETE_ENTRY(Class, Class, param), VT_REGISTER_ENTRY(Class, id)

// An overloaded function: the first of `forms` that fits, else `text`.  The
// optional arguments are Dispatch's `most` and `least`.
#define VT_DISPATCH_ENTRY(name, text, forms, ...) \
  {name, [](PyObject* self, PyObject* args) { return ::vrt::Dispatch(self, args, name, text, forms, ##__VA_ARGS__); }, METH_VARARGS, nullptr}

#define VT_DELETE_ENTRY(Class, NativeType, param)                                      \
  {"delete_" #Class,                                                                    \
   [](PyObject*, PyObject* arg) { return ::vrt::DeleteObject<NativeType>(arg, "delete_" #Class, param); }, \
   METH_O, nullptr}
