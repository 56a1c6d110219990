// Capture templates of the router (internal).
#ifndef VELTRANE_SRC_ROUTER_TEMPLATES_H
#define VELTRANE_SRC_ROUTER_TEMPLATES_H

#include <string>

#include "../barcode/engine.h"

namespace veltrane {
namespace orv {
namespace internal {

// What a template asks the capture to do.
enum class Task {
  kReadBarcodes,
  kRecognizeTextLines,  // no engine in the stand-in
  kProcessDocument,     // no engine in the stand-in
};

struct CaptureTemplate {
  std::string name;
  Task task = Task::kReadBarcodes;
  vtsl::engine::ReadSettings read;
  bool originalImageItem = false;  // put the captured image in the result
  std::string targetROIDefName;
  std::string taskName;
};

// The name that an empty or null template name stands for.
extern const char* const kDefaultTemplateName;

// The preset template of that name (exact match), or null.
const CaptureTemplate* FindPreset(const std::string& name);

}  // namespace internal
}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_TEMPLATES_H
