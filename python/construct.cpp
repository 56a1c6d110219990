// veltrane._construct: the __init__ of the package's classes whose
// constructor only makes the native object with the module's new_<Class>.
//
//   class CPoint(NativeObject):
//       __init__ = Constructor(_core.new_CPoint)
//
// does what
//
//   def __init__(self, *args):
//       _core.Class_init(self, _core.new_CPoint(*args))
//
// does, messages included, in one native call: no Python frame and no
// second module call.  Constructor(make, False) stands for the form without
// arguments, def __init__(self): _core.Class_init(self, make()).  A
// Constructor is a method descriptor, so a class attribute binds to its
// instances like a function does.  It has an attribute dictionary, so that
// _binding.constructor can give it the name, annotations, docstring and
// __wrapped__ of the typed Python signature it stands in for: typing and
// inspect read those; the call never looks at them.
#include <cstddef>

#include "runtime.h"

namespace {

struct Constructor {
  PyObject_HEAD
  PyObject* make;      // new_<Class>: makes the native object, gives its bare proxy
  PyObject* name;      // "<Class>.__init__" once the class is made, for messages
  int arguments;       // whether the arguments after self go to make (else none is taken)
  vectorcallfunc vectorcall;
  PyObject* dict;      // attributes set from Python (__wrapped__, __annotations__ ...)
};

Constructor* AsConstructor(PyObject* o) { return reinterpret_cast<Constructor*>(o); }

PyObject* Name(Constructor* c) {
  if (!c->name) c->name = PyUnicode_FromString("__init__");
  return c->name;
}

// The instance of a call made with keywords, as a Python __init__(self, *args)
// binds it: self may come by keyword; any other keyword is refused.  Null
// with the TypeError a Python function raises.
PyObject* SelfOfKeywords(Constructor* c, PyObject* const* args, Py_ssize_t positional,
                         PyObject* keywords) {
  PyObject* self = positional ? args[0] : nullptr;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(keywords); ++i) {
    PyObject* keyword = PyTuple_GET_ITEM(keywords, i);
    if (PyUnicode_Check(keyword) && PyUnicode_CompareWithASCIIString(keyword, "self") == 0) {
      if (self) {
        PyErr_Format(PyExc_TypeError, "%U() got multiple values for argument 'self'", Name(c));
        return nullptr;
      }
      self = args[positional + i];
    } else {
      PyErr_Format(PyExc_TypeError, "%U() got an unexpected keyword argument '%S'", Name(c), keyword);
      return nullptr;
    }
  }
  return self;
}

PyObject* Construct(PyObject* callable, PyObject* const* args, std::size_t nargsf, PyObject* keywords) {
  Constructor* c = AsConstructor(callable);
  const Py_ssize_t positional = PyVectorcall_NARGS(nargsf);
  PyObject* self = positional ? args[0] : nullptr;
  if (keywords && PyTuple_GET_SIZE(keywords) && !(self = SelfOfKeywords(c, args, positional, keywords))) {
    return nullptr;
  }
  if (!self) {
    PyErr_Format(PyExc_TypeError, "%U() missing 1 required positional argument: 'self'", Name(c));
    return nullptr;
  }
  const Py_ssize_t rest = positional ? positional - 1 : 0;
  if (rest && !c->arguments) {
    PyErr_Format(PyExc_TypeError, "%U() takes 1 positional argument but %zd were given", Name(c), positional);
    return nullptr;
  }
  if (!c->make) {  // cleared by the garbage collector
    PyErr_Format(PyExc_TypeError, "%U() has no maker", Name(c));
    return nullptr;
  }
  PyObject* proxy = PyObject_Vectorcall(c->make, args + (positional ? 1 : 0), rest, nullptr);
  if (!proxy) return nullptr;
  const int attached = vrt::AttachProxy(self, proxy);
  Py_DECREF(proxy);
  if (attached < 0) return nullptr;
  Py_RETURN_NONE;
}

const char* const kKeywords[] = {"make", "arguments", nullptr};

PyObject* ConstructorNew(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  PyObject* make = nullptr;
  int arguments = 1;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|p:Constructor", const_cast<char**>(kKeywords), &make,
                                   &arguments)) {
    return nullptr;
  }
  if (!PyCallable_Check(make)) {
    PyErr_SetString(PyExc_TypeError, "Constructor: the maker must be callable");
    return nullptr;
  }
  Constructor* c = reinterpret_cast<Constructor*>(type->tp_alloc(type, 0));
  if (!c) return nullptr;
  c->make = Py_NewRef(make);
  c->name = nullptr;
  c->arguments = arguments;
  c->vectorcall = Construct;
  c->dict = nullptr;
  return reinterpret_cast<PyObject*>(c);
}

int ConstructorTraverse(PyObject* self, visitproc visit, void* arg) {
  Py_VISIT(AsConstructor(self)->make);
  Py_VISIT(AsConstructor(self)->dict);
  return 0;
}

int ConstructorClear(PyObject* self) {
  Py_CLEAR(AsConstructor(self)->make);
  Py_CLEAR(AsConstructor(self)->dict);
  return 0;
}

void ConstructorDealloc(PyObject* self) {
  PyObject_GC_UnTrack(self);
  ConstructorClear(self);
  Py_CLEAR(AsConstructor(self)->name);
  Py_TYPE(self)->tp_free(self);
}

// As a function does: bound to an instance, unbound on the class.
PyObject* ConstructorGet(PyObject* self, PyObject* instance, PyObject*) {
  if (!instance || instance == Py_None) return Py_NewRef(self);
  return PyMethod_New(self, instance);
}

PyObject* ConstructorSetName(PyObject* self, PyObject* args) {
  PyObject* owner = nullptr;
  PyObject* attribute = nullptr;
  if (!PyArg_ParseTuple(args, "OU:__set_name__", &owner, &attribute)) return nullptr;
  PyObject* qualname = PyObject_GetAttrString(owner, "__qualname__");
  if (!qualname) return nullptr;
  PyObject* name = PyUnicode_FromFormat("%S.%U", qualname, attribute);
  Py_DECREF(qualname);
  if (!name) return nullptr;
  Py_XSETREF(AsConstructor(self)->name, name);
  Py_RETURN_NONE;
}

PyObject* ConstructorRepr(PyObject* self) {
  Constructor* c = AsConstructor(self);
  return c->make ? PyUnicode_FromFormat("<constructor %U from %R>", Name(c), c->make)
                 : PyUnicode_FromFormat("<constructor %U>", Name(c));
}

PyMethodDef kConstructorMethods[] = {
    {"__set_name__", ConstructorSetName, METH_VARARGS, "names the constructor after its class"},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef kConstructorGetSet[] = {
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject* ConstructorType() {
  static PyTypeObject* type = [] {
    static PyTypeObject t = {PyVarObject_HEAD_INIT(nullptr, 0) "veltrane._construct.Constructor"};
    t.tp_basicsize = sizeof(Constructor);
    t.tp_dealloc = ConstructorDealloc;
    t.tp_vectorcall_offset = offsetof(Constructor, vectorcall);
    t.tp_repr = ConstructorRepr;
    t.tp_call = PyVectorcall_Call;
    t.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_METHOD_DESCRIPTOR |
                 Py_TPFLAGS_HAVE_VECTORCALL;
    t.tp_doc =
        "Constructor(make, arguments=True): an __init__ that makes the native object with "
        "make(*args) (or make() taking no arguments) and attaches its proxy to the instance as "
        "Class_init does.";
    t.tp_traverse = ConstructorTraverse;
    t.tp_clear = ConstructorClear;
    t.tp_methods = kConstructorMethods;
    t.tp_getset = kConstructorGetSet;
    t.tp_dictoffset = offsetof(Constructor, dict);
    t.tp_descr_get = ConstructorGet;
    t.tp_new = ConstructorNew;
    return PyType_Ready(&t) == 0 ? &t : nullptr;
  }();
  return type;
}

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "veltrane._construct", nullptr, -1, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__construct() {
  PyTypeObject* type = ConstructorType();
  if (!type) return nullptr;
  PyObject* module = PyModule_Create(&kModule);
  if (module && PyModule_AddObjectRef(module, "Constructor", reinterpret_cast<PyObject*>(type)) < 0) {
    Py_CLEAR(module);
  }
  return module;
}
