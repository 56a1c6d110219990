// The callback classes of continuous capturing: captured-result receivers
// and filters, capture-state and image-source-state listeners.  Each slot
// calls the Python method of its row inside a callback scope; the module
// functions run the SDK's own operations.
#include <type_traits>

#include "call.h"
#include "callback.h"
#include "callback_scope.h"
#include "fields.h"
#include "router_module.h"
#include "veltrane/router.h"

namespace vrt::router {

namespace {

using veltrane::basic_structures::COriginalImageResultItem;
using veltrane::orv::CCapturedResult;
using veltrane::orv::CCapturedResultFilter;
using veltrane::orv::CCapturedResultReceiver;
using veltrane::orv::CCaptureStateListener;
using veltrane::orv::CImageSourceStateListener;
using veltrane::vfdl::CProcessedDocumentResult;
using veltrane::vqln::CRecognizedTextLinesResult;
using veltrane::vsnt::CParsedResult;
using veltrane::vtsl::CDecodedBarcodesResult;

constexpr Param kConstReceiver{TypeId::CCapturedResultReceiver, "veltrane::orv::CCapturedResultReceiver const *"};
constexpr Param kConstFilter{TypeId::CCapturedResultFilter, "veltrane::orv::CCapturedResultFilter const *"};

// The argument of each result slot, as its module function names it.
constexpr Param kResultArg{TypeId::CCapturedResult, "veltrane::orv::CCapturedResult *"};
constexpr Param kOriginalImageArg{TypeId::COriginalImageResultItem,
                                  "veltrane::basic_structures::COriginalImageResultItem *"};
constexpr Param kBarcodesArg{TypeId::CDecodedBarcodesResult, "veltrane::vtsl::CDecodedBarcodesResult *"};
constexpr Param kTextLinesArg{TypeId::CRecognizedTextLinesResult, "veltrane::vqln::CRecognizedTextLinesResult *"};
constexpr Param kDocumentArg{TypeId::CProcessedDocumentResult, "veltrane::vfdl::CProcessedDocumentResult *"};
constexpr Param kParsedArg{TypeId::CParsedResult, "veltrane::vsnt::CParsedResult *"};

// A result slot's row: the Python method, the type the argument is handed
// over as (owned, after Retain), and whether the SDK's own operation runs,
// inside the scope, when the Python object has no such method.
struct ResultSlot {
  const char* method;
  TypeId type;
  bool ownWhenMissing;
};

constexpr ResultSlot kCapturedResultSlot{"on_captured_result_received", TypeId::CCapturedResult, true};
constexpr ResultSlot kOriginalImageSlot{"on_original_image_result_received", TypeId::COriginalImageResultItem,
                                        false};
constexpr ResultSlot kBarcodesSlot{"on_decoded_barcodes_received", TypeId::CDecodedBarcodesResult, false};
constexpr ResultSlot kTextLinesSlot{"on_recognized_text_lines_received", TypeId::CRecognizedTextLinesResult,
                                    false};
constexpr ResultSlot kDocumentSlot{"on_processed_document_result_received", TypeId::CProcessedDocumentResult,
                                   false};
constexpr ResultSlot kParsedSlot{"on_parsed_results_received", TypeId::CParsedResult, false};

// Results of the kinds the stand-in has no engine for carry no reference
// count of their own.
template <class T, class = void>
struct HasRetain : std::false_type {};
template <class T>
struct HasRetain<T, std::void_t<decltype(std::declval<T*>()->Retain())>> : std::true_type {};

template <class T>
void RetainArgument(T* object) {
  if constexpr (HasRetain<T>::value) {
    if (object) object->Retain();
  }
}

// One result slot: the Python method of the row with the argument handed
// over, or, without a Python object, the SDK's own operation `own`.
template <class Arg, class Own>
void ForwardResult(PyObject* self, const ResultSlot& slot, Arg* arg, Own own) {
  if (!self) return own();
  CallbackDepthGuard scope;
  if (!PyObject_HasAttrString(self, slot.method)) {
    if (slot.ownWhenMissing) own();
    PyErr_Clear();
    return;
  }
  PyObject* proxy = WrapPointer(arg, slot.type, WRAP_OWN);
  if (!proxy) {  // the method is not called
    PyErr_Clear();
    return;
  }
  RetainArgument(arg);
  PyObject* result = PyObject_CallMethod(self, slot.method, "O", proxy);
  if (!result) PyErr_Clear();
  Py_XDECREF(result);
  Py_DECREF(proxy);  // gives the reference back unless Python kept the object
}

// The five sub-result slots that receivers and filters share.
#define VT_RESULT_SLOT(Method, Arg, row) \
  void Method(Arg* a) override { ForwardResult(self_, row, a, [&] { Base::Method(a); }); }

template <class Base>
class SubResultSlots : public Base {
 public:
  explicit SubResultSlots(PyObject* self) : self_(self) {}

  VT_RESULT_SLOT(OnOriginalImageResultReceived, COriginalImageResultItem, kOriginalImageSlot)
  VT_RESULT_SLOT(OnDecodedBarcodesReceived, CDecodedBarcodesResult, kBarcodesSlot)
  VT_RESULT_SLOT(OnRecognizedTextLinesReceived, CRecognizedTextLinesResult, kTextLinesSlot)
  VT_RESULT_SLOT(OnProcessedDocumentResultReceived, CProcessedDocumentResult, kDocumentSlot)
  VT_RESULT_SLOT(OnParsedResultsReceived, CParsedResult, kParsedSlot)

 protected:
  PyObject* self_;  // borrowed: the Python object owns this callback object
};

class CCapturedResultReceiver_helper : public SubResultSlots<CCapturedResultReceiver> {
 public:
  using Base = CCapturedResultReceiver;
  using SubResultSlots::SubResultSlots;
  VT_RESULT_SLOT(OnCapturedResultReceived, CCapturedResult, kCapturedResultSlot)
};

using CCapturedResultFilter_helper = SubResultSlots<CCapturedResultFilter>;

#undef VT_RESULT_SLOT

// A state slot: the Python method with the state as an int.
void ForwardState(PyObject* self, const char* method, int state) {
  if (!self) return;
  CallbackDepthGuard scope;
  NotifyQuietly(self, method, "i", state);
}

class CCaptureStateListener_helper : public CCaptureStateListener {
 public:
  explicit CCaptureStateListener_helper(PyObject* self) : self_(self) {}
  void OnCaptureStateChanged(CaptureState state) override { ForwardState(self_, "on_capture_state_changed", state); }

 private:
  PyObject* self_;
};

class CImageSourceStateListener_helper : public CImageSourceStateListener {
 public:
  explicit CImageSourceStateListener_helper(PyObject* self) : self_(self) {}
  void OnImageSourceStateReceived(ImageSourceState state) override {
    ForwardState(self_, "on_image_source_state_received", state);
  }

 private:
  PyObject* self_;
};

// ---------------------------------------------------------------------------
// Module functions.

// The SDK's own operation of a result slot, called directly (not through
// the virtual table), with the object of the argument's type or None.
template <class T, class Arg, class Run>
PyObject* RunOwnSlot(PyObject* args, const char* name, const Param& self, const Param& argument, Run run) {
  Call call(args, name, 2);
  T* object = call.self<T>(self);
  Arg* arg = call.pointer<Arg>(2, argument);
  if (!call) return nullptr;
  run(object, arg);
  return NoneResult();
}

template <class T>
PyObject* ClearStatus(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  T* filter = call.self<T>(self);
  if (!call) return nullptr;
  filter->T::ClearStatus();
  return NoneResult();
}

#define VT_NEW_CALLBACK_ENTRY(Class, Helper)                                                                \
  {"new_" #Class,                                                                                           \
   [](PyObject*, PyObject* a) { return NewCallbackObject<Class, Helper>(a, "new_" #Class, TypeId::Class); }, \
   METH_VARARGS, nullptr}

#define VT_OWN_SLOT_ENTRY(Class, Method, Arg, self, argument)                                              \
  {#Class "_" #Method,                                                                                      \
   [](PyObject*, PyObject* a) {                                                                             \
     return RunOwnSlot<Class, Arg>(a, #Class "_" #Method, self, argument,                                   \
                                   [](Class* object, Arg* x) { object->Class::Method(x); });               \
   },                                                                                                       \
   METH_VARARGS, nullptr}

#define VT_SUB_RESULT_ENTRIES(Class, self)                                                                  \
  VT_OWN_SLOT_ENTRY(Class, OnOriginalImageResultReceived, COriginalImageResultItem, self, kOriginalImageArg), \
      VT_OWN_SLOT_ENTRY(Class, OnDecodedBarcodesReceived, CDecodedBarcodesResult, self, kBarcodesArg),      \
      VT_OWN_SLOT_ENTRY(Class, OnRecognizedTextLinesReceived, CRecognizedTextLinesResult, self, kTextLinesArg), \
      VT_OWN_SLOT_ENTRY(Class, OnProcessedDocumentResultReceived, CProcessedDocumentResult, self, kDocumentArg), \
      VT_OWN_SLOT_ENTRY(Class, OnParsedResultsReceived, CParsedResult, self, kParsedArg)

}  // namespace

Methods CallbackMethods() {
  return {
      VT_NEW_CALLBACK_ENTRY(CCapturedResultReceiver, CCapturedResultReceiver_helper),
      VT_DELETE_ENTRY(CCapturedResultReceiver, CCapturedResultReceiver, kReceiver),
      VT_GETTER_ENTRY(CCapturedResultReceiver, GetObservedResultItemTypes, kReceiver),
      VT_GETTER_ENTRY(CCapturedResultReceiver, GetName, kConstReceiver),
      VT_SETTER_ENTRY(CCapturedResultReceiver, SetName, kReceiver, "char const *"),
      VT_OWN_SLOT_ENTRY(CCapturedResultReceiver, OnCapturedResultReceived, CCapturedResult, kReceiver, kResultArg),
      VT_SUB_RESULT_ENTRIES(CCapturedResultReceiver, kReceiver),
      VT_REGISTER_ENTRY(CCapturedResultReceiver, TypeId::CCapturedResultReceiver),

      VT_NEW_CALLBACK_ENTRY(CCapturedResultFilter, CCapturedResultFilter_helper),
      VT_DELETE_ENTRY(CCapturedResultFilter, CCapturedResultFilter, kFilter),
      VT_SUB_RESULT_ENTRIES(CCapturedResultFilter, kFilter),
      VT_GETTER_ENTRY(CCapturedResultFilter, GetFilteredResultItemTypes, kFilter),
      {"CCapturedResultFilter_ClearStatus",
       [](PyObject*, PyObject* a) {
         return ClearStatus<CCapturedResultFilter>(a, "CCapturedResultFilter_ClearStatus", kFilter);
       },
       METH_O, nullptr},
      VT_GETTER_ENTRY(CCapturedResultFilter, GetName, kConstFilter),
      VT_SETTER_ENTRY(CCapturedResultFilter, SetName, kFilter, "char const *"),
      VT_REGISTER_ENTRY(CCapturedResultFilter, TypeId::CCapturedResultFilter),

      VT_NEW_CALLBACK_ENTRY(CCaptureStateListener, CCaptureStateListener_helper),
      VT_DELETE_ENTRY(CCaptureStateListener, CCaptureStateListener, kCaptureListener),
      // Through the virtual table: a callback object calls its Python method.
      VT_SETTER_ENTRY(CCaptureStateListener, OnCaptureStateChanged, kCaptureListener, "CaptureState"),
      VT_REGISTER_ENTRY(CCaptureStateListener, TypeId::CCaptureStateListener),

      VT_NEW_CALLBACK_ENTRY(CImageSourceStateListener, CImageSourceStateListener_helper),
      VT_DELETE_ENTRY(CImageSourceStateListener, CImageSourceStateListener, kSourceListener),
      VT_SETTER_ENTRY(CImageSourceStateListener, OnImageSourceStateReceived, kSourceListener, "ImageSourceState"),
      VT_REGISTER_ENTRY(CImageSourceStateListener, TypeId::CImageSourceStateListener),
  };
}

}  // namespace vrt::router
