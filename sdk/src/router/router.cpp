// The capture router: single captures from files, encoded bytes and images,
// multi-page captures, and the control of continuous capturing.
//
// A capture shares nothing mutable with other captures: it copies its
// template out of the router under the router's lock, then reads, decodes
// and builds its result on its own data. So any number of threads may
// capture on one router at once. The lock is never held while the router
// calls out of itself.
//
// A capture follows its template's settings: reading.cpp reads the region
// of interest and filters what it finds; here the timeout becomes a
// deadline for the whole capture (all pages of a multi-page one), and the
// pages of a multi-page capture are read on up to maxParallelTasks threads.
//
// A capture hands the units it makes on the way to the intermediate-result
// manager's receivers that observe them, on the thread that captures: the
// calling thread for a single capture, a worker thread for continuous
// capturing (capturing.cpp, which captures each image it fetches with
// CaptureFetchedImage). Either keeps the original image of what it captured
// for the manager's GetOriginalImage.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../barcode/engine.h"
#include "../core/ref_counted.h"
#include "../core/result_items.h"
#include "barcode_units.h"
#include "image_io.h"
#include "reading.h"
#include "results.h"
#include "router_impl.h"
#include "templates.h"
#include "units.h"
#include "veltrane/router.h"

namespace veltrane {
namespace orv {

using basic_structures::CCapturedResultItem;
using basic_structures::CFileImageTag;
using basic_structures::CImageData;
using internal::CaptureTemplate;
using internal::Clock;
using internal::Pages;
using internal::Receivers;
using internal::ResultHeader;
using internal::Task;

namespace {

// The template a capture runs, copied out, and the deadline of a capture
// that starts now; or the code and message of a name that has none or of a
// task without an engine.
int Resolve(const COrvellaRouter::Impl& impl, const char* templateName, CaptureTemplate* out,
            Clock::time_point* deadline, std::string* message) {
  const int code = impl.Resolve(templateName, out, message);
  if (code == EC_OK) *deadline = internal::DeadlineOf(*out);
  return code;
}

}  // namespace

CaptureState RouterInternals::State(const COrvellaRouter& router) {
  std::lock_guard<std::mutex> lock(router.impl_->mutex);
  return router.impl_->state;
}

CCapturedResult* internal::ErrorResult(int code, std::string text) {
  ResultHeader header;
  header.errorCode = code;
  header.errorText = std::move(text);
  return internal::NewCapturedResult(header, {}, nullptr);
}

namespace {

using internal::ErrorResult;

// Runs a capture; what escapes it becomes an error result (or null when not
// even that can be made), never an exception into the caller.
template <typename Result, typename Make, typename Fail>
Result* Guarded(Make make, Fail fail) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    try {
      return fail(EC_NO_MEMORY, "Not enough memory to capture the image.");
    } catch (...) {
      return nullptr;
    }
  } catch (...) {
    try {
      return fail(EC_UNKNOWN, "The capture failed unexpectedly.");
    } catch (...) {
      return nullptr;
    }
  }
}

template <typename Make>
CCapturedResult* GuardedResult(Make make) {
  return Guarded<CCapturedResult>(make, [](int code, const char* text) {
    return ErrorResult(code, text);
  });
}

template <typename Make>
CCapturedResultArray* GuardedArray(Make make) {
  return Guarded<CCapturedResultArray>(make, [](int code, const char* text) {
    return internal::NewCapturedResultArray({ErrorResult(code, text)});
  });
}

std::string TimeoutText(const CaptureTemplate& t, const char* outcome) {
  return "The capture took longer than its timeout of " + std::to_string(t.settings.timeout) + " ms; " + outcome;
}

// Reads the barcodes of an image, by template, until the deadline, and
// hands the units it makes on the way to the receivers that observe them.
// An image the engine cannot read gives an error result, or null with *bad
// filled when bad is given. The original-image item holds the image itself
// (kept as it is from here on).
CCapturedResult* CaptureImage(const std::shared_ptr<CImageData>& shared, const CaptureTemplate& t,
                              Clock::time_point deadline, const Receivers& receivers,
                              internal::ImageError* bad = nullptr) {
  const CImageData& image = *shared;
  std::string message;
  vtsl::engine::Grayscale gray;
  const int code = vtsl::engine::ToGrayscale(&image, &gray, &message);
  if (code != EC_OK && bad != nullptr) {
    bad->code = code;
    bad->message = message;
    return nullptr;
  }
  if (code != EC_OK) return ErrorResult(code, message);

  ResultHeader header;
  header.hashId = internal::ImageHashId(image);
  header.tag = image.GetImageTag();

  std::unique_ptr<basic_structures::COriginalImageResultItem, void (*)(CCapturedResultItem*)>
      original(nullptr, [](CCapturedResultItem* item) { item->Release(); });
  if (t.settings.outputOriginalImage != 0) original.reset(veltrane::internal::NewOriginalImageItem(shared));

  internal::UnitDelivery units(receivers, t, {header.hashId, header.tag});
  internal::MakeRegionUnits(image, gray, t, &units);

  const vtsl::engine::DecodeOutcome outcome = internal::ReadBarcodes(gray, t, deadline);
  if (outcome.errorCode != EC_OK) return ErrorResult(outcome.errorCode, outcome.errorText);
  internal::MakeBarcodeUnits(gray, outcome.symbols, t, &units);
  if (t.task == Task::kAllUnits) internal::MakeTextLineAndDocumentUnits(&units);
  units.Finish();
  if (outcome.timedOut) {
    header.errorCode = EC_TIMEOUT;
    header.errorText = TimeoutText(t, "the barcodes found so far are kept.");
  }

  vtsl::engine::ResultContext context;
  context.errorCode = header.errorCode;
  context.errorText = header.errorText;
  context.hashId = header.hashId;
  context.tag = header.tag;
  context.referenceItem = original.get();
  context.targetROIDefName = t.targetROIDefName;
  context.taskName = t.taskName;
  vtsl::CDecodedBarcodesResult* decoded =
      vtsl::engine::NewDecodedBarcodesResult(outcome.symbols, context);

  // The result's items: the original image first, then the barcodes (the
  // same items as the decoded-barcodes result's, each with a reference of
  // the result's own).
  std::vector<CCapturedResultItem*> items;
  if (original) items.push_back(original.release());
  for (int i = 0; i < decoded->GetItemsCount(); ++i)
    items.push_back(veltrane::internal::RetainConst<CCapturedResultItem>(decoded->GetItem(i)));
  return internal::NewCapturedResult(header, items, decoded);
}

// What a single capture runs with besides its template: its deadline, the
// intermediate-result receivers of its start, and the router that keeps
// its original images.
struct Run {
  COrvellaRouter::Impl& impl;
  Clock::time_point deadline;
  Receivers receivers;
};

// A single capture of an image, whose image is then kept for
// GetOriginalImage.
CCapturedResult* CaptureKept(std::shared_ptr<CImageData> image, const CaptureTemplate& t, const Run& run) {
  CCapturedResult* result = CaptureImage(image, t, run.deadline, run.receivers);
  internal::KeepOriginalImage(run.impl, result, std::move(image));
  return result;
}

// The result of one page: its error, the timeout when the deadline passed
// before it was started, or the capture of its image tagged with where it
// came from (path null for bytes).
CCapturedResult* CapturePage(internal::Page& page, int pageNumber, int totalPages, const char* path,
                             const CaptureTemplate& t, const Run& run) {
  if (page.errorCode != EC_OK || !page.image) return ErrorResult(page.errorCode, page.errorText);
  if (Clock::now() >= run.deadline) return ErrorResult(EC_TIMEOUT, TimeoutText(t, "this page was not read."));
  const CFileImageTag tag(path, pageNumber, totalPages);
  page.image->SetImageTag(&tag);
  return CaptureKept(std::move(page.image), t, run);
}

CCapturedResult* PagesError(const Pages& pages) {
  return ErrorResult(pages.errorCode != EC_OK ? pages.errorCode : EC_IMAGE_READ_FAILED, pages.errorText);
}

CCapturedResult* CaptureFirstPage(Pages& pages, const char* path, const CaptureTemplate& t, const Run& run) {
  if (pages.errorCode != EC_OK || pages.pages.empty()) return PagesError(pages);
  return CapturePage(pages.pages.front(), 0, pages.totalPages, path, t, run);
}

// Threads a multi-page capture may read its pages on at once.
std::size_t TaskCount(const CaptureTemplate& t, std::size_t pages) {
  const unsigned most = t.settings.maxParallelTasks > 0 ? static_cast<unsigned>(t.settings.maxParallelTasks)
                                                        : std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(most, 1, std::max<std::size_t>(pages, 1));
}

// Each page is read by one task; the tasks share the template and the
// page list, and each writes only its own page and its own result slot.
// The calling thread is one of the tasks; when a thread cannot be started
// the others do its pages.
CCapturedResultArray* CaptureAllPages(Pages& pages, const char* path, const CaptureTemplate& t, const Run& run) {
  if (pages.errorCode != EC_OK || pages.pages.empty())
    return internal::NewCapturedResultArray({PagesError(pages)});
  std::vector<CCapturedResult*> results(pages.pages.size(), nullptr);
  std::atomic<std::size_t> next{0};
  const auto work = [&]() {
    for (std::size_t i = next++; i < results.size(); i = next++)
      results[i] = GuardedResult([&]() {
        return CapturePage(pages.pages[i], static_cast<int>(i), pages.totalPages, path, t, run);
      });
  };
  const std::size_t tasks = TaskCount(t, results.size());
  std::vector<std::thread> threads;
  threads.reserve(tasks - 1);
  try {
    while (threads.size() + 1 < tasks) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads: those running, and this one, read the pages.
  }
  work();
  for (std::thread& thread : threads) thread.join();
  try {
    return internal::NewCapturedResultArray(results);
  } catch (...) {
    for (CCapturedResult* r : results)
      if (r != nullptr) r->Release();
    throw;
  }
}

}  // namespace

CCapturedResult* internal::CaptureFetchedImage(const std::shared_ptr<CImageData>& image, const CaptureTemplate& t,
                                               const Receivers& receivers, ImageError* bad) {
  const Clock::time_point deadline = internal::DeadlineOf(t);
  return GuardedResult([&] { return CaptureImage(image, t, deadline, receivers, bad); });
}

void internal::KeepOriginalImage(COrvellaRouter::Impl& impl, const CCapturedResult* result,
                                 std::shared_ptr<CImageData> image) {
  if (result == nullptr || !image) return;
  try {
    impl.intermediateResults.KeepOriginalImage(result->GetOriginalImageHashId(), std::move(image));
  } catch (const std::bad_alloc&) {
    // Not kept: GetOriginalImage gives null for it.
  }
}

void internal::WriteMessage(char* buffer, int length, const std::string& text) {
  if (buffer == nullptr || length <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

COrvellaRouter::COrvellaRouter() : impl_(new Impl) {}

COrvellaRouter::~COrvellaRouter() {
  internal::EndCapturingForGood(*impl_);
  delete impl_;
}

CCapturedResult* COrvellaRouter::Capture(const char* filePath, const char* templateName) {
  return GuardedResult([&]() -> CCapturedResult* {
    CaptureTemplate t;
    Run run{*impl_, {}, impl_->IntermediateReceivers()};
    std::string message;
    int code = Resolve(*impl_, templateName, &t, &run.deadline, &message);
    if (code != EC_OK) return ErrorResult(code, message);
    std::vector<unsigned char> bytes;
    code = internal::ReadFileBytes(filePath, &bytes, &message);
    if (code != EC_OK) return ErrorResult(code, message);
    Pages pages = internal::DecodeImageBytes(bytes.data(), bytes.size(), false);
    return CaptureFirstPage(pages, filePath, t, run);
  });
}

CCapturedResult* COrvellaRouter::Capture(const unsigned char* fileBytes, int fileSize,
                                         const char* templateName) {
  return GuardedResult([&]() -> CCapturedResult* {
    CaptureTemplate t;
    Run run{*impl_, {}, impl_->IntermediateReceivers()};
    std::string message;
    const int code = Resolve(*impl_, templateName, &t, &run.deadline, &message);
    if (code != EC_OK) return ErrorResult(code, message);
    Pages pages = internal::DecodeImageBytes(
        fileBytes, fileSize > 0 ? static_cast<std::size_t>(fileSize) : 0, false);
    return CaptureFirstPage(pages, nullptr, t, run);
  });
}

CCapturedResult* COrvellaRouter::Capture(const CImageData* image, const char* templateName) {
  return GuardedResult([&]() -> CCapturedResult* {
    CaptureTemplate t;
    Run run{*impl_, {}, impl_->IntermediateReceivers()};
    std::string message;
    const int code = Resolve(*impl_, templateName, &t, &run.deadline, &message);
    if (code != EC_OK) return ErrorResult(code, message);
    if (image == nullptr) return ErrorResult(EC_NULL_POINTER, "The image is null.");
    return CaptureKept(std::make_shared<CImageData>(*image), t, run);  // checks the image first
  });
}

CCapturedResultArray* COrvellaRouter::CaptureMultiPages(const char* filePath,
                                                        const char* templateName) {
  return GuardedArray([&]() -> CCapturedResultArray* {
    CaptureTemplate t;
    Run run{*impl_, {}, impl_->IntermediateReceivers()};
    std::string message;
    int code = Resolve(*impl_, templateName, &t, &run.deadline, &message);
    if (code != EC_OK) return internal::NewCapturedResultArray({ErrorResult(code, message)});
    std::vector<unsigned char> bytes;
    code = internal::ReadFileBytes(filePath, &bytes, &message);
    if (code != EC_OK) return internal::NewCapturedResultArray({ErrorResult(code, message)});
    Pages pages = internal::DecodeImageBytes(bytes.data(), bytes.size(), true);
    return CaptureAllPages(pages, filePath, t, run);
  });
}

CCapturedResultArray* COrvellaRouter::CaptureMultiPages(const unsigned char* fileBytes,
                                                        int fileSize, const char* templateName) {
  return GuardedArray([&]() -> CCapturedResultArray* {
    CaptureTemplate t;
    Run run{*impl_, {}, impl_->IntermediateReceivers()};
    std::string message;
    const int code = Resolve(*impl_, templateName, &t, &run.deadline, &message);
    if (code != EC_OK) return internal::NewCapturedResultArray({ErrorResult(code, message)});
    Pages pages = internal::DecodeImageBytes(
        fileBytes, fileSize > 0 ? static_cast<std::size_t>(fileSize) : 0, true);
    return CaptureAllPages(pages, nullptr, t, run);
  });
}

}  // namespace orv
}  // namespace veltrane
