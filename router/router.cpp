// The capture router: capturing one image in six forms, multi-page
// capturing, and the control of continuous capturing.  The capturing calls
// give the interpreter lock up while the SDK works.
#include <climits>

#include "call.h"
#include "callback_scope.h"
#include "router_module.h"
#include "veltrane/router.h"

namespace vrt::router {

namespace {

using veltrane::basic_structures::CImageData;
using veltrane::orv::CCapturedResult;
using veltrane::orv::CCapturedResultArray;
using veltrane::orv::COrvellaRouter;

// Only CaptureImage reads this Param. Its type id is what the argument is matched against, and its
// text names the C++ type.
constexpr Param kConstImage{TypeId::CImageData, "veltrane::basic_structures::CImageData const *"};
// BytesArg names the argument with this text for both of its refusals, empty and too long,
// whichever function called it.
constexpr const char kBytesText[] = "unsigned char const *";

// Handed to Dispatch for calls that fit no form. The prototypes mirror the rows of kCaptureForms,
// so a form added there needs its line here too.
constexpr const char kCaptureOverloads[] =
    "Wrong number or type of arguments for overloaded function 'COrvellaRouter_Capture'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::orv::COrvellaRouter::Capture(char const *,char const *)\n"
    "    veltrane::orv::COrvellaRouter::Capture(char const *)\n"
    "    veltrane::orv::COrvellaRouter::Capture(unsigned char const *,char const *)\n"
    "    veltrane::orv::COrvellaRouter::Capture(unsigned char const *)\n"
    "    veltrane::orv::COrvellaRouter::Capture(veltrane::basic_structures::CImageData const *,char const *)\n"
    "    veltrane::orv::COrvellaRouter::Capture(veltrane::basic_structures::CImageData const *)\n";

constexpr const char kStartOverloads[] =
    "Wrong number or type of arguments for overloaded function 'COrvellaRouter_StartCapturing'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::orv::COrvellaRouter::StartCapturing(char const *,bool)\n";

constexpr const char kStopOverloads[] =
    "Wrong number or type of arguments for overloaded function 'COrvellaRouter_StopCapturing'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::orv::COrvellaRouter::StopCapturing(bool,bool)\n";

// WRAP_OWN hands the captured result to its Python object, unlike the views in router/wiring.cpp,
// which are wrapped with 0 and stay the router's.
PyObject* WrapResult(CCapturedResult* result) { return WrapPointer(result, TypeId::CCapturedResult, WRAP_OWN); }

PyObject* WrapArray(CCapturedResultArray* array) {
  return WrapPointer(array, TypeId::CCapturedResultArray, WRAP_OWN);
}

// The template name of a capture form: argument `i` when given, else "".
const char* TemplateArg(Call& call, int i, int number) { return call.size() >= i ? call.CString(i, "char const *", number) : ""; }

// The arguments are read one after another without a test in between. A failure stays in `call`,
// and the single check before the capture covers them all, so no pointer is used before it.
PyObject* CaptureImage(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_Capture", 2, 3);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  const CImageData* image = call.pointer<CImageData>(2, kConstImage);
  // With two arguments this is "", with three it is the caller's template name, so one function
  // serves both the short and the long form.
  const char* name = TemplateArg(call, 3, 3);
  if (!call) return nullptr;
  // The lambda touches only native values converted beforehand, because no Python object may be
  // used while the lock is given up. WrapResult runs after WithoutLock has returned, when the lock
  // is held again.
  return WrapResult(WithoutLock(false, [&] { return router->Capture(image, name); }));
}

PyObject* CaptureFile(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_Capture", 2, 3);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  // The text may be a copy that `call` frees at its end, so `call` has to live until the SDK has
  // returned.
  const char* path = call.CString(2);
  const char* name = TemplateArg(call, 3, 3);
  if (!call) return nullptr;
  return WrapResult(WithoutLock(false, [&] { return router->Capture(path, name); }));
}

// The bytes give the buffer and its length: the template name is argument 4.
PyObject* CaptureBytes(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_Capture", 2, 3);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  // Empty bytes are refused with code 0 here, while COrvellaRouter_CaptureMultiPagesFromMemory
  // passes ERR_TYPE for the same case.
  const Buffer buffer = BytesArg(call, 2, 0);
  const char* name = TemplateArg(call, 3, 4);
  if (!call) return nullptr;
  // The SDK reads the bytes object's own storage while the lock is given up. This needs no copy,
  // since the argument tuple holds the object until the function returns and bytes are immutable.
  return WrapResult(WithoutLock(false, [&] { return router->Capture(buffer.data, buffer.size, name); }));
}

// These two must stay above the form tables: objects of one source file are initialised in the
// order of their definitions, and the tables read them.
const Accept kAcceptRouter = AcceptPointer(TypeId::COrvellaRouter);
const Accept kAcceptImage = AcceptPointer(TypeId::CImageData);

// A row holds an implementation, its argument count with the router included, and one test per
// argument. A router, an image and a template name make count 3 and fit the fourth row. Each
// implementation appears twice, and TemplateArg tells the two uses apart by the call's size.
const Form kCaptureForms[] = {
    {CaptureImage, 2, {kAcceptRouter, kAcceptImage}},
    {CaptureFile, 2, {kAcceptRouter, kAcceptCString}},
    {CaptureBytes, 2, {kAcceptRouter, kAcceptBytes}},
    {CaptureImage, 3, {kAcceptRouter, kAcceptImage, kAcceptCString}},
    {CaptureFile, 3, {kAcceptRouter, kAcceptCString, kAcceptCString}},
    {CaptureBytes, 3, {kAcceptRouter, kAcceptBytes, kAcceptCString}},
};

// Four arguments pass the count check and fit no form.
PyObject* COrvellaRouter_Capture(PyObject* self, PyObject* args) {
  return Dispatch(self, args, "COrvellaRouter_Capture", kCaptureOverloads, kCaptureForms, 4);
}

PyObject* COrvellaRouter_CaptureMultiPages(PyObject*, PyObject* args) {
  // Exactly three arguments: the template name has no default here, so a caller without one passes
  // an empty str itself.
  Call call(args, "COrvellaRouter_CaptureMultiPages", 3);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  const char* path = call.CString(2);
  const char* name = call.CString(3);
  if (!call) return nullptr;
  return WrapArray(WithoutLock(false, [&] { return router->CaptureMultiPages(path, name); }));
}

PyObject* COrvellaRouter_CaptureMultiPagesFromMemory(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_CaptureMultiPagesFromMemory", 3);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  // ERR_TYPE is the code for empty or non-bytes input. The length needs no check of its own, as
  // BytesArg has already kept it within int.
  const Buffer buffer = BytesArg(call, 2, ERR_TYPE);
  const char* name = call.CString(3);
  if (!call) return nullptr;
  // The pointer and length select the in-memory overload of CaptureMultiPages;
  // COrvellaRouter_CaptureMultiPages calls the one that takes a path.
  return WrapArray(WithoutLock(false, [&] { return router->CaptureMultiPages(buffer.data, buffer.size, name); }));
}

PyObject* StartCapturing(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_StartCapturing", 3);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  const char* name = call.CString(2);
  const bool wait = call.Bool(3);
  if (!call) return nullptr;
  // The buffer starts as zeros, so it holds an empty text if the SDK writes nothing.
  MessageBuffer message;
  // The SDK is told 1023 bytes, which leaves the last NUL alone, whereas the conversion below is
  // given the whole array of 1024. A failed start is not raised: the caller finds it in the
  // returned code.
  const int code = WithoutLock(false, [&] {
    return router->StartCapturing(name, wait, message.text, MessageBuffer::kLength);
  });
  // A message that is not UTF-8 keeps its bytes rather than losing the code.
  return Py_BuildValue("(iN)", code, FromCharArray(message.text, sizeof message.text));
}

// There is a single form, yet it goes through a table so that a call of the wrong types is
// answered with kStartOverloads.
const Form kStartForms[] = {{StartCapturing, 3, {kAcceptRouter, kAcceptCString, kAcceptBool}}};

PyObject* StopCapturing(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_StopCapturing", 3);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  const bool waitForTasks = call.Bool(2);
  const bool waitForThreads = call.Bool(3);
  if (!call) return nullptr;
  // waitForThreads goes both to WithoutLock and to the SDK. Waiting for capturing threads with the
  // lock held could hang, since their callbacks need that lock before the threads can end.
  WithoutLock(waitForThreads, [&] { router->StopCapturing(waitForTasks, waitForThreads); });
  return NoneResult();
}

const Form kStopForms[] = {{StopCapturing, 3, {kAcceptRouter, kAcceptBool, kAcceptBool}}};

PyObject* COrvellaRouter_PauseCapturing(PyObject*, PyObject* arg) {
  // This function is registered with METH_O, so `arg` is the router object itself and not a tuple.
  // OneArg selects the Call constructor for that.
  Call call(OneArg{}, arg, "COrvellaRouter_PauseCapturing");
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  if (!call) return nullptr;
  WithoutLock(true, [&] { router->PauseCapturing(); });
  return NoneResult();
}

// Unlike PauseCapturing this keeps the lock, so the SDK call must not come to wait for a Python
// callback on another thread.
PyObject* COrvellaRouter_ResumeCapturing(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "COrvellaRouter_ResumeCapturing");
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  if (!call) return nullptr;
  router->ResumeCapturing();  // with the lock held
  return NoneResult();
}

// The router's destructor ends its capturing threads, whose callbacks need
// the lock: it runs with the lock given up.
PyObject* delete_COrvellaRouter(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "delete_COrvellaRouter");
  // disown is used in place of self because this function ends the router's life: the Python
  // object must not delete it a second time.
  COrvellaRouter* router = call.disown<COrvellaRouter>(kRouter);
  if (!call) return nullptr;
  // Deleting null would do nothing in C++; the test spares giving the lock up for it.
  if (router) WithoutLock(true, [&] { delete router; });
  return NoneResult();
}

}  // namespace

// When the call has already failed, the buffer comes back as null and 0 and the earlier error
// stands. The same empty buffer follows a refusal, so callers must test `call` before they use it.
Buffer BytesArg(Call& call, int i, int emptyCode) {
  Buffer buffer;
  if (!call) return buffer;
  PyObject* bytes = call.arg(i);
  // The order matters: PyBytes_GET_SIZE does not check its argument, so it may run only once the
  // object is known to be bytes.
  if (!bytes || !PyBytes_Check(bytes) || PyBytes_GET_SIZE(bytes) == 0) {
    call.fail(emptyCode, i, kBytesText);
  } else if (PyBytes_GET_SIZE(bytes) > INT_MAX) {
    // INT_MAX itself still passes: 2147483647 bytes are accepted and 2147483648 are refused, so
    // the cast to int below cannot change the length.
    call.fail(ERR_OVERFLOW, i, kBytesText);
  } else {
    // This points into the bytes object and takes no reference. The buffer is valid only as long
    // as that object lives, which the argument tuple ensures during a call.
    buffer.data = reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(bytes));
    buffer.size = static_cast<int>(PyBytes_GET_SIZE(bytes));
  }
  return buffer;
}

Methods RouterMethods() {
  // The flag must agree with how each function builds its Call: METH_VARARGS delivers a tuple,
  // METH_O the bare object that OneArg expects. StartCapturing and StopCapturing get their
  // dispatching from the macro with 3 as both limits, while Capture has its own function because
  // its limit of 4 exceeds its longest form.
  return {
      {"new_COrvellaRouter", [](PyObject*, PyObject*) { return ConstructObject<COrvellaRouter>(TypeId::COrvellaRouter); },
       METH_NOARGS, nullptr},
      {"delete_COrvellaRouter", delete_COrvellaRouter, METH_O, nullptr},
      {"COrvellaRouter_Capture", COrvellaRouter_Capture, METH_VARARGS, nullptr},
      {"COrvellaRouter_CaptureMultiPages", COrvellaRouter_CaptureMultiPages, METH_VARARGS, nullptr},
      {"COrvellaRouter_CaptureMultiPagesFromMemory", COrvellaRouter_CaptureMultiPagesFromMemory, METH_VARARGS,
       nullptr},
      VT_DISPATCH_ENTRY("COrvellaRouter_StartCapturing", kStartOverloads, kStartForms, 3, 3),
      VT_DISPATCH_ENTRY("COrvellaRouter_StopCapturing", kStopOverloads, kStopForms, 3, 3),
      {"COrvellaRouter_PauseCapturing", COrvellaRouter_PauseCapturing, METH_O, nullptr},
      {"COrvellaRouter_ResumeCapturing", COrvellaRouter_ResumeCapturing, METH_O, nullptr},
      VT_REGISTER_ENTRY(COrvellaRouter, TypeId::COrvellaRouter),
  };
}

}  // namespace vrt::router
