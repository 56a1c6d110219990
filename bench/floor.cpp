// _veltrane_bench_floor: hand-written C entry points that do the same work as
// the binding's wrappers with nothing around it, so that bench/run.py can show
// what the binding's call path costs on top of the work itself.
//
// Each function makes the checks a correct wrapper has to make (argument
// count, types, integer range, the proxy's type record) and no more. It is
// built for the benchmark only and never shipped in the package.
//
//   prime(proxy)              remember the proxy type and the CPoint type
//                             record of a bare CPoint proxy of _VeltraneCore
//   getx(obj)                 x of obj, which is a CPoint proxy or carries one
//                             in `this` (METH_VARARGS, like CPoint_Getx)
//   new_point(x, y)           a capsule owning `new CPoint(x, y)`
//   new_image(data, w, h, stride, format)
//                             a capsule owning a new CImageData (only when
//                             HAS_IMAGE is true)
//   on_valgrind()             whether the process runs under valgrind
//   zero_counts()             callgrind: start counting afresh
//   dump_counts(label)        callgrind: write the counts since the last zero
//                             or dump to a profile named after `label`
#include "runtime.h"  // vrt::VeltranePyObject (layout only; nothing of the runtime is called)

#include <climits>
#include <cstring>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VELTRANE_BENCH_HAVE_CALLGRIND 1
#else
#define VELTRANE_BENCH_HAVE_CALLGRIND 0
#endif

#include "veltrane/basic_structures.h"

#ifndef VELTRANE_BENCH_HAVE_IMAGE
#define VELTRANE_BENCH_HAVE_IMAGE 0
#endif

namespace {

using veltrane::basic_structures::CPoint;

PyObject* g_this = nullptr;                 // interned "this"
PyTypeObject* g_proxyType = nullptr;        // the proxy type of the primed module
vrt::TypeRecord* g_pointType = nullptr;     // its CPoint type record

bool IsProxyType(PyTypeObject* type) {
  return type == g_proxyType || std::strcmp(type->tp_name, "VeltranePyObject") == 0;
}

// The proxy that `object` is or carries in `this`, as a new reference, or null
// with a TypeError set.
PyObject* ProxyOf(PyObject* object) {
  if (Py_TYPE(object) == g_proxyType) return Py_NewRef(object);
  PyObject* value = PyObject_GetAttr(object, g_this);
  if (value && IsProxyType(Py_TYPE(value))) return value;
  Py_XDECREF(value);
  PyErr_Clear();
  if (IsProxyType(Py_TYPE(object))) return Py_NewRef(object);  // another module's bare proxy
  PyErr_SetString(PyExc_TypeError, "getx: argument 1 is not a CPoint");
  return nullptr;
}

// The CPoint a proxy chain holds, or null with a TypeError set.
CPoint* PointOf(PyObject* proxy) {
  for (PyObject* link = proxy; link; link = reinterpret_cast<vrt::VeltranePyObject*>(link)->next) {
    auto* p = reinterpret_cast<vrt::VeltranePyObject*>(link);
    if (p->type == g_pointType) return static_cast<CPoint*>(p->pointer);
  }
  PyErr_SetString(PyExc_TypeError, "getx: argument 1 is not a CPoint");
  return nullptr;
}

int IntArg(PyObject* object, int* value) {
  if (!PyLong_Check(object)) {
    PyErr_SetString(PyExc_TypeError, "expected an int");
    return -1;
  }
  int overflow = 0;
  const long v = PyLong_AsLongAndOverflow(object, &overflow);
  if (overflow || v < INT_MIN || v > INT_MAX) {
    PyErr_SetString(PyExc_OverflowError, "int out of range");
    return -1;
  }
  if (v == -1 && PyErr_Occurred()) return -1;
  *value = static_cast<int>(v);
  return 0;
}

PyObject* Prime(PyObject*, PyObject* proxy) {
  if (std::strcmp(Py_TYPE(proxy)->tp_name, "VeltranePyObject") != 0) {
    PyErr_SetString(PyExc_TypeError, "prime: expected a bare CPoint proxy");
    return nullptr;
  }
  g_proxyType = Py_TYPE(proxy);
  g_pointType = reinterpret_cast<vrt::VeltranePyObject*>(proxy)->type;
  Py_RETURN_NONE;
}

PyObject* GetX(PyObject*, PyObject* args) {
  if (PyTuple_GET_SIZE(args) != 1) {
    PyErr_SetString(PyExc_TypeError, "getx expected 1 argument");
    return nullptr;
  }
  PyObject* item = PyTuple_GET_ITEM(args, 0);
  if (item == Py_None) {
    PyErr_SetString(PyExc_TypeError, "getx: argument 1 is None");
    return nullptr;
  }
  PyObject* proxy = ProxyOf(item);
  if (!proxy) return nullptr;
  CPoint* point = PointOf(proxy);
  const int x = point ? point->coordinate[0] : 0;
  Py_DECREF(proxy);
  if (!point) return nullptr;
  return PyLong_FromLong(x);
}

void DeletePoint(PyObject* capsule) {
  delete static_cast<CPoint*>(PyCapsule_GetPointer(capsule, "CPoint"));
}

PyObject* NewPoint(PyObject*, PyObject* args) {
  if (PyTuple_GET_SIZE(args) != 2) {
    PyErr_SetString(PyExc_TypeError, "new_point expected 2 arguments");
    return nullptr;
  }
  int x, y;
  if (IntArg(PyTuple_GET_ITEM(args, 0), &x) < 0 || IntArg(PyTuple_GET_ITEM(args, 1), &y) < 0) {
    return nullptr;
  }
  CPoint* point = new CPoint(x, y);
  PyObject* capsule = PyCapsule_New(point, "CPoint", DeletePoint);
  if (!capsule) delete point;
  return capsule;
}

#if VELTRANE_BENCH_HAVE_IMAGE
using veltrane::basic_structures::CImageData;

void DeleteImage(PyObject* capsule) {
  delete static_cast<CImageData*>(PyCapsule_GetPointer(capsule, "CImageData"));
}

PyObject* NewImage(PyObject*, PyObject* args) {
  if (PyTuple_GET_SIZE(args) != 5) {
    PyErr_SetString(PyExc_TypeError, "new_image expected 5 arguments");
    return nullptr;
  }
  PyObject* data = PyTuple_GET_ITEM(args, 0);
  if (!PyBytes_Check(data)) {
    PyErr_SetString(PyExc_TypeError, "new_image: argument 1 must be bytes");
    return nullptr;
  }
  int width, height, stride, format;
  if (IntArg(PyTuple_GET_ITEM(args, 1), &width) < 0 ||
      IntArg(PyTuple_GET_ITEM(args, 2), &height) < 0 ||
      IntArg(PyTuple_GET_ITEM(args, 3), &stride) < 0 ||
      IntArg(PyTuple_GET_ITEM(args, 4), &format) < 0) {
    return nullptr;
  }
  auto* image = new CImageData(static_cast<unsigned long long>(PyBytes_GET_SIZE(data)),
                               reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(data)),
                               width, height, stride,
                               static_cast<ImagePixelFormat>(format));
  PyObject* capsule = PyCapsule_New(image, "CImageData", DeleteImage);
  if (!capsule) delete image;
  return capsule;
}
#endif

// Instruction counts, for runs under valgrind --tool=callgrind (bench/run.py
// --instructions): without valgrind these do nothing.
PyObject* OnValgrind(PyObject*, PyObject*) {
#if VELTRANE_BENCH_HAVE_CALLGRIND
  return PyBool_FromLong(RUNNING_ON_VALGRIND != 0);
#else
  Py_RETURN_FALSE;
#endif
}

PyObject* ZeroCounts(PyObject*, PyObject*) {
#if VELTRANE_BENCH_HAVE_CALLGRIND
  CALLGRIND_ZERO_STATS;
#endif
  Py_RETURN_NONE;
}

PyObject* DumpCounts(PyObject*, PyObject* label) {
  const char* text = PyUnicode_AsUTF8(label);
  if (!text) return nullptr;
#if VELTRANE_BENCH_HAVE_CALLGRIND
  CALLGRIND_DUMP_STATS_AT(text);
#endif
  Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {
    {"on_valgrind", OnValgrind, METH_NOARGS, nullptr},
    {"zero_counts", ZeroCounts, METH_NOARGS, nullptr},
    {"dump_counts", DumpCounts, METH_O, nullptr},
    {"prime", Prime, METH_O, nullptr},
    {"getx", GetX, METH_VARARGS, nullptr},
    {"new_point", NewPoint, METH_VARARGS, nullptr},
#if VELTRANE_BENCH_HAVE_IMAGE
    {"new_image", NewImage, METH_VARARGS, nullptr},
#endif
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "_veltrane_bench_floor", nullptr, -1, kMethods,
    nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__veltrane_bench_floor() {
  g_this = PyUnicode_InternFromString("this");
  if (!g_this) return nullptr;
  PyObject* module = PyModule_Create(&kModule);
  if (module && PyModule_AddIntConstant(module, "HAS_IMAGE", VELTRANE_BENCH_HAVE_IMAGE) < 0) {
    Py_CLEAR(module);
  }
  return module;
}
