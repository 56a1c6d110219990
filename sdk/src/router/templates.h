// Capture templates of the router (internal).
#ifndef VELTRANE_SRC_ROUTER_TEMPLATES_H
#define VELTRANE_SRC_ROUTER_TEMPLATES_H

#include <string>
#include <vector>

#include "../barcode/engine.h"
#include "veltrane/router_settings.h"

namespace veltrane {
namespace orv {
namespace internal {

// What a template asks the capture to do.
enum class Task {
  kReadBarcodes,
  kRecognizeTextLines,  // no engine in the stand-in
  kProcessDocument,     // no engine in the stand-in
  // Reads barcodes, and also makes the text-line and document units (which
  // carry no content) for the intermediate-result receivers.
  kAllUnits,
};

// A template: what it asks the capture to do, how hard the reader tries,
// and its simplified settings, which the capture honours.
struct CaptureTemplate {
  std::string name;
  Task task = Task::kReadBarcodes;
  vtsl::engine::Effort effort = vtsl::engine::Effort::kBalanced;
  std::string targetROIDefName;
  std::string taskName;
  SimplifiedOrvellaSettings settings{};  // zero-filled; roi as its constructor makes it
};

// What the barcode reader is asked for by a template.
vtsl::engine::ReadSettings ReadSettingsOf(const CaptureTemplate& t);

// The name that an empty or null template name stands for.
extern const char* const kDefaultTemplateName;

// EC_OK when the capture can honour the settings; else
// EC_PARAMETER_VALUE_INVALID or EC_QUADRILATERAL_INVALID with a message
// that names the field and what is wrong with it.
int CheckSettings(const SimplifiedOrvellaSettings& settings, std::string* message);

// The preset template of that name (exact match), or null.
const CaptureTemplate* FindPreset(const std::string& name);

// Every preset template, in a fixed order.
const std::vector<CaptureTemplate>& Presets();

}  // namespace internal
}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_TEMPLATES_H
