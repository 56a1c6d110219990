// The method lists of the router module's source files, and what they share.
#pragma once

#include <cstring>

#include "call.h"
#include "runtime.h"
#include "veltrane/core.h"

namespace vrt::router {

Methods RouterMethods();
Methods WiringMethods();
Methods CallbackMethods();
Methods ManagerMethods();
Methods ResultMethods();
Methods PresetMethods();
Methods SettingsRecordMethods();
Methods SettingsMethods();
Methods IntermediateReceiverMethods();

// The router and the callback objects it is given, as their arguments are named.
constexpr Param kRouter{TypeId::COrvellaRouter, "veltrane::orv::COrvellaRouter *"};
constexpr Param kConstRouter{TypeId::COrvellaRouter, "veltrane::orv::COrvellaRouter const *"};
constexpr Param kReceiver{TypeId::CCapturedResultReceiver, "veltrane::orv::CCapturedResultReceiver *"};
constexpr Param kIntermediateReceiver{TypeId::CIntermediateResultReceiver,
                                      "veltrane::orv::CIntermediateResultReceiver *"};
constexpr Param kFilter{TypeId::CCapturedResultFilter, "veltrane::orv::CCapturedResultFilter *"};
constexpr Param kCaptureListener{TypeId::CCaptureStateListener, "veltrane::orv::CCaptureStateListener *"};
constexpr Param kSourceListener{TypeId::CImageSourceStateListener, "veltrane::orv::CImageSourceStateListener *"};

// A buffer for a text that the SDK writes: `Size` zero bytes, of which the
// SDK is given `Length`.
template <int Size, int Length>
struct TextBuffer {
  static constexpr int kLength = Length;
  char text[Size] = {};
};

// Messages: the SDK gets 1023 bytes, so the last byte stays a NUL.
using MessageBuffer = TextBuffer<1024, 1023>;
// Template names: the SDK gets all 1024 bytes and may fill them, NUL or not.
using NameBuffer = TextBuffer<1024, 1024>;

// (code, the buffer's text up to its first NUL, decoded strictly as UTF-8).
template <int Size, int Length>
PyObject* StatusTuple(int code, const TextBuffer<Size, Length>& buffer) {
  const void* end = std::memchr(buffer.text, 0, Size);
  const Py_ssize_t n = end ? static_cast<const char*>(end) - buffer.text : Size;
  return Py_BuildValue("(iN)", code, PyUnicode_DecodeUTF8(buffer.text, n, nullptr));
}

// The core library's text of a code; None for no text.
inline PyObject* ErrorText(int code) { return FromCString(VC_GetErrorString(code)); }

// (code, the core library's text of the code).
inline PyObject* StatusTuple(int code) { return Py_BuildValue("(iN)", code, ErrorText(code)); }

// The storage and length of a bytes argument, handed to the SDK in place.
// Empty bytes (or no bytes) are refused with `emptyCode`; the SDK takes a
// signed 32-bit length, so 2**31 bytes or more are an OverflowError.
struct Buffer {
  const unsigned char* data = nullptr;
  int size = 0;
};
Buffer BytesArg(Call& call, int i, int emptyCode);

// Installs the module's integer constants into its dict.
void AddConstants(PyObject* dict);

}  // namespace vrt::router
