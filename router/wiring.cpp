// The router's wiring: its input, the receivers, filters and listeners it
// calls back, its managers, its templates, and the SDK's static router
// functions.  The router keeps what it is given by pointer; no function
// here takes a Python reference, and none gives the lock up.
#include "call.h"
#include "fields.h"
#include "router_module.h"
#include "veltrane/router.h"

namespace vrt::router {

namespace {

using veltrane::basic_structures::CImageSourceAdapter;
using veltrane::orv::CCapturedResultFilter;
using veltrane::orv::CCapturedResultReceiver;
using veltrane::orv::CCaptureStateListener;
using veltrane::orv::CImageSourceStateListener;
using veltrane::orv::COrvellaRouter;

// Kept here because only SetInput takes an adapter; the Params of the receivers, filters and
// listeners are in router/router_module.h.
constexpr Param kAdapter{TypeId::CImageSourceAdapter, "veltrane::basic_structures::CImageSourceAdapter *"};

// SetInput and the Add/Remove pairs: (router, object or None) -> (code, text).
template <class T, int (COrvellaRouter::*Register)(T*)>
PyObject* RegisterObject(PyObject* args, const char* name, const Param& object) {
  // The SDK method is a template argument, so every registration shares this body and differs only
  // in type, name and Param.
  Call call(args, name, 2);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  // None arrives as null and is passed on as it is; what that means is left to the SDK method.
  T* pointer = call.pointer<T>(2, object);
  if (!call) return nullptr;
  // A refusal by the SDK is not raised but returned as its code and text. As the router keeps the
  // bare pointer, the Python side must keep the object alive for as long as it is registered.
  return StatusTuple((router->*Register)(pointer));
}

// The input and the managers: views, owned by the router.
template <class T, T* (COrvellaRouter::*Get)(), TypeId type>
PyObject* RouterView(PyObject* arg, const char* name) {
  Call call(OneArg{}, arg, name);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  if (!call) return nullptr;
  // The flag 0 leaves ownership with the router, so the Python object does not delete what it
  // points to. The view must not be used after the router is deleted.
  return WrapPointer((router->*Get)(), type, 0);
}

PyObject* COrvellaRouter_GetParameterTemplateName(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_GetParameterTemplateName", 2);
  // The const Param matches the const method called below, so an error names the argument as that
  // prototype does.
  const COrvellaRouter* router = call.self<COrvellaRouter>(kConstRouter);
  const int index = call.Int(2);
  if (!call) return nullptr;
  // The SDK may fill all 1024 bytes and leave no NUL. StatusTuple therefore searches within the
  // array only: "Default" gives a length of 7, and a full buffer gives 1024.
  NameBuffer buffer;
  // The index goes to the SDK as given, and a refused one shows in the code.
  const int code = router->GetParameterTemplateName(index, buffer.text, NameBuffer::kLength);
  // The decoding is strict: a name that is not UTF-8 raises an error and the code is lost with it,
  // unlike the message of StartCapturing.
  return StatusTuple(code, buffer);
}

PyObject* COrvellaRouter_SwitchCapturingTemplate(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_SwitchCapturingTemplate", 2);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  const char* name = call.CString(2);
  if (!call) return nullptr;
  NameBuffer buffer;
  // `name` is the input and the buffer the output; what the SDK writes there is returned beside
  // the code.
  const int code = router->SwitchCapturingTemplate(name, buffer.text, NameBuffer::kLength);
  return StatusTuple(code, buffer);
}

// Only a text that the SDK allocated reaches its FreeString: a char * proxy
// or None (null).  A str is the module's own copy, never the SDK's: it is
// refused (and its copy freed with the call).
PyObject* COrvellaRouter_FreeString(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "COrvellaRouter_FreeString");
  // The refusal has to come before the SDK call below, as freeing the module's copy there would
  // hand the SDK memory it did not allocate. `arg` can be tested directly because METH_O passes
  // the object itself.
  if (PyUnicode_Check(arg)) call.fail(ERR_TYPE, 1, "char *");
  // CString returns a const pointer while FreeString takes a plain one, hence the cast.
  char* text = const_cast<char*>(call.CString(1, "char *"));
  if (!call) return nullptr;
  // After this the proxy still holds the old address, so it must not be read or freed again. The
  // str from COrvellaRouter_OutputSettings never needs this call, as its SDK text is freed there.
  COrvellaRouter::FreeString(text);
  return NoneResult();
}

// (name, bytes, count): the bytes in place, for the call only.
template <int (*Append)(const char*, const unsigned char*, int, int)>
PyObject* AppendBuffer(PyObject* args, const char* name) {
  // Append is a plain function pointer, since these SDK functions are static. No router is passed,
  // so the arguments count from the model name as 1.
  Call call(args, name, 3);
  const char* model = call.CString(1);
  // Empty bytes are refused here as ERR_TYPE, so the SDK function is not called with a null
  // pointer or a length of 0.
  const Buffer buffer = BytesArg(call, 2, ERR_TYPE);
  const int instances = call.Int(3);
  if (!call) return nullptr;
  return StatusTuple(Append(model, buffer.data, buffer.size, instances));
}

PyObject* COrvellaRouter_SetGlobalIntraOpNumThreads(PyObject*, PyObject* args) {
  // One argument, but still in a tuple, because the entry uses METH_VARARGS; the count of 1 is
  // therefore checked by Call.
  Call call(args, "COrvellaRouter_SetGlobalIntraOpNumThreads", 1);
  const int threads = call.Int(1);
  if (!call) return nullptr;
  // The SDK function is static and its result is not used, so the caller gets None and no status
  // tuple.
  COrvellaRouter::SetGlobalIntraOpNumThreads(threads);
  return NoneResult();
}

// `param` must be a constant at namespace scope, because the lambda captures nothing. A method
// whose parameter is not T* fails to compile, but the type id inside `param` is not compared with
// T by the compiler, so keep the two in step.
#define VT_REGISTRATION_ENTRY(Method, T, param)                                                                  \
  {"COrvellaRouter_" #Method,                                                                                   \
   [](PyObject*, PyObject* a) {                                                                                 \
     return RegisterObject<T, &COrvellaRouter::Method>(a, "COrvellaRouter_" #Method, param);                    \
   },                                                                                                           \
   METH_VARARGS, nullptr}

// T is used twice, as the C++ class and as the enumerator TypeId::T. It must therefore be an
// unqualified name that exists in both places.
#define VT_ROUTER_VIEW_ENTRY(Method, T)                                                                          \
  {"COrvellaRouter_" #Method,                                                                                   \
   [](PyObject*, PyObject* a) {                                                                                 \
     return RouterView<T, &COrvellaRouter::Method, TypeId::T>(a, "COrvellaRouter_" #Method);                    \
   },                                                                                                           \
   METH_O, nullptr}

// The method name gives both the Python name and the function: AppendModelBuffer becomes
// COrvellaRouter_AppendModelBuffer.
#define VT_APPEND_ENTRY(Method) \
  {"COrvellaRouter_" #Method, \
   [](PyObject*, PyObject* a) { return AppendBuffer<&COrvellaRouter::Method>(a, "COrvellaRouter_" #Method); }, \
   METH_VARARGS, nullptr}

}  // namespace

// The two using declarations let the view entries name the managers without a namespace, which the
// macro needs to form TypeId::T.
Methods WiringMethods() {
  using veltrane::orv::CBufferedItemsManager;
  using veltrane::orv::CIntermediateResultManager;
  // An Add entry and its Remove entry take the same class and Param, so an object accepted by one
  // is accepted by the other.
  return {
      VT_REGISTRATION_ENTRY(SetInput, CImageSourceAdapter, kAdapter),
      VT_ROUTER_VIEW_ENTRY(GetInput, CImageSourceAdapter),
      VT_REGISTRATION_ENTRY(AddImageSourceStateListener, CImageSourceStateListener, kSourceListener),
      VT_REGISTRATION_ENTRY(RemoveImageSourceStateListener, CImageSourceStateListener, kSourceListener),
      VT_REGISTRATION_ENTRY(AddResultReceiver, CCapturedResultReceiver, kReceiver),
      VT_REGISTRATION_ENTRY(RemoveResultReceiver, CCapturedResultReceiver, kReceiver),
      VT_REGISTRATION_ENTRY(AddResultFilter, CCapturedResultFilter, kFilter),
      VT_REGISTRATION_ENTRY(RemoveResultFilter, CCapturedResultFilter, kFilter),
      VT_REGISTRATION_ENTRY(AddCaptureStateListener, CCaptureStateListener, kCaptureListener),
      VT_REGISTRATION_ENTRY(RemoveCaptureStateListener, CCaptureStateListener, kCaptureListener),
      VT_ROUTER_VIEW_ENTRY(GetIntermediateResultManager, CIntermediateResultManager),
      VT_ROUTER_VIEW_ENTRY(GetBufferedItemsManager, CBufferedItemsManager),
      VT_GETTER_ENTRY(COrvellaRouter, GetParameterTemplateCount, kConstRouter),
      {"COrvellaRouter_GetParameterTemplateName", COrvellaRouter_GetParameterTemplateName, METH_VARARGS, nullptr},
      {"COrvellaRouter_SwitchCapturingTemplate", COrvellaRouter_SwitchCapturingTemplate, METH_VARARGS, nullptr},
      {"COrvellaRouter_FreeString", COrvellaRouter_FreeString, METH_O, nullptr},
      VT_APPEND_ENTRY(AppendModelBuffer),
      VT_APPEND_ENTRY(AppendDLModelBuffer),
      {"COrvellaRouter_ClearDLModelBuffers",
       [](PyObject*, PyObject*) {
         // With METH_NOARGS there is nothing to convert, so no Call is made. The buffers are
         // cleared through a static function, independent of any one router object.
         COrvellaRouter::ClearDLModelBuffers();
         return NoneResult();
       },
       METH_NOARGS, nullptr},
      {"COrvellaRouter_SetGlobalIntraOpNumThreads", COrvellaRouter_SetGlobalIntraOpNumThreads, METH_VARARGS,
       nullptr},
  };
}

}  // namespace vrt::router
