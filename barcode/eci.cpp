// ECI segments.  A segment made here owns its charset text (an array made
// with new[]); the segments of the SDK's results are never handed out, only
// copies of them.
#include <cstring>

#include "barcode_module.h"
#include "call.h"
#include "fields.h"

namespace vrt::barcode {

using veltrane::vtsl::CECISegment;

namespace {

// One descriptor serves the delete, both charset accessors and the field entries in the table, so
// they agree on the type they accept.
constexpr Param kSegment{TypeId::CECISegment, "veltrane::vtsl::CECISegment *"};
constexpr const char kReadOnly[] = "This ECISegment instance is read-only and cannot be modified.";

// Null stays null, so a segment without a charset does not turn into one with an empty text. The
// size counts the terminator: "abc" takes 4 bytes. The result must be freed with delete[].
char* CopyText(const char* text) {
  if (!text) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

PyObject* new_CECISegment(PyObject*, PyObject*) { return NewObject(new CECISegment(), TypeId::CECISegment); }

PyObject* delete_CECISegment(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "delete_CECISegment");
  CECISegment* segment = call.disown<CECISegment>(kSegment);
  if (!call) return nullptr;
  // The text goes first, because its pointer can't be read once the segment is deleted. A null
  // segment passes through and the call still returns None.
  if (segment) delete[] segment->charsetEncoding;
  delete segment;
  return NoneResult();
}

PyObject* CECISegment_charsetEncoding_set(PyObject*, PyObject* args) {
  Call call(args, "CECISegment_charsetEncoding_set", 2);
  // Asks for a writable segment, where the getter is content with self; the read-only message goes
  // along for a refusal.
  CECISegment* segment = call.writable<CECISegment>(kSegment, kReadOnly);
  const char* text = call.CString(2);
  if (!call) return nullptr;
  char* copy = CopyText(text);  // before the old one goes: the text may be it
  // delete[] accepts null, so a segment that has no text yet needs no test here.
  delete[] segment->charsetEncoding;
  segment->charsetEncoding = copy;
  return NoneResult();
}

PyObject* CECISegment_charsetEncoding_get(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CECISegment_charsetEncoding_get");
  const CECISegment* segment = call.self<CECISegment>(kSegment);
  if (!call) return nullptr;
  return ToPython(static_cast<const char*>(segment->charsetEncoding));
}

}  // namespace

// The caller owns the copy and its text. A null source gives null.
CECISegment* CopyECISegment(const CECISegment* source) {
  if (!source) return nullptr;
  auto* copy = new CECISegment(*source);
  // Replaces the pointer that came with the copy. Sharing the source's text would let
  // delete_CECISegment free an array that the source still uses.
  copy->charsetEncoding = CopyText(source->charsetEncoding);
  return copy;
}

Methods ECIMethods() {
  return {
      {"new_CECISegment", new_CECISegment, METH_NOARGS, nullptr},
      {"delete_CECISegment", delete_CECISegment, METH_O, nullptr},
      VT_GUARDED_SCALAR_FIELD(CECISegment, eciValue, kSegment, "int", kReadOnly),
      {"CECISegment_charsetEncoding_set", CECISegment_charsetEncoding_set, METH_VARARGS, nullptr},
      {"CECISegment_charsetEncoding_get", CECISegment_charsetEncoding_get, METH_O, nullptr},
      VT_GUARDED_SCALAR_FIELD(CECISegment, startIndex, kSegment, "int", kReadOnly),
      VT_GUARDED_SCALAR_FIELD(CECISegment, length, kSegment, "int", kReadOnly),
      VT_REGISTER_ENTRY(CECISegment, TypeId::CECISegment),
  };
}

}  // namespace vrt::barcode
