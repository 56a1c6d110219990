// The router's own state (internal): its capture state and the templates
// it was given, shared by the capture and the settings code.
#ifndef VELTRANE_SRC_ROUTER_ROUTER_IMPL_H
#define VELTRANE_SRC_ROUTER_ROUTER_IMPL_H

#include <map>
#include <mutex>
#include <string>

#include "../core/ref_counted.h"
#include "router_internal.h"
#include "templates.h"
#include "units.h"
#include "veltrane/router.h"

namespace veltrane {
namespace orv {

struct COrvellaRouter::Impl {
  veltrane::internal::LiveToken<testing_internal::Live::OrvellaRouter> live;

  mutable std::mutex mutex;  // guards what follows; never held while calling out
  CaptureState state = CaptureState::kStopped;
  // Templates given to this router by name (settings); the presets answer
  // every other name.
  std::map<std::string, internal::CaptureTemplate> templates;
  // The intermediate-result receivers captures hand their units to, in the
  // order they were added.
  internal::Receivers intermediateReceivers;

  internal::Receivers IntermediateReceivers() const {
    std::lock_guard<std::mutex> lock(mutex);
    return intermediateReceivers;
  }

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

  // Adds the template or replaces the one of its name.
  void Store(const internal::CaptureTemplate& t) {
    std::lock_guard<std::mutex> lock(mutex);
    templates.insert_or_assign(t.name, t);
  }

  void SetState(CaptureState s) {
    std::lock_guard<std::mutex> lock(mutex);
    state = s;
  }
};

namespace internal {

// Writes a NUL-terminated text of at most length - 1 bytes; a null buffer
// or a length below 1 gets nothing.
void WriteMessage(char* buffer, int length, const std::string& text);

}  // namespace internal

}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_ROUTER_IMPL_H
