// Image tags, the callback classes behind Python-defined tags, and the
// table that hands a tag to Python as its most specific class.
#include "call.h"
#include "tags.h"
#include "callback.h"
#include "core_module.h"
#include "fields.h"
#include "veltrane/basic_structures.h"

namespace vrt::core {

using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageTag;
using veltrane::basic_structures::CRect;
using veltrane::basic_structures::CVideoFrameTag;

namespace {

// The const and non-const Param of a class share one TypeId and differ just in their text, so
// choosing between them changes the type name that is quoted, not the type that is looked up.
// Functions that read a tag take the const form, setters and deletes the other.
constexpr Param kTag{TypeId::CImageTag, "veltrane::basic_structures::CImageTag *"};
constexpr Param kConstTag{TypeId::CImageTag, "veltrane::basic_structures::CImageTag const *"};
constexpr Param kFileTag{TypeId::CFileImageTag, "veltrane::basic_structures::CFileImageTag *"};
constexpr Param kConstFileTag{TypeId::CFileImageTag, "veltrane::basic_structures::CFileImageTag const *"};
constexpr Param kVideoTag{TypeId::CVideoFrameTag, "veltrane::basic_structures::CVideoFrameTag *"};
constexpr Param kConstVideoTag{TypeId::CVideoFrameTag, "veltrane::basic_structures::CVideoFrameTag const *"};
constexpr Param kConstRect{TypeId::CRect, "veltrane::basic_structures::CRect const *"};

// A native copy of a tag that the SDK may own, or null for a tag that is
// neither a file nor a video-frame tag.
CImageTag* NativeCopy(const CImageTag* tag) {
  // Either cast also matches a Python-defined tag, because TagHelper derives from the SDK class.
  // The copy is then a plain CFileImageTag or CVideoFrameTag without a link to the Python object,
  // so its GetType and Clone are the SDK's own. The caller owns the copy.
  if (auto* file = dynamic_cast<const CFileImageTag*>(tag)) return new CFileImageTag(*file);
  if (auto* video = dynamic_cast<const CVideoFrameTag*>(tag)) return new CVideoFrameTag(*video);
  return nullptr;
}

// Declared ahead because PythonTagClone needs it, while the helper classes it tests for are
// defined further down.
bool IsPythonTag(const CImageTag* tag);

// "get_type" and "clone" of the Python object behind a tag; the lock is taken
// here, whichever thread the SDK calls from.
ImageTagType PythonTagType(PyObject* self) {
  GilScope lock;
  // GetType cannot report a failure to the SDK, so a failed call or a result that does not convert
  // to an int is answered with 0.
  int answer = 0;
  if (PyObject* result = CallMethodQuietly(self, "get_type")) {
    if (AsInt(result, &answer) != kOk) answer = 0;
    Py_DECREF(result);
  }
  return static_cast<ImageTagType>(answer);
}

CImageTag* PythonTagClone(PyObject* self, const CImageTag* cloned) {
  GilScope lock;
  PyObject* result = CallMethodQuietly(self, "clone");
  if (!result) return nullptr;
  Unwrapped u = UnwrapPointer(result, Type(TypeId::CImageTag), 0);
  CImageTag* tag = u.status == kOk ? static_cast<CImageTag*>(u.pointer) : nullptr;
  CImageTag* answer = nullptr;
  // The tag itself is handed over only if its proxy owns it and it is not the tag being cloned. A
  // clone method that returns self gives tag == cloned; passing that on would leave one tag with
  // two owners.
  if (tag && u.matched->own == 1 && tag != cloned) {
    // The SDK owns what Clone returns: the Python object gives its tag up.
    // A tag that calls back into Python keeps its object alive for good.
    u.matched->own = 0;
    Py_XDECREF(u.holder);
    // This may be the last reference, so own has to be 0 before it goes. For a Python-defined tag
    // the reference is kept on purpose: self_ is borrowed, and once the object died the next
    // GetType would go through a dangling pointer.
    if (!IsPythonTag(tag)) Py_DECREF(result);
    return tag;
  }
  // A view, or the tag itself: something else frees it, so the SDK gets a copy.
  if (tag) answer = NativeCopy(tag);
  Py_XDECREF(u.holder);
  Py_DECREF(result);
  return answer;
}

// A tag of the SDK's class Base whose type and clone come from Python.
template <class Base>
class TagHelper : public Base {
 public:
  // Base is built before self_ is set. That is harmless for the overrides below: a virtual call
  // made inside Base's constructor resolves to Base, not to them.
  template <class... A>
  explicit TagHelper(PyObject* self, A... args) : Base(args...), self_(self) {}
  ImageTagType GetType() const override { return PythonTagType(self_); }
  // Passes this along so that PythonTagClone can tell a real clone from a method that returned its
  // own object.
  CImageTag* Clone() const override { return PythonTagClone(self_, this); }

 private:
  PyObject* self_;  // borrowed: the Python object owns this tag
};

using CImageTag_helper = TagHelper<CImageTag>;
using CFileImageTag_helper = TagHelper<CFileImageTag>;
using CVideoFrameTag_helper = TagHelper<CVideoFrameTag>;

// The three helpers are separate instantiations with no common helper base, so each needs its own
// cast. A new TagHelper class must be added here, or its clones would lose their Python object.
bool IsPythonTag(const CImageTag* tag) {
  return dynamic_cast<const CImageTag_helper*>(tag) || dynamic_cast<const CFileImageTag_helper*>(tag) ||
         dynamic_cast<const CVideoFrameTag_helper*>(tag);
}

// ---------------------------------------------------------------------------
PyObject* new_CImageTag(PyObject*, PyObject* args) {
  return NewCallbackObject<CImageTag, CImageTag_helper>(args, "new_CImageTag", TypeId::CImageTag);
}

// The arguments after the Python object are numbered from 1.
PyObject* new_CFileImageTag(PyObject*, PyObject* args) {
  Call call(args, "new_CFileImageTag", 4);
  const char* path = call.CString(2, "char const *", 1);
  // Tuple slot 3 is reported as argument 2, since the Python object in slot 1 is not counted.
  const int page = call.Int(3, "int", 2);
  const int total = call.Int(4, "int", 3);
  if (!call) return nullptr;
  // Slot 1 is stored as a borrowed reference. Taking a reference here would make a cycle, as the
  // Python object owns the tag.
  auto* tag = new CFileImageTag_helper(call.arg(1), path, page, total);
  // Converted to the SDK class first, so that the wrapped pointer has the type its TypeId names.
  return NewObject(static_cast<CFileImageTag*>(tag), TypeId::CFileImageTag);
}

PyObject* new_CVideoFrameTag(PyObject*, PyObject* args) {
  Call call(args, "new_CVideoFrameTag", 6);
  const int quality = call.Int(2, "VideoFrameQuality", 1);
  const bool cropped = call.Bool(3, "bool", 2);
  const CRect* region = call.pointer<CRect>(4, kConstRect, 3);
  const int width = call.Int(5, "int", 4);
  const int height = call.Int(6, "int", 5);
  if (!call) return nullptr;
  // The last constructor argument is not offered to Python and is fixed at 0.
  auto* tag = new CVideoFrameTag_helper(call.arg(1), static_cast<VideoFrameQuality>(quality), cropped, region,
                                        width, height, 0u);
  return NewObject(static_cast<CVideoFrameTag*>(tag), TypeId::CVideoFrameTag);
}

// V is the setter's exact parameter type, needed to match the member pointer. Python passes an int
// in both uses, and it is cast to V: int for SetImageId, an enum for the capture distance mode.
template <class T, class V, void (T::*Set)(V)>
PyObject* TagSetValue(PyObject* args, const char* name, const Param& self, const char* text) {
  Call call(args, name, 2);
  T* tag = call.self<T>(self);
  const int value = call.Int(2, text);
  if (!call) return nullptr;
  (tag->*Set)(static_cast<V>(value));
  return NoneResult();
}

// Clone through the virtual slot (CImageTag) or of the class itself.
template <class T>
PyObject* CloneTag(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  const T* tag = call.self<T>(self);
  if (!call) return nullptr;
  // Through CImageTag the real class is unknown, so the virtual call finds it. The derived classes
  // name T::Clone outright: on a Python-defined tag a virtual call would run Python's clone, and a
  // clone method that calls CFileImageTag_Clone would recurse without end.
  if constexpr (std::is_same_v<T, CImageTag>) {
    return WrapImageTag(tag->Clone());
  } else {
    return WrapPointer(tag->T::Clone(), self.type, 0);
  }
}

template <class T>
PyObject* TypeOfTag(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  const T* tag = call.self<T>(self);
  if (!call) return nullptr;
  // The same split as in CloneTag, for the same reason: a Python get_type may call the class's own
  // GetType without coming back to itself.
  if constexpr (std::is_same_v<T, CImageTag>) {
    return ToPython(static_cast<int>(tag->GetType()));
  } else {
    return ToPython(static_cast<int>(tag->T::GetType()));
  }
}

PyObject* CVideoFrameTag_GetCropRegion(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CVideoFrameTag_GetCropRegion");
  const CVideoFrameTag* tag = call.self<CVideoFrameTag>(kConstVideoTag);
  if (!call) return nullptr;
  // The SDK's pointer is wrapped as it is, with no copy made here; the const_cast is there just to
  // pass it to the wrapper.
  return WrapPointer(const_cast<CRect*>(tag->GetCropRegion()), TypeId::CRect, 0);
}

// The table name and the name used in errors come from the same two tokens, so they cannot drift
// apart. CFileImageTag with Clone gives "CFileImageTag_Clone" and calls CloneTag<CFileImageTag>.
#define VT_TAG_ENTRY(Class, Name, function, self) \
  {#Class "_" #Name, [](PyObject*, PyObject* a) { return function<Class>(a, #Class "_" #Name, self); }, METH_O, nullptr}

}  // namespace

// The image id and the distance mode have entries under CImageTag alone. The two derived classes
// list what they add, plus GetType and Clone, which need the non-virtual calls.
Methods TagMethods() {
  return {
      {"new_CImageTag", new_CImageTag, METH_VARARGS, nullptr},
      VT_DELETE_ENTRY(CImageTag, CImageTag, kTag),
      VT_TAG_ENTRY(CImageTag, GetType, TypeOfTag, kConstTag),
      VT_TAG_ENTRY(CImageTag, Clone, CloneTag, kConstTag),
      VT_GETTER_ENTRY(CImageTag, GetImageId, kConstTag),
      {"CImageTag_SetImageId",
       [](PyObject*, PyObject* a) {
         return TagSetValue<CImageTag, int, &CImageTag::SetImageId>(a, "CImageTag_SetImageId", kTag, "int");
       },
       METH_VARARGS, nullptr},
      VT_GETTER_ENTRY(CImageTag, GetImageCaptureDistanceMode, kConstTag),
      {"CImageTag_SetImageCaptureDistanceMode",
       [](PyObject*, PyObject* a) {
         return TagSetValue<CImageTag, ImageCaptureDistanceMode, &CImageTag::SetImageCaptureDistanceMode>(
             a, "CImageTag_SetImageCaptureDistanceMode", kTag, "ImageCaptureDistanceMode");
       },
       METH_VARARGS, nullptr},
      VT_REGISTER_ENTRY(CImageTag, TypeId::CImageTag),

      {"new_CFileImageTag", new_CFileImageTag, METH_VARARGS, nullptr},
      VT_DELETE_ENTRY(CFileImageTag, CFileImageTag, kFileTag),
      VT_TAG_ENTRY(CFileImageTag, GetType, TypeOfTag, kConstFileTag),
      VT_TAG_ENTRY(CFileImageTag, Clone, CloneTag, kConstFileTag),
      VT_GETTER_ENTRY(CFileImageTag, GetFilePath, kConstFileTag),
      VT_GETTER_ENTRY(CFileImageTag, GetPageNumber, kConstFileTag),
      VT_GETTER_ENTRY(CFileImageTag, GetTotalPages, kConstFileTag),
      VT_REGISTER_ENTRY(CFileImageTag, TypeId::CFileImageTag),

      {"new_CVideoFrameTag", new_CVideoFrameTag, METH_VARARGS, nullptr},
      VT_DELETE_ENTRY(CVideoFrameTag, CVideoFrameTag, kVideoTag),
      VT_GETTER_ENTRY(CVideoFrameTag, GetVideoFrameQuality, kConstVideoTag),
      VT_GETTER_ENTRY(CVideoFrameTag, IsCropped, kConstVideoTag),
      {"CVideoFrameTag_GetCropRegion", CVideoFrameTag_GetCropRegion, METH_O, nullptr},
      VT_GETTER_ENTRY(CVideoFrameTag, GetOriginalWidth, kConstVideoTag),
      VT_GETTER_ENTRY(CVideoFrameTag, GetOriginalHeight, kConstVideoTag),
      VT_TAG_ENTRY(CVideoFrameTag, GetType, TypeOfTag, kConstVideoTag),
      VT_TAG_ENTRY(CVideoFrameTag, Clone, CloneTag, kConstVideoTag),
      VT_REGISTER_ENTRY(CVideoFrameTag, TypeId::CVideoFrameTag),
  };
}

}  // namespace vrt::core
