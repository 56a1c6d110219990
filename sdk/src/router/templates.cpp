// The router's preset templates.
#include "templates.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "veltrane/router.h"

namespace veltrane {
namespace orv {

namespace {

constexpr const char kDefault[] = "Default";
constexpr const char kReadBarcodes[] = "ReadBarcodes_Default";
constexpr const char kRecognizeTextLines[] = "RecognizeTextLines_Default";
constexpr const char kDetectDocumentBoundaries[] = "DetectDocumentBoundaries_Default";
constexpr const char kDetectAndNormalizeDocument[] = "DetectAndNormalizeDocument_Default";
constexpr const char kNormalizeDocument[] = "NormalizeDocument_Default";
constexpr const char kReadBarcodesSpeedFirst[] = "ReadBarcodes_SpeedFirst";
constexpr const char kReadBarcodesReadRateFirst[] = "ReadBarcodes_ReadRateFirst";
constexpr const char kReadSingleBarcode[] = "ReadSingleBarcode";
constexpr const char kRecognizeNumbers[] = "RecognizeNumbers";
constexpr const char kRecognizeLetters[] = "RecognizeLetters";
constexpr const char kRecognizeNumbersAndLetters[] = "RecognizeNumbersAndLetters";
constexpr const char kRecognizeNumbersAndUppercaseLetters[] = "RecognizeNumbersAndUppercaseLetters";
constexpr const char kRecognizeUppercaseLetters[] = "RecognizeUppercaseLetters";

}  // namespace

// The published names. The router finds templates by its own copies of the
// texts, so a caller that changes these pointers changes nothing else.
const char* CPresetTemplate::PT_DEFAULT = kDefault;
const char* CPresetTemplate::PT_READ_BARCODES = kReadBarcodes;
const char* CPresetTemplate::PT_RECOGNIZE_TEXT_LINES = kRecognizeTextLines;
const char* CPresetTemplate::PT_DETECT_DOCUMENT_BOUNDARIES = kDetectDocumentBoundaries;
const char* CPresetTemplate::PT_DETECT_AND_NORMALIZE_DOCUMENT = kDetectAndNormalizeDocument;
const char* CPresetTemplate::PT_NORMALIZE_DOCUMENT = kNormalizeDocument;
const char* CPresetTemplate::PT_READ_BARCODES_SPEED_FIRST = kReadBarcodesSpeedFirst;
const char* CPresetTemplate::PT_READ_BARCODES_READ_RATE_FIRST = kReadBarcodesReadRateFirst;
const char* CPresetTemplate::PT_READ_SINGLE_BARCODE = kReadSingleBarcode;
const char* CPresetTemplate::PT_RECOGNIZE_NUMBERS = kRecognizeNumbers;
const char* CPresetTemplate::PT_RECOGNIZE_LETTERS = kRecognizeLetters;
const char* CPresetTemplate::PT_RECOGNIZE_NUMBERS_AND_LETTERS = kRecognizeNumbersAndLetters;
const char* CPresetTemplate::PT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS =
    kRecognizeNumbersAndUppercaseLetters;
const char* CPresetTemplate::PT_RECOGNIZE_UPPERCASE_LETTERS = kRecognizeUppercaseLetters;

namespace internal {

const char* const kDefaultTemplateName = kDefault;

namespace {

using vtsl::engine::Effort;

// What every template starts from: the whole image (0 to 100 percent), 4
// parallel tasks, a timeout of 10 s, and the barcode reader's defaults.
SimplifiedOrvellaSettings BaseSettings() {
  SimplifiedOrvellaSettings s{};
  const int corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  for (int i = 0; i < 4; ++i) {
    s.roi.points[i].coordinate[0] = corners[i][0];
    s.roi.points[i].coordinate[1] = corners[i][1];
  }
  s.roiMeasuredInPercentage = 1;
  s.maxParallelTasks = 4;
  s.timeout = 10000;
  SimplifiedTessilonSettings& b = s.barcodeSettings;
  b.barcodeFormatIds = BF_DEFAULT;
  b.grayscaleTransformationModes[0] = GTM_ORIGINAL;
  b.grayscaleEnhancementModes[0] = GEM_GENERAL;
  const LocalizationMode localization[] = {LM_CONNECTED_BLOCKS, LM_SCAN_DIRECTLY, LM_STATISTICS, LM_LINES};
  for (std::size_t i = 0; i < std::size(localization); ++i) b.localizationModes[i] = localization[i];
  const DeblurMode deblur[] = {DM_BASED_ON_LOC_BIN,     DM_THRESHOLD_BINARIZATION, DM_DIRECT_BINARIZATION,
                               DM_SMOOTHING,            DM_GRAY_EQUALIZATION,      DM_MORPHING,
                               DM_DEEP_ANALYSIS,        DM_SHARPENING,             DM_SHARPENING_SMOOTHING};
  for (std::size_t i = 0; i < std::size(deblur); ++i) b.deblurModes[i] = deblur[i];
  b.minResultConfidence = 30;
  b.maxThreadsInOneTask = 4;
  b.scaleDownThreshold = 2300;
  for (auto* modes : {s.labelSettings.grayscaleTransformationModes, s.documentSettings.grayscaleTransformationModes})
    modes[0] = GTM_ORIGINAL;
  for (auto* modes : {s.labelSettings.grayscaleEnhancementModes, s.documentSettings.grayscaleEnhancementModes})
    modes[0] = GEM_GENERAL;
  return s;
}

// Puts the modes into a settings' list, the rest of it skipped.
template <typename Mode, std::size_t N>
void SetModes(Mode (&list)[N], std::initializer_list<Mode> modes) {
  std::fill(std::begin(list), std::end(list), static_cast<Mode>(0));
  std::copy(modes.begin(), modes.end(), list);
}

// A list's modes up to its first end mark, skipped entries left out.
template <typename Mode, std::size_t N>
std::vector<int> ModesOf(const Mode (&list)[N]) {
  std::vector<int> modes;
  for (Mode m : list) {
    if (static_cast<int>(m) == -1) break;
    if (static_cast<int>(m) != 0) modes.push_back(static_cast<int>(m));
  }
  return modes;
}

CaptureTemplate Barcodes(const char* name, Effort effort, int expected, bool originalImage) {
  CaptureTemplate t;
  t.name = name;
  t.task = Task::kReadBarcodes;
  t.effort = effort;
  t.targetROIDefName = "roi-read-barcodes";
  t.taskName = "task-read-barcodes";
  t.settings = BaseSettings();
  t.settings.outputOriginalImage = originalImage ? 1 : 0;
  t.settings.barcodeSettings.expectedBarcodesCount = expected;
  return t;
}

CaptureTemplate Other(const char* name, Task task) {
  CaptureTemplate t;
  t.name = name;
  t.task = task;
  t.settings = BaseSettings();
  t.settings.barcodeSettings.barcodeFormatIds = BF_NULL;
  return t;
}

// The speed-first preset scans the whole image and nothing else; the
// read-rate-first one reads the inverted image too, and each with its
// contrast stretched, smoothed and sharpened.
CaptureTemplate SpeedFirst() {
  CaptureTemplate t = Barcodes(kReadBarcodesSpeedFirst, Effort::kSpeed, 0, false);
  SimplifiedTessilonSettings& b = t.settings.barcodeSettings;
  SetModes(b.localizationModes, {LM_SCAN_DIRECTLY});
  SetModes(b.deblurModes, {DM_BASED_ON_LOC_BIN});
  return t;
}

CaptureTemplate ReadRateFirst() {
  CaptureTemplate t = Barcodes(kReadBarcodesReadRateFirst, Effort::kReadRate, 0, false);
  SimplifiedTessilonSettings& b = t.settings.barcodeSettings;
  SetModes(b.grayscaleTransformationModes, {GTM_ORIGINAL, GTM_INVERTED});
  SetModes(b.grayscaleEnhancementModes, {GEM_GENERAL, GEM_GRAY_EQUALIZE, GEM_GRAY_SMOOTH, GEM_SHARPEN_SMOOTH});
  return t;
}

std::vector<CaptureTemplate> MakePresets() {
  return {
      Barcodes(kDefault, Effort::kBalanced, 0, true),
      Barcodes(kReadBarcodes, Effort::kBalanced, 0, false),
      SpeedFirst(),
      ReadRateFirst(),
      Barcodes(kReadSingleBarcode, Effort::kBalanced, 1, false),
      Other(kRecognizeTextLines, Task::kRecognizeTextLines),
      Other(kRecognizeNumbers, Task::kRecognizeTextLines),
      Other(kRecognizeLetters, Task::kRecognizeTextLines),
      Other(kRecognizeNumbersAndLetters, Task::kRecognizeTextLines),
      Other(kRecognizeNumbersAndUppercaseLetters, Task::kRecognizeTextLines),
      Other(kRecognizeUppercaseLetters, Task::kRecognizeTextLines),
      Other(kDetectDocumentBoundaries, Task::kProcessDocument),
      Other(kDetectAndNormalizeDocument, Task::kProcessDocument),
      Other(kNormalizeDocument, Task::kProcessDocument),
  };
}

// Made when the library loads, so that the objects they hold are alive
// before any caller counts live objects.
const std::vector<CaptureTemplate> kPresetList = MakePresets();

}  // namespace

const std::vector<CaptureTemplate>& Presets() { return kPresetList; }

const CaptureTemplate* FindPreset(const std::string& name) {
  for (const CaptureTemplate& t : Presets())
    if (t.name == name) return &t;
  return nullptr;
}

vtsl::engine::ReadSettings ReadSettingsOf(const CaptureTemplate& t) {
  const SimplifiedTessilonSettings& b = t.settings.barcodeSettings;
  vtsl::engine::ReadSettings read;
  read.formats = b.barcodeFormatIds;
  // A symbol that a filter drops must not use up the expected count, so
  // with a filter that may drop one the reader reads all and the capture
  // cuts the list.
  const bool filtered = b.minResultConfidence > vtsl::engine::LowestConfidence() || b.minBarcodeTextLength > 0 ||
                        b.barcodeTextRegExPattern[0] != '\0';
  read.expectedCount = filtered ? 0 : b.expectedBarcodesCount;
  read.effort = t.effort;
  read.transformations = ModesOf(b.grayscaleTransformationModes);
  read.enhancements = ModesOf(b.grayscaleEnhancementModes);
  // The whole image is scanned for every localization mode but the
  // clusters' own; an empty list is LM_AUTO.
  const std::vector<int> localization = ModesOf(b.localizationModes);
  read.connectedBlocks = localization.empty();
  read.scanDirectly = localization.empty();
  for (int m : localization) {
    read.connectedBlocks = read.connectedBlocks || m == LM_CONNECTED_BLOCKS || m == LM_AUTO;
    read.scanDirectly = read.scanDirectly || m != LM_CONNECTED_BLOCKS;
  }
  read.deblurModes = ModesOf(b.deblurModes);
  read.scaleDownThreshold = std::max(0, b.scaleDownThreshold);
  read.threads = std::max(1, b.maxThreadsInOneTask);
  return read;
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
