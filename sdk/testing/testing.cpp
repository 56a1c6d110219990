// Test-only entry points of the stand-in SDK, loaded by the Python tests
// through ctypes (build/testlib/libveltrane_sdk_testing.so). Declared for C
// and C++ callers in veltrane/testing.h.
#include "veltrane/testing.h"

#include <exception>
#include <thread>

#include "../src/core/live_objects.h"
#include "../src/barcode/engine.h"
#include "../src/router/router_internal.h"
#include "veltrane/basic_structures.h"

using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CImageTag;

namespace {

// Runs work on a new native thread and waits for it. False when the thread
// could not be started or the work threw.
template <typename Work>
bool OnNewThread(Work work) {
  bool ok = false;
  try {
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

}  // namespace

extern "C" {

VELTRANE_API int veltrane_testing_version(void) { return 1; }

VELTRANE_API long veltrane_live_objects(const char* className) {
  return veltrane::testing_internal::LiveCount(className);
}

VELTRANE_API long veltrane_contour_free_calls(void) {
  return veltrane::testing_internal::ContourFreeCalls();
}

VELTRANE_API int veltrane_tag_type_on_thread(const void* tag) {
  if (tag == nullptr) return -1;
  int type = -1;
  if (!OnNewThread([&] { type = static_cast<const CImageTag*>(tag)->GetType(); })) return -1;
  return type;
}

VELTRANE_API void* veltrane_tag_clone_on_thread(const void* tag) {
  if (tag == nullptr) return nullptr;
  CImageTag* clone = nullptr;
  if (!OnNewThread([&] { clone = static_cast<const CImageTag*>(tag)->Clone(); })) return nullptr;
  return clone;
}

VELTRANE_API void veltrane_delete_tag(void* tag) { delete static_cast<CImageTag*>(tag); }

VELTRANE_API int veltrane_image_tag_type_on_thread(const void* image) {
  if (image == nullptr) return -1;
  int type = -1;
  const bool ok = OnNewThread([&] {
    const CImageTag* tag = static_cast<const CImageData*>(image)->GetImageTag();
    type = tag == nullptr ? -1 : static_cast<int>(tag->GetType());
  });
  return ok ? type : -1;
}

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

}  // extern "C"
