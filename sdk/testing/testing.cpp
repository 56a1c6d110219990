// Test-only entry points of the stand-in SDK, loaded by the Python tests
// through ctypes (build/testlib/libveltrane_sdk_testing.so). Declared for C
// and C++ callers in veltrane/testing.h.
#include "veltrane/testing.h"

#include <exception>
#include <thread>

#include "../src/core/live_objects.h"
#include "../src/barcode/elements.h"
#include "../src/barcode/engine.h"
#include "../src/barcode/units.h"
#include "../src/core/region_element.h"
#include "../src/core/unit.h"
#include "../src/router/router_internal.h"
#include "../src/router/units.h"
#include "veltrane/basic_structures.h"
#include "veltrane/intermediate_result_receiver.h"

using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CImageTag;

namespace {

// Runs work on a new native thread and waits for it. False when the thread
// could not be started or the work threw.
template <typename Work>
bool OnNewThread(Work work) {
  // Set only after work has returned, so a throw leaves it false. The join makes it sound to read
  // here and lets work capture the caller's locals by reference.
  bool ok = false;
  try {
    // The inner catch is needed because an exception that leaves a thread's function ends the
    // process; the outer one handles a thread that cannot be started.
    std::thread t([&] {
      try {
        work();
        ok = true;
      } catch (...) {
      }
    });
    t.join();
  } catch (...) {
    return false;
  }
  return ok;
}

namespace ir = veltrane::intermediate_results;

// A unit of no class of its own that reports any type value.
class AnyTypeUnit final : public veltrane::internal::RefCounted<ir::CIntermediateResultUnit> {
 public:
  explicit AnyTypeUnit(IntermediateResultUnitType type) : type_(type) {}
  IntermediateResultUnitType GetType() const override { return type_; }
  // Uses the private copy constructor, so outside code can copy a unit only through Clone. The
  // copy reports the same type.
  ir::CIntermediateResultUnit* Clone() const override { return new AnyTypeUnit(*this); }
  // Checks only that the types match; there is no content to take over, so this unit stays
  // unchanged even on EC_OK.
  int Replace(ir::CIntermediateResultUnit* other) override {
    if (other == nullptr) return EC_NULL_POINTER;
    return other->GetType() == type_ ? EC_OK : EC_RESULT_TYPE_MISMATCH_IRREPLACEABLE;
  }

 private:
  AnyTypeUnit(const AnyTypeUnit&) = default;
  ~AnyTypeUnit() override = default;
  // Never read in this class; it is a member so that it begins and ends together with the unit.
  veltrane::internal::LiveToken<veltrane::testing_internal::Live::IntermediateResultUnit> live_;
  IntermediateResultUnitType type_;
};

// The one unit of a task, lent to a receiver.
class OneUnitResult final : public ir::CIntermediateResult {
 public:
  // Borrows the unit without adding a reference, so the unit has to outlive this object. Null is
  // allowed and makes an empty result: the count is 0 and index 0 gives null.
  explicit OneUnitResult(const ir::CIntermediateResultUnit* unit) : unit_(unit) {}
  ~OneUnitResult() override = default;
  int GetCount() const override { return unit_ == nullptr ? 0 : 1; }
  const ir::CIntermediateResultUnit* GetIntermediateResultUnit(int index) const override {
    return index == 0 ? unit_ : nullptr;
  }

 private:
  const ir::CIntermediateResultUnit* unit_;
};

// The braces zero the fields that are not set below. taskName is kept as a pointer, so the
// caller's string must live as long as the info is used; the receive functions ensure this by
// waiting for their thread.
IntermediateResultExtraInfo InfoOf(const char* taskName) {
  IntermediateResultExtraInfo info{};
  info.targetROIDefName = "roi-test";
  info.taskName = taskName;
  info.isSectionLevelResult = true;
  info.sectionType = ST_REGION_PREDETECTION;
  return info;
}

}  // namespace

extern "C" {

VELTRANE_API int veltrane_testing_version(void) { return 1; }

VELTRANE_API long veltrane_live_objects(const char* className) {
  return veltrane::testing_internal::LiveCount(className);
}

VELTRANE_API long veltrane_contour_free_calls(void) {
  return veltrane::testing_internal::ContourFreeCalls();
}

// Returns -1 for a null tag, for a thread that did not start and for a GetType that threw, so a
// caller cannot tell these apart.
VELTRANE_API int veltrane_tag_type_on_thread(const void* tag) {
  if (tag == nullptr) return -1;
  int type = -1;
  if (!OnNewThread([&] { type = static_cast<const CImageTag*>(tag)->GetType(); })) return -1;
  return type;
}

// The clone is made on the other thread but outlives it and belongs to the caller, who gives it
// back through veltrane_delete_tag.
VELTRANE_API void* veltrane_tag_clone_on_thread(const void* tag) {
  if (tag == nullptr) return nullptr;
  CImageTag* clone = nullptr;
  if (!OnNewThread([&] { clone = static_cast<const CImageTag*>(tag)->Clone(); })) return nullptr;
  return clone;
}

// The cast from void* does not adjust the address, so the pointer must have been a CImageTag* when
// it became void*. Null does nothing.
VELTRANE_API void veltrane_delete_tag(void* tag) { delete static_cast<CImageTag*>(tag); }

// An image without a tag also gives -1, the same value as a failure.
VELTRANE_API int veltrane_image_tag_type_on_thread(const void* image) {
  if (image == nullptr) return -1;
  int type = -1;
  const bool ok = OnNewThread([&] {
    const CImageTag* tag = static_cast<const CImageData*>(image)->GetImageTag();
    type = tag == nullptr ? -1 : static_cast<int>(tag->GetType());
  });
  return ok ? type : -1;
}

// A null tag is passed on to SetImageTag and is not refused here. The result tells only whether
// the call ran to its end on the thread.
VELTRANE_API int veltrane_image_set_tag_on_thread(void* image, const void* tag) {
  if (image == nullptr) return -1;
  const bool ok = OnNewThread(
      [&] { static_cast<CImageData*>(image)->SetImageTag(static_cast<const CImageTag*>(tag)); });
  return ok ? 0 : -1;
}

VELTRANE_API int veltrane_router_capture_state(const void* router) {
  if (router == nullptr) return -1;
  return static_cast<int>(veltrane::orv::RouterInternals::State(
      *static_cast<const veltrane::orv::COrvellaRouter*>(router)));
}

// A barcode item of `format` carrying a details record of the class that
// `detailsFormat` picks; the caller owns its one reference.
VELTRANE_API void* veltrane_new_barcode_item(unsigned long long format, unsigned long long detailsFormat) {
  return veltrane::vtsl::engine::NewBarcodeItemWithDetailsOf(format, detailsFormat);
}

// Null image and reference stay null through the casts and are handed on as they are.
VELTRANE_API void* veltrane_new_predetected_region(const void* image, const void* reference, const char* modeName,
                                                   int labelId, const char* labelName) {
  veltrane::internal::ElementSource source;
  source.image = static_cast<const CImageData*>(image);
  source.reference = static_cast<const veltrane::intermediate_results::CRegionObjectElement*>(reference);
  return veltrane::internal::NewPredetectedRegionElement(source, modeName, labelId, labelName);
}

// Builds an element from a made-up symbol whose geometry and readings are fixed, so tests can
// compare against known numbers. Only format, text, eci and the two pointers vary. A nonzero
// localized picks the localized class, zero the decoded one.
VELTRANE_API void* veltrane_new_barcode_element(int localized, unsigned long long format, const char* text, int eci,
                                                const void* image, const void* reference) {
  using namespace veltrane::vtsl::engine;
  Symbol symbol;
  symbol.format = format;
  symbol.formatString = FormatName(format);
  symbol.text = text == nullptr ? "" : text;
  // The bytes are taken from the text, so the two always agree; a null text gives an empty text
  // and no bytes.
  symbol.bytes.assign(symbol.text.begin(), symbol.text.end());
  // A square with sides of 100, going from (10, 20) along the first axis and around to (10, 120).
  const Point corners[4] = {{10, 20}, {110, 20}, {110, 120}, {10, 120}};
  for (int i = 0; i < 4; ++i) symbol.corners[i] = corners[i];
  symbol.angle = 90;
  symbol.moduleSize = 4;
  symbol.confidence = 80;
  symbol.mirrored = true;
  // One run that starts at byte 0 and spans all of them: eci 3 with the text "abc" gives {3, 0,
  // 3}. A negative eci means no run at all.
  if (eci >= 0) symbol.eciRuns.push_back({eci, 0, static_cast<int>(symbol.bytes.size())});
  const auto* img = static_cast<const CImageData*>(image);
  const auto* ref = static_cast<const veltrane::intermediate_results::CRegionObjectElement*>(reference);
  if (localized) return NewLocalizedBarcodeElement(symbol, img, ref);
  return NewDecodedBarcodeElement(symbol, img, ref);
}

// Rebuilds a symbol from what the element itself reports, then attaches one extended reading to
// it. Fields not copied here, such as angle and moduleSize, keep their defaults. Returns -1 for a
// null element or when the result could not be added.
VELTRANE_API int veltrane_add_extended_barcode_result(void* element, int type, int deformation, int clarity,
                                                      const void* samplingImage) {
  using namespace veltrane::vtsl::engine;
  auto* decoded = static_cast<veltrane::vtsl::intermediate_results::CDecodedBarcodeElement*>(element);
  if (decoded == nullptr) return -1;
  Symbol symbol;
  symbol.format = decoded->GetFormat();
  // GetText may give null, which must not reach the string assignment, so it becomes an empty
  // text.
  symbol.text = decoded->GetText() == nullptr ? "" : decoded->GetText();
  symbol.bytes.assign(symbol.text.begin(), symbol.text.end());
  symbol.confidence = decoded->GetConfidence();
  const veltrane::basic_structures::CQuadrilateral location = decoded->GetLocation();
  for (int i = 0; i < 4; ++i) symbol.corners[i] = {location.points[i].coordinate[0], location.points[i].coordinate[1]};
  ExtendedReading reading;
  reading.type = static_cast<ExtendedBarcodeResultType>(type);
  reading.deformation = deformation;
  reading.clarity = clarity;
  reading.samplingImage = static_cast<const CImageData*>(samplingImage);
  return AddExtendedBarcodeResult(decoded, symbol, reading) ? 0 : -1;
}

// Asks the three factories in turn and takes the first unit it gets. AnyTypeUnit has to come last
// because it accepts any value and would hide the real classes. Exceptions stop here, as a C
// caller cannot handle them; null therefore means that something threw. The caller gives the unit
// back with veltrane_release_unit.
VELTRANE_API void* veltrane_new_unit(unsigned long long type) {
  try {
    if (ir::CIntermediateResultUnit* unit = veltrane::internal::NewCoreUnit(type)) return unit;
    if (ir::CIntermediateResultUnit* unit = veltrane::vtsl::engine::NewBarcodeUnit(type)) return unit;
    if (ir::CIntermediateResultUnit* unit = veltrane::orv::internal::NewTextLineOrDocumentUnit(type)) return unit;
    return new AnyTypeUnit(type);
  } catch (...) {
    return nullptr;
  }
}

// Uses the whole image as the location. An image 640 wide and 480 high has its points 1 to 3 set
// to (640, 0), (640, 480) and (0, 480). Only the four coordinates that depend on the size are
// written; the others, and all of them for a null image, keep the values they were constructed
// with.
VELTRANE_API void* veltrane_new_complemented_barcode_image_unit(const void* image) {
  const auto* img = static_cast<const CImageData*>(image);
  veltrane::basic_structures::CQuadrilateral location;
  if (img != nullptr) {
    const int w = img->GetWidth(), h = img->GetHeight();
    location.points[1].coordinate[0] = w;
    location.points[2].coordinate[0] = w;
    location.points[2].coordinate[1] = h;
    location.points[3].coordinate[1] = h;
  }
  return veltrane::vtsl::engine::NewComplementedBarcodeImageUnit(img, location);
}

// Gives up one reference instead of deleting, since others may still hold the unit.
VELTRANE_API void veltrane_release_unit(void* unit) {
  if (unit != nullptr) static_cast<ir::CIntermediateResultUnit*>(unit)->Release();
}

// Calls the receiver from a thread it has never seen, as a capture might. info lives on this stack
// and is lent by address, which works because OnNewThread waits. A null unit is passed on to the
// receiver; 0 means the callback returned without throwing.
VELTRANE_API int veltrane_receive_unit_on_thread(void* receiver, void* unit, const char* taskName) {
  if (receiver == nullptr) return -1;
  const IntermediateResultExtraInfo info = InfoOf(taskName);
  const bool ok = OnNewThread([&] {
    static_cast<ir::CAbstractIntermediateResultReceiver*>(receiver)->OnUnitResultReceived(
        static_cast<ir::CIntermediateResultUnit*>(unit), &info);
  });
  return ok ? 0 : -1;
}

VELTRANE_API int veltrane_receive_task_on_thread(void* receiver, void* unit, const char* taskName) {
  if (receiver == nullptr) return -1;
  const IntermediateResultExtraInfo info = InfoOf(taskName);
  const bool ok = OnNewThread([&] {
    // Lives on the new thread's stack and ends with the callback, so the receiver must not keep
    // its address. A null unit becomes a task result with a count of 0.
    OneUnitResult result(static_cast<const ir::CIntermediateResultUnit*>(unit));
    static_cast<ir::CAbstractIntermediateResultReceiver*>(receiver)->OnTaskResultsReceived(&result, &info);
  });
  return ok ? 0 : -1;
}

}  // extern "C"
