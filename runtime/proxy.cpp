// The proxy type, wrapping and unwrapping of native pointers, class bindings.
#include <cstdio>
#include <cstring>

#include "call.h"
#include "runtime.h"

namespace vrt {

namespace {

// A plain cast without a check: callers test with IsProxy first or hold an object that is known to
// be a proxy.
VeltranePyObject* AsProxy(PyObject* o) { return reinterpret_cast<VeltranePyObject*>(o); }

// Capsule references follow the ownership flag.
void TakeCapsuleReference() {
  // While the module has no capsule there is nothing to count.
  if (S().capsule) Py_INCREF(S().capsule);
}
void DropCapsuleReference() {
  if (S().capsule) Py_DECREF(S().capsule);
}

// Returns early when the flag does not change, so calling disown() twice drops one capsule
// reference, not two. Callers pass exactly 0 or 1, since the deallocator tests for 1.
void SetOwn(VeltranePyObject* proxy, int own) {
  if (proxy->own == own) return;
  proxy->own = own;
  if (own) {
    TakeCapsuleReference();
  } else {
    DropCapsuleReference();
  }
}

// Inserts `other` right behind self, not at the end: with A -> B, appending C gives A -> C -> B. C
// takes over the reference that A held on B, so only C itself needs a new one. `other` must be a
// proxy itself; an instance that merely carries one in `this` is refused.
PyObject* ProxyAppend(PyObject* self, PyObject* other) {
  if (!IsProxy(other)) {
    PyErr_SetString(PyExc_TypeError, "Attempt to append a non VeltranePyObject");
    return nullptr;
  }
  VeltranePyObject* proxy = AsProxy(self);
  AsProxy(other)->next = proxy->next;
  Py_INCREF(other);
  proxy->next = other;
  Py_RETURN_NONE;
}

PyObject* ProxyRepr(PyObject* self) {
  VeltranePyObject* proxy = AsProxy(self);
  PyObject* text = PyUnicode_FromFormat("<Object of type '%s' at %p>",
                                        TypeDisplayName(proxy->type), static_cast<void*>(self));
  if (!text || !proxy->next) return text;
  // Recurses along the chain, so the text of a chain of two is both descriptions one after the
  // other.
  PyObject* rest = PyObject_Repr(proxy->next);
  if (!rest) {
    Py_DECREF(text);
    return nullptr;
  }
  PyObject* joined = PyUnicode_Concat(text, rest);
  Py_DECREF(text);
  Py_DECREF(rest);
  return joined;
}

PyObject* ProxyReprMethod(PyObject* self, PyObject*) { return ProxyRepr(self); }

// Compares addresses only: proxies of the same address are equal even when their types, ownership
// or chains differ. Ordering, and comparison with anything that is not a proxy, is left to Python.
PyObject* ProxyRichCompare(PyObject* a, PyObject* b, int op) {
  if ((op != Py_EQ && op != Py_NE) || !IsProxy(a) || !IsProxy(b)) Py_RETURN_NOTIMPLEMENTED;
  const bool same = AsProxy(a)->pointer == AsProxy(b)->pointer;
  return PyBool_FromLong(op == Py_EQ ? same : !same);
}

PyObject* ProxyToInt(PyObject* self) { return PyLong_FromVoidPtr(AsProxy(self)->pointer); }

PyObject* ProxyDisown(PyObject* self, PyObject*) {
  SetOwn(AsProxy(self), 0);
  Py_RETURN_NONE;
}

PyObject* ProxyAcquire(PyObject* self, PyObject*) {
  SetOwn(AsProxy(self), 1);
  Py_RETURN_NONE;
}

// Returns the flag as it was before the call, so own(False) on an owning proxy gives True and
// disowns it. Without an argument it only reads.
PyObject* ProxyOwn(PyObject* self, PyObject* args) {
  PyObject* value = nullptr;
  if (UnpackArgs(args, "own", 0, 1, &value) < 0) return nullptr;
  VeltranePyObject* proxy = AsProxy(self);
  PyObject* old = PyBool_FromLong(proxy->own);
  if (value) {
    const int truth = PyObject_IsTrue(value);
    // The truth test can run Python code and fail; the flag is then left as it was.
    if (truth < 0) {
      Py_DECREF(old);
      return nullptr;
    }
    SetOwn(proxy, truth ? 1 : 0);
  }
  return old;
}

PyObject* ProxyNext(PyObject* self, PyObject*) {
  PyObject* next = AsProxy(self)->next;
  return Py_NewRef(next ? next : Py_None);
}

// Calls a one-object built-in destroy function with the dying proxy itself.
// The proxy is revived for the call so that the function may take and drop
// references to it; false when the function kept one (the proxy lives on).
bool CallWithDyingProxy(PyObject* destroy, PyObject* self, PyObject** result) {
  PyCFunction function = PyCFunction_GET_FUNCTION(destroy);
  // A static built-in expects a null self, as the interpreter itself passes it.
  PyObject* bound = (PyCFunction_GET_FLAGS(destroy) & METH_STATIC) ? nullptr : PyCFunction_GET_SELF(destroy);
  // The count is 0 during deallocation. Without this, a function that takes and drops a reference
  // would bring it back to 0 and start the deallocator a second time.
  Py_SET_REFCNT(self, 1);
  *result = function(bound, self);
  if (Py_REFCNT(self) == 1) {
    Py_SET_REFCNT(self, 0);
    return true;
  }
  // Takes away the reference added above. If the function kept one, the count goes from 2 to 1 and
  // the object now belongs to whoever kept it.
  Py_SET_REFCNT(self, Py_REFCNT(self) - 1);
  return false;
}

// A proxy that owns its object first has the class's destroy function free it, then returns its
// capsule reference. A proxy that owns nothing only lets go of the rest of its chain.
void ProxyDealloc(PyObject* self) {
  VeltranePyObject* proxy = AsProxy(self);
  PyObject* next = proxy->next;
  if (proxy->own == 1) {
    ClassBinding* binding = proxy->type ? proxy->type->binding : nullptr;
    PyObject* destroy = binding ? binding->destroy : nullptr;
    if (destroy) {
      // Deallocation can happen while an exception is on its way. It is set aside so that the
      // destroy function starts without one, and put back afterwards.
      PyObject* pending = PyErr_GetRaisedException();
      PyObject* result = nullptr;
      bool dead = true;
      Py_INCREF(destroy);  // a destroy function may re-register the class
      if (binding->destroyTakesArgs) {
        // Made with own 0, so that its own deallocation does not call the destroy function again
        // for the same pointer.
        PyObject* temporary = NewProxy(proxy->pointer, proxy->type, 0, 0);
        result = temporary ? PyObject_CallOneArg(destroy, temporary) : nullptr;
        Py_XDECREF(temporary);
      } else {
        dead = CallWithDyingProxy(destroy, self, &result);
      }
      // A deallocator has no way to return an error, so a failure is reported as unraisable and
      // goes no further.
      if (!result) PyErr_WriteUnraisable(destroy);
      Py_DECREF(destroy);
      Py_XDECREF(result);
      PyErr_SetRaisedException(pending);
      // The proxy lives on and still needs its memory, its `next` and its capsule reference, so
      // none of them may be released.
      if (!dead) return;
    } else {
      std::printf("python detected a memory leak of type '%s', no destructor found.\n",
                  TypeDisplayName(proxy->type));
      std::fflush(stdout);
    }
    DropCapsuleReference();
  }
  // May deallocate the next proxy in turn, which then deals with its own pointer by its own flag.
  Py_XDECREF(next);
  PyObject_Free(self);
}

PyMethodDef kProxyMethods[] = {
    {"disown", ProxyDisown, METH_NOARGS, "releases ownership of the pointer"},
    {"acquire", ProxyAcquire, METH_NOARGS, "acquires ownership of the pointer"},
    {"own", ProxyOwn, METH_VARARGS, "returns/sets ownership of the pointer"},
    {"append", ProxyAppend, METH_O, "appends another 'this' object"},
    {"next", ProxyNext, METH_NOARGS, "returns the next 'this' object"},
    {"__repr__", ProxyReprMethod, METH_NOARGS | METH_COEXIST, "returns object representation"},
    {nullptr, nullptr, 0, nullptr},
};

// The type keeps the address of this table, so it has to live as long as the type does.
PyNumberMethods kProxyNumber = [] {
  PyNumberMethods n{};
  n.nb_int = ProxyToInt;
  return n;
}();

// Makes an instance without running `__init__`, then stores the proxy as its `this`. Takes over
// the caller's reference to the proxy on every path; on failure that may be the last one, and a
// proxy that owns its object would then destroy it. WrapOwned avoids this by wrapping a view
// first.
PyObject* MakeClassInstance(ClassBinding* binding, PyObject* proxy) {
  PyObject* instance = nullptr;
  if (binding->newRaw) {
    // Here newArgs is the argument tuple for newRaw; in the next branch it is the class itself.
    // NewClassBinding sets up both forms.
    instance = PyObject_Call(binding->newRaw, binding->newArgs, nullptr);
  } else if (PyType_Check(binding->newArgs)) {
    PyTypeObject* cls = reinterpret_cast<PyTypeObject*>(binding->newArgs);
    PyObject* args = PyTuple_New(0);
    PyObject* kwargs = args ? PyDict_New() : nullptr;
    if (kwargs && cls->tp_new) {
      instance = cls->tp_new(cls, args, kwargs);
    } else if (kwargs) {
      PyErr_Format(PyExc_TypeError, "cannot create '%s' instances", cls->tp_name);
    }
    Py_XDECREF(args);
    Py_XDECREF(kwargs);
  } else {
    PyErr_SetString(PyExc_TypeError, "the registered class cannot make instances");
  }
  if (instance && PyObject_SetAttr(instance, ThisName(), proxy) < 0) Py_CLEAR(instance);
  Py_DECREF(proxy);
  return instance;
}

// Prepares what MakeClassInstance needs. A real class has newRaw null and itself as newArgs;
// another object with a `__new__` has that function and a one-item tuple holding the object. An
// object with neither is still accepted here, and the TypeError comes only when an instance is
// made. Null input gives null with no exception set here.
ClassBinding* NewClassBinding(PyObject* object) {
  if (!object) return nullptr;
  ClassBinding* binding = new ClassBinding{};
  binding->pyClass = Py_NewRef(object);
  if (PyType_Check(object)) {
    binding->newArgs = Py_NewRef(object);
  } else {
    binding->newRaw = PyObject_GetAttrString(object, "__new__");
    if (binding->newRaw) {
      binding->newArgs = PyTuple_Pack(1, object);
      if (!binding->newArgs) {
        Py_DECREF(binding->newRaw);
        Py_DECREF(binding->pyClass);
        delete binding;
        return nullptr;
      }
    } else {
      PyErr_Clear();
      binding->newArgs = Py_NewRef(object);
    }
  }
  // Optional: without it the binding has no destructor, and an owning proxy prints the leak
  // message when it dies.
  binding->destroy = PyObject_GetAttrString(object, "__destroy__");
  if (!binding->destroy) PyErr_Clear();
  // Only a built-in function has method flags; any other callable gets a
  // temporary, non-owning proxy as its one argument.
  binding->destroyTakesArgs =
      binding->destroy &&
      !(PyCFunction_Check(binding->destroy) && (PyCFunction_GET_FLAGS(binding->destroy) & METH_O));
  return binding;
}

// Also gives the binding to the types that cast to this one without a converter, and on through
// their own sources. Types that already have a binding keep it.
void SetClassBinding(TypeRecord* record, ClassBinding* binding) {
  // Set before the walk: casts can lead back to this record, and the test for an existing binding
  // is what ends the recursion.
  record->binding = binding;
  for (CastRecord* cast = record->casts; cast; cast = cast->next) {
    if (!cast->converter && cast->source && !cast->source->binding) {
      SetClassBinding(cast->source, binding);
    }
  }
}

}  // namespace

// Made on first use and kept in the State; callers get a borrowed reference.
PyObject* ThisName() {
  State& s = S();
  if (!s.thisName) s.thisName = PyUnicode_InternFromString("this");
  return s.thisName;
}

PyTypeObject* ProxyType() {
  static PyTypeObject* type = [] {
    static PyTypeObject t = {PyVarObject_HEAD_INIT(nullptr, 0) "VeltranePyObject"};
    t.tp_basicsize = sizeof(VeltranePyObject);
    t.tp_dealloc = ProxyDealloc;
    t.tp_repr = ProxyRepr;
    t.tp_as_number = &kProxyNumber;
    t.tp_getattro = PyObject_GenericGetAttr;
    t.tp_flags = Py_TPFLAGS_DEFAULT;
    t.tp_doc = "Veltrane python object carries a C/C++ instance pointer";
    // With no tp_hash beside it, PyType_Ready makes proxies unhashable, so they cannot be
    // dictionary keys.
    t.tp_richcompare = ProxyRichCompare;
    t.tp_methods = kProxyMethods;
    return PyType_Ready(&t) == 0 ? &t : nullptr;
  }();
  // IsProxy and the inline lookups compare against this field directly, so they recognise this
  // module's type quickly only after this function has run.
  S().proxyType = type;
  return type;
}

bool IsForeignProxy(PyTypeObject* type) {
  // Every module's proxy type is a static type: a class is never one.
  return !PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE) && std::strcmp(type->tp_name, "VeltranePyObject") == 0;
}

PyObject* NewProxy(void* pointer, TypeRecord* type, int own, int readOnly) {
  PyTypeObject* proxyType = ProxyType();
  if (!proxyType) {
    // PyType_Ready's own error belongs to the first call; later calls find the remembered null
    // with no exception set, so one is raised here.
    PyErr_SetString(PyExc_SystemError, "the proxy type could not be made");
    return nullptr;
  }
  VeltranePyObject* proxy = PyObject_New(VeltranePyObject, proxyType);
  if (!proxy) return nullptr;
  // PyObject_New leaves the fields behind the header unset, so each is filled in before the proxy
  // can be seen or deallocated.
  proxy->pointer = pointer;
  proxy->type = type;
  proxy->own = own;
  proxy->readOnly = readOnly;
  proxy->next = nullptr;
  if (own == 1) TakeCapsuleReference();
  return reinterpret_cast<PyObject*>(proxy);
}

// Gives None for a null pointer, the bare proxy when the type has no class or WRAP_BARE is set,
// and otherwise an instance of the class.
PyObject* WrapPointer(void* pointer, TypeRecord* type, int flags) {
  if (!pointer) Py_RETURN_NONE;
  // Flags 9 give own 1 and readOnly 8: own is exactly 0 or 1, as the `own == 1` tests need, while
  // readOnly has to be tested for nonzero.
  PyObject* proxy = NewProxy(pointer, type, flags & WRAP_OWN, flags & WRAP_READ_ONLY);
  if (!proxy) return nullptr;
  ClassBinding* binding = type ? type->binding : nullptr;
  if (!binding || (flags & WRAP_BARE)) return proxy;
  return MakeClassInstance(binding, proxy);
}

PyObject* WrapOwned(void* pointer, TypeRecord* type, int flags) {
  PyObject* wrapped = WrapPointer(pointer, type, flags & ~WRAP_OWN);
  if (!wrapped || wrapped == Py_None) return wrapped;
  // The class decides what assigning `this` does, so the proxy is looked up again and its pointer
  // compared. Marking some other proxy as owner would leave the object without one.
  PyObject* found = FindProxy(wrapped);  // the proxy just made
  if (found && AsProxy(found)->pointer != pointer) Py_CLEAR(found);
  if (!found) {
    // The proxy is still only a view, so dropping the instance leaves the native object to the
    // caller.
    Py_DECREF(wrapped);
    PyErr_SetString(PyExc_SystemError, "the registered class keeps no proxy in 'this'");
    return nullptr;
  }
  SetOwn(AsProxy(found), 1);
  Py_DECREF(found);
  return wrapped;
}

void* TakeBackOwnership(PyObject* wrapped) {
  PyObject* found = wrapped ? FindProxy(wrapped) : nullptr;
  if (!found) return nullptr;
  VeltranePyObject* proxy = AsProxy(found);
  // Read before SetOwn clears the flag, which is the only record that the object was owned.
  void* pointer = proxy->own == 1 ? proxy->pointer : nullptr;
  SetOwn(proxy, 0);
  Py_DECREF(found);
  return pointer;
}

PyObject* FindProxy(PyObject* object) {
  if (IsProxy(object)) return Py_NewRef(object);
  // Each later step holds a reference: `this` may be computed and owned by
  // nobody else.  A missing `this` raises nothing.
  PyObject* current = Py_NewRef(object);
  // Bounds the walk, since an object's `this` may lead back to itself.
  for (int depth = 0; depth < 64; ++depth) {
    PyObject* value = nullptr;
    const int found = PyObject_GetOptionalAttr(current, ThisName(), &value);
    Py_DECREF(current);
    // A missing attribute (0) and a failed lookup (-1) both count as no proxy, and the exception
    // of the second is cleared.
    if (found <= 0) {
      PyErr_Clear();
      return nullptr;
    }
    if (IsProxy(value)) return value;
    current = value;
  }
  Py_DECREF(current);  // a `this` that never ends in a proxy
  return nullptr;
}

// Takes the first link whose type is `wanted` or can be cast to it; a null `wanted` accepts the
// first link. The reference to `found` is used up either way: it goes into holder on success and
// is dropped on failure.
Unwrapped UnwrapProxyChain(PyObject* found, TypeRecord* wanted, int flags) {
  Unwrapped result;
  for (PyObject* link = found; link; link = AsProxy(link)->next) {
    VeltranePyObject* proxy = AsProxy(link);
    void* pointer = nullptr;
    if (!wanted || proxy->type == wanted) {
      pointer = proxy->pointer;
    } else if (CastRecord* cast = CheckCast(proxy->type ? proxy->type->name : "", wanted)) {
      pointer = ApplyCast(cast, proxy->pointer);
    } else {
      continue;
    }
    if (flags & UNWRAP_DISOWN) proxy->own = 0;
    result.status = kOk;
    result.pointer = pointer;
    result.matched = proxy;
    // The head of the chain, not the matching link: each link holds the one behind it, so the head
    // keeps the match alive.
    result.holder = found;
    return result;
  }
  Py_DECREF(found);
  return result;
}

// Success does not mean a usable pointer: None gives kOk with a null one, so callers that need an
// object test both. An object without a proxy gives ERR_FAIL with no exception set.
Unwrapped UnwrapPointer(PyObject* object, TypeRecord* wanted, int flags) {
  if (object == Py_None) {
    Unwrapped none;
    none.status = kOk;
    return none;
  }
  PyObject* found = FindProxy(object);
  if (!found) return Unwrapped{};
  return UnwrapProxyChain(found, wanted, flags);
}

// Takes the instance and its new proxy. If the instance already carries a proxy, the new one goes
// into the chain behind it, so that the first is not lost and UnwrapProxyChain can find either by
// type.
PyObject* InitInstance(PyObject*, PyObject* args) {
  PyObject* argv[2];
  if (UnpackArgs(args, "initinstance", 2, 2, argv) < 0) return nullptr;
  if (PyObject* found = FindProxy(argv[0])) {
    PyObject* done = ProxyAppend(found, argv[1]);
    Py_DECREF(found);
    if (!done) return nullptr;
    Py_DECREF(done);
  } else if (PyObject_SetAttr(argv[0], ThisName(), argv[1]) < 0) {
    return nullptr;
  }
  Py_RETURN_NONE;
}

// The module must have a record for `id`, because it is used without a null check.
PyObject* RegisterClass(TypeId id, PyObject* argument) {
  PyObject* cls = nullptr;
  if (UnpackArgs(argument, "veltraneregister", 1, 1, &cls) < 0) return nullptr;
  ClassBinding* binding = NewClassBinding(cls);
  if (!binding) return nullptr;
  TypeRecord* record = Type(id);
  SetClassBinding(record, binding);
  // Set on this record alone; the cast sources that SetClassBinding reached share the same binding
  // without being marked as owners.
  record->ownsBinding = 1;
  Py_RETURN_NONE;
}

}  // namespace vrt
