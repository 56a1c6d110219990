// The router's settings text: templates written out and read back the same,
// texts refused with their codes and messages (and nothing changed), bases
// and replacement, the keys left out without default values, "*", and
// settings files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "capture_support.h"
#include "veltrane/router.h"

using nlohmann::json;
using veltrane::orv::COrvellaRouter;
using veltrane::orv::CPresetTemplate;
namespace fs = std::filesystem;

using capture_support::PresetNames;

namespace {

// Keeps the code and the message of one call together, so that a test can check both without
// reading the text twice.
struct Outcome {
  int code;
  std::string message;
};

Outcome Init(COrvellaRouter& router, const std::string& text) {
  // The starting text would show up as the message if the router wrote none.
  char buffer[2048] = "untouched";
  const int code = router.InitSettings(text.c_str(), buffer, sizeof buffer);
  return {code, buffer};
}

// Copies the router's text and frees it before returning, so callers need not care who owns it. A
// failed call is reported here and gives an empty string.
std::string Output(COrvellaRouter& router, const std::string& name, bool includeDefaultValues) {
  // Starts at a value other than EC_OK, so the router has to write the code for the check to pass.
  int code = 1;
  char* text = router.OutputSettings(name.c_str(), includeDefaultValues, &code);
  EXPECT_EQ(code, EC_OK) << name;
  // A std::string may not be built from a null pointer, hence the empty text when there is no
  // output.
  const std::string copy = text == nullptr ? "" : text;
  COrvellaRouter::FreeString(text);
  return copy;
}

// Expects instead of asserting, since a fatal assertion cannot be used in a function that returns
// a value. The record starts zeroed, so a failed call does not return random bytes.
SimplifiedOrvellaSettings Settings(const COrvellaRouter& router, const std::string& name) {
  SimplifiedOrvellaSettings s{};
  EXPECT_EQ(router.GetSimplifiedSettings(name.c_str(), &s), EC_OK) << name;
  return s;
}

// The record's bytes but for the module settings' own bytes, which no text
// carries.
std::vector<unsigned char> NamedBytes(SimplifiedOrvellaSettings s) {
  // The record came by value, so blanking these bytes leaves the caller's copy alone. Without it,
  // Custom's 0x5A bytes would make every read-back look different.
  std::memset(s.labelSettings.moduleSettings, 0, sizeof s.labelSettings.moduleSettings);
  std::memset(s.documentSettings.moduleSettings, 0, sizeof s.documentSettings.moduleSettings);
  // The whole record is compared byte by byte, so a difference in a field that no test names is
  // found too, including one after the NUL of a text.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&s);
  return std::vector<unsigned char>(bytes, bytes + sizeof s);
}

// The text with every template's name prefixed.
std::string Renamed(const std::string& text, const std::string& prefix) {
  json j = json::parse(text);
  // Only the names change: "X" becomes "Copy of X", while a baseTemplate keeps naming the
  // original, which must still exist when the text is read.
  for (json& t : j["templates"]) t["name"] = prefix + t["name"].get<std::string>();
  return j.dump();
}

// A text of one template named "X" with the given keys besides.
std::string OneTemplate(const std::string& keys) { return R"({"templates": [{"name": "X", )" + keys + "}]}"; }

// Fills the field to its limit: size - 1 bytes of text and the NUL that c_str supplies. The size
// counts bytes and not characters, so a two-byte letter in start leaves one 'r' less. A start
// longer than size - 1 would be cut.
void Fill(char* text, std::size_t size, const std::string& start) {
  std::string s = start;
  s.resize(size - 1, 'r');
  std::memcpy(text, s.c_str(), size);
}

// A record with a value other than the Default preset's in every field:
// the region in pixels, names and plain integers in the mode lists, formats
// without names, and texts as long as they may be.
SimplifiedOrvellaSettings Custom() {
  // Zeroed first, so mode entries that are not set below are skips.
  SimplifiedOrvellaSettings s{};
  s.outputOriginalImage = 0;
  // In pixels, which is why roiMeasuredInPercentage is set to 0 below.
  const int corners[4][2] = {{10, 20}, {640, 30}, {600, 480}, {15, 470}};
  for (int i = 0; i < 4; ++i) {
    s.roi.points[i].coordinate[0] = corners[i][0];
    s.roi.points[i].coordinate[1] = corners[i][1];
  }
  s.roi.id = 7;
  s.roiMeasuredInPercentage = 0;
  s.maxParallelTasks = 2;
  s.timeout = 2500;
  s.minImageCaptureInterval = 40;
  SimplifiedTessilonSettings& b = s.barcodeSettings;
  // Bits 45 and 63 have no names and must come out as an integer. Bit 63 also takes the value
  // beyond a signed 64-bit integer, so the text has to carry it as unsigned.
  b.barcodeFormatIds = BF_QR_CODE | BF_CODE_128 | BF_PATCHCODE | (1ULL << 45) | (1ULL << 63);
  b.expectedBarcodesCount = 3;
  // 3 and 12345 have no names. GTM_SKIP stands in the middle with two entries after it, so a
  // writer that took the first skip as the end of the list would lose them.
  const int transformation[8] = {GTM_INVERTED, GTM_AUTO, 3, GTM_REV, GTM_END, GTM_SKIP, GTM_ORIGINAL, 12345};
  for (int i = 0; i < 8; ++i) b.grayscaleTransformationModes[i] = GrayscaleTransformationMode(transformation[i]);
  // Only two entries are set here, so this list ends in skips, unlike the full lists around it.
  b.grayscaleEnhancementModes[0] = GEM_SHARPEN_SMOOTH;
  b.grayscaleEnhancementModes[1] = GEM_GRAY_SMOOTH;
  const int localization[8] = {LM_LINES, LM_CENTRE, LM_STATISTICS_MARKS,      LM_NEURAL_NETWORK, LM_ONED_FAST_SCAN,
                               1024,     LM_AUTO,   LM_STATISTICS_POSTAL_CODE};
  for (int i = 0; i < 8; ++i) b.localizationModes[i] = LocalizationMode(localization[i]);
  // All ten places are used, among them a negative number and another value without a name.
  const int deblur[10] = {DM_NEURAL_NETWORK,
                          DM_SHARPENING,
                          -7,
                          DM_MORPHING,
                          DM_DIRECT_BINARIZATION,
                          DM_SMOOTHING,
                          DM_END,
                          DM_DEEP_ANALYSIS,
                          2048,
                          DM_GRAY_EQUALIZATION};
  for (int i = 0; i < 10; ++i) b.deblurModes[i] = DeblurMode(deblur[i]);
  b.minResultConfidence = 55;
  b.minBarcodeTextLength = 6;
  // The router refuses a pattern that is no regular expression, so the start must stay valid with
  // 'r' repeated after it. The \xc3\xbc is one letter in two bytes.
  Fill(b.barcodeTextRegExPattern, sizeof b.barcodeTextRegExPattern, "^(AB|\xc3\xbc)\\d*");
  b.maxThreadsInOneTask = 1;
  b.scaleDownThreshold = 512;
  Fill(b.reserved, sizeof b.reserved, "r\xc3\xa9sum\xc3\xa9 ");
  s.labelSettings.grayscaleTransformationModes[0] = GTM_INVERTED;
  s.labelSettings.grayscaleEnhancementModes[0] = GEM_AUTO;
  s.labelSettings.grayscaleEnhancementModes[1] = GEM_GRAY_EQUALIZE;
  s.documentSettings.grayscaleTransformationModes[0] = GTM_AUTO;
  s.documentSettings.grayscaleTransformationModes[1] = GTM_ORIGINAL;  // and no enhancement modes at all
  // Set to show that these bytes are left out of the text: the copy read back does not get them,
  // and NamedBytes blanks them on both sides.
  std::memset(s.labelSettings.moduleSettings, 0x5A, sizeof s.labelSettings.moduleSettings);
  Fill(s.reserved, sizeof s.reserved, "top \xe2\x80\x94 reserved ");
  return s;
}

// The router is a member, so each test starts with a new one that holds only the presets.
class SettingsTextTest : public ::testing::Test {
 protected:
  // Makes "Custom" of Custom(), with the task and effort no preset has together.
  void AddCustom() {
    // Task and effort are given by text because the record has no fields for them. UpdateSettings
    // then replaces the record of "X" and must leave those two alone, as the tests on the written
    // text check.
    ASSERT_EQ(Init(router, OneTemplate(R"("task": "ProcessDocument", "effort": "readRate")")).code, EC_OK);
    const SimplifiedOrvellaSettings custom = Custom();
    char message[512] = "";
    ASSERT_EQ(router.UpdateSettings("X", &custom, message, sizeof message), EC_OK) << message;
  }

  // Writes the template, reads the text back under another name and
  // expects the same record and the same text but for the name.
  void ExpectReadsBack(const std::string& name, bool includeDefaultValues) {
    SCOPED_TRACE(name + (includeDefaultValues ? " with" : " without") + " default values");
    // The copy is read into the same router under another name, so that the original stays there
    // to be compared with. A text without default values gets its missing keys back from the base
    // template.
    const Outcome read = Init(router, Renamed(Output(router, name, includeDefaultValues), "Copy of "));
    ASSERT_EQ(read.code, EC_OK) << read.message;
    const std::string copy = "Copy of " + name;
    // Compares the records, in which a lost or altered value shows even if the writer would hide
    // it.
    EXPECT_EQ(NamedBytes(Settings(router, copy)), NamedBytes(Settings(router, name)));
    // Compares the full texts as well, with default values in both passes, because the record says
    // nothing about task and effort.
    json again = json::parse(Output(router, copy, true));
    // The name is the one difference expected, so it is put back before the comparison.
    again["templates"][0]["name"] = name;
    EXPECT_EQ(again, json::parse(Output(router, name, true)));  // task and effort too
  }

  COrvellaRouter router;
};

}  // namespace

// --- round trips --------------------------------------------------------------------

TEST_F(SettingsTextTest, EveryPresetReadsBackTheSame) {
  // All presets go through the text with default values and then without. The copies stay in the
  // router, and the second pass replaces those of the first.
  for (bool includeDefaultValues : {true, false})
    for (const std::string& name : PresetNames()) ExpectReadsBack(name, includeDefaultValues);
}

TEST_F(SettingsTextTest, ATemplateDifferingInEveryFieldReadsBackTheSame) {
  AddCustom();
  // The second turn replaces "Copy of X", so a value left over from the first would not be a copy
  // from the shorter text.
  for (bool includeDefaultValues : {true, false}) ExpectReadsBack("X", includeDefaultValues);
}

TEST_F(SettingsTextTest, ValuesAreWrittenAsNamesWhereTheyHaveOne) {
  AddCustom();
  // Written without default values: the keys checked here still appear because Custom differs from
  // the Default preset in them.
  const json t = json::parse(Output(router, "X", false))["templates"][0];
  EXPECT_EQ(t["task"], "ProcessDocument");
  EXPECT_EQ(t["effort"], "readRate");
  // Compared as parsed JSON, so spacing and the order of keys do not matter, but the order of the
  // points does.
  EXPECT_EQ(t["roi"], json::parse(R"({"points": [[10, 20], [640, 30], [600, 480], [15, 470]], "id": 7})"));
  const json& b = t["barcodeSettings"];
  // The named formats come first, and the two bits without names are joined in one integer at the
  // end instead of getting one each.
  EXPECT_EQ(b["barcodeFormatIds"],
            json::array({"BF_CODE_128", "BF_PATCHCODE", "BF_QR_CODE", (1ULL << 45) | (1ULL << 63)}));
  // Numbers without a name stay integers in their places, and the skip inside the list is written
  // by name so that the entries after it keep their positions.
  EXPECT_EQ(b["grayscaleTransformationModes"],
            json::array({"GTM_INVERTED", "GTM_AUTO", 3, "GTM_REV", "GTM_END", "GTM_SKIP", "GTM_ORIGINAL", 12345}));
  // The skips after the last set entry are not written, so two entries come out.
  EXPECT_EQ(b["grayscaleEnhancementModes"], json::array({"GEM_SHARPEN_SMOOTH", "GEM_GRAY_SMOOTH"}));
  EXPECT_EQ(b["deblurModes"][2], -7);
  // size() counts bytes, so this is the full field less its NUL, although the text has one
  // character fewer.
  EXPECT_EQ(b["barcodeTextRegExPattern"].get<std::string>().size(), 255u);
  // An empty list is written and not left out: it differs from the Default, and without the key
  // the base's modes would come back on reading.
  EXPECT_EQ(t["documentSettings"]["grayscaleEnhancementModes"], json::array());
  // "top " is 4 bytes and the dash after it is 3, so 7 bytes end exactly after the dash.
  EXPECT_EQ(t["reserved"].get<std::string>().substr(0, 7), "top \xe2\x80\x94");
}

TEST_F(SettingsTextTest, FormatGroupsAndModeIntegersAreRead) {
  // Names and integers may be mixed in one list. BF_ONED stands for a whole group of formats, and
  // 1099511627776 is 2 to the power 40, a single bit without a name.
  const Outcome read = Init(router, OneTemplate(R"("barcodeSettings": {
      "barcodeFormatIds": ["BF_ONED", "BF_QR_CODE", 1099511627776],
      "localizationModes": [2, "LM_LINES"]}, "labelSettings": {"grayscaleTransformationModes": []})"));
  ASSERT_EQ(read.code, EC_OK) << read.message;
  EXPECT_EQ(read.message, "Successful.");
  const SimplifiedOrvellaSettings s = Settings(router, "X");
  // EXPECT_EQ takes its arguments by reference, which cannot bind to a field of a packed struct,
  // so the value is copied first.
  const veltrane::vtsl::BarcodeFormat formats = s.barcodeSettings.barcodeFormatIds;  // not bound: packed
  EXPECT_EQ(formats, BF_ONED | BF_QR_CODE | (1ULL << 40));
  // The Default has four localization modes: the entries not given are
  // LM_SKIP, not the base template's.
  const int expected[8] = {LM_CONNECTED_BLOCKS, LM_LINES, 0, 0, 0, 0, 0, 0};
  // The integer 2 was read as LM_CONNECTED_BLOCKS. The two entries given are followed by six
  // zeros, so a list replaces the base's list as a whole and is not laid over it.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.barcodeSettings.localizationModes[i], expected[i]) << i;
  EXPECT_EQ(s.labelSettings.grayscaleTransformationModes[0], GTM_SKIP);

  // "X" is made again from its base here. BF_NULL must give no formats at all, so the base's
  // formats may not be added to those listed.
  ASSERT_EQ(Init(router, OneTemplate(R"("barcodeSettings": {"barcodeFormatIds": ["BF_NULL"]})")).code, EC_OK);
  EXPECT_TRUE(Settings(router, "X").barcodeSettings.barcodeFormatIds == BF_NULL);
}

// --- refused texts ------------------------------------------------------------------

TEST_F(SettingsTextTest, MalformedTextsAreRefusedAndChangeNothing) {
  // The fragment need only occur somewhere in the message, so a row can check the part that
  // matters without the full wording.
  struct Case {
    std::string text;
    int code;
    std::string fragment;  // of the message
  };
  // One byte more than the 255 that fit beside the NUL.
  const std::string longRegex(256, 'a');
  // Shows that the limit counts bytes: 128 letters would fit easily, but as UTF-8 they are 128 x 2
  // = 256 bytes, one too many.
  std::string twoByteRegex;  // 128 characters, 256 bytes
  for (int i = 0; i < 128; ++i) twoByteRegex += "\xc3\xa9";
  // Lines and columns count from 1: in the first row the third line has 4 spaces, then {"name":
  // "A", up to column 17, so the stray brace is at 18. Messages give the path to the value, with
  // indexes from 0. The integer rows are one beyond either end of the 32-bit range, and the text
  // rows one byte over their fields. The last group is well-formed JSON with proper types that
  // fails only when the finished record is checked, so its codes are not JSON codes.
  const Case cases[] = {
      {"{\n  \"templates\": [\n    {\"name\": \"A\",}\n  ]\n}", EC_JSON_PARSE_FAILED,
       "The settings text is not valid JSON at line 3, column 18: unexpected '}'"},
      {"", EC_JSON_PARSE_FAILED, "at line 1, column 1: unexpected end of input"},
      {R"({"templates": []} x)", EC_JSON_PARSE_FAILED, "at line 1, column 19"},
      {"[]", EC_JSON_TYPE_INVALID, "The settings text: expected an object, got an array."},
      {R"({"templates": [], "version": 2})", EC_JSON_KEY_INVALID,
       "The settings text: unknown key \"version\"; the keys here are templates."},
      {"{}", EC_JSON_KEY_INVALID, "no \"templates\" key"},
      {R"({"templates": {}})", EC_JSON_TYPE_INVALID, "templates: expected an array, got an object."},
      {R"({"templates": ["A"]})", EC_JSON_TYPE_INVALID, "templates[0]: expected an object, got a string."},
      // unknown keys
      {OneTemplate(R"("timeOut": 5)"), EC_JSON_KEY_INVALID,
       "templates[0]: unknown key \"timeOut\"; the keys here are name, baseTemplate, task, effort, "
       "outputOriginalImage, roi,"},
      {OneTemplate(R"("barcodeSettings": {"formats": []})"), EC_JSON_KEY_INVALID,
       "templates[0].barcodeSettings: unknown key \"formats\"; the keys here are barcodeFormatIds,"},
      {OneTemplate(R"("roi": {"id": 1, "corners": []})"), EC_JSON_KEY_INVALID,
       "templates[0].roi: unknown key \"corners\"; the keys here are points, id."},
      {OneTemplate(R"("documentSettings": {"moduleSettings": ""})"), EC_JSON_KEY_INVALID,
       "templates[0].documentSettings: unknown key \"moduleSettings\""},
      // integers
      {OneTemplate(R"("barcodeSettings": {"expectedBarcodesCount": "3"})"), EC_JSON_TYPE_INVALID,
       "templates[0].barcodeSettings.expectedBarcodesCount: expected an integer, got a string."},
      {OneTemplate(R"("timeout": 1.5)"), EC_JSON_TYPE_INVALID,
       "templates[0].timeout: expected an integer, got a floating-point number."},
      {OneTemplate(R"("outputOriginalImage": true)"), EC_JSON_TYPE_INVALID, "got a boolean."},
      {OneTemplate(R"("maxParallelTasks": 2147483648)"), EC_JSON_VALUE_INVALID,
       "templates[0].maxParallelTasks: 2147483648 does not fit a 32-bit signed integer"},
      {OneTemplate(R"("timeout": -2147483649)"), EC_JSON_VALUE_INVALID,
       "-2147483649 does not fit a 32-bit signed integer"},
      // texts
      {OneTemplate(R"("barcodeSettings": {"barcodeTextRegExPattern": ")" + longRegex + "\"}"), EC_JSON_VALUE_INVALID,
       "templates[0].barcodeSettings.barcodeTextRegExPattern: the text is 256 bytes of UTF-8; at most 255 fit."},
      {OneTemplate(R"("barcodeSettings": {"barcodeTextRegExPattern": ")" + twoByteRegex + "\"}"), EC_JSON_VALUE_INVALID,
       "the text is 256 bytes of UTF-8; at most 255 fit."},
      {OneTemplate(R"("barcodeSettings": {"reserved": ")" + std::string(508, 'r') + "\"}"), EC_JSON_VALUE_INVALID,
       "barcodeSettings.reserved: the text is 508 bytes of UTF-8; at most 507 fit."},
      {OneTemplate(R"("reserved": ")" + std::string(1440, 'r') + "\""), EC_JSON_VALUE_INVALID,
       "templates[0].reserved: the text is 1440 bytes of UTF-8; at most 1439 fit."},
      {OneTemplate(R"("reserved": "a\u0000b")"), EC_JSON_VALUE_INVALID, "holds a NUL character"},
      {OneTemplate(R"("reserved": 0)"), EC_JSON_TYPE_INVALID, "templates[0].reserved: expected a string"},
      // formats
      {R"({"templates": [{"name": "A"}, {"name": "B", "barcodeSettings":
           {"barcodeFormatIds": ["BF_QR_CODE", "BF_CODE_128", "BF_QRCODE"]}}]})",
       EC_JSON_VALUE_INVALID,
       "templates[1].barcodeSettings.barcodeFormatIds[2]: \"BF_QRCODE\" is not a barcode format"},
      {OneTemplate(R"("barcodeSettings": {"barcodeFormatIds": [-1]})"), EC_JSON_VALUE_INVALID,
       "barcodeFormatIds[0]: -1 is negative"},
      {OneTemplate(R"("barcodeSettings": {"barcodeFormatIds": "BF_QR_CODE"})"), EC_JSON_TYPE_INVALID,
       "barcodeFormatIds: expected an array, got a string."},
      {OneTemplate(R"("barcodeSettings": {"barcodeFormatIds": [null]})"), EC_JSON_TYPE_INVALID,
       "barcodeFormatIds[0]: expected a format name or an integer, got null."},
      // modes
      {OneTemplate(R"("barcodeSettings": {"localizationModes": ["LM_LINES", "GTM_ORIGINAL"]})"), EC_JSON_VALUE_INVALID,
       "templates[0].barcodeSettings.localizationModes[1]: \"GTM_ORIGINAL\" is not a localization mode; use an "
       "LM_ name or an integer."},
      {OneTemplate(R"("labelSettings": {"grayscaleEnhancementModes": ["GTM_AUTO"]})"), EC_JSON_VALUE_INVALID,
       "labelSettings.grayscaleEnhancementModes[0]: \"GTM_AUTO\" is not a grayscale enhancement mode"},
      {OneTemplate(R"("barcodeSettings": {"deblurModes": [1,2,4,8,16,32,64,128,256,512,1]})"), EC_JSON_VALUE_INVALID,
       "barcodeSettings.deblurModes: expected at most 10 entries, got 11."},
      {OneTemplate(R"("documentSettings": {"grayscaleTransformationModes": [1,1,1,1,1,1,1,1,1]})"),
       EC_JSON_VALUE_INVALID, "documentSettings.grayscaleTransformationModes: expected at most 8 entries, got 9."},
      {OneTemplate(R"("barcodeSettings": {"deblurModes": [true]})"), EC_JSON_TYPE_INVALID,
       "deblurModes[0]: expected a mode name or an integer, got a boolean."},
      {OneTemplate(R"("barcodeSettings": {"deblurModes": [4294967295]})"), EC_JSON_VALUE_INVALID,
       "deblurModes[0]: 4294967295 does not fit"},
      // task and effort
      {OneTemplate(R"("task": "Read")"), EC_JSON_VALUE_INVALID,
       "templates[0].task: \"Read\" is not a task; use ReadBarcodes, RecognizeTextLines, ProcessDocument or AllUnits."},
      {OneTemplate(R"("effort": 2)"), EC_JSON_TYPE_INVALID, "templates[0].effort: expected a string, got an integer."},
      {OneTemplate(R"("effort": "fast")"), EC_JSON_VALUE_INVALID, "use speed, balanced or readRate."},
      // region of interest
      {OneTemplate(R"("roi": {"points": [[0,0],[1,0],[1,1]]})"), EC_JSON_VALUE_INVALID,
       "templates[0].roi.points: expected 4 entries, got 3."},
      {OneTemplate(R"("roi": {"points": [[0,0],[1,0,0],[1,1],[0,1]]})"), EC_JSON_VALUE_INVALID,
       "templates[0].roi.points[1]: expected 2 entries, got 3."},
      {OneTemplate(R"("roi": {"points": [[0,0],[1,0],[1,"1"],[0,1]]})"), EC_JSON_TYPE_INVALID,
       "templates[0].roi.points[2][1]: expected an integer, got a string."},
      {OneTemplate(R"("roi": [])"), EC_JSON_TYPE_INVALID, "templates[0].roi: expected an object, got an array."},
      // names and bases
      {R"({"templates": [{"name": "A"}, {"name": "B"}, {"name": "A"}]})", EC_JSON_NAME_VALUE_DUPLICATED,
       "templates[2].name: \"A\" is the name of templates[0] too"},
      {R"({"templates": [{"timeout": 5}]})", EC_JSON_NAME_KEY_MISSING, "templates[0]: the template has no \"name\""},
      {R"({"templates": [{"name": "A"}, {"task": "ReadBarcodes"}]})", EC_JSON_NAME_KEY_MISSING, "templates[1]:"},
      {R"({"templates": [{"name": ""}]})", EC_JSON_VALUE_INVALID, "templates[0].name: the name is empty"},
      {R"({"templates": [{"name": 5}]})", EC_JSON_TYPE_INVALID,
       "templates[0].name: expected a string, got an integer."},
      {OneTemplate(R"("baseTemplate": "Nope")"), EC_JSON_NAME_REFERENCE_INVALID,
       "templates[0]: the base template \"Nope\" does not exist."},
      {R"({"templates": [{"name": "A", "baseTemplate": "B"}, {"name": "B"}]})", EC_JSON_NAME_REFERENCE_INVALID,
       "the base template \"B\" does not exist."},
      {OneTemplate(R"("baseTemplate": ["Default"])"), EC_JSON_TYPE_INVALID,
       "templates[0].baseTemplate: expected a string"},
      // what the router refuses in a record
      {OneTemplate(R"("maxParallelTasks": -1)"), EC_PARAMETER_VALUE_INVALID,
       "templates[0]: maxParallelTasks must be 0"},
      {R"({"templates": [{"name": "A"}, {"name": "B", "roiMeasuredInPercentage": 2}]})", EC_PARAMETER_VALUE_INVALID,
       "templates[1]: roiMeasuredInPercentage must be 0 (pixels) or 1 (percent)"},
      {OneTemplate(R"("roi": {"points": [[50,50],[50,50],[50,50],[50,50]]})"), EC_QUADRILATERAL_INVALID,
       "templates[0]: roi: the four points"},
      {OneTemplate(R"("barcodeSettings": {"barcodeTextRegExPattern": "("})"), EC_PARAMETER_VALUE_INVALID,
       "templates[0]: barcodeSettings.barcodeTextRegExPattern \"(\" is not a regular expression"},
  };
  // Written with default values, so the comparison covers all settings that a text can carry, for
  // all templates.
  const std::string before = Output(router, "*", true);
  // One router serves all rows, so a refused text that changed anything would be caught in its own
  // row by the comparison at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    const Outcome read = Init(router, c.text);
    EXPECT_EQ(read.code, c.code);
    EXPECT_NE(read.message.find(c.fragment), std::string::npos) << read.message;
    EXPECT_EQ(Output(router, "*", true), before);
  }
}

TEST_F(SettingsTextTest, ATextWithAnyErrorChangesNoTemplate) {
  // Gives the router a template of its own, so that the text below would replace a preset, replace
  // an own template and add a new one.
  ASSERT_EQ(Init(router, R"({"templates": [{"name": "Mine", "timeout": 1}]})").code, EC_OK);
  // The error sits in the last of four templates. The three before it are good by themselves, so a
  // router that stored them one by one as it read would already have changed.
  const Outcome read = Init(router, R"({"templates": [
      {"name": "Default", "timeout": 5}, {"name": "Mine", "timeout": 2}, {"name": "New"},
      {"name": "Bad", "timeout": "x"}]})");
  EXPECT_EQ(read.code, EC_JSON_TYPE_INVALID);
  // 10000 is the preset's timeout and not the 5 of the refused text.
  EXPECT_EQ(Settings(router, "Default").timeout, 10000);
  EXPECT_EQ(Settings(router, "Mine").timeout, 1);
  // "New" must not exist at all, so asking for its settings has to fail.
  SimplifiedOrvellaSettings s{};
  EXPECT_EQ(router.GetSimplifiedSettings("New", &s), EC_TEMPLATE_NAME_INVALID);
  // A null text is refused even with no buffer for the message, so the router must not write one
  // there.
  EXPECT_EQ(router.InitSettings(nullptr, nullptr, 0), EC_NULL_POINTER);
}

// --- bases and replacement ------------------------------------------------------------

TEST_F(SettingsTextTest, ATemplateStartsFromItsBase) {
  // Covers three bases: a preset, none, and a template defined earlier in the same text. The order
  // matters, since the refused texts include one where the base comes only after the template that
  // names it.
  ASSERT_EQ(Init(router, R"({"templates": [
      {"name": "Quick", "baseTemplate": "ReadBarcodes_SpeedFirst", "barcodeSettings": {"expectedBarcodesCount": 2}},
      {"name": "A", "timeout": 77},
      {"name": "B", "baseTemplate": "A", "maxParallelTasks": 1}]})")
                .code,
            EC_OK);
  // The expected record is the preset's own with the one changed value, so any other field that
  // did not come from the base would show.
  SimplifiedOrvellaSettings quick = Settings(router, CPresetTemplate::PT_READ_BARCODES_SPEED_FIRST);
  quick.barcodeSettings.expectedBarcodesCount = 2;
  EXPECT_EQ(NamedBytes(Settings(router, "Quick")), NamedBytes(quick));
  // The effort is taken over from the base too. It is checked in the text because the record does
  // not hold it.
  EXPECT_EQ(json::parse(Output(router, "Quick", true))["templates"][0]["effort"], "speed");
  const SimplifiedOrvellaSettings b = Settings(router, "B");  // an earlier template of the same text
  // 77 is neither the preset's value nor given for "B", so it can only have come from "A".
  EXPECT_EQ(b.timeout, 77);
  EXPECT_EQ(b.maxParallelTasks, 1);
}

TEST_F(SettingsTextTest, TheDefaultBaseIsTheRoutersDefaultAndATextReplacesWholeTemplates) {
  // Changes the router's own Default first, so that the timeout tells which Default a later
  // template was made from: 5 for the router's, 10000 for the preset's.
  ASSERT_EQ(Init(router, R"({"templates": [{"name": "Default", "timeout": 5}]})").code, EC_OK);
  // "C" names no base and "D" an empty one. Both must mean the router's current Default.
  ASSERT_EQ(Init(router, R"({"templates": [{"name": "C", "maxParallelTasks": 3},
                                           {"name": "D", "baseTemplate": ""}]})")
                .code,
            EC_OK);
  EXPECT_EQ(Settings(router, "C").timeout, 5);
  EXPECT_EQ(Settings(router, "D").timeout, 5);
  // C again: made anew from its base, not changed in the key given.
  ASSERT_EQ(Init(router, R"({"templates": [{"name": "C", "timeout": 6}]})").code, EC_OK);
  // The first text gave "C" a value of 3. The second does not mention the key, so the value is 4
  // again, that of the Default, and not the 3 of the template it replaced.
  EXPECT_EQ(Settings(router, "C").maxParallelTasks, 4);
  // The reset undoes both changes: the preset's timeout returns and "C" is gone.
  EXPECT_EQ(router.ResetSettings(), EC_OK);
  EXPECT_EQ(Settings(router, "Default").timeout, 10000);
  SimplifiedOrvellaSettings s{};
  EXPECT_EQ(router.GetSimplifiedSettings("C", &s), EC_TEMPLATE_NAME_INVALID);
}

// --- output ---------------------------------------------------------------------------

TEST_F(SettingsTextTest, WithoutDefaultValuesOnlyTheKeysThatDifferAreWritten) {
  // The one value given differs from the Default's, so it should be the only setting in the text.
  ASSERT_EQ(Init(router, R"({"templates": [{"name": "T", "barcodeSettings": {"minResultConfidence": 70}}]})").code,
            EC_OK);
  // Compared as an exact string to pin the layout: an indent of two spaces and no line break at
  // the end. The base is written even without default values, since the keys left out depend on
  // it.
  EXPECT_EQ(Output(router, "T", false),
            "{\n"
            "  \"templates\": [\n"
            "    {\n"
            "      \"name\": \"T\",\n"
            "      \"baseTemplate\": \"Default\",\n"
            "      \"barcodeSettings\": {\n"
            "        \"minResultConfidence\": 70\n"
            "      }\n"
            "    }\n"
            "  ]\n"
            "}");
  // The differences are taken from the Default for presets too, and the Default names itself as
  // base with nothing left to write. The empty format list of RecognizeNumbers is a difference
  // like any other and has to be written.
  const struct {
    const char* name;
    const char* keys;  // the template as written without default values
  } presets[] = {
      {CPresetTemplate::PT_DEFAULT, R"({"name": "Default", "baseTemplate": "Default"})"},
      {CPresetTemplate::PT_READ_BARCODES_SPEED_FIRST,
       R"({"name": "ReadBarcodes_SpeedFirst", "baseTemplate": "Default", "effort": "speed",
           "outputOriginalImage": 0, "barcodeSettings": {"localizationModes": ["LM_SCAN_DIRECTLY"],
           "deblurModes": ["DM_BASED_ON_LOC_BIN"]}})"},
      {CPresetTemplate::PT_READ_BARCODES_READ_RATE_FIRST,
       R"({"name": "ReadBarcodes_ReadRateFirst", "baseTemplate": "Default", "effort": "readRate",
           "outputOriginalImage": 0, "barcodeSettings": {
             "grayscaleTransformationModes": ["GTM_ORIGINAL", "GTM_INVERTED"],
             "grayscaleEnhancementModes": ["GEM_GENERAL", "GEM_GRAY_EQUALIZE", "GEM_GRAY_SMOOTH",
                                           "GEM_SHARPEN_SMOOTH"]}})"},
      {CPresetTemplate::PT_RECOGNIZE_NUMBERS,
       R"({"name": "RecognizeNumbers", "baseTemplate": "Default", "task": "RecognizeTextLines",
           "outputOriginalImage": 0, "barcodeSettings": {"barcodeFormatIds": []}})"},
  };
  // Compared as parsed JSON, so the layout of the texts above is free. The order of keys is
  // checked by the next test.
  for (const auto& p : presets)
    EXPECT_EQ(json::parse(Output(router, p.name, false))["templates"][0], json::parse(p.keys)) << p.name;
}

TEST_F(SettingsTextTest, WithDefaultValuesEveryKeyIsWrittenInOrder) {
  // ordered_json keeps the keys as they stand in the text, while plain json would sort them and
  // hide the order under test.
  const auto t = nlohmann::ordered_json::parse(Output(router, CPresetTemplate::PT_DEFAULT, true))["templates"][0];
  // Collects the keys of one level only, so the nested objects are checked by calls of their own.
  const auto keys = [](const nlohmann::ordered_json& object) {
    std::vector<std::string> v;
    for (const auto& item : object.items()) v.push_back(item.key());
    return v;
  };
  // The extra parentheses keep the commas of the list from being taken as further arguments of the
  // macro.
  EXPECT_EQ(keys(t), (std::vector<std::string>{"name", "baseTemplate", "task", "effort", "outputOriginalImage", "roi",
                                               "roiMeasuredInPercentage", "maxParallelTasks", "timeout",
                                               "minImageCaptureInterval", "barcodeSettings", "labelSettings",
                                               "documentSettings", "reserved"}));
  EXPECT_EQ(keys(t["barcodeSettings"]),
            (std::vector<std::string>{"barcodeFormatIds", "expectedBarcodesCount", "grayscaleTransformationModes",
                                      "grayscaleEnhancementModes", "localizationModes", "deblurModes",
                                      "minResultConfidence", "minBarcodeTextLength", "barcodeTextRegExPattern",
                                      "maxThreadsInOneTask", "scaleDownThreshold", "reserved"}));
  EXPECT_EQ(keys(t["roi"]), (std::vector<std::string>{"points", "id"}));
  // Two keys and no moduleSettings: those bytes are never written, which is why NamedBytes blanks
  // them.
  EXPECT_EQ(keys(t["labelSettings"]),
            (std::vector<std::string>{"grayscaleTransformationModes", "grayscaleEnhancementModes"}));
}

TEST_F(SettingsTextTest, StarWritesThePresetsThenTheRoutersOwnTemplates) {
  // "ReadSingleBarcode" is a preset's name, so it replaces that one. "Zeta" comes before "Alpha"
  // to show that the router's own templates are sorted on output.
  ASSERT_EQ(Init(router, R"({"templates": [{"name": "Zeta"}, {"name": "Alpha"},
                                           {"name": "ReadSingleBarcode", "timeout": 9}]})")
                .code,
            EC_OK);
  const json all = json::parse(Output(router, "*", true))["templates"];
  std::vector<std::string> names;
  for (const json& t : all) names.push_back(t["name"]);
  std::vector<std::string> expected = PresetNames();
  // Only two names follow the presets: the replaced preset is not listed a second time among the
  // router's own.
  expected.insert(expected.end(), {"Alpha", "Zeta"});
  EXPECT_EQ(names, expected);
  // Index 4 is the preset's usual place, and the 9 shows that the replacement was written there
  // and not the original.
  EXPECT_EQ(all[4]["timeout"], 9);  // the router's own ReadSingleBarcode
}

TEST_F(SettingsTextTest, StarReadsBackTheSameWithTheDefaultOverridden) {
  // "Mine" holds the Default preset's timeout but not the router's own
  // Default's: a text without default values must still say so.
  ASSERT_EQ(Init(router, R"({"templates": [{"name": "Default", "timeout": 5, "outputOriginalImage": 0},
      {"name": "Mine", "timeout": 10000, "maxParallelTasks": 1}]})")
                .code,
            EC_OK);
  // The other presets are compared too: they also keep a timeout of 10000 while the router's
  // Default has 5, so they meet the same trap as "Mine".
  std::vector<std::string> names = PresetNames();
  names.push_back("Mine");
  for (bool includeDefaultValues : {true, false}) {
    SCOPED_TRACE(includeDefaultValues);
    // If a value were left out for matching the preset's Default, "Mine" would lose its 10000. A
    // reader takes "Default" first, with 5, then makes "Mine" from it and would end with 5. The
    // writer must therefore compare with the router's own Default.
    const std::string text = Output(router, "*", includeDefaultValues);
    // A new router knows only the presets, so whatever it has in the end came from the text.
    COrvellaRouter fresh;
    const Outcome read = Init(fresh, text);
    ASSERT_EQ(read.code, EC_OK) << read.message;
    for (const std::string& name : names)
      EXPECT_EQ(NamedBytes(Settings(fresh, name)), NamedBytes(Settings(router, name))) << name;
    // Reading the text into the router that wrote it must change nothing either, although its
    // templates are all replaced on the way.
    const std::string before = Output(router, "*", true);
    ASSERT_EQ(Init(router, text).code, EC_OK);
    EXPECT_EQ(Output(router, "*", true), before);
  }
}

TEST_F(SettingsTextTest, OutputOfNamesThatAreAndAreNotTemplates) {
  // An empty name means the default template, as it does when a capture is started.
  EXPECT_EQ(Output(router, "", false), Output(router, CPresetTemplate::PT_DEFAULT, false));
  // Set to something other than EC_OK, so that the call has to write it.
  int code = 1;
  char* text = router.OutputSettings(nullptr, true, &code);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(code, EC_OK);
  // One side is a std::string, so this compares the contents and not the pointers. A null name
  // gives the same text as the default template's.
  EXPECT_EQ(text, Output(router, CPresetTemplate::PT_DEFAULT, true));
  COrvellaRouter::FreeString(text);
  // An unknown name gives no text and reports why through the code, and the same pointer is used
  // again to see that it is overwritten.
  EXPECT_EQ(router.OutputSettings("NoSuchTemplate", true, &code), nullptr);
  EXPECT_EQ(code, EC_TEMPLATE_NAME_INVALID);
  // The code pointer is optional both when the call fails and when it succeeds.
  EXPECT_EQ(router.OutputSettings("NoSuchTemplate", true, nullptr), nullptr);
  text = router.OutputSettings(CPresetTemplate::PT_READ_BARCODES, false, nullptr);
  EXPECT_NE(text, nullptr);
  COrvellaRouter::FreeString(text);
}

// --- files ----------------------------------------------------------------------------

class SettingsFileTest : public SettingsTextTest {
 protected:
  void SetUp() override {
    // The process id and the test's name make the folder unique, so tests run side by side in
    // several processes do not touch each other's files.
    dir_ = fs::temp_directory_path() / ("veltrane-settings-text-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code given, remove_all reports a failure there instead of throwing, so a
    // cleanup that fails does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // The counterpart of Init for files. The starting text again reveals a call that leaves the
  // message alone.
  Outcome InitFromFile(const std::string& path) {
    char buffer[1024] = "untouched";
    const int code = router.InitSettingsFromFile(path.c_str(), buffer, sizeof buffer);
    return {code, buffer};
  }

  fs::path dir_;
};

TEST_F(SettingsFileTest, AWrittenFileReadsBackTheSame) {
  AddCustom();
  // Both turns write to the same path. The second text is shorter, so a file that was not emptied
  // first would keep the tail of the earlier one.
  const std::string path = PathOf("settings.json");
  for (bool includeDefaultValues : {true, false}) {
    SCOPED_TRACE(includeDefaultValues);
    ASSERT_EQ(router.OutputSettingsToFile("*", path.c_str(), includeDefaultValues), EC_OK);
    // Binary, so that the bytes are compared as they are, with no line ends translated.
    std::ifstream file(path, std::ios::binary);
    // The {} is the end-of-stream iterator. The file must hold just the text that OutputSettings
    // gives, with nothing added at the end.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), Output(router, "*", includeDefaultValues));
    // A new router for each turn, so the second cannot pass on the templates read in the first.
    COrvellaRouter fresh;
    char message[512] = "";
    ASSERT_EQ(fresh.InitSettingsFromFile(path.c_str(), message, sizeof message), EC_OK) << message;
    EXPECT_STREQ(message, "Successful.");
    EXPECT_EQ(NamedBytes(Settings(fresh, "X")), NamedBytes(Settings(router, "X")));
  }
}

TEST_F(SettingsFileTest, FilesThatCannotBeRead) {
  // The folder is new and empty, so this path is sure not to exist.
  const std::string missing = PathOf("missing.json");
  Outcome read = InitFromFile(missing);
  EXPECT_EQ(read.code, EC_FILE_NOT_FOUND);
  EXPECT_EQ(read.message, "The settings file \"" + missing + "\" does not exist.");
  // An empty path counts as a file that is not found and not as a null one.
  EXPECT_EQ(InitFromFile("").code, EC_FILE_NOT_FOUND);

  // A directory exists but is no settings file, so it gets a code of its own.
  read = InitFromFile(dir_.string());
  EXPECT_EQ(read.code, EC_FILE_TYPE_NOT_SUPPORTED);
  EXPECT_EQ(read.message, "\"" + dir_.string() + "\" is a directory: give the path of a settings file.");

  const std::string bad = PathOf("bad.json");
  // The stream is a temporary that is closed at the end of this statement, so the text is on disk
  // before the router reads it.
  std::ofstream(bad) << R"({"templates": [{"name": "X", "timeout": "5"}]})";
  read = InitFromFile(bad);
  EXPECT_EQ(read.code, EC_JSON_TYPE_INVALID);
  // The message is that of the same error in a text, with the file's path put in front.
  EXPECT_EQ(read.message, "\"" + bad + "\": templates[0].timeout: expected an integer, got a string.");
  EXPECT_EQ(InitFromFile(bad + "/below").code, EC_FILE_NOT_FOUND);  // a file is no folder

  // A null path is refused before a message is needed, so no buffer has to be given.
  EXPECT_EQ(router.InitSettingsFromFile(nullptr, nullptr, 0), EC_NULL_POINTER);
}

TEST_F(SettingsFileTest, FilesThatCannotBeWritten) {
  const std::string path = PathOf("out.json");
  // These three calls fail over their arguments, before anything is written: the check after them
  // finds that no file was made, not even an empty one.
  EXPECT_EQ(router.OutputSettingsToFile(nullptr, path.c_str(), true), EC_NULL_POINTER);
  EXPECT_EQ(router.OutputSettingsToFile("*", nullptr, true), EC_NULL_POINTER);
  EXPECT_EQ(router.OutputSettingsToFile("NoSuchTemplate", path.c_str(), true), EC_TEMPLATE_NAME_INVALID);
  EXPECT_FALSE(fs::exists(path));
  // The name is good in these two calls, so the failure comes from the path: first a directory,
  // then a folder that does not exist and is not created.
  EXPECT_EQ(router.OutputSettingsToFile("*", dir_.string().c_str(), true), EC_FILE_SAVE_FAILED);
  EXPECT_EQ(router.OutputSettingsToFile("*", PathOf("no/such/folder.json").c_str(), true), EC_FILE_SAVE_FAILED);
}
