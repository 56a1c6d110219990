// The router's simplified settings record: its integers, region of interest,
// the three embedded module settings and the reserved text.
#include <cstring>

#include "call.h"
#include "fields.h"
#include "lists.h"
#include "router_module.h"
#include "veltrane/router_settings.h"

namespace vrt::router {

namespace {

using veltrane::basic_structures::CQuadrilateral;

// The setters and getters below share this Param. router/settings_ops.cpp names the same type id
// with a different text for its const argument.
constexpr Param kSettings{TypeId::SimplifiedOrvellaSettings, "tagSimplifiedOrvellaSettings *"};
constexpr Param kQuad{TypeId::CQuadrilateral, "veltrane::basic_structures::CQuadrilateral *"};
// This and the next two describe the values of the embedded setters. Each id must belong to the
// type of the field it is paired with in the method list, since the getter wraps the field under
// the same id.
constexpr Param kBarcode{TypeId::SimplifiedTessilonSettings, "SimplifiedTessilonSettings *"};
constexpr Param kLabel{TypeId::SimplifiedQuillonSettings, "SimplifiedQuillonSettings *"};
constexpr Param kDocument{TypeId::SimplifiedFendralSettings, "SimplifiedFendralSettings *"};

// The region of interest: the argument's `_point_list` is brought into its
// native corners first, then copied in; None changes nothing.
PyObject* SimplifiedOrvellaSettings_roi_set(PyObject*, PyObject* args) {
  // The tuple is (record, value); both are converted before anything is written, so a value of the
  // wrong type leaves the record as it was.
  Call call(args, "SimplifiedOrvellaSettings_roi_set", 2);
  SimplifiedOrvellaSettings* settings = call.pointer<SimplifiedOrvellaSettings>(1, kSettings);
  CQuadrilateral* quad = call.pointer<CQuadrilateral>(2, kQuad);
  if (!call) return nullptr;
  // The corners are written into the argument's own native object, so the caller's quadrilateral
  // changes too. It must come before the copy, or the record would receive the corners from before
  // the latest edit of the list.
  if (quad) SyncPointList(call.arg(2), quad);
  // The region is copied with the type's own assignment, whereas the embedded records below are
  // copied as raw bytes.
  if (settings && quad) settings->roi = *quad;
  return NoneResult();
}

// An embedded settings record is copied in byte for byte (a snapshot); None
// changes nothing.
template <auto M>
PyObject* SetEmbedded(PyObject* args, const char* name, const Param& value) {
  Call call(args, name, 2);
  auto* settings = call.pointer<SimplifiedOrvellaSettings>(1, kSettings);
  // FieldValue takes the C++ type from the member pointer, while `value` carries the type id
  // tested at run time. The two must name the same type, or the copy would read another layout.
  auto* source = call.pointer<FieldValue<M>>(2, value);
  if (!call) return nullptr;
  // memmove: a view of the record's own member is the same bytes.
  if (settings && source) std::memmove(&(settings->*M), source, sizeof(settings->*M));
  // No reference to the source is kept. Later edits of it reach the record through another set, or
  // through SyncSettings when the settings object still holds it as an attribute at
  // COrvellaRouter_UpdateSettings.
  return NoneResult();
}

// Expands to two entries: barcodeSettings yields SimplifiedOrvellaSettings_barcodeSettings_set and
// SimplifiedOrvellaSettings_barcodeSettings_get. The setter takes a tuple and the getter the bare
// record, hence the different flags. The lambdas capture nothing, as they must to become C
// function pointers, so `value` has to be a constant at namespace scope such as kBarcode.
#define VT_EMBEDDED_FIELD(field, value)                                                                       \
  {"SimplifiedOrvellaSettings_" #field "_set",                                                                \
   [](PyObject*, PyObject* a) {                                                                               \
     return SetEmbedded<&SimplifiedOrvellaSettings::field>(a, "SimplifiedOrvellaSettings_" #field "_set", value); \
   },                                                                                                         \
   METH_VARARGS, nullptr},                                                                                    \
  {                                                                                                           \
    "SimplifiedOrvellaSettings_" #field "_get",                                                               \
        [](PyObject*, PyObject* a) {                                                                          \
          return GetObjectField<&SimplifiedOrvellaSettings::field>(a, "SimplifiedOrvellaSettings_" #field "_get", \
                                                                   kSettings, (value).type);                  \
        },                                                                                                    \
        METH_O, nullptr                                                                                       \
  }

}  // namespace

Methods SettingsRecordMethods() {
  // The region of interest has its entries written out because its setter brings the corner list
  // in first; the three embedded records need no such step and share the macro.
  return {
      VT_SCALAR_FIELD(SimplifiedOrvellaSettings, outputOriginalImage, kSettings, kSettings, "int"),
      {"SimplifiedOrvellaSettings_roi_set", SimplifiedOrvellaSettings_roi_set, METH_VARARGS, nullptr},
      {"SimplifiedOrvellaSettings_roi_get",
       [](PyObject*, PyObject* a) {
         // Reading does no synchronising: the getter works on the native region as the last set or
         // update left it.
         return GetObjectField<&SimplifiedOrvellaSettings::roi>(a, "SimplifiedOrvellaSettings_roi_get", kSettings,
                                                                TypeId::CQuadrilateral);
       },
       METH_O, nullptr},
      VT_SCALAR_FIELD(SimplifiedOrvellaSettings, roiMeasuredInPercentage, kSettings, kSettings, "int"),
      VT_SCALAR_FIELD(SimplifiedOrvellaSettings, maxParallelTasks, kSettings, kSettings, "int"),
      VT_SCALAR_FIELD(SimplifiedOrvellaSettings, timeout, kSettings, kSettings, "int"),
      VT_EMBEDDED_FIELD(barcodeSettings, kBarcode),
      VT_EMBEDDED_FIELD(labelSettings, kLabel),
      VT_SCALAR_FIELD(SimplifiedOrvellaSettings, minImageCaptureInterval, kSettings, kSettings, "int"),
      VT_EMBEDDED_FIELD(documentSettings, kDocument),
      VT_CHAR_ARRAY_FIELD(SimplifiedOrvellaSettings, reserved, kSettings, "char [1440]"),
      // new T() zero-fills the record and constructs its region of interest.
      VT_CLASS_ENTRIES(SimplifiedOrvellaSettings, TypeId::SimplifiedOrvellaSettings, kSettings),
  };
}

}  // namespace vrt::router
