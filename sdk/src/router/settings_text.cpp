// The router's settings text: templates read from JSON and written out as
// JSON.  One table of the record's fields (below) drives both ways, so that
// every field the text can set is also written, under the same key.
//
// A template of a text starts as a copy of its base template (its record,
// task, effort, target ROI and task names) and takes the keys it gives.  The
// opaque moduleSettings bytes of labelSettings and documentSettings have no
// key: they always come from the base template.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "files.h"
#include "router_impl.h"
#include "templates.h"
#include "veltrane/router.h"

namespace veltrane {
namespace orv {

namespace {

using Json = nlohmann::ordered_json;  // keeps the keys in the order written
using internal::CaptureTemplate;
using internal::Quoted;
using internal::Task;
using vtsl::BarcodeFormat;
using vtsl::engine::Effort;

// Why a text, a file or an output failed; code EC_OK while nothing has.
struct Failure {
  // Failures travel as return values: a function that succeeds returns an empty one, and its
  // caller passes any other one up unchanged.
  int code = EC_OK;
  std::string message;
  // True means failed, the reverse of a success flag. It makes "if (Failure f = ...) return f;"
  // hand on an error and fall through on success.
  explicit operator bool() const { return code != EC_OK; }
};

// --- names of values ------------------------------------------------------------

template <typename T>
struct Named {
  T value;
  const char* name;
};

// The names of one kind of value, with how a message speaks of them.
template <typename T>
struct Family {
  // Both pointers refer to one of the static name tables below; a family owns nothing and is cheap
  // to copy.
  const Named<T>* first;
  const Named<T>* last;
  const char* what;  // "a task", ...
  const char* hint;  // what to give instead of an unknown name
  // These two let a range-based for loop walk the table.
  const Named<T>* begin() const { return first; }
  const Named<T>* end() const { return last; }
};

// The length comes from the array's type, so a table can grow without a count to keep in step. The
// array must outlive the family, which points into it.
template <typename T, std::size_t N>
constexpr Family<T> FamilyOf(const Named<T> (&names)[N], const char* what, const char* hint) {
  return {names, names + N, what, hint};
}

// Compares names exactly, case included, and takes the first match. On failure *value keeps what
// it held, and the message is put together from the place, the name and the family's two phrases.
template <typename T>
Failure ValueOfName(const Family<T>& family, const std::string& name, const std::string& where, T* value) {
  for (const Named<T>& n : family)
    if (name == n.name) {
      *value = n.value;
      return {};
    }
  return {EC_JSON_VALUE_INVALID, where + ": " + Quoted(name) + " is not " + family.what + "; use " + family.hint + "."};
}

// The name of the value, or null when it has none.
template <typename T>
const char* NameOfValue(const Family<T>& family, T value) {
  // The first entry with the value wins, so where two names share a value the earlier one in the
  // table is the one written.
  for (const Named<T>& n : family)
    if (n.value == value) return n.name;
  // Callers need this for values the text gave as plain integers, which may have no name at all.
  return nullptr;
}

// The enum values are kept as int so that tasks, efforts and modes can share Family<int>; ChoiceOf
// casts a task or effort back to its enum.
constexpr Named<int> kTaskNames[] = {{static_cast<int>(Task::kReadBarcodes), "ReadBarcodes"},
                                     {static_cast<int>(Task::kRecognizeTextLines), "RecognizeTextLines"},
                                     {static_cast<int>(Task::kProcessDocument), "ProcessDocument"},
                                     {static_cast<int>(Task::kAllUnits), "AllUnits"}};
constexpr Named<int> kEffortNames[] = {{static_cast<int>(Effort::kSpeed), "speed"},
                                       {static_cast<int>(Effort::kBalanced), "balanced"},
                                       {static_cast<int>(Effort::kReadRate), "readRate"}};
constexpr Named<int> kTransformationNames[] = {{GTM_SKIP, "GTM_SKIP"},         {GTM_INVERTED, "GTM_INVERTED"},
                                               {GTM_ORIGINAL, "GTM_ORIGINAL"}, {GTM_AUTO, "GTM_AUTO"},
                                               {GTM_REV, "GTM_REV"},           {GTM_END, "GTM_END"}};
constexpr Named<int> kEnhancementNames[] = {{GEM_SKIP, "GEM_SKIP"},
                                            {GEM_AUTO, "GEM_AUTO"},
                                            {GEM_GENERAL, "GEM_GENERAL"},
                                            {GEM_GRAY_EQUALIZE, "GEM_GRAY_EQUALIZE"},
                                            {GEM_GRAY_SMOOTH, "GEM_GRAY_SMOOTH"},
                                            {GEM_SHARPEN_SMOOTH, "GEM_SHARPEN_SMOOTH"},
                                            {GEM_REV, "GEM_REV"},
                                            {GEM_END, "GEM_END"}};
constexpr Named<int> kLocalizationNames[] = {{LM_SKIP, "LM_SKIP"},
                                             {LM_AUTO, "LM_AUTO"},
                                             {LM_CONNECTED_BLOCKS, "LM_CONNECTED_BLOCKS"},
                                             {LM_STATISTICS, "LM_STATISTICS"},
                                             {LM_LINES, "LM_LINES"},
                                             {LM_SCAN_DIRECTLY, "LM_SCAN_DIRECTLY"},
                                             {LM_STATISTICS_MARKS, "LM_STATISTICS_MARKS"},
                                             {LM_STATISTICS_POSTAL_CODE, "LM_STATISTICS_POSTAL_CODE"},
                                             {LM_CENTRE, "LM_CENTRE"},
                                             {LM_ONED_FAST_SCAN, "LM_ONED_FAST_SCAN"},
                                             {LM_NEURAL_NETWORK, "LM_NEURAL_NETWORK"},
                                             {LM_REV, "LM_REV"},
                                             {LM_END, "LM_END"}};
constexpr Named<int> kDeblurNames[] = {{DM_SKIP, "DM_SKIP"},
                                       {DM_DIRECT_BINARIZATION, "DM_DIRECT_BINARIZATION"},
                                       {DM_THRESHOLD_BINARIZATION, "DM_THRESHOLD_BINARIZATION"},
                                       {DM_GRAY_EQUALIZATION, "DM_GRAY_EQUALIZATION"},
                                       {DM_SMOOTHING, "DM_SMOOTHING"},
                                       {DM_MORPHING, "DM_MORPHING"},
                                       {DM_DEEP_ANALYSIS, "DM_DEEP_ANALYSIS"},
                                       {DM_SHARPENING, "DM_SHARPENING"},
                                       {DM_BASED_ON_LOC_BIN, "DM_BASED_ON_LOC_BIN"},
                                       {DM_SHARPENING_SMOOTHING, "DM_SHARPENING_SMOOTHING"},
                                       {DM_NEURAL_NETWORK, "DM_NEURAL_NETWORK"},
                                       {DM_REV, "DM_REV"},
                                       {DM_END, "DM_END"}};
// Single formats and groups; a mask is written with the single ones only.
constexpr Named<BarcodeFormat> kFormatNames[] = {
    {BF_NULL, "BF_NULL"},
    {BF_ALL, "BF_ALL"},
    {BF_DEFAULT, "BF_DEFAULT"},
    {BF_ONED, "BF_ONED"},
    {BF_GS1_DATABAR, "BF_GS1_DATABAR"},
    {BF_POSTALCODE, "BF_POSTALCODE"},
    {BF_PHARMACODE, "BF_PHARMACODE"},
    {BF_CODE_39, "BF_CODE_39"},
    {BF_CODE_128, "BF_CODE_128"},
    {BF_CODE_93, "BF_CODE_93"},
    {BF_CODABAR, "BF_CODABAR"},
    {BF_ITF, "BF_ITF"},
    {BF_EAN_13, "BF_EAN_13"},
    {BF_EAN_8, "BF_EAN_8"},
    {BF_UPC_A, "BF_UPC_A"},
    {BF_UPC_E, "BF_UPC_E"},
    {BF_INDUSTRIAL_25, "BF_INDUSTRIAL_25"},
    {BF_CODE_39_EXTENDED, "BF_CODE_39_EXTENDED"},
    {BF_GS1_DATABAR_OMNIDIRECTIONAL, "BF_GS1_DATABAR_OMNIDIRECTIONAL"},
    {BF_GS1_DATABAR_TRUNCATED, "BF_GS1_DATABAR_TRUNCATED"},
    {BF_GS1_DATABAR_STACKED, "BF_GS1_DATABAR_STACKED"},
    {BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, "BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL"},
    {BF_GS1_DATABAR_EXPANDED, "BF_GS1_DATABAR_EXPANDED"},
    {BF_GS1_DATABAR_EXPANDED_STACKED, "BF_GS1_DATABAR_EXPANDED_STACKED"},
    {BF_GS1_DATABAR_LIMITED, "BF_GS1_DATABAR_LIMITED"},
    {BF_PATCHCODE, "BF_PATCHCODE"},
    {BF_CODE_32, "BF_CODE_32"},
    {BF_PDF417, "BF_PDF417"},
    {BF_QR_CODE, "BF_QR_CODE"},
    {BF_DATAMATRIX, "BF_DATAMATRIX"},
    {BF_AZTEC, "BF_AZTEC"},
    {BF_MAXICODE, "BF_MAXICODE"},
    {BF_MICRO_QR, "BF_MICRO_QR"},
    {BF_MICRO_PDF417, "BF_MICRO_PDF417"},
    {BF_GS1_COMPOSITE, "BF_GS1_COMPOSITE"},
    {BF_MSI_CODE, "BF_MSI_CODE"},
    {BF_CODE_11, "BF_CODE_11"},
    {BF_TWO_DIGIT_ADD_ON, "BF_TWO_DIGIT_ADD_ON"},
    {BF_FIVE_DIGIT_ADD_ON, "BF_FIVE_DIGIT_ADD_ON"},
    {BF_MATRIX_25, "BF_MATRIX_25"},
    {BF_TELEPEN, "BF_TELEPEN"},
    {BF_TELEPEN_NUMERIC, "BF_TELEPEN_NUMERIC"},
    {BF_NONSTANDARD_BARCODE, "BF_NONSTANDARD_BARCODE"},
    {BF_USPSINTELLIGENTMAIL, "BF_USPSINTELLIGENTMAIL"},
    {BF_POSTNET, "BF_POSTNET"},
    {BF_PLANET, "BF_PLANET"},
    {BF_AUSTRALIANPOST, "BF_AUSTRALIANPOST"},
    {BF_RM4SCC, "BF_RM4SCC"},
    {BF_KIX, "BF_KIX"},
    {BF_DOTCODE, "BF_DOTCODE"},
    {BF_PHARMACODE_ONE_TRACK, "BF_PHARMACODE_ONE_TRACK"},
    {BF_PHARMACODE_TWO_TRACK, "BF_PHARMACODE_TWO_TRACK"}};

// The hint lists each name in full because ChoiceOf accepts nothing but these strings; a new task
// has to be added to the hint as well as to the table.
constexpr Family<int> kTasks = FamilyOf(kTaskNames, "a task", "ReadBarcodes, RecognizeTextLines, ProcessDocument or AllUnits");
constexpr Family<int> kEfforts = FamilyOf(kEffortNames, "an effort", "speed, balanced or readRate");
// The mode families offer an integer as well, since ModeOf takes numbers that have no name in the
// table.
constexpr Family<int> kTransformations =
    FamilyOf(kTransformationNames, "a grayscale transformation mode", "a GTM_ name or an integer");
constexpr Family<int> kEnhancements =
    FamilyOf(kEnhancementNames, "a grayscale enhancement mode", "a GEM_ name or an integer");
constexpr Family<int> kLocalizations = FamilyOf(kLocalizationNames, "a localization mode", "an LM_ name or an integer");
constexpr Family<int> kDeblurs = FamilyOf(kDeblurNames, "a deblur mode", "a DM_ name or an integer");
// Kept in a family of its own type because a format is a bit mask that need not fit an int.
constexpr Family<BarcodeFormat> kFormats =
    FamilyOf(kFormatNames, "a barcode format", "the name of a BF_ constant or an integer");

// --- the record's fields ----------------------------------------------------------

enum class Kind {
  // The kind picks the branch in both ReadField and WriteField; a new kind needs a branch in each,
  // or its key would be ignored when read and written as null.
  kInt,      // int
  kText,     // NUL-terminated UTF-8 in a zero-filled char array of `size` bytes
  kModes,    // `size` ints of a mode family; the text may give fewer
  kFormats,  // a BarcodeFormat mask
  kPoints,   // the four points of a quadrilateral
  kSection,  // a nested record
};

// Declared ahead because a field can point to a section and a section is a list of fields.
struct Section;

// Describes one member of a record by its JSON key and its place in memory. ReadField and
// WriteField get the address of the member as the record's first byte plus the offset and need no
// other knowledge of the struct.
struct Field {
  const char* key;
  Kind kind;
  // Counted from the start of the nested record, not of the whole one: the offsets add up as
  // ReadSection and WriteSection go down a level.
  std::size_t offset;  // within the record of the section
  // The unit depends on the kind: bytes for kText, ints for kModes. The other kinds leave it 0 and
  // do not read it.
  std::size_t size = 0;
  // Must be set for kModes, where it is followed without a null check.
  const Family<int>* modes = nullptr;
  // Must be set for kSection, where it is followed without a null check.
  const Section* section = nullptr;
};

// A pair of pointers into a static field table; the order of the table is the order in which the
// keys are written.
struct Section {
  const Field* first;
  const Field* last;
  const Field* begin() const { return first; }
  const Field* end() const { return last; }
};

// Takes the length from the array's type, so adding a row to a table needs no other change here.
template <std::size_t N>
constexpr Section SectionOf(const Field (&fields)[N]) {
  return {fields, fields + N};
}

using basic_structures::CQuadrilateral;
using Barcode = SimplifiedTessilonSettings;
using Record = SimplifiedOrvellaSettings;

// The offsets are relative to the quadrilateral; the "roi" row of the record's table supplies
// where it begins.
constexpr Field kRoiFields[] = {{"points", Kind::kPoints, offsetof(CQuadrilateral, points)},
                                {"id", Kind::kInt, offsetof(CQuadrilateral, id)}};
constexpr Section kRoi = SectionOf(kRoiFields);

// For mode lists the size is the array's bytes divided by those of an int, so an array of 8 ints,
// 32 bytes with 4-byte ints, gives 8. It follows the struct when an array changes its length.
constexpr Field kBarcodeFields[] = {
    {"barcodeFormatIds", Kind::kFormats, offsetof(Barcode, barcodeFormatIds)},
    {"expectedBarcodesCount", Kind::kInt, offsetof(Barcode, expectedBarcodesCount)},
    {"grayscaleTransformationModes", Kind::kModes, offsetof(Barcode, grayscaleTransformationModes),
     sizeof(Barcode::grayscaleTransformationModes) / sizeof(int), &kTransformations},
    {"grayscaleEnhancementModes", Kind::kModes, offsetof(Barcode, grayscaleEnhancementModes),
     sizeof(Barcode::grayscaleEnhancementModes) / sizeof(int), &kEnhancements},
    {"localizationModes", Kind::kModes, offsetof(Barcode, localizationModes),
     sizeof(Barcode::localizationModes) / sizeof(int), &kLocalizations},
    {"deblurModes", Kind::kModes, offsetof(Barcode, deblurModes), sizeof(Barcode::deblurModes) / sizeof(int),
     &kDeblurs},
    {"minResultConfidence", Kind::kInt, offsetof(Barcode, minResultConfidence)},
    {"minBarcodeTextLength", Kind::kInt, offsetof(Barcode, minBarcodeTextLength)},
    {"barcodeTextRegExPattern", Kind::kText, offsetof(Barcode, barcodeTextRegExPattern),
     sizeof(Barcode::barcodeTextRegExPattern)},
    {"maxThreadsInOneTask", Kind::kInt, offsetof(Barcode, maxThreadsInOneTask)},
    {"scaleDownThreshold", Kind::kInt, offsetof(Barcode, scaleDownThreshold)},
    {"reserved", Kind::kText, offsetof(Barcode, reserved), sizeof(Barcode::reserved)}};
constexpr Section kBarcode = SectionOf(kBarcodeFields);

// labelSettings and documentSettings begin alike: two lists of 8 modes.
static_assert(offsetof(SimplifiedQuillonSettings, grayscaleTransformationModes) ==
                      offsetof(SimplifiedFendralSettings, grayscaleTransformationModes) &&
                  offsetof(SimplifiedQuillonSettings, grayscaleEnhancementModes) ==
                      offsetof(SimplifiedFendralSettings, grayscaleEnhancementModes),
              "the module settings share their mode lists");
// The offsets come from one of the two records but are applied to both; the assertion above stops
// the build if their mode lists ever lie at different places.
constexpr Field kModuleFields[] = {
    {"grayscaleTransformationModes", Kind::kModes, offsetof(SimplifiedQuillonSettings, grayscaleTransformationModes),
     sizeof(SimplifiedQuillonSettings::grayscaleTransformationModes) / sizeof(int), &kTransformations},
    {"grayscaleEnhancementModes", Kind::kModes, offsetof(SimplifiedQuillonSettings, grayscaleEnhancementModes),
     sizeof(SimplifiedQuillonSettings::grayscaleEnhancementModes) / sizeof(int), &kEnhancements}};
constexpr Section kModule = SectionOf(kModuleFields);

// A row added here is at once accepted by ReadTemplate, written by TemplateJson, compared for the
// sparse output and listed in the unknown-key message. A member without a row keeps the base
// template's value whatever the text says.
constexpr Field kRecordFields[] = {
    {"outputOriginalImage", Kind::kInt, offsetof(Record, outputOriginalImage)},
    {"roi", Kind::kSection, offsetof(Record, roi), 0, nullptr, &kRoi},
    {"roiMeasuredInPercentage", Kind::kInt, offsetof(Record, roiMeasuredInPercentage)},
    {"maxParallelTasks", Kind::kInt, offsetof(Record, maxParallelTasks)},
    {"timeout", Kind::kInt, offsetof(Record, timeout)},
    {"minImageCaptureInterval", Kind::kInt, offsetof(Record, minImageCaptureInterval)},
    {"barcodeSettings", Kind::kSection, offsetof(Record, barcodeSettings), 0, nullptr, &kBarcode},
    {"labelSettings", Kind::kSection, offsetof(Record, labelSettings), 0, nullptr, &kModule},
    {"documentSettings", Kind::kSection, offsetof(Record, documentSettings), 0, nullptr, &kModule},
    {"reserved", Kind::kText, offsetof(Record, reserved), sizeof(Record::reserved)}};
constexpr Section kRecord = SectionOf(kRecordFields);

// The keys of a template besides those of its record.
constexpr const char* kTemplateKeys = "name, baseTemplate, task, effort";

// Copies the bytes instead of casting the pointer, because reading an int through a cast byte
// pointer would depend on alignment and aliasing rules.
int IntAt(const unsigned char* at) {
  int value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The counterpart of IntAt, copying for the same reason.
void PutInt(unsigned char* at, int value) { std::memcpy(at, &value, sizeof value); }

// C++ lets the bytes of any object be reached through unsigned char, which is what makes the
// offset tables usable on the record.
unsigned char* BytesOf(Record* record) { return reinterpret_cast<unsigned char*>(record); }
const unsigned char* BytesOf(const Record* record) { return reinterpret_cast<const unsigned char*>(record); }

// Used to tell the user which keys are possible; the region's section gives "points, id". The
// comma is left out before the first key, while the list is still empty.
std::string KeyList(const Section& section) {
  std::string list;
  for (const Field& f : section) list += (list.empty() ? "" : ", ") + std::string(f.key);
  return list;
}

// --- reading ----------------------------------------------------------------------

std::string Indexed(const std::string& where, std::size_t index) { return where + "[" + std::to_string(index) + "]"; }

// Words for error messages; nothing is decided by them.
const char* TypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    // The JSON library keeps numbers without a minus sign as unsigned and negative ones as signed;
    // to the user both are integers.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a floating-point number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "a binary value";
  }
}

// A failure unless the value is of the type expected.
Failure Expect(bool isExpected, const std::string& where, const char* expected, const Json& value) {
  // The caller does the type test and passes its result, so that one function can word the failure
  // for every type.
  if (isExpected) return {};
  return {EC_JSON_TYPE_INVALID, where + ": expected " + expected + ", got " + TypeName(value) + "."};
}

// The place names the object that holds the key, not the key itself, since the list of possible
// keys belongs to that object.
Failure UnknownKey(const std::string& where, const std::string& key, const std::string& keys) {
  return {EC_JSON_KEY_INVALID, where + ": unknown key " + Quoted(key) + "; the keys here are " + keys + "."};
}

// An array of `least` to `most` entries.
Failure ExpectArray(const Json& value, const std::string& where, std::size_t least, std::size_t most) {
  // The type is tested first because size() also answers for values that are not arrays.
  if (Failure f = Expect(value.is_array(), where, "an array", value)) return f;
  if (value.size() >= least && value.size() <= most) return {};
  // The wording follows the bounds: three points where four are needed give "expected 4 entries,
  // got 3", while a mode list that is too long gives "at most" and its limit.
  return {EC_JSON_VALUE_INVALID, where + ": expected " + (least == most ? "" : "at most ") + std::to_string(most) +
                                     " entries, got " + std::to_string(value.size()) + "."};
}

// Takes whole numbers written as such: 1.0 is a floating-point number to the parser and is
// refused. On failure *out keeps its value.
Failure IntOf(const Json& value, const std::string& where, int* out) {
  if (Failure f = Expect(value.is_number_integer(), where, "an integer", value)) return f;
  // An unsigned number is compared as unsigned, because turned into a signed one first,
  // 18446744073709551615 would become -1 and pass. So 2147483647 fits and 2147483648 does not, and
  // negative numbers are tested against both ends.
  const bool fits = value.is_number_unsigned()
                        ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
                        : value.get<std::int64_t>() >= INT32_MIN && value.get<std::int64_t>() <= INT32_MAX;
  if (!fits)
    return {EC_JSON_VALUE_INVALID,
            where + ": " + value.dump() + " does not fit a 32-bit signed integer (-2147483648 to 2147483647)."};
  *out = static_cast<int>(value.get<std::int64_t>());
  return {};
}

// The number goes through a local variable, so a value that is refused leaves the record's bytes
// as the base template had them.
Failure ReadInt(const Json& value, const std::string& where, unsigned char* at) {
  int number = 0;
  Failure f = IntOf(value, where, &number);
  if (!f) PutInt(at, number);
  return f;
}

// Accepts names only; a number is refused even if it is the value of a task or effort. The name is
// looked up as an int because the families hold ints, then cast to the enum of the caller.
template <typename E>
Failure ChoiceOf(const Json& value, const std::string& where, const Family<int>& family, E* out) {
  if (Failure f = Expect(value.is_string(), where, "a string", value)) return f;
  int choice = 0;
  if (Failure f = ValueOfName(family, value.get_ref<const std::string&>(), where, &choice)) return f;
  *out = static_cast<E>(choice);
  return {};
}

// All checks come before the first write, so a refused text leaves the field unchanged.
Failure ReadText(const Json& value, const std::string& where, std::size_t size, unsigned char* at) {
  if (Failure f = Expect(value.is_string(), where, "a string", value)) return f;
  const std::string& text = value.get_ref<const std::string&>();
  // JSON can carry a NUL as an escape. In a NUL-terminated field it would silently cut the text at
  // that point, so it is refused instead.
  if (text.find('\0') != std::string::npos)
    return {EC_JSON_VALUE_INVALID, where + ": the text holds a NUL character; it must not."};
  // One byte must remain for the terminating NUL: a field of 256 bytes takes 255. Bytes are
  // counted, not characters, so a letter that UTF-8 encodes in two bytes counts twice.
  if (text.size() >= size)
    return {EC_JSON_VALUE_INVALID, where + ": the text is " + std::to_string(text.size()) +
                                       " bytes of UTF-8; at most " + std::to_string(size - 1) + " fit."};
  // The whole field is cleared first because it still holds the base template's text: "ab" copied
  // over "abcdef" would otherwise read "abcdef". The zeros also supply the terminator.
  std::memset(at, 0, size);
  std::memcpy(at, text.data(), text.size());
  return {};
}

// A number is taken as it is, without looking it up in the family, so that a mode without a name
// survives being written and read back.
Failure ModeOf(const Json& value, const std::string& where, const Family<int>& family, int* mode) {
  if (value.is_string()) return ValueOfName(family, value.get_ref<const std::string&>(), where, mode);
  // IntOf tests the type again; this test is here for its message, which says that a name would do
  // as well.
  if (Failure f = Expect(value.is_number_integer(), where, "a mode name or an integer", value)) return f;
  return IntOf(value, where, mode);
}

// Differs from ModeOf in that a number may use the full width of the mask, so it does not pass
// through IntOf and its 32-bit limit.
Failure FormatOf(const Json& value, const std::string& where, BarcodeFormat* format) {
  if (value.is_string()) return ValueOfName(kFormats, value.get_ref<const std::string&>(), where, format);
  if (Failure f = Expect(value.is_number_integer(), where, "a format name or an integer", value)) return f;
  // The parser stores a number without a minus sign as unsigned, so an integer that is not
  // unsigned was written with one.
  if (!value.is_number_unsigned())
    return {EC_JSON_VALUE_INVALID, where + ": " + value.dump() + " is negative; a format mask is not."};
  *format = value.get<BarcodeFormat>();
  return {};
}

// Declared ahead because sections and fields read each other: a field of kind kSection leads back
// here.
Failure ReadSection(const Json& value, const std::string& where, const Section& section, unsigned char* base);

// Writes one entry of the text to its place in the record. A list that fails part way may leave
// its first entries written; that is acceptable because ApplyText drops its templates on any
// failure and stores none.
Failure ReadField(const Json& value, const std::string& where, const Field& f, unsigned char* at) {
  switch (f.kind) {
    case Kind::kInt:
      return ReadInt(value, where, at);
    case Kind::kText:
      return ReadText(value, where, f.size, at);
    case Kind::kModes: {
      if (Failure failure = ExpectArray(value, where, 0, f.size)) return failure;
      // Runs over the field's full length, not the text's, so a list replaces the base's list as a
      // whole. Two modes given for a field of 8 set entries 0 and 1 and put 0 in the other six; an
      // empty list clears all.
      for (std::size_t i = 0; i < f.size; ++i) {
        int mode = 0;  // ..._SKIP for the entries not given
        Failure failure = i < value.size() ? ModeOf(value[i], Indexed(where, i), *f.modes, &mode) : Failure{};
        if (failure) return failure;
        PutInt(at + i * sizeof(int), mode);
      }
      return {};
    }
    case Kind::kFormats: {
      // No upper limit is needed here, since the entries are merged into one mask however many
      // there are.
      if (Failure failure = ExpectArray(value, where, 0, std::numeric_limits<std::size_t>::max())) return failure;
      // Starts from no formats, not from the base's mask: the list replaces what the base had, and
      // an empty list gives BF_NULL.
      BarcodeFormat mask = BF_NULL;
      for (std::size_t i = 0; i < value.size(); ++i) {
        BarcodeFormat format = BF_NULL;
        if (Failure failure = FormatOf(value[i], Indexed(where, i), &format)) return failure;
        // Names of groups, names of single formats and plain numbers can be mixed, and naming a
        // format twice changes nothing.
        mask |= format;
      }
      // Written once the whole list has been read, so a bad entry leaves the old mask in place.
      std::memcpy(at, &mask, sizeof mask);
      return {};
    }
    case Kind::kPoints: {
      // A region always has four corners, so unlike a mode list this one may not be shortened;
      // each corner in turn needs exactly two numbers.
      if (Failure failure = ExpectArray(value, where, 4, 4)) return failure;
      for (std::size_t i = 0; i < 4; ++i) {
        if (Failure failure = ExpectArray(value[i], Indexed(where, i), 2, 2)) return failure;
        // The points are addressed as eight ints in a row, x before y. The y of point 2 is int 2 *
        // 2 + 1 = 5, which is 20 bytes in with 4-byte ints.
        for (std::size_t j = 0; j < 2; ++j)
          if (Failure failure = ReadInt(value[i][j], Indexed(Indexed(where, i), j), at + (2 * i + j) * sizeof(int)))
            return failure;
      }
      return {};
    }
    case Kind::kSection:
      return ReadSection(value, where, *f.section, at);
  }
  // Each kind returns inside the switch; this line serves the compiler and a value outside the
  // enum.
  return {};
}

// The tables are short, so a plain search will do. Null tells the caller that the key is unknown.
const Field* FieldOf(const Section& section, const std::string& key) {
  for (const Field& f : section)
    if (key == f.key) return &f;
  return nullptr;
}

// Goes by the keys the text gives, not by the table, so a key that is left out keeps the base
// template's value, in nested records too. An unknown key is an error rather than being skipped,
// which brings misspellings to light.
Failure ReadSection(const Json& value, const std::string& where, const Section& section, unsigned char* base) {
  if (Failure failure = Expect(value.is_object(), where, "an object", value)) return failure;
  for (const auto& [key, entry] : value.items()) {
    const Field* f = FieldOf(section, key);
    if (f == nullptr) return UnknownKey(where, key, KeyList(section));
    // The path grows by one step per level, so a message can point to a place such as
    // templates[0].roi.points[2][1].
    if (Failure failure = ReadField(entry, where + "." + key, *f, base + f->offset)) return failure;
  }
  return {};
}

// The templates of the router at one moment, and the presets behind them.
struct Known {
  // Copies of the router's templates; ApplyText also adds those it has read from the text so far.
  std::map<std::string, CaptureTemplate> own;

  const CaptureTemplate* Find(const std::string& name) const {
    // The router's own template goes before a preset of the same name, in the same order as in
    // Impl::Find. The pointer handed out leads into this map or to a preset, so it must not
    // outlive this object.
    const auto it = own.find(name);
    return it != own.end() ? &it->second : internal::FindPreset(name);
  }
};

// Copies the whole map under the lock, so that the slow work of reading and writing JSON runs
// without it and still sees one consistent state. Changes made to the router meanwhile are not
// seen.
Known Snapshot(const COrvellaRouter::Impl& impl) {
  std::lock_guard<std::mutex> lock(impl.mutex);
  return Known{impl.templates};
}

// The template's base: "Default" unless it names another.
Failure BaseOf(const Json& item, const std::string& where, const Known& known, CaptureTemplate* t) {
  std::string name = internal::kDefaultTemplateName;
  // The lookup comes before the other keys are read, so the base counts wherever it stands in the
  // object.
  const auto base = item.find("baseTemplate");
  if (base != item.end()) {
    if (Failure f = Expect(base->is_string(), where + ".baseTemplate", "a string", *base)) return f;
    // An empty name counts as none given and leaves "Default" in place, as an empty template name
    // does elsewhere in the router.
    if (!base->get_ref<const std::string&>().empty()) name = *base;
  }
  // Finds the router's own Default, if it has one, before the preset, and also templates that
  // stand earlier in the same text.
  const CaptureTemplate* found = known.Find(name);
  if (found == nullptr)
    return {EC_JSON_NAME_REFERENCE_INVALID, where + ": the base template " + Quoted(name) + " does not exist."};
  *t = *found;
  return {};
}

// Works in a fixed order: the name, then a full copy of the base, then the keys over that copy,
// and last the check of the finished record.
Failure ReadTemplate(const Json& item, const std::string& where, const Known& known, CaptureTemplate* t) {
  if (Failure f = Expect(item.is_object(), where, "an object", item)) return f;
  const auto name = item.find("name");
  if (name == item.end())
    return {EC_JSON_NAME_KEY_MISSING, where + ": the template has no \"name\"; give every template one."};
  if (Failure f = Expect(name->is_string(), where + ".name", "a string", *name)) return f;
  if (name->get_ref<const std::string&>().empty())
    return {EC_JSON_VALUE_INVALID, where + ".name: the name is empty; give the template one."};
  // Must come before the loop over the keys, since it overwrites the whole template and would undo
  // whatever had been read into it.
  if (Failure f = BaseOf(item, where, known, t)) return f;
  // Set after the base was copied, because the copy brought the base's name with it.
  t->name = *name;
  for (const auto& [key, value] : item.items()) {
    const std::string at = where + "." + key;
    Failure f;
    // Both were dealt with above; they are skipped here so that they are not taken for unknown
    // keys.
    if (key == "name" || key == "baseTemplate") {
      continue;
    } else if (key == "task") {
      f = ChoiceOf(value, at, kTasks, &t->task);
    } else if (key == "effort") {
      f = ChoiceOf(value, at, kEfforts, &t->effort);
    } else if (const Field* field = FieldOf(kRecord, key)) {
      // The record's keys stand directly in the template's object, beside name and task, so their
      // offsets start at the settings member.
      f = ReadField(value, at, *field, BytesOf(&t->settings) + field->offset);
    } else {
      f = UnknownKey(where, key, std::string(kTemplateKeys) + ", " + KeyList(kRecord));
    }
    if (f) return f;
  }
  // Checked when all keys are in, because rules can span several: a point at 150 is valid in
  // pixels and not in percent, and roiMeasuredInPercentage may come after the points. Values taken
  // from the base are checked too.
  std::string message;
  const int code = internal::CheckSettings(t->settings, &message);
  if (code != EC_OK) return {code, where + ": " + message};
  return {};
}

// Line and column (both from 1) of the byte that nlohmann stopped at; it
// counts the bytes it read, that one included.
std::string PositionOf(const std::string& text, std::size_t bytesRead) {
  // Turns a count into an index: after 5 bytes read the last one has index 4. A count of 0 stays
  // 0, and one past the end, as when the text stops too early, is held at the text's size.
  const std::size_t at = std::min(bytesRead == 0 ? 0 : bytesRead - 1, text.size());
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < at; ++i)
    if (text[i] == '\n') {
      // Remembers where the new line begins, so that the column can be counted from there.
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
}

// The text's document, or where and why it is not JSON.
Failure Parse(const std::string& text, Json* root) {
  // Only a syntax error is turned into a failure here; running out of memory passes through to
  // Guarded.
  try {
    *root = Json::parse(text);
    return {};
  } catch (const Json::parse_error& e) {
    // "[json.exception...] parse error at ...: syntax error while parsing
    // <what> - <why>": the why, or all after the bracket.
    std::string why = e.what();
    // The dash is preferred over the bracket because it stands later and cuts off the parser's own
    // position as well, which PositionOf gives in its place.
    const std::size_t dash = why.find(" - ");
    const std::size_t bracket = why.find("] ");
    if (dash != std::string::npos)
      why.erase(0, dash + 3);
    else if (bracket != std::string::npos)
      why.erase(0, bracket + 2);
    return {EC_JSON_PARSE_FAILED,
            "The settings text is not valid JSON at " + PositionOf(text, e.byte) + ": " + why + "."};
  }
}

// Reads every template of the text; none is stored unless all are read.
Failure ApplyText(COrvellaRouter::Impl& impl, const std::string& text) {
  // Everything is read and checked in local variables first, and the router is changed in the last
  // step, so a text with one bad template has no effect.
  Json root;
  if (Failure f = Parse(text, &root)) return f;
  const std::string where = "The settings text";
  if (Failure f = Expect(root.is_object(), where, "an object", root)) return f;
  // Looked at before the list is fetched, so that a misspelt "templates" is reported by the name
  // it was given and not just as missing.
  for (const auto& item : root.items())
    if (item.key() != "templates") return UnknownKey(where, item.key(), "templates");
  const auto list = root.find("templates");
  if (list == root.end())
    return {EC_JSON_KEY_INVALID, "The settings text has no \"templates\" key: give {\"templates\": [...]}."};
  // An empty list is valid: it stores nothing and succeeds.
  if (Failure f = ExpectArray(*list, "templates", 0, std::numeric_limits<std::size_t>::max())) return f;
  // One snapshot serves the whole text, so all its templates resolve their bases against the same
  // state.
  Known known = Snapshot(impl);
  std::vector<CaptureTemplate> read(list->size());
  // Keeps the index so that the message can name the earlier template. It covers this text alone:
  // a name the router already has is no duplicate, and the new template replaces the old one.
  std::map<std::string, std::size_t> indexOf;  // the names of this text so far
  for (std::size_t i = 0; i < read.size(); ++i) {
    const std::string at = Indexed("templates", i);
    CaptureTemplate& t = read[i];
    if (Failure f = ReadTemplate((*list)[i], at, known, &t)) return f;
    // Comes after the template was read, because that is what sets its name; an error inside a
    // duplicate is therefore reported before the duplication.
    const auto seen = indexOf.find(t.name);
    if (seen != indexOf.end())
      return {EC_JSON_NAME_VALUE_DUPLICATED, at + ".name: " + Quoted(t.name) + " is the name of " +
                                                 Indexed("templates", seen->second) +
                                                 " too; give each template of a text its own name."};
    indexOf[t.name] = i;
    // This makes the order of the list matter: templates[1] may build on templates[0]. The other
    // way round, the name would find an older template of the router or a preset, or fail.
    known.own.insert_or_assign(t.name, t);  // a base for the templates after it
  }
  // One lock covers all the stores, so a capture cannot copy its template out between two of them.
  // Templates the text does not mention stay as they are.
  std::lock_guard<std::mutex> lock(impl.mutex);
  for (CaptureTemplate& t : read) impl.templates.insert_or_assign(t.name, std::move(t));
  return {};
}

// Takes the error number as an argument because errno may have changed by the time the message is
// made.
Failure CannotRead(const char* path, int error) {
  return {EC_FILE_NOT_FOUND, "The settings file " + Quoted(path) + " cannot be read: " + std::strerror(error) + "."};
}

Failure ReadSettingsFile(const char* path, std::string* text) {
  using Status = internal::FileRead::Status;
  // Tested first, since the messages below quote the path.
  if (path == nullptr) return {EC_NULL_POINTER, "The settings file path is null: give the path of a settings file."};
  std::vector<unsigned char> bytes;
  // The limit is the most a string can hold, because the bytes are moved into one next.
  const internal::FileRead read = internal::ReadWholeFile(path, text->max_size(), &bytes);
  switch (read.status) {
    case Status::kRead:
      // Takes every byte of the file, NULs included, whereas a text given to InitSettings ends at
      // its first NUL.
      text->assign(bytes.begin(), bytes.end());
      return {};
    case Status::kMissing:
      return {EC_FILE_NOT_FOUND, "The settings file " + Quoted(path) + " does not exist."};
    case Status::kDirectory:
      return {EC_FILE_TYPE_NOT_SUPPORTED, Quoted(path) + " is a directory: give the path of a settings file."};
    case Status::kTooLarge:
      // For this status the reason is named here rather than taken from the reader's error number.
      return CannotRead(path, EFBIG);
    // These three differ in the step that failed, but the system's error text already tells the
    // user why, so they share one message.
    case Status::kNoStatus:
    case Status::kOpenFailed:
    case Status::kReadFailed:
      break;
  }
  return CannotRead(path, read.error);
}

// --- writing ----------------------------------------------------------------------

Json WriteSection(const Section& section, const unsigned char* base);

// Mode lists end at their last mode that is not 0 (..._SKIP), as a text
// that gives fewer entries means.
Json WriteModes(const Field& f, const unsigned char* at) {
  // Counts down from the end and stops at the first mode that is not 0. The values 2, 0, 1, 0, 0
  // leave a count of 3: the 0 in the middle is kept because it holds the place of the 1. All zeros
  // give an empty list, which reads back as all zeros.
  std::size_t count = f.size;
  while (count > 0 && IntAt(at + (count - 1) * sizeof(int)) == 0) --count;
  Json list = Json::array();
  for (std::size_t i = 0; i < count; ++i) {
    const int mode = IntAt(at + i * sizeof(int));
    const char* name = NameOfValue(*f.modes, mode);
    // A mode without a name is written as its number, which ModeOf accepts when the text is read
    // again.
    list.push_back(name != nullptr ? Json(name) : Json(mode));
  }
  return list;
}

// The names of the mask's single formats, then one integer of its bits that
// have no name.
Json WriteFormats(const unsigned char* at) {
  // Copied out of the bytes for the same reason as in IntAt.
  BarcodeFormat mask;
  std::memcpy(&mask, at, sizeof mask);
  Json list = Json::array();
  // Gathers the bits without a name, so that they take up one number at the end of the list
  // instead of one each.
  BarcodeFormat unnamed = BF_NULL;
  // Goes bit by bit, so a group comes out as its members: the lookup sees one bit at a time and a
  // name that covers several never matches. A mask of 0 gives an empty list, which reads back as
  // BF_NULL.
  for (int bit = 0; bit < 64; ++bit) {
    const BarcodeFormat format = BarcodeFormat{1} << bit;
    if ((mask & format) == 0) continue;
    const char* name = NameOfValue(kFormats, format);
    if (name != nullptr)
      list.push_back(name);
    else
      unnamed |= format;
  }
  // FormatOf takes this number back and ReadField merges it with the named formats, which restores
  // the mask.
  if (unnamed != BF_NULL) list.push_back(unnamed);
  return list;
}

// Mirrors ReadField: what one writes for a kind, the other must accept.
Json WriteField(const Field& f, const unsigned char* at) {
  switch (f.kind) {
    case Kind::kInt:
      return IntAt(at);
    case Kind::kText:
      // The length is bounded by the field because a record set through UpdateSettings may fill a
      // reserved text to its last byte without a NUL; CheckSettings looks for one in the regular
      // expression only.
      return std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), f.size));
    case Kind::kModes:
      return WriteModes(f, at);
    case Kind::kFormats:
      return WriteFormats(at);
    case Kind::kPoints: {
      Json points = Json::array();
      // Point i has its x at int 2 * i and its y right after it, the layout ReadField writes. Each
      // becomes an array of two numbers.
      for (std::size_t i = 0; i < 4; ++i)
        points.push_back({IntAt(at + 2 * i * sizeof(int)), IntAt(at + (2 * i + 1) * sizeof(int))});
      return points;
    }
    case Kind::kSection:
      return WriteSection(*f.section, at);
  }
  // Each kind returns inside the switch, as in ReadField.
  return nullptr;
}

// Writes every row of the table, in its order, which the ordered JSON type keeps.
Json WriteSection(const Section& section, const unsigned char* base) {
  Json object = Json::object();
  for (const Field& f : section) object[f.key] = WriteField(f, base + f.offset);
  return object;
}

// Every key of the template.  The base is always "Default": every key
// stands in the text, so nothing is taken from it but the target ROI and
// task names.
Json TemplateJson(const CaptureTemplate& t) {
  Json j = Json::object();
  j["name"] = t.name;
  j["baseTemplate"] = internal::kDefaultTemplateName;
  j["task"] = NameOfValue(kTasks, static_cast<int>(t.task));
  j["effort"] = NameOfValue(kEfforts, static_cast<int>(t.effort));
  // The record is made as an object of its own, and its keys are then lifted to the template's
  // level, where ReadTemplate looks for them.
  const Json record = WriteSection(kRecord, BytesOf(&t.settings));
  for (const auto& [key, value] : record.items()) j[key] = value;
  return j;
}

// The keys of `full` whose value differs from that in `a` or in `b`;
// objects key by key.
Json Differences(const Json& full, const Json& a, const Json& b) {
  // Recursion keeps nested records sparse too. All three objects come from TemplateJson and so
  // have the same keys, which at() relies on: it throws for a missing one.
  Json out = Json::object();
  for (const auto& [key, value] : full.items()) {
    // A key is dropped only if it agrees with both. With a timeout of 1000 in the preset and 500
    // in the router's own Default, a template with either value has its timeout written, because
    // one of the two routers would otherwise fill in the other.
    if (value == a.at(key) && value == b.at(key)) continue;
    // Arrays are compared and written whole, since a list in a text replaces the base's list and
    // is not merged with it.
    out[key] = value.is_object() ? Differences(value, a.at(key), b.at(key)) : value;
  }
  return out;
}

// The template with only the keys that do not hold the value of the
// Default template.  A key is written when it differs from the Default
// preset or from the router's own Default (where it has one), so the text
// reads back the same into this router and into a new one.
Json SparseTemplateJson(const CaptureTemplate& t, const Json& presetDefault, const Json& ownDefault) {
  const Json full = TemplateJson(t);
  Json j = Json::object();
  // Both are written whatever they hold: a template without a name is refused when read, and the
  // base tells where the omitted values come from.
  j["name"] = full["name"];
  j["baseTemplate"] = full["baseTemplate"];
  const Json differences = Differences(full, presetDefault, ownDefault);
  // A name other than "Default" is among the differences as well; assigning it again puts the same
  // value in the same place.
  for (const auto& [key, value] : differences.items()) j[key] = value;
  return j;
}

Failure OutputText(const COrvellaRouter::Impl& impl, const char* templateName, bool includeDefaultValues,
                   std::string* text) {
  // The templates chosen below are pointers into this snapshot or to presets, so it has to live
  // until the text is made.
  const Known known = Snapshot(impl);
  const std::string name = COrvellaRouter::Impl::NameOf(templateName);
  std::vector<const CaptureTemplate*> chosen;
  // The star stands for all templates: the presets in their order, each replaced by the router's
  // own version where there is one, then the router's other templates sorted by name.
  if (name == "*") {
    for (const CaptureTemplate& preset : internal::Presets()) chosen.push_back(known.Find(preset.name));
    for (const auto& [ownName, t] : known.own)
      if (internal::FindPreset(ownName) == nullptr) chosen.push_back(&t);
  } else {
    // Put into the list before the test; a null pointer leads straight to the failure and is never
    // followed.
    chosen.push_back(known.Find(name));
    if (chosen.back() == nullptr)
      return {EC_TEMPLATE_NAME_INVALID, "The template " + Quoted(name) + " does not exist."};
  }
  const Json presetDefault = TemplateJson(*internal::FindPreset(internal::kDefaultTemplateName));
  // Is the preset again when the router has no Default of its own; both comparisons then give the
  // same answer.
  const Json ownDefault = TemplateJson(*known.Find(internal::kDefaultTemplateName));
  Json list = Json::array();
  for (const CaptureTemplate* t : chosen)
    list.push_back(includeDefaultValues ? TemplateJson(*t) : SparseTemplateJson(*t, presetDefault, ownDefault));
  Json root = Json::object();
  root["templates"] = std::move(list);
  // A reserved text need not be UTF-8 in a record set through
  // UpdateSettings; its bad bytes are written as U+FFFD.
  *text = root.dump(2, ' ', false, Json::error_handler_t::replace);
  return {};
}

Failure WriteSettingsFile(const char* path, const std::string& text) {
  // Binary mode writes the line ends as they are in the text. Opening empties a file that exists
  // already, so its old content is gone even if the writing fails.
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr)
    return {EC_FILE_SAVE_FAILED,
            "The settings file " + Quoted(path) + " cannot be opened for writing: " + std::strerror(errno) + "."};
  // A short count, as on a full disk, means failure. The result is kept rather than returned at
  // once because the file still has to be closed.
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first so that it runs whether or not the writing succeeded. It also flushes what
  // is still buffered, so an error may show up here for the first time.
  if (std::fclose(f) != 0 || !written)
    return {EC_FILE_SAVE_FAILED, "The settings file " + Quoted(path) + " could not be written."};
  return {};
}

// Runs the body at a member's boundary: no exception (out of memory) gets
// past it.
template <typename Body>
Failure Guarded(Body&& body) {
  // The bad_alloc handler must come first, because bad_alloc is itself a std::exception and the
  // general handler would catch it.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return {EC_NO_MEMORY, "Not enough memory for the settings."};
  } catch (const std::exception& e) {
    return {EC_UNKNOWN, std::string("The settings failed: ") + e.what()};
  }
}

// Gives success a message too, so that the caller's buffer does not keep an old error.
// WriteMessage shortens the text to the buffer and accepts a null one.
int Report(const Failure& f, char* buffer, int length) {
  internal::WriteMessage(buffer, length, f ? f.message : "Successful.");
  return f.code;
}

}  // namespace

int COrvellaRouter::InitSettings(const char* content, char* errorMsgBuffer, int errorMsgBufferLen) {
  const Failure f = Guarded([&]() -> Failure {
    // Has to be tested before the next line, which makes a std::string of the pointer; that is not
    // allowed for null.
    if (content == nullptr) return {EC_NULL_POINTER, "The settings text is null: give a JSON text."};
    return ApplyText(*impl_, content);
  });
  return Report(f, errorMsgBuffer, errorMsgBufferLen);
}

int COrvellaRouter::InitSettingsFromFile(const char* filePath, char* errorMsgBuffer, int errorMsgBufferLen) {
  const Failure f = Guarded([&]() -> Failure {
    std::string text;
    if (Failure failure = ReadSettingsFile(filePath, &text)) return failure;
    Failure failure = ApplyText(*impl_, text);
    // The path is put in front of errors in the content only, as the messages of ReadSettingsFile
    // already name it where there is one.
    if (failure) failure.message = Quoted(filePath) + ": " + failure.message;
    return failure;
  });
  return Report(f, errorMsgBuffer, errorMsgBufferLen);
}

char* COrvellaRouter::OutputSettings(const char* templateName, bool includeDefaultValues, int* errorCode) {
  // Declared outside the body so that it outlasts it. It stays null on every failure, because the
  // allocation is the last step that can fail.
  char* content = nullptr;
  const Failure f = Guarded([&]() -> Failure {
    std::string text;
    if (Failure failure = OutputText(*impl_, templateName, includeDefaultValues, &text)) return failure;
    // One byte more than the text for the NUL, which the copy from c_str() brings along.
    content = new char[text.size() + 1];  // freed by FreeString
    std::memcpy(content, text.c_str(), text.size() + 1);
    return {};
  });
  // This function has no message buffer, so the caller learns the code alone, and may pass null to
  // do without it.
  if (errorCode != nullptr) *errorCode = f.code;
  return content;
}

int COrvellaRouter::OutputSettingsToFile(const char* templateName, const char* filePath, bool includeDefaultValues) {
  return Guarded([&]() -> Failure {
           // Unlike in OutputSettings, a null template name is an error here; an empty one still
           // stands for the default template.
           if (templateName == nullptr || filePath == nullptr)
             return {EC_NULL_POINTER, "The template name or the file path is null."};
           std::string text;
           // The text is complete before the file is opened, so an unknown template name leaves an
           // existing file as it was.
           if (Failure failure = OutputText(*impl_, templateName, includeDefaultValues, &text)) return failure;
           return WriteSettingsFile(filePath, text);
         })
      .code;
}

}  // namespace orv
}  // namespace veltrane
