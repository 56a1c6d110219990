// The router's settings: loading settings texts and files, writing them
// out, the simplified settings of a template and resetting the templates.
// Every function returns the SDK's status as a tuple and keeps the lock.
#include <cstring>

#include "call.h"
#include "lists.h"
#include "router_module.h"
#include "veltrane/core.h"
#include "veltrane/router.h"

namespace vrt::router {

namespace {

using veltrane::basic_structures::CQuadrilateral;
using veltrane::orv::COrvellaRouter;

constexpr Param kConstSettings{TypeId::SimplifiedOrvellaSettings, "SimplifiedOrvellaSettings const *"};

constexpr char kInitSettings[] = "COrvellaRouter_InitSettings";
constexpr char kInitSettingsFromFile[] = "COrvellaRouter_InitSettingsFromFile";

constexpr const char kInitOverloads[] =
    "Wrong number or type of arguments for overloaded function 'COrvellaRouter_InitSettings'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::orv::COrvellaRouter::InitSettings(char const *)\n";
constexpr const char kInitFromFileOverloads[] =
    "Wrong number or type of arguments for overloaded function 'COrvellaRouter_InitSettingsFromFile'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::orv::COrvellaRouter::InitSettingsFromFile(char const *)\n";
constexpr const char kOutputOverloads[] =
    "Wrong number or type of arguments for overloaded function 'COrvellaRouter_OutputSettings'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::orv::COrvellaRouter::OutputSettings(char const *, bool)\n";
constexpr const char kUpdateOverloads[] =
    "Wrong number or type of arguments for overloaded function 'COrvellaRouter_UpdateSettings'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::orv::COrvellaRouter::UpdateSettings(char const *,SimplifiedOrvellaSettings const *)\n";

// InitSettings and InitSettingsFromFile: a text (the settings or a path)
// and the message buffer.
template <int (COrvellaRouter::*Load)(const char*, char*, int), const char* Name>
PyObject* LoadSettings(PyObject*, PyObject* args) {
  Call call(args, Name, 2);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  const char* text = call.CString(2);
  if (!call) return nullptr;
  MessageBuffer buffer;
  const int code = (router->*Load)(text, buffer.text, MessageBuffer::kLength);
  return StatusTuple(code, buffer);
}

// The settings text comes back allocated by the SDK and is freed at once;
// the str is a copy.
PyObject* OutputSettings(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_OutputSettings", 3);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  const char* name = call.CString(2);
  const bool flag = call.Bool(3);
  if (!call) return nullptr;
  int code = 0;
  char* text = router->OutputSettings(name, flag, &code);
  PyObject* settings = FromCString(text);
  COrvellaRouter::FreeString(text);
  if (!settings) return nullptr;
  return Py_BuildValue("(iNN)", code, settings, ErrorText(code));
}

PyObject* COrvellaRouter_OutputSettingsToFile(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_OutputSettingsToFile", 4);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  const char* name = call.CString(2);
  const char* path = call.CString(3);
  const bool flag = call.Bool(4);
  if (!call) return nullptr;
  const int code = router->OutputSettingsToFile(name, path, flag);
  return StatusTuple(code);
}

// A new record (as new_SimplifiedOrvellaSettings makes it) filled by the
// SDK, returned whatever the code.
PyObject* COrvellaRouter_GetSimplifiedSettings(PyObject*, PyObject* args) {
  Call call(args, "COrvellaRouter_GetSimplifiedSettings", 2);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  const char* name = call.CString(2);
  if (!call) return nullptr;
  auto* settings = new SimplifiedOrvellaSettings();
  const int code = router->GetSimplifiedSettings(name, settings);
  PyObject* owner = WrapPointer(settings, TypeId::SimplifiedOrvellaSettings, WRAP_OWN);
  if (!owner) {
    delete settings;
    return nullptr;
  }
  return Py_BuildValue("(iNN)", code, ErrorText(code), owner);
}

PyObject* COrvellaRouter_ResetSettings(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "COrvellaRouter_ResetSettings");
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  if (!call) return nullptr;
  const int code = router->ResetSettings();
  return StatusTuple(code);
}

// --- the update and its synchronisation from the Python objects ---------------

// `owner.<attribute>` and, when it converts to `type`, its native object
// (null for anything else).  Leaves no exception behind; the references go
// with it.
class NativeAttribute {
 public:
  NativeAttribute(PyObject* owner, const char* attribute, TypeId type)
      : value_(PyObject_GetAttrString(owner, attribute)) {
    if (!value_) {
      PyErr_Clear();
      return;
    }
    const Unwrapped u = UnwrapPointer(value_, Type(type), 0);
    if (PyErr_Occurred()) PyErr_Clear();
    holder_ = u.holder;
    if (u.status == kOk) pointer_ = u.pointer;
  }
  ~NativeAttribute() {
    Py_XDECREF(holder_);
    Py_XDECREF(value_);
  }
  NativeAttribute(const NativeAttribute&) = delete;
  NativeAttribute& operator=(const NativeAttribute&) = delete;

  PyObject* value() const { return value_; }
  template <class T>
  T* pointer() const {
    return static_cast<T*>(pointer_);
  }

 private:
  PyObject* value_;
  PyObject* holder_ = nullptr;
  void* pointer_ = nullptr;
};

// A mode list of a nested record: the list attribute and the first int of
// the record it is written at.
struct ModeList {
  const char* attribute;
  int length;
  int index;
};

const ModeList kBarcodeLists[] = {
    {"_grayscale_transformation_modes", 8, 3},
    {"_grayscale_enhancement_modes", 8, 11},
    {"_localization_modes", 8, 19},
    {"_deblur_modes", 10, 27},
};
const ModeList kImageLists[] = {
    {"_grayscale_transformation_modes", 8, 0},
    {"_grayscale_enhancement_modes", 8, 8},
};

// Writes each list that converts at its length into the nested record in
// place; a missing attribute or a refused list keeps the record's ints.
template <std::size_t N>
void SyncModeLists(PyObject* nested, void* record, const ModeList (&lists)[N]) {
  for (const ModeList& list : lists) {
    PyObject* modes = PyObject_GetAttrString(nested, list.attribute);
    if (!modes) {
      PyErr_Clear();
      continue;
    }
    int length = list.length;
    if (int* values = ListToIntArray(modes, &length)) {
      std::memcpy(static_cast<int*>(record) + list.index, values, sizeof(int) * list.length);
      delete[] values;
    }
    if (PyErr_Occurred()) PyErr_Clear();
    Py_DECREF(modes);
  }
}

// `owner.<attribute>` as a nested record of `type`: its mode lists are
// written into it, then its bytes are copied over the member.  memmove: a
// view of the record's own member is the same bytes.
template <auto Member, std::size_t N>
void SyncNested(PyObject* owner, SimplifiedOrvellaSettings* settings, const char* attribute, TypeId type,
                const ModeList (&lists)[N]) {
  const NativeAttribute nested(owner, attribute, type);
  if (void* record = nested.pointer<void>()) {
    SyncModeLists(nested.value(), record, lists);
    std::memmove(&(settings->*Member), record, sizeof(settings->*Member));
  }
}

// Brings the record up to date from the attributes that the settings
// object keeps.  Never raises.
void SyncSettings(PyObject* owner, SimplifiedOrvellaSettings* settings) {
  if (!settings) return;  // None: nothing to look up
  const NativeAttribute roi(owner, "_roi", TypeId::CQuadrilateral);
  if (auto* quad = roi.pointer<CQuadrilateral>()) {
    SyncPointList(roi.value(), quad);
    settings->roi = *quad;
  }
  SyncNested<&SimplifiedOrvellaSettings::barcodeSettings>(owner, settings, "_barcode_settings",
                                                          TypeId::SimplifiedTessilonSettings, kBarcodeLists);
  SyncNested<&SimplifiedOrvellaSettings::labelSettings>(owner, settings, "_label_settings",
                                                        TypeId::SimplifiedQuillonSettings, kImageLists);
  SyncNested<&SimplifiedOrvellaSettings::documentSettings>(owner, settings, "_document_settings",
                                                           TypeId::SimplifiedFendralSettings, kImageLists);
}

PyObject* UpdateSettings(PyObject*, PyObject* args) {
  MessageBuffer buffer;
  Call call(args, "COrvellaRouter_UpdateSettings", 3);
  COrvellaRouter* router = call.self<COrvellaRouter>(kRouter);
  const char* name = call.CString(2);
  auto* settings = call.pointer<SimplifiedOrvellaSettings>(3, kConstSettings);
  if (!call) return nullptr;
  SyncSettings(call.arg(3), settings);
  const int code = router->UpdateSettings(name, settings, buffer.text, MessageBuffer::kLength);
  return StatusTuple(code, buffer);
}

const Accept kAcceptRouter = AcceptPointer(TypeId::COrvellaRouter);

const Form kInitForms[] = {
    {LoadSettings<&COrvellaRouter::InitSettings, kInitSettings>, 2, {kAcceptRouter, kAcceptCString}}};
const Form kInitFromFileForms[] = {
    {LoadSettings<&COrvellaRouter::InitSettingsFromFile, kInitSettingsFromFile>, 2,
     {kAcceptRouter, kAcceptCString}}};
const Form kOutputForms[] = {{OutputSettings, 3, {kAcceptRouter, kAcceptCString, kAcceptBool}}};
const Form kUpdateForms[] = {
    {UpdateSettings, 3, {kAcceptRouter, kAcceptCString, AcceptPointer(TypeId::SimplifiedOrvellaSettings)}}};

}  // namespace

Methods SettingsMethods() {
  return {
      VT_DISPATCH_ENTRY("COrvellaRouter_InitSettings", kInitOverloads, kInitForms, 2, 2),
      VT_DISPATCH_ENTRY("COrvellaRouter_InitSettingsFromFile", kInitFromFileOverloads, kInitFromFileForms, 2, 2),
      VT_DISPATCH_ENTRY("COrvellaRouter_OutputSettings", kOutputOverloads, kOutputForms, 3, 3),
      {"COrvellaRouter_OutputSettingsToFile", COrvellaRouter_OutputSettingsToFile, METH_VARARGS, nullptr},
      {"COrvellaRouter_GetSimplifiedSettings", COrvellaRouter_GetSimplifiedSettings, METH_VARARGS, nullptr},
      VT_DISPATCH_ENTRY("COrvellaRouter_UpdateSettings", kUpdateOverloads, kUpdateForms, 3, 3),
      {"COrvellaRouter_ResetSettings", COrvellaRouter_ResetSettings, METH_O, nullptr},
  };
}

}  // namespace vrt::router
