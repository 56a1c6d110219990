// The router's preset templates.
#include "templates.h"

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

CaptureTemplate Barcodes(const char* name, Effort effort, int expected, bool originalImage) {
  CaptureTemplate t;
  t.name = name;
  t.task = Task::kReadBarcodes;
  t.read.formats = BF_DEFAULT;
  t.read.expectedCount = expected;
  t.read.effort = effort;
  t.originalImageItem = originalImage;
  t.targetROIDefName = "roi-read-barcodes";
  t.taskName = "task-read-barcodes";
  return t;
}

CaptureTemplate Other(const char* name, Task task) {
  CaptureTemplate t;
  t.name = name;
  t.task = task;
  t.read.formats = BF_NULL;
  return t;
}

const CaptureTemplate kPresets[] = {
    Barcodes(kDefault, Effort::kBalanced, 0, true),
    Barcodes(kReadBarcodes, Effort::kBalanced, 0, false),
    Barcodes(kReadBarcodesSpeedFirst, Effort::kSpeed, 0, false),
    Barcodes(kReadBarcodesReadRateFirst, Effort::kReadRate, 0, false),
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

}  // namespace

const CaptureTemplate* FindPreset(const std::string& name) {
  for (const CaptureTemplate& t : kPresets)
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
