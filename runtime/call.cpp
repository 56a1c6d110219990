/*
 * Selects the overload that a Python call fits, and supplies the argument conversions whose
 * results need a heap buffer. Dispatch settles the argument count first, then tries the forms in
 * table order, with Fits test-converting each argument and discarding the value. The first form
 * that fits gets the original argument tuple, not converted values. CString and Matrix9 hand their
 * buffers to the Call through keep, so the pointers they return are valid only while that Call
 * lives.
 */
#include "call.h"

#include "lists.h"

namespace vrt {

namespace {

void FreeChars(void* p) { delete[] static_cast<char*>(p); }
void FreeDoubles(void* p) { delete[] static_cast<double*>(p); }

// Whether an argument passes a parameter's check; errors it raises are cleared.
bool Fits(PyObject* object, const Accept& accept) {
  int status = ERR_TYPE;
  switch (accept.kind) {
    case Kind::Any:
      return true;
    case Kind::Int: {
      int v;
      status = AsInt(object, &v);
      break;
    }
    case Kind::UInt8: {
      unsigned char v;
      status = AsUInt8(object, &v);
      break;
    }
    case Kind::UInt64: {
      unsigned long long v;
      status = AsUInt64(object, &v);
      break;
    }
    case Kind::Bool: {
      bool v;
      status = AsBool(object, &v);
      break;
    }
    case Kind::Double: {
      double v;
      status = AsDouble(object, &v);
      break;
    }
    case Kind::CString: {
      const char* v = nullptr;
      Py_ssize_t length = 0;
      status = TextOf(object, &v, &length);  // what AsCString accepts, without its copy
      break;
    }
    case Kind::Bytes:
      return PyBytes_Check(object);
    case Kind::Reference:
    case Kind::Object:
      if (object == Py_None) return false;
      [[fallthrough]];
    case Kind::Pointer: {
      Unwrapped u = UnwrapPointer(object, Type(accept.type), 0);
      // Only the status and whether the pointer is null matter here, so the holder can be released
      // at once.
      Py_XDECREF(u.holder);
      status = u.status;
      // A proxy of a null pointer unwraps with kOk; Object alone turns that into a misfit.
      if (status == kOk && accept.kind == Kind::Object && !u.pointer) status = ERR_VALUE;
      break;
    }
  }
  if (status == kOk) return true;  // a conversion that succeeds leaves no error behind
  if (PyErr_Occurred()) PyErr_Clear();
  return false;
}

}  // namespace

// Null is returned for None as well as for a failure; only the Call's own state tells the two
// apart.
const char* Call::CString(int i, const char* text, int number) {
  if (!ok_) return nullptr;
  char* value = nullptr;
  bool copied = false;
  const int status = AsCString(arg(i), &value, &copied);
  if (status != kOk) {
    fail(status, number ? number : i, text);
    return nullptr;
  }
  // Only a str yields a copy; the pointer behind None or a char * proxy is not ours to free.
  if (copied) keep(value, FreeChars);
  return value;
}

const double* Call::Matrix9(int i, const char* text, int number) {
  if (!ok_) return nullptr;
  double* matrix = ListToMatrix9(arg(i));
  if (!matrix) {
    fail(0, number ? number : i, text);  // no status of its own: RuntimeError
    return nullptr;
  }
  keep(matrix, FreeDoubles);
  return matrix;
}

bool OverloadArity(PyObject* args, const char* name, const char* text, int count, bool strict) {
  PyObject* argv[Call::kMaxArgs];
  const Py_ssize_t n = UnpackArgs(args, name, strict ? count : 0, count, argv);
  if (n == count) return true;
  RaiseOverloadTypeError(text);  // joins the count error, if there is one
  return false;
}

PyObject* Dispatch(PyObject* self, PyObject* args, const char* name, const char* text,
                   const Form* forms, std::size_t count, int most, int least) {
  // A given `most` can only widen the range: arities 1 and 3 with `most` 5 accept five arguments
  // here, which then match no form and get `text` alone.
  for (std::size_t f = 0; f < count; ++f) most = forms[f].arity > most ? forms[f].arity : most;
  PyObject* unpacked[Call::kMaxArgs];
  PyObject** argv = unpacked;
  Py_ssize_t n = args && PyTuple_CheckExact(args) ? PyTuple_GET_SIZE(args) : -1;
  if (n >= least && n <= most) {
    argv = reinterpret_cast<PyTupleObject*>(args)->ob_item;  // the common case: the tuple's own items
  } else {
    n = UnpackArgs(args, name, least, most, unpacked);
    if (n < 0) {
      RaiseOverloadTypeError(text);
      return nullptr;
    }
  }
  for (std::size_t f = 0; f < count; ++f) {
    const Form& form = forms[f];
    if (form.arity != n) continue;
    bool fits = true;
    for (int i = 0; i < n && fits; ++i) fits = Fits(argv[i], form.params[i]);
    // Table order decides between forms: True also passes an Int check, and an int a Double check,
    // so the narrower form must come first.
    if (fits) return form.worker(self, args);
  }
  RaiseOverloadTypeError(text);
  return nullptr;
}

}  // namespace vrt
