// The router's own state (internal): its capture state and the templates
// it was given, shared by the capture and the settings code.
#ifndef VELTRANE_SRC_ROUTER_ROUTER_IMPL_H
#define VELTRANE_SRC_ROUTER_ROUTER_IMPL_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../core/ref_counted.h"
#include "managers.h"
#include "router_internal.h"
#include "templates.h"
#include "units.h"
#include "veltrane/router.h"

namespace veltrane {
namespace orv {

namespace internal {
class Session;  // a run of continuous capturing (capturing.cpp)
}

struct COrvellaRouter::Impl {
  veltrane::internal::LiveToken<testing_internal::Live::OrvellaRouter> live;

  mutable std::mutex mutex;  // guards what follows; never held while calling out
  CaptureState state = CS_STOPPED;
  // Templates given to this router by name (settings); the presets answer
  // every other name.
  std::map<std::string, internal::CaptureTemplate> templates;
  // What continuous capturing captures from, with, and calls back.
  basic_structures::CImageSourceAdapter* input = nullptr;
  std::string capturingTemplate = internal::kDefaultTemplateName;
  std::vector<CCapturedResultReceiver*> receivers;
  std::vector<CCapturedResultFilter*> filters;
  std::vector<CCaptureStateListener*> captureStateListeners;
  std::vector<CImageSourceStateListener*> imageSourceStateListeners;

  // The run that has not ended, and the last one that has, whose threads
  // may still have to be joined.
  std::shared_ptr<internal::Session> session, endedSession;

  // Thread safe on their own.
  internal::IntermediateResultManager intermediateResults;
  internal::BufferedItemsManager bufferedItems;

  // The intermediate-result receivers captures hand their units to: the
  // manager's, in the order they were added.
  internal::Receivers IntermediateReceivers() const { return intermediateResults.Receivers(); }

  // The name an empty or null template name stands for, else the name.
  static std::string NameOf(const char* templateName) {
    return templateName == nullptr || *templateName == '\0' ? internal::kDefaultTemplateName : templateName;
  }

  // The template of that name, copied out; EC_TEMPLATE_NAME_INVALID with a
  // message for a name that has none.
  int Find(const char* templateName, internal::CaptureTemplate* out, std::string* message) const {
    const std::string name = NameOf(templateName);
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = templates.find(name);
      if (it != templates.end()) {
        *out = it->second;
        return EC_OK;
      }
    }
    const internal::CaptureTemplate* preset = internal::FindPreset(name);
    if (preset == nullptr) {
      *message = "The template \"" + name + "\" does not exist.";
      return EC_TEMPLATE_NAME_INVALID;
    }
    *out = *preset;
    return EC_OK;
  }

  // Find, and EC_MODULE_NOT_FOUND (with a message) for a template whose
  // task the stand-in has no engine for.
  int Resolve(const char* templateName, internal::CaptureTemplate* out, std::string* message) const {
    const int code = Find(templateName, out, message);
    if (code != EC_OK) return code;
    switch (out->task) {
      case internal::Task::kReadBarcodes:
      case internal::Task::kAllUnits:
        return EC_OK;
      case internal::Task::kRecognizeTextLines:
        *message = "The stand-in SDK has no text line recognition engine.";
        return EC_MODULE_NOT_FOUND;
      case internal::Task::kProcessDocument:
        *message = "The stand-in SDK has no document normalization engine.";
        return EC_MODULE_NOT_FOUND;
    }
    *message = "The template's task is unknown.";
    return EC_UNKNOWN;
  }

  // The names of the templates: the presets in their order, then the
  // templates given under other names, by name.
  std::vector<std::string> TemplateNames() const {
    std::vector<std::string> names;
    for (const internal::CaptureTemplate& t : internal::Presets()) names.push_back(t.name);
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& given : templates)
      if (internal::FindPreset(given.first) == nullptr) names.push_back(given.first);
    return names;
  }

  // Under the mutex: whether a run of continuous capturing has not ended.
  bool Capturing() const { return session != nullptr; }

  // Adds the template or replaces the one of its name.
  void Store(const internal::CaptureTemplate& t) {
    std::lock_guard<std::mutex> lock(mutex);
    templates.insert_or_assign(t.name, t);
  }

};

namespace internal {

// Writes a NUL-terminated text of at most length - 1 bytes; a null buffer
// or a length below 1 gets nothing.
void WriteMessage(char* buffer, int length, const std::string& text);

// A copy of text for a caller, who frees it with COrvellaRouter::FreeString.
char* NewCallerText(const std::string& text);

// A result with that error and nothing else, handed over.
CCapturedResult* ErrorResult(int code, std::string text);

// Why an image could not be read.
struct ImageError {
  int code = EC_OK;
  std::string message;
};

// The result of an image of continuous capturing, captured with t from
// now until its timeout, its units handed to the receivers on this thread,
// handed over (never null, never throws); null with *bad filled for an
// image the engine cannot read.
// The original-image item holds image itself.
CCapturedResult* CaptureFetchedImage(const std::shared_ptr<basic_structures::CImageData>& image,
                                     const CaptureTemplate& t, const Receivers& receivers, ImageError* bad);

// Keeps the original image of a result for GetOriginalImage (nothing for a
// null result or one without a hash id).
void KeepOriginalImage(COrvellaRouter::Impl& impl, const CCapturedResult* result,
                       std::shared_ptr<basic_structures::CImageData> image);

// For the router's destructor: stops a run that has not ended without
// finishing its images, waits for its threads (all but the calling thread,
// when it is one of them) and joins or detaches every thread of the
// router's runs. Nothing of the router is used by its threads afterwards.
void EndCapturingForGood(COrvellaRouter::Impl& impl);

}  // namespace internal

}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_ROUTER_IMPL_H
