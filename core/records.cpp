// The core free functions, the core module class and two plain records.
#include <cstring>

#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "veltrane/basic_structures.h"
#include "veltrane/core.h"

namespace vrt::core {

namespace {

using veltrane::basic_structures::CCoreModule;
using veltrane::basic_structures::CPDFReadingParameter;

// Binds the core free functions, the version query and two plain records, the extra information
// and the PDF reading parameters. The text fields of the extra information go through SetText and
// GetText, one pair of templates that VT_TEXT_FIELD instantiates for each field; the scalar fields
// come from shared macros. Writing to the extra information is guarded, because the same class is
// also used for records that the SDK lends out as const, while reading works on both kinds.
constexpr Param kCoreModule{TypeId::CCoreModule, "veltrane::basic_structures::CCoreModule *"};
constexpr Param kExtraInfo{TypeId::IntermediateResultExtraInfo, "IntermediateResultExtraInfo *"};
// The SDK lends its records to receivers as const: those views are read-only.
constexpr const char kExtraInfoReadOnly[] = "This IntermediateResultExtraInfo instance is read-only and cannot be modified.";
constexpr Param kPdf{TypeId::CPDFReadingParameter, "veltrane::basic_structures::CPDFReadingParameter *"};

// The trailing underscore matters: a wrapper with the SDK function's own name would hide it in
// this namespace, and the call below would find the wrapper instead.
PyObject* VC_GetErrorString_(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "VC_GetErrorString");
  const int code = call.Int(1);
  if (!call) return nullptr;
  return ToPython(VC_GetErrorString(code));
}

PyObject* VC_Sqrt_(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "VC_Sqrt");
  const double value = call.Double(1);
  if (!call) return nullptr;
  return ToPython(VC_Sqrt(value));
}

// The version belongs to the class, not to an instance, so the row is METH_NOARGS and both
// parameters go unused.
PyObject* CCoreModule_GetVersion(PyObject*, PyObject*) { return ToPython(CCoreModule::GetVersion()); }

// The record does not own its texts: a setter stores a new copy and leaves the
// old pointer alone (it may belong to the SDK).
template <const char* IntermediateResultExtraInfo::*M>
PyObject* SetText(PyObject* args, const char* name) {
  Call call(args, name, 2);
  // Asks for a writable record, not just a valid one: a read-only view is refused with the given
  // message before anything is allocated.
  IntermediateResultExtraInfo* info = call.writable<IntermediateResultExtraInfo>(kExtraInfo, kExtraInfoReadOnly);
  const char* text = call.CString(2);
  if (!call) return nullptr;
  // Stays null when there is no text, so the field is then cleared to null and not set to an empty
  // string.
  char* copy = nullptr;
  if (text) {
    // One more than the length, for the closing zero: "abc" takes 4 bytes, and memcpy carries the
    // zero along with the letters.
    const std::size_t size = std::strlen(text) + 1;
    copy = new char[size];
    std::memcpy(copy, text, size);
  }
  // The record keeps this pointer after the call, which is why it gets a copy and not the text
  // taken from the argument.
  info->*M = copy;
  return NoneResult();
}

template <const char* IntermediateResultExtraInfo::*M>
PyObject* GetText(PyObject* arg, const char* name) {
  Call call(OneArg{}, arg, name);
  // Uses self where SetText uses writable, so records lent by the SDK can be read as well.
  const IntermediateResultExtraInfo* info = call.self<IntermediateResultExtraInfo>(kExtraInfo);
  if (!call) return nullptr;
  // M is a pointer to member given as a template argument, so each field gets its own
  // instantiation and no lookup happens at run time.
  return ToPython(info->*M);
}

// Makes two rows for a field: taskName gives IntermediateResultExtraInfo_taskName_set and
// IntermediateResultExtraInfo_taskName_get. The setter takes a tuple of record and text, hence
// METH_VARARGS; the getter takes the record alone, hence METH_O. Each lambda must keep the flag
// that suits the Call constructor in its template.
#define VT_TEXT_FIELD(field)                                                                               \
  {"IntermediateResultExtraInfo_" #field "_set",                                                           \
   [](PyObject*, PyObject* a) {                                                                            \
     return SetText<&IntermediateResultExtraInfo::field>(a, "IntermediateResultExtraInfo_" #field "_set"); \
   },                                                                                                      \
   METH_VARARGS, nullptr},                                                                                 \
      {"IntermediateResultExtraInfo_" #field "_get",                                                       \
       [](PyObject*, PyObject* a) {                                                                        \
         return GetText<&IntermediateResultExtraInfo::field>(a, "IntermediateResultExtraInfo_" #field "_get"); \
       },                                                                                                  \
       METH_O, nullptr}

}  // namespace

// Fields of the extra information use the guarded macro with the same read-only message as
// SetText, so a lent record refuses scalar and text changes alike. The PDF parameters use the
// plain macro, without such a message.
Methods RecordMethods() {
  return {
      {"VC_GetErrorString", VC_GetErrorString_, METH_O, nullptr},
      {"VC_Sqrt", VC_Sqrt_, METH_O, nullptr},
      {"CCoreModule_GetVersion", CCoreModule_GetVersion, METH_NOARGS, nullptr},
      VT_CLASS_ENTRIES(CCoreModule, TypeId::CCoreModule, kCoreModule),

      VT_TEXT_FIELD(targetROIDefName),
      VT_TEXT_FIELD(taskName),
      VT_GUARDED_SCALAR_FIELD(IntermediateResultExtraInfo, isSectionLevelResult, kExtraInfo, "bool", kExtraInfoReadOnly),
      VT_GUARDED_SCALAR_FIELD(IntermediateResultExtraInfo, sectionType, kExtraInfo, "SectionType", kExtraInfoReadOnly),
      // new T() zero-fills a plain record.
      VT_CLASS_ENTRIES(IntermediateResultExtraInfo, TypeId::IntermediateResultExtraInfo, kExtraInfo),

      VT_SCALAR_FIELD(CPDFReadingParameter, mode, kPdf, kPdf, "PDFReadingMode"),
      VT_SCALAR_FIELD(CPDFReadingParameter, dpi, kPdf, kPdf, "int"),
      VT_SCALAR_FIELD(CPDFReadingParameter, rasterDataSource, kPdf, kPdf, "RasterDataSource"),
      VT_CLASS_ENTRIES(CPDFReadingParameter, TypeId::CPDFReadingParameter, kPdf),
  };
}

}  // namespace vrt::core
