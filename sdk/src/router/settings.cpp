// The router's templates through the simplified settings record: reading
// one out, changing one after checking it, and going back to the presets.
#include <cstring>
#include <regex>
#include <string>

#include "router_impl.h"
#include "templates.h"
#include "veltrane/router.h"

namespace veltrane {
namespace orv {

namespace internal {

namespace {

// Fills the message and gives the code in one call, so a check can fail with a single return
// statement.
int Invalid(std::string* message, std::string text) {
  *message = std::move(text);
  return EC_PARAMETER_VALUE_INVALID;
}

std::string PointText(const basic_structures::CPoint& p) {
  return "(" + std::to_string(p.coordinate[0]) + ", " + std::to_string(p.coordinate[1]) + ")";
}

// The measuring flag is checked first because the limit of the coordinates depends on it.
int CheckRoi(const SimplifiedOrvellaSettings& s, std::string* message) {
  if (s.roiMeasuredInPercentage != 0 && s.roiMeasuredInPercentage != 1)
    return Invalid(message, "roiMeasuredInPercentage must be 0 (pixels) or 1 (percent), not " +
                                std::to_string(s.roiMeasuredInPercentage) + ".");
  bool allZero = true;
  for (const basic_structures::CPoint& p : s.roi.points) {
    if (p.coordinate[0] != 0 || p.coordinate[1] != 0) allZero = false;
    // In pixels the limit is the largest int, which no coordinate can exceed, so a pixel region
    // fails here by a negative coordinate alone; that is why the message says so. Image size is
    // not known yet.
    const int most = s.roiMeasuredInPercentage ? 100 : INT32_MAX;
    if (p.coordinate[0] < 0 || p.coordinate[1] < 0 || p.coordinate[0] > most || p.coordinate[1] > most)
      return Invalid(message, "roi: the point " + PointText(p) + " lies outside " +
                                  (s.roiMeasuredInPercentage ? "0 to 100 percent." : "the image (negative)."));
  }
  if (allZero) return EC_OK;  // four (0, 0) points: the whole image
  // Four points on one line, such as (0, 0), (10, 0), (20, 0), (30, 0), end here. The all-zero
  // region has no area either, so it has to be let through before this test.
  if (s.roi.GetArea() == 0) {
    *message = "roi: the four points " + PointText(s.roi.points[0]) + ", " + PointText(s.roi.points[1]) + ", " +
               PointText(s.roi.points[2]) + ", " + PointText(s.roi.points[3]) +
               " enclose no area; give four (0, 0) points for the whole image.";
    return EC_QUADRILATERAL_INVALID;
  }
  return EC_OK;
}

int AtLeastZero(int value, const char* field, const char* zeroMeans, std::string* message) {
  if (value >= 0) return EC_OK;
  return Invalid(message, std::string(field) + " must be 0 (" + zeroMeans + ") or more, not " +
                              std::to_string(value) + ".");
}

}  // namespace

// The first failing check decides code and message, and on success the message is left alone.
// UpdateSettings and the settings text both pass through here before a record is stored.
int CheckSettings(const SimplifiedOrvellaSettings& s, std::string* message) {
  int code = CheckRoi(s, message);
  if (code == EC_OK) code = AtLeastZero(s.maxParallelTasks, "maxParallelTasks", "one for each processor", message);
  if (code == EC_OK) code = AtLeastZero(s.timeout, "timeout", "no limit", message);
  const SimplifiedTessilonSettings& b = s.barcodeSettings;
  if (code == EC_OK)
    code = AtLeastZero(b.expectedBarcodesCount, "barcodeSettings.expectedBarcodesCount", "read all", message);
  if (code == EC_OK)
    code = AtLeastZero(b.minBarcodeTextLength, "barcodeSettings.minBarcodeTextLength", "any length", message);
  if (code != EC_OK) return code;
  if (b.minResultConfidence < 0 || b.minResultConfidence > 100)
    return Invalid(message, "barcodeSettings.minResultConfidence must lie between 0 and 100, not " +
                                std::to_string(b.minResultConfidence) + ".");
  const char* pattern = b.barcodeTextRegExPattern;
  // The regex constructor below reads up to a NUL, so the end of the text must be known to lie
  // inside the array first.
  if (std::memchr(pattern, '\0', sizeof b.barcodeTextRegExPattern) == nullptr)
    return Invalid(message, "barcodeSettings.barcodeTextRegExPattern must end with a NUL within its 256 bytes.");
  // The pattern is compiled just to see whether it can be; the compiled object is dropped. An
  // empty pattern compiles too.
  try {
    std::regex check(pattern, std::regex::ECMAScript);
  } catch (const std::regex_error& e) {
    return Invalid(message, std::string("barcodeSettings.barcodeTextRegExPattern \"") + pattern +
                                "\" is not a regular expression: " + e.what() + ".");
  }
  return EC_OK;
}

}  // namespace internal

// Uses Find, not Resolve, so the settings of a template whose task has no engine can still be
// read. On failure the caller's record is not touched.
int COrvellaRouter::GetSimplifiedSettings(const char* templateName, SimplifiedOrvellaSettings* settings) const {
  if (settings == nullptr) return EC_NULL_POINTER;
  internal::CaptureTemplate t;
  std::string message;
  const int code = impl_->Find(templateName, &t, &message);
  if (code == EC_OK) *settings = t.settings;
  return code;
}

int COrvellaRouter::UpdateSettings(const char* templateName, const SimplifiedOrvellaSettings* settings,
                                   char* errorMsgBuffer, int errorMsgBufferLen) {
  std::string message;
  int code = EC_OK;
  internal::CaptureTemplate t;
  if (settings == nullptr) {
    code = EC_NULL_POINTER;
    message = "The settings are null: give the simplified settings to update the template with.";
  } else {
    code = impl_->Find(templateName, &t, &message);
  }
  // With null settings the code is already an error here, so the pointer is not followed.
  if (code == EC_OK) code = internal::CheckSettings(*settings, &message);
  if (code == EC_OK) {
    // Just the record is replaced: name, task, effort, target ROI and task names stay those of the
    // template found. Updating a preset stores a changed copy in the router, and Find prefers that
    // copy from then on.
    t.settings = *settings;
    impl_->Store(t);
    message = "Successful.";
  }
  internal::WriteMessage(errorMsgBuffer, errorMsgBufferLen, message);
  return code;
}

// Presets are not held in this map, so they answer under their names again, while templates given
// under other names cease to exist. Captures already running go on with their own copies.
int COrvellaRouter::ResetSettings() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->templates.clear();
  return EC_OK;
}

}  // namespace orv
}  // namespace veltrane
