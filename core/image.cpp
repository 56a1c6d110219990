// Images: built from bytes, read back, re-tagged unless read-only.
#include "call.h"
#include "core_module.h"
#include "fields.h"
#include "veltrane/basic_structures.h"

namespace vrt::core {

namespace {

using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CImageTag;

// The const and non-const image Params share a type id. Reading functions use the const one, while
// SetImageTag uses the other together with the read-only text, which is what a caller sees when
// the image may not be changed.
constexpr Param kImage{TypeId::CImageData, "veltrane::basic_structures::CImageData *"};
constexpr Param kConstImage{TypeId::CImageData, "veltrane::basic_structures::CImageData const *"};
constexpr Param kConstTag{TypeId::CImageTag, "veltrane::basic_structures::CImageTag const *"};
constexpr const char kReadOnly[] = "This ImageData instance is read-only and cannot be modified.";

// The prototypes count C++ arguments, where length and buffer are separate. One bytes object
// supplies both, so the prototypes with six, seven and eight parameters are reached from Python
// with five, six and seven arguments.
constexpr const char kNewImageOverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_CImageData'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::CImageData::CImageData()\n"
    "    veltrane::basic_structures::CImageData::CImageData(unsigned long long,unsigned char const "
    "*,int,int,int,ImagePixelFormat,int,veltrane::basic_structures::CImageTag const *)\n"
    "    veltrane::basic_structures::CImageData::CImageData(unsigned long long,unsigned char const "
    "*,int,int,int,ImagePixelFormat,int)\n"
    "    veltrane::basic_structures::CImageData::CImageData(unsigned long long,unsigned char const "
    "*,int,int,int,ImagePixelFormat)\n";

PyObject* NewImageEmpty(PyObject*, PyObject* args) {
  Call call(args, "new_CImageData", 0);
  if (!call) return nullptr;
  return NewObject(new CImageData(), TypeId::CImageData);
}

// The bytes give the byte count and the buffer, so each later argument's
// number is one more than its position.
PyObject* NewImageFromBytes(PyObject*, PyObject* args) {
  Call call(args, "new_CImageData", 5, 7);
  PyObject* bytes = call.arg(1);
  // The Call is tested first because the argument can be used only if the count was right. The
  // type test must precede PyBytes_GET_SIZE, which does not check its operand. The failure is
  // reported as argument 2, the buffer, not as the length.
  if (call && (!PyBytes_Check(bytes) || PyBytes_GET_SIZE(bytes) == 0)) {
    call.fail(0, 2, "unsigned char const *");  // an empty buffer is no image
  }
  const int width = call.Int(2, "int", 3);
  const int height = call.Int(3, "int", 4);
  const int stride = call.Int(4, "int", 5);
  const int format = call.Int(5, "ImagePixelFormat", 6);
  // The optional arguments are read only when present: five arguments give orientation 0 and no
  // tag, six give an orientation, and seven give both. A refused tag is position 7 in the tuple
  // but is reported as argument 8.
  const int orientation = call.size() >= 6 ? call.Int(6, "int", 7) : 0;
  const CImageTag* tag = call.size() >= 7 ? call.pointer<CImageTag>(7, kConstTag, 8) : nullptr;
  if (!call) return nullptr;
  // The pointer leads into the bytes object's own storage, with no copy made here. The argument
  // tuple keeps that object alive while the constructor runs.
  return NewObject(new CImageData(static_cast<unsigned long long>(PyBytes_GET_SIZE(bytes)),
                                 reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(bytes)), width,
                                 height, stride, static_cast<ImagePixelFormat>(format), orientation, tag),
                   TypeId::CImageData);
}

// The same function fills three rows because a row fixes one argument count. The counts 5, 6 and 7
// must stay in step with the range given to the Call in NewImageFromBytes.
const Form kNewImageForms[] = {
    {NewImageEmpty, 0, {}},
    {NewImageFromBytes, 5, {kAcceptBytes, kAcceptInt, kAcceptInt, kAcceptInt, kAcceptInt}},
    {NewImageFromBytes, 6, {kAcceptBytes, kAcceptInt, kAcceptInt, kAcceptInt, kAcceptInt, kAcceptInt}},
    {NewImageFromBytes,
     7,
     {kAcceptBytes, kAcceptInt, kAcceptInt, kAcceptInt, kAcceptInt, kAcceptInt, AcceptPointer(TypeId::CImageTag)}},
};

PyObject* CImageData_GetBytes(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CImageData_GetBytes");
  const CImageData* image = call.self<CImageData>(kConstImage);
  if (!call) return nullptr;
  const unsigned char* bytes = image->GetBytes();
  // A null buffer forces the length to 0, which yields an empty bytes object. With a null pointer
  // and a positive length, PyBytes_FromStringAndSize would return bytes with uninitialised
  // contents. Otherwise the data is copied, so the result does not depend on the image's lifetime.
  const unsigned long long length = bytes ? image->GetBytesLength() : 0;
  return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes), static_cast<Py_ssize_t>(length));
}

// The length is passed on as the image reports it, without the null-buffer rule of
// CImageData_GetBytes, so for an image without a buffer the two may differ.
PyObject* CImageData_GetBytesLength(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CImageData_GetBytesLength");
  const CImageData* image = call.self<CImageData>(kConstImage);
  if (!call) return nullptr;
  return ToPython(image->GetBytesLength());
}

PyObject* CImageData_GetImageTag(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CImageData_GetImageTag");
  const CImageData* image = call.self<CImageData>(kConstImage);
  if (!call) return nullptr;
  // No type id or ownership flag is chosen here; how the tag is wrapped is left to WrapImageTag.
  return WrapImageTag(image->GetImageTag());
}

PyObject* CImageData_SetImageTag(PyObject*, PyObject* args) {
  Call call(args, "CImageData_SetImageTag", 2);
  // The image is fetched with writable, not self, so a read-only instance fails the Call with the
  // text above and the check below returns before the tag is set.
  CImageData* image = call.writable<CImageData>(kImage, kReadOnly);
  const CImageTag* tag = call.pointer<CImageTag>(2, kConstTag);
  if (!call) return nullptr;
  image->SetImageTag(tag);
  return NoneResult();
}

}  // namespace

// The constructor goes through the dispatcher because it has several forms. The plain getters come
// from macros, while those for the bytes, their length and the tag are written out above.
Methods ImageMethods() {
  return {
      VT_DISPATCH_ENTRY("new_CImageData", kNewImageOverloads, kNewImageForms, 8),  // 8 counts, fits no form
      VT_DELETE_ENTRY(CImageData, CImageData, kImage),
      {"CImageData_GetBytes", CImageData_GetBytes, METH_O, nullptr},
      {"CImageData_GetBytesLength", CImageData_GetBytesLength, METH_O, nullptr},
      VT_GETTER_ENTRY(CImageData, GetWidth, kConstImage),
      VT_GETTER_ENTRY(CImageData, GetHeight, kConstImage),
      VT_GETTER_ENTRY(CImageData, GetStride, kConstImage),
      VT_GETTER_ENTRY(CImageData, GetImagePixelFormat, kConstImage),
      VT_GETTER_ENTRY(CImageData, GetOrientation, kConstImage),
      {"CImageData_GetImageTag", CImageData_GetImageTag, METH_O, nullptr},
      {"CImageData_SetImageTag", CImageData_SetImageTag, METH_VARARGS, nullptr},
      VT_REGISTER_ENTRY(CImageData, TypeId::CImageData),
  };
}

}  // namespace vrt::core
