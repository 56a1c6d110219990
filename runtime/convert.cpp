// Argument unpacking, the exception of each status code, and the scalar and
// string conversions in both directions.
#include <climits>
#include <cstring>

#include "runtime.h"

namespace vrt {

namespace {

// Texts of 2**31 bytes or more cannot become a str; they stay native.
constexpr std::size_t kMaxTextBytes = static_cast<std::size_t>(INT_MAX);

// Takes an explicit length, so the text needs no terminator unless it is long enough to stay
// native.
PyObject* DecodeText(const char* text, std::size_t length) {
  if (length > kMaxTextBytes) {
    TypeRecord* charType = CharPointerType();
    if (!charType) Py_RETURN_NONE;
    // Without an ownership flag the proxy merely points at the native text, which must outlive it.
    return WrapPointer(const_cast<char*>(text), charType, 0);
  }
  // With surrogateescape a byte that is not valid UTF-8 becomes a lone surrogate instead of an
  // error: 0xFF turns into U+DCFF.
  return PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(length), "surrogateescape");
}

// The pointer of a char * proxy; false when the object carries none.
bool CharPointerOf(PyObject* object, char** text) {
  TypeRecord* charType = CharPointerType();
  if (!charType) return false;
  Unwrapped u = UnwrapPointer(object, charType, 0);
  Py_XDECREF(u.holder);
  if (u.status != kOk) return false;
  *text = static_cast<char*>(u.pointer);
  return true;
}

}  // namespace

PyObject* ExceptionForCode(int code) {
  switch (code) {
    case ERR_IO: return PyExc_IOError;
    case ERR_RUNTIME: return PyExc_RuntimeError;
    case ERR_INDEX: return PyExc_IndexError;
    case ERR_TYPE: return PyExc_TypeError;
    case ERR_DIVISION_BY_ZERO: return PyExc_ZeroDivisionError;
    case ERR_OVERFLOW: return PyExc_OverflowError;
    case ERR_SYNTAX: return PyExc_SyntaxError;
    case ERR_VALUE: return PyExc_ValueError;
    case ERR_SYSTEM: return PyExc_SystemError;
    case ERR_ATTRIBUTE: return PyExc_AttributeError;
    case ERR_MEMORY: return PyExc_MemoryError;
    // Any code without a case above, 0 included, ends as RuntimeError.
    default: return PyExc_RuntimeError;
  }
}

PyObject* RaiseArgumentError(int code, const char* function, int number, const char* type) {
  PyErr_Format(ExceptionForCode(ArgumentErrorCode(code)), "in method '%s', argument %d of type '%s'",
               function, number, type);
  return nullptr;
}

PyObject* RaiseNullReference(const char* function, int number, const char* type) {
  PyErr_Format(PyExc_ValueError, "invalid null reference in method '%s', argument %d of type '%s'",
               function, number, type);
  return nullptr;
}

// A pending TypeError, such as a count error from UnpackArgs, is kept as the first part of the new
// message; any other pending error is dropped for `text` alone.
void RaiseOverloadTypeError(const char* text) {
  if (PyErr_ExceptionMatches(PyExc_TypeError)) {
    // Taking the exception out also clears the error indicator, so the string calls below run with
    // no error pending.
    PyObject* raised = PyErr_GetRaisedException();
    PyObject* old = PyObject_Str(raised);
    PyObject* joined = old ? PyUnicode_FromFormat("%S\nAdditional information:\n%s", old, text)
                           : nullptr;
    Py_XDECREF(old);
    if (joined) {
      Py_DECREF(raised);
      PyErr_SetObject(PyExc_TypeError, joined);
      Py_DECREF(joined);
    } else {
      PyErr_Clear();
      // This call takes over the reference to `raised`, hence no release on this path.
      PyErr_SetRaisedException(raised);  // the old exception stays
    }
    return;
  }
  PyErr_Clear();
  PyErr_SetString(PyExc_TypeError, text);
}

Py_ssize_t UnpackArgs(PyObject* args, const char* name, Py_ssize_t min, Py_ssize_t max,
                      PyObject** out) {
  // Clearing all `max` slots first means that optional arguments not given, and every slot after a
  // failure, read as null.
  for (Py_ssize_t i = 0; i < max; ++i) out[i] = nullptr;
  if (!args) {
    if (min == 0 && max == 0) return 0;
    PyErr_Format(PyExc_TypeError, "%s expected %s%d arguments, got none", name,
                 min == max ? "" : "at least ", static_cast<int>(min));
    return -1;
  }
  if (!PyTuple_Check(args)) {
    // An object that is not a tuple counts as a single argument when the range allows one.
    if (min <= 1 && max >= 1) {
      out[0] = args;
      return 1;
    }
    PyErr_SetString(PyExc_SystemError, "UnpackTuple() argument list is not a tuple");
    return -1;
  }
  const Py_ssize_t n = PyTuple_GET_SIZE(args);
  if (n < min) {
    // With min 1 and max 3, no arguments give "expected at least 1 arguments, got 0"; with min and
    // max both 2, the words "at least" drop out.
    PyErr_Format(PyExc_TypeError, "%s expected %s%d arguments, got %d", name,
                 min == max ? "" : "at least ", static_cast<int>(min), static_cast<int>(n));
    return -1;
  }
  if (n > max) {
    PyErr_Format(PyExc_TypeError, "%s expected %s%d arguments, got %d", name,
                 min == max ? "" : "at most ", static_cast<int>(max), static_cast<int>(n));
    return -1;
  }
  // The references are borrowed: they stay good only as long as the tuple holds its items.
  for (Py_ssize_t i = 0; i < n; ++i) out[i] = PyTuple_GET_ITEM(args, i);
  return n;
}

namespace {

// The value of an int of one digit (below 2**30 either way, so within the
// range of every conversion below), the common case, read without a call.
inline bool SmallInt(PyObject* object, long long* value) {
  // The cast is unchecked, so callers must have passed PyLong_Check first.
  PyLongObject* number = reinterpret_cast<PyLongObject*>(object);
  if (!PyUnstable_Long_IsCompact(number)) return false;
  *value = PyUnstable_Long_CompactValue(number);
  return true;
}

}  // namespace

// The native ABI's long is 32 bits: ints and enumerations are checked against it.
int AsInt(PyObject* object, int* value) {
  // Like the other scalar conversions here, it reports failure by status alone: `*value` is left
  // unwritten and no Python error stays set. A bool passes, being a subclass of int.
  if (!PyLong_Check(object)) return ERR_TYPE;
  long long small = 0;
  if (SmallInt(object, &small)) {
    *value = static_cast<int>(small);
    return kOk;
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(object, &overflow);
  // An overflow also returns -1 but sets no Python error, so it must be tested before the -1
  // check. 2147483648 fits long long yet exceeds INT_MAX, and is refused here too.
  if (overflow || v < INT_MIN || v > INT_MAX) return ERR_OVERFLOW;
  if (v == -1 && PyErr_Occurred()) {
    PyErr_Clear();
    return ERR_TYPE;
  }
  *value = static_cast<int>(v);
  return kOk;
}

int AsUInt8(PyObject* object, unsigned char* value) {
  if (!PyLong_Check(object)) return ERR_TYPE;
  long long small = 0;
  if (SmallInt(object, &small)) {
    // Both ends are overflow, not type errors: -1 and 256 are refused, 255 passes.
    if (small < 0 || small > UCHAR_MAX) return ERR_OVERFLOW;
    *value = static_cast<unsigned char>(small);
    return kOk;
  }
  const unsigned long v = PyLong_AsUnsignedLong(object);
  // The maximum value doubles as the error mark, so only a pending error proves failure; negative
  // and oversized ints both arrive here.
  if (v == static_cast<unsigned long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    return ERR_OVERFLOW;
  }
  if (v > UCHAR_MAX) return ERR_OVERFLOW;
  *value = static_cast<unsigned char>(v);
  return kOk;
}

int AsUInt64(PyObject* object, unsigned long long* value) {
  if (!PyLong_Check(object)) return ERR_TYPE;
  long long small = 0;
  if (SmallInt(object, &small)) {
    if (small < 0) return ERR_OVERFLOW;
    *value = static_cast<unsigned long long>(small);
    return kOk;
  }
  const unsigned long long v = PyLong_AsUnsignedLongLong(object);
  // 2**64 - 1 is a legal value equal to the error mark, so without the PyErr_Occurred test it
  // would be refused.
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    return ERR_OVERFLOW;
  }
  *value = v;
  return kOk;
}

int AsBool(PyObject* object, bool* value) {
  // Strict: the ints 0 and 1 are not taken as bools.
  if (!PyBool_Check(object)) return ERR_TYPE;
  *value = object == Py_True;
  return kOk;
}

int AsDouble(PyObject* object, double* value) {
  if (PyFloat_Check(object)) {
    *value = PyFloat_AsDouble(object);
    return kOk;
  }
  if (PyLong_Check(object)) {
    long long small = 0;
    if (SmallInt(object, &small)) {
      *value = static_cast<double>(small);
      return kOk;
    }
    const double v = PyLong_AsDouble(object);
    if (v == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      return ERR_TYPE;  // too large for a double: a type error, not an overflow
    }
    *value = v;
    return kOk;
  }
  return ERR_TYPE;
}

// On kOk, a `*length` of 0 or more means a str, whose UTF-8 buffer belongs to that str; -1 means
// None, with null text, or a char * proxy's pointer of unmeasured length. Callers rely on this to
// decide what to copy.
int TextOf(PyObject* object, const char** text, Py_ssize_t* length) {
  *length = -1;
  *text = nullptr;
  if (PyUnicode_Check(object)) {
    *text = PyUnicode_AsUTF8AndSize(object, length);
    // Encoding fails for a str with lone surrogates, for instance, which then counts as a type
    // mismatch.
    if (*text) return kOk;
    PyErr_Clear();
    *length = -1;
    return ERR_TYPE;
  }
  if (object == Py_None) return kOk;
  char* pointer = nullptr;
  if (!CharPointerOf(object, &pointer)) return ERR_TYPE;
  *text = pointer;
  return kOk;
}

int AsCString(PyObject* object, char** value, bool* copied) {
  *copied = false;
  const char* text = nullptr;
  Py_ssize_t length = -1;
  const int status = TextOf(object, &text, &length);
  if (status != kOk) return status;
  // An empty str has length 0, so it is still copied, as a single terminator byte.
  if (length < 0) {  // None or a char * proxy: its own pointer
    *value = const_cast<char*>(text);
    return kOk;
  }
  // The extra byte takes the terminator that Python keeps after its UTF-8 buffer. The caller must
  // release the copy with delete[] when `*copied` is true.
  char* copy = new char[static_cast<std::size_t>(length) + 1];
  std::memcpy(copy, text, static_cast<std::size_t>(length) + 1);
  *value = copy;
  *copied = true;
  return kOk;
}

int AsFixedCString(PyObject* object, char* array, std::size_t size) {
  const char* source = nullptr;
  Py_ssize_t length = -1;
  const int status = TextOf(object, &source, &length);
  if (status != kOk) return status;
  // The count includes the terminator, and is 0 only for a null source.
  const std::size_t count = length >= 0 ? static_cast<std::size_t>(length) + 1
                            : source    ? std::strlen(source) + 1
                                        : 0;
  // The terminator has to fit: "abc" needs 4 bytes, so size 3 is refused, while size 8 takes 4
  // bytes and 4 zeros.
  if (count > size) return ERR_TYPE;
  // Skips the copy when the source is null; the fill below then zeroes the whole array.
  if (count) std::memcpy(array, source, count);
  std::memset(array + count, 0, size - count);
  return kOk;
}

PyObject* FromUInt64(unsigned long long value) {
  // Values up to INT_MAX fit a long even where it has 32 bits, so the cast loses nothing.
  if (value <= static_cast<unsigned long long>(INT_MAX)) return PyLong_FromLong(static_cast<long>(value));
  return PyLong_FromUnsignedLongLong(value);
}

PyObject* FromCString(const char* text) {
  if (!text) Py_RETURN_NONE;
  return DecodeText(text, std::strlen(text));
}

PyObject* FromCharArray(const char* array, std::size_t size) {
  // The search is bounded because a full array may have no terminator: in 4 bytes, "ab" ends at
  // length 2, while "abcd" uses all 4.
  const void* end = std::memchr(array, 0, size);
  const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - array) : size;
  return DecodeText(array, length);
}

}  // namespace vrt
