// Image sources: the adapter that a router captures from, whose four
// operations a Python subclass answers, and the listener of its errors.
#include "call.h"
#include "callback.h"
#include "core_module.h"
#include "fields.h"
#include "veltrane/image_source.h"

namespace vrt::core {

namespace {

using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CImageSourceAdapter;
using veltrane::basic_structures::CImageSourceErrorListener;

constexpr Param kAdapter{TypeId::CImageSourceAdapter, "veltrane::basic_structures::CImageSourceAdapter *"};
constexpr Param kConstAdapter{TypeId::CImageSourceAdapter,
                              "veltrane::basic_structures::CImageSourceAdapter const *"};
constexpr Param kListener{TypeId::CImageSourceErrorListener,
                          "veltrane::basic_structures::CImageSourceErrorListener *"};
constexpr Param kConstImage{TypeId::CImageData, "veltrane::basic_structures::CImageData const *"};

constexpr const char kNextImageOverloads[] =
    "Wrong number or type of arguments for overloaded function 'CImageSourceAdapter_SetNextImageToReturn'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::CImageSourceAdapter::SetNextImageToReturn(int,bool)\n"
    "    veltrane::basic_structures::CImageSourceAdapter::SetNextImageToReturn(int)\n";

// What each operation makes of its Python method's result.
bool TrueOnly(PyObject* result) { return result == Py_True; }  // exactly True

// The image that "get_image" hands over.  The SDK takes over (and frees) only
// an image that its proxy owns and that is no read-only view; anything else
// (None, no image, a view, an image handed over before) is no image, and
// stays with whoever has it.
CImageData* TakenImage(PyObject* result) {
  if (result == Py_None) return nullptr;
  Unwrapped u = UnwrapPointer(result, Type(TypeId::CImageData), 0);
  CImageData* image = nullptr;
  if (u.status == kOk && u.pointer && u.matched->own && u.matched->readOnly != WRAP_READ_ONLY) {
    u.matched->own = 0;
    image = static_cast<CImageData*>(u.pointer);
  }
  Py_XDECREF(u.holder);
  if (PyErr_Occurred()) PyErr_Clear();
  return image;
}

// One operation forwarded to the Python method of its name, the lock taken
// for it on whatever thread the SDK calls from; `convert` reads the result
// (null when there was none) before it is dropped.
template <class R>
R Forward(PyObject* self, const char* method, R (*convert)(PyObject*)) {
  GilScope lock;
  PyObject* result = CallMethodQuietly(self, method);
  const R answer = result ? convert(result) : R{};
  Py_XDECREF(result);
  return answer;
}

inline void Forward(PyObject* self, const char* method) {
  GilScope lock;
  NotifyQuietly(self, method);
}

class CImageSourceAdapter_helper : public CImageSourceAdapter {
 public:
  explicit CImageSourceAdapter_helper(PyObject* self) : self_(self) {}

  bool HasNextImageToFetch() const override { return Forward(self_, "has_next_image_to_fetch", TrueOnly); }
  void StartFetching() override { Forward(self_, "start_fetching"); }
  void StopFetching() override { Forward(self_, "stop_fetching"); }
  CImageData* GetImage() override { return Forward(self_, "get_image", TakenImage); }

  // The protected member, for any adapter.
  static void AddCopy(const CImageSourceAdapter* adapter, const CImageData* image) {
    (const_cast<CImageSourceAdapter*>(adapter)->*&CImageSourceAdapter_helper::AddImageToBuffer)(image, true);
  }

 private:
  PyObject* self_;  // borrowed: the Python object owns this adapter
};

class CImageSourceErrorListener_helper final : public CImageSourceErrorListener {
 public:
  explicit CImageSourceErrorListener_helper(PyObject* self) : self_(self) {}

  // A message that is not UTF-8 fails before the method runs; that failure
  // is cleared like any other.
  void OnErrorReceived(int errorCode, const char* errorMessage) override {
    GilScope lock;
    NotifyQuietly(self_, "on_error_received", "is", errorCode, errorMessage);
  }

 private:
  PyObject* self_;
};

PyObject* new_CImageSourceAdapter(PyObject*, PyObject* args) {
  return NewCallbackObject<CImageSourceAdapter, CImageSourceAdapter_helper>(args, "new_CImageSourceAdapter",
                                                                            TypeId::CImageSourceAdapter);
}

PyObject* new_CImageSourceErrorListener(PyObject*, PyObject* args) {
  return NewCallbackObject<CImageSourceErrorListener, CImageSourceErrorListener_helper>(
      args, "new_CImageSourceErrorListener", TypeId::CImageSourceErrorListener);
}

// The listener's class has no virtual destructor: it is deleted as the class
// that made it.
PyObject* delete_CImageSourceErrorListener(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "delete_CImageSourceErrorListener");
  auto* listener = call.disown<CImageSourceErrorListener>(kListener);
  if (!call) return nullptr;
  delete static_cast<CImageSourceErrorListener_helper*>(listener);
  return NoneResult();
}

// The image is copied into the buffer.  With BOPM_BLOCK the SDK waits there
// for room, which the router's threads make only once they have called back
// into Python: the lock is given up for the call.
PyObject* CImageSourceAdapter_AddImageToBuffer(PyObject*, PyObject* args) {
  Call call(args, "CImageSourceAdapter_AddImageToBuffer", 2);
  const auto* adapter = call.self<CImageSourceAdapter>(kConstAdapter);
  const auto* image = call.pointer<CImageData>(2, kConstImage);
  if (!call) return nullptr;
  Py_BEGIN_ALLOW_THREADS
  CImageSourceAdapter_helper::AddCopy(adapter, image);
  Py_END_ALLOW_THREADS
  return NoneResult();
}

// The SDK's own operations, never the Python methods.
template <void (*Run)(CImageSourceAdapter*)>
PyObject* RunOwn(PyObject* arg, const char* name) {
  Call call(OneArg{}, arg, name);
  auto* adapter = call.self<CImageSourceAdapter>(kAdapter);
  if (!call) return nullptr;
  Run(adapter);
  return NoneResult();
}

void OwnStartFetching(CImageSourceAdapter* a) { a->CImageSourceAdapter::StartFetching(); }
void OwnStopFetching(CImageSourceAdapter* a) { a->CImageSourceAdapter::StopFetching(); }
void ClearBuffer(CImageSourceAdapter* a) { a->ClearBuffer(); }

PyObject* CImageSourceAdapter_GetImage(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CImageSourceAdapter_GetImage");
  auto* adapter = call.self<CImageSourceAdapter>(kAdapter);
  if (!call) return nullptr;
  return WrapPointer(adapter->CImageSourceAdapter::GetImage(), TypeId::CImageData, WRAP_OWN);
}

PyObject* CImageSourceAdapter_HasImage(PyObject*, PyObject* args) {
  Call call(args, "CImageSourceAdapter_HasImage", 2);
  const auto* adapter = call.self<CImageSourceAdapter>(kConstAdapter);
  const int id = call.Int(2);
  if (!call) return nullptr;
  return ToPython(adapter->HasImage(id));
}

// Both forms: (adapter, id) keeps the image in the buffer.
PyObject* SetNextImageToReturn(PyObject*, PyObject* args) {
  Call call(args, "CImageSourceAdapter_SetNextImageToReturn", 2, 3);
  auto* adapter = call.self<CImageSourceAdapter>(kAdapter);
  const int id = call.Int(2);
  const bool keep = call.size() == 3 ? call.Bool(3) : true;
  if (!call) return nullptr;
  return ToPython(adapter->SetNextImageToReturn(id, keep));
}

const Accept kAcceptAdapter = AcceptPointer(TypeId::CImageSourceAdapter);
const Form kNextImageForms[] = {
    {SetNextImageToReturn, 2, {kAcceptAdapter, kAcceptInt}},
    {SetNextImageToReturn, 3, {kAcceptAdapter, kAcceptInt, kAcceptBool}},
};

PyObject* CImageSourceAdapter_SetErrorListener(PyObject*, PyObject* args) {
  Call call(args, "CImageSourceAdapter_SetErrorListener", 2);
  auto* adapter = call.self<CImageSourceAdapter>(kAdapter);
  auto* listener = call.pointer<CImageSourceErrorListener>(2, kListener);
  if (!call) return nullptr;
  adapter->SetErrorListener(listener);
  return NoneResult();
}

#define VT_OWN_ENTRY(Name, run) \
  {"CImageSourceAdapter_" #Name, [](PyObject*, PyObject* a) { return RunOwn<run>(a, "CImageSourceAdapter_" #Name); }, \
   METH_O, nullptr}

}  // namespace

Methods ImageSourceMethods() {
  return {
      {"new_CImageSourceErrorListener", new_CImageSourceErrorListener, METH_VARARGS, nullptr},
      {"delete_CImageSourceErrorListener", delete_CImageSourceErrorListener, METH_O, nullptr},
      VT_REGISTER_ENTRY(CImageSourceErrorListener, TypeId::CImageSourceErrorListener),

      {"new_CImageSourceAdapter", new_CImageSourceAdapter, METH_VARARGS, nullptr},
      VT_DELETE_ENTRY(CImageSourceAdapter, CImageSourceAdapter, kAdapter),
      VT_GETTER_ENTRY(CImageSourceAdapter, HasNextImageToFetch, kConstAdapter),
      {"CImageSourceAdapter_AddImageToBuffer", CImageSourceAdapter_AddImageToBuffer, METH_VARARGS, nullptr},
      VT_OWN_ENTRY(StartFetching, OwnStartFetching),
      VT_OWN_ENTRY(StopFetching, OwnStopFetching),
      {"CImageSourceAdapter_GetImage", CImageSourceAdapter_GetImage, METH_O, nullptr},
      VT_SETTER_ENTRY(CImageSourceAdapter, SetMaxImageCount, kAdapter, "int"),
      VT_GETTER_ENTRY(CImageSourceAdapter, GetMaxImageCount, kConstAdapter),
      VT_SETTER_ENTRY(CImageSourceAdapter, SetBufferOverflowProtectionMode, kAdapter,
                      "BufferOverflowProtectionMode"),
      VT_GETTER_ENTRY(CImageSourceAdapter, GetBufferOverflowProtectionMode, kConstAdapter),
      {"CImageSourceAdapter_HasImage", CImageSourceAdapter_HasImage, METH_VARARGS, nullptr},
      VT_DISPATCH_ENTRY("CImageSourceAdapter_SetNextImageToReturn", kNextImageOverloads, kNextImageForms, 3),
      VT_GETTER_ENTRY(CImageSourceAdapter, GetImageCount, kConstAdapter),
      VT_GETTER_ENTRY(CImageSourceAdapter, IsBufferEmpty, kConstAdapter),
      VT_OWN_ENTRY(ClearBuffer, ClearBuffer),
      VT_SETTER_ENTRY(CImageSourceAdapter, SetColourChannelUsageType, kAdapter, "ColourChannelUsageType"),
      VT_GETTER_ENTRY(CImageSourceAdapter, GetColourChannelUsageType, kConstAdapter),
      {"CImageSourceAdapter_SetErrorListener", CImageSourceAdapter_SetErrorListener, METH_VARARGS, nullptr},
      VT_REGISTER_ENTRY(CImageSourceAdapter, TypeId::CImageSourceAdapter),
  };
}

}  // namespace vrt::core
