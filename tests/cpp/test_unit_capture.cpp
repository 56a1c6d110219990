// The units a capture makes and hands to its receivers: every class
// through the operation of its name, the images' sizes and formats,
// contours against the binary image, predetected regions against the
// symbols read, observation, retained units, and pages read on threads.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../sdk/src/router/router_internal.h"
#include "capture_support.h"
#include "veltrane/intermediate_result_receiver.h"

namespace {

namespace ir = veltrane::intermediate_results;
namespace vq = veltrane::vqln::intermediate_results;
namespace vf = veltrane::vfdl::intermediate_results;
using capture_support::FixturePath;
using capture_support::Hold;
using capture_support::LiveObjectsTest;
using capture_support::LoadImage;
using veltrane::basic_structures::CContour;
using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CPoint;
using veltrane::basic_structures::CVector4;
using veltrane::orv::CCapturedResult;
using veltrane::orv::COrvellaRouter;

// One unit as a receiver was given it; the record holds a reference.
struct Received {
  std::string operation;
  ir::CIntermediateResultUnit* unit;
  std::string taskName, targetROIDefName;
  bool sectionLevel;
  SectionType section;
  std::thread::id thread;
};

// Keeps every unit it is given (retained) and the units of each task
// result, whatever thread it is called on.
class Recorder final : public veltrane::orv::CIntermediateResultReceiver {
 public:
  ~Recorder() override {
    for (Received& r : units) r.unit->Release();
  }

  // (The barcode units' classes are only declared: a unit is reached
  // through its base, which shares its address.)
#define VT_UNIT_OPERATION(type, UnitClass, operation)                                \
  void operation(UnitClass* unit, const IntermediateResultExtraInfo* info) override { \
    Record(#operation, reinterpret_cast<ir::CIntermediateResultUnit*>(unit), info);   \
  }
#include "../../sdk/src/router/unit_operations.def"

  void OnTaskResultsReceived(ir::CIntermediateResult* result, const IntermediateResultExtraInfo* info) override {
    std::lock_guard<std::mutex> lock(mutex);
    tasks.push_back(TypesOf(result));
    taskNames.push_back(info->taskName);
  }
  void OnTargetROIResultsReceived(ir::CIntermediateResult* result, const IntermediateResultExtraInfo*) override {
    std::lock_guard<std::mutex> lock(mutex);
    regions.push_back(TypesOf(result));
  }

  // The units of that operation, in the order given.
  std::vector<ir::CIntermediateResultUnit*> Of(const std::string& operation) const {
    std::vector<ir::CIntermediateResultUnit*> v;
    for (const Received& r : units)
      if (r.operation == operation) v.push_back(r.unit);
    return v;
  }
  template <class T>
  T* One(const std::string& operation) const {
    const auto v = Of(operation);
    EXPECT_EQ(v.size(), 1u) << operation;
    return v.empty() ? nullptr : static_cast<T*>(v.front());
  }
  std::multiset<IntermediateResultUnitType> Types() const {
    std::multiset<IntermediateResultUnitType> s;
    for (const Received& r : units) s.insert(r.unit->GetType());
    return s;
  }

  std::mutex mutex;
  std::vector<Received> units;
  std::vector<std::multiset<IntermediateResultUnitType>> tasks, regions;
  std::vector<std::string> taskNames;

 private:
  static std::multiset<IntermediateResultUnitType> TypesOf(ir::CIntermediateResult* result) {
    std::multiset<IntermediateResultUnitType> s;
    for (int i = 0; i < result->GetCount(); ++i) s.insert(result->GetIntermediateResultUnit(i)->GetType());
    return s;
  }
  void Record(const char* operation, ir::CIntermediateResultUnit* unit, const IntermediateResultExtraInfo* info) {
    std::lock_guard<std::mutex> lock(mutex);
    units.push_back({operation, unit->Retain(), info->taskName, info->targetROIDefName, info->isSectionLevelResult,
                     info->sectionType, std::this_thread::get_id()});
  }
};

// A template read from its settings text.
std::string Template(const std::string& name, const std::string& keys) {
  return R"({"templates": [{"name": ")" + name + R"(", "baseTemplate": "ReadBarcodes_Default")" +
         (keys.empty() ? "" : ", " + keys) + "}]}";
}

const char kEveryMode[] =
    R"("task": "AllUnits", "barcodeSettings": {"grayscaleTransformationModes": ["GTM_ORIGINAL", "GTM_INVERTED"],
        "grayscaleEnhancementModes": ["GEM_GENERAL", "GEM_GRAY_EQUALIZE", "GEM_GRAY_SMOOTH", "GEM_SHARPEN_SMOOTH"]})";

class UnitCaptureTest : public LiveObjectsTest {
 protected:
  // The templates a test gives the router go before the live objects are
  // counted.
  void TearDown() override {
    router.ResetSettings();
    LiveObjectsTest::TearDown();
  }

  // Captures the file with the receiver as the router's one receiver.
  CCapturedResult* Capture(const std::string& file, Recorder* receiver, const char* templateName = "") {
    router.GetIntermediateResultManager()->AddResultReceiver(receiver);
    CCapturedResult* result = router.Capture(FixturePath(file).c_str(), templateName);
    router.GetIntermediateResultManager()->RemoveResultReceiver(receiver);
    return result;
  }
  void Settings(const std::string& text) {
    char message[512] = {};
    ASSERT_EQ(router.InitSettings(text.c_str(), message, sizeof message), EC_OK) << message;
  }

  COrvellaRouter router;
};

TEST_F(UnitCaptureTest, EveryUnitClassReachesTheOperationOfItsName) {
  Settings(Template("every", kEveryMode));
  Recorder receiver;
  auto result = Hold(Capture("qr.png", &receiver, "every"));
  ASSERT_EQ(result->GetErrorCode(), EC_OK);
  EXPECT_EQ(capture_support::Symbols(result.get()), capture_support::Expected("qr.png"))
      << "making the units leaves the image the reader reads as it was";
  const std::map<std::string, std::pair<IntermediateResultUnitType, std::size_t>> expected = {
      {"OnColourImageUnitReceived", {IRUT_COLOUR_IMAGE, 1}},
      {"OnScaledColourImageUnitReceived", {IRUT_SCALED_COLOUR_IMAGE, 1}},
      {"OnGrayscaleImageUnitReceived", {IRUT_GRAYSCALE_IMAGE, 1}},
      {"OnTransformedGrayscaleImageUnitReceived", {IRUT_TRANSFORMED_GRAYSCALE_IMAGE, 1}},
      {"OnEnhancedGrayscaleImageUnitReceived", {IRUT_ENHANCED_GRAYSCALE_IMAGE, 4}},
      {"OnPredetectedRegionsReceived", {IRUT_PREDETECTED_REGIONS, 1}},
      {"OnBinaryImageUnitReceived", {IRUT_BINARY_IMAGE, 1}},
      {"OnTextureDetectionResultUnitReceived", {IRUT_TEXTURE_DETECTION_RESULT, 1}},
      {"OnTextureRemovedGrayscaleImageUnitReceived", {IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE, 1}},
      {"OnTextureRemovedBinaryImageUnitReceived", {IRUT_TEXTURE_REMOVED_BINARY_IMAGE, 1}},
      {"OnContoursUnitReceived", {IRUT_CONTOURS, 1}},
      {"OnLineSegmentsUnitReceived", {IRUT_LINE_SEGMENTS, 1}},
      {"OnTextZonesUnitReceived", {IRUT_TEXT_ZONES, 1}},
      {"OnTextRemovedBinaryImageUnitReceived", {IRUT_TEXT_REMOVED_BINARY_IMAGE, 1}},
      {"OnShortLinesUnitReceived", {IRUT_SHORT_LINES, 1}},
      {"OnLongLinesUnitReceived", {IRUT_LONG_LINES, 1}},
      {"OnCornersUnitReceived", {IRUT_CORNERS, 1}},
      {"OnCandidateQuadEdgesUnitReceived", {IRUT_CANDIDATE_QUAD_EDGES, 1}},
      {"OnDetectedQuadsReceived", {IRUT_DETECTED_QUADS, 1}},
      {"OnLocalizedTextLinesReceived", {IRUT_LOCALIZED_TEXT_LINES, 1}},
      {"OnRecognizedTextLinesReceived", {IRUT_RECOGNIZED_TEXT_LINES, 1}},
      {"OnDeskewedImageReceived", {IRUT_DESKEWED_IMAGE, 1}},
      {"OnRawTextLinesUnitReceived", {IRUT_RAW_TEXT_LINES, 1}},
      {"OnLogicLinesUnitReceived", {IRUT_LOGIC_LINES, 1}},
      {"OnEnhancedImageReceived", {IRUT_ENHANCED_IMAGE, 1}},
      // the barcode units of the one QR code (its modules are too large for a scaled image)
      {"OnCandidateBarcodeZonesUnitReceived", {IRUT_CANDIDATE_BARCODE_ZONES, 1}},
      {"OnLocalizedBarcodesReceived", {IRUT_LOCALIZED_BARCODES, 1}},
      {"OnDeformationResistedBarcodeImageUnitReceived", {IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE, 1}},
      {"OnComplementedBarcodeImageUnitReceived", {IRUT_COMPLEMENTED_BARCODE_IMAGE, 1}},
      {"OnDecodedBarcodesReceived", {IRUT_DECODED_BARCODES, 1}},
  };
  std::map<std::string, std::size_t> seen;
  std::set<std::string> hashIds;
  for (const Received& r : receiver.units) {
    ++seen[r.operation];
    const auto e = expected.find(r.operation);
    ASSERT_NE(e, expected.end()) << r.operation;
    EXPECT_EQ(r.unit->GetType(), e->second.first) << r.operation;
    EXPECT_STREQ(r.unit->GetOriginalImageHashId(), result->GetOriginalImageHashId()) << r.operation;
    const auto* tag = static_cast<const CFileImageTag*>(r.unit->GetOriginalImageTag());
    ASSERT_NE(tag, nullptr) << r.operation;
    EXPECT_EQ(tag->GetType(), ITT_FILE_IMAGE);
    EXPECT_EQ(std::string(tag->GetFilePath()), FixturePath("qr.png"));
    EXPECT_TRUE(hashIds.insert(r.unit->GetHashId()).second) << "one hash id for each unit";
    EXPECT_EQ(r.taskName, "task-read-barcodes");
    EXPECT_EQ(r.targetROIDefName, "roi-read-barcodes");
    EXPECT_EQ(r.thread, std::this_thread::get_id()) << "a single capture calls on its own thread";
  }
  for (const auto& [operation, e] : expected) EXPECT_EQ(seen[operation], e.second) << operation;

  // The whole task, once, to the task and to its target region.
  ASSERT_EQ(receiver.tasks.size(), 1u);
  EXPECT_EQ(receiver.tasks[0], receiver.Types());
  EXPECT_EQ(receiver.regions, receiver.tasks);
  EXPECT_EQ(receiver.taskNames, std::vector<std::string>{"task-read-barcodes"});

  // Sections: the predetected regions end theirs.
  const Received& regions = *std::find_if(receiver.units.begin(), receiver.units.end(),
                                          [](const Received& r) { return r.operation == "OnPredetectedRegionsReceived"; });
  EXPECT_TRUE(regions.sectionLevel);
  EXPECT_EQ(regions.section, ST_REGION_PREDETECTION);
}

TEST_F(UnitCaptureTest, TextLineAndDocumentUnitsOnlyComeWithTheirTemplate) {
  Recorder receiver;
  auto result = Hold(Capture("qr.png", &receiver));
  EXPECT_EQ(receiver.Of("OnLongLinesUnitReceived").size(), 0u);
  EXPECT_EQ(receiver.Of("OnTransformedGrayscaleImageUnitReceived").size(), 0u) << "GTM_ORIGINAL only";
  EXPECT_EQ(receiver.Of("OnEnhancedGrayscaleImageUnitReceived").size(), 1u) << "GEM_GENERAL only";
  EXPECT_EQ(receiver.Of("OnGrayscaleImageUnitReceived").size(), 1u);
}

// The image of an image unit of any class.
const CImageData* ImageOf(ir::CIntermediateResultUnit* u) {
  switch (u->GetType()) {
    case IRUT_COLOUR_IMAGE: return static_cast<ir::CColourImageUnit*>(u)->GetImageData();
    case IRUT_SCALED_COLOUR_IMAGE: return static_cast<ir::CScaledColourImageUnit*>(u)->GetImageData();
    case IRUT_GRAYSCALE_IMAGE: return static_cast<ir::CGrayscaleImageUnit*>(u)->GetImageData();
    case IRUT_TRANSFORMED_GRAYSCALE_IMAGE: return static_cast<ir::CTransformedGrayscaleImageUnit*>(u)->GetImageData();
    case IRUT_ENHANCED_GRAYSCALE_IMAGE: return static_cast<ir::CEnhancedGrayscaleImageUnit*>(u)->GetImageData();
    case IRUT_BINARY_IMAGE: return static_cast<ir::CBinaryImageUnit*>(u)->GetImageData();
    case IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE:
      return static_cast<ir::CTextureRemovedGrayscaleImageUnit*>(u)->GetImageData();
    case IRUT_TEXTURE_REMOVED_BINARY_IMAGE: return static_cast<ir::CTextureRemovedBinaryImageUnit*>(u)->GetImageData();
    case IRUT_TEXT_REMOVED_BINARY_IMAGE: return static_cast<ir::CTextRemovedBinaryImageUnit*>(u)->GetImageData();
    default: return nullptr;
  }
}

// Images: the capture's size, in the format of their kind.
TEST_F(UnitCaptureTest, ImagesHaveTheCapturesSizeAndTheirFormats) {
  Settings(Template("every", kEveryMode));
  for (int channels : {1, 3}) {
    SCOPED_TRACE(channels);
    const auto image = LoadImage("code128.png", channels);
    ASSERT_NE(image, nullptr);
    Recorder receiver;
    router.GetIntermediateResultManager()->AddResultReceiver(&receiver);
    auto result = Hold(router.Capture(image.get(), "every"));
    router.GetIntermediateResultManager()->RemoveResultReceiver(&receiver);
    ASSERT_EQ(result->GetErrorCode(), EC_OK);
    const struct {
      const char* operation;
      ImagePixelFormat format;
    } rows[] = {
        {"OnColourImageUnitReceived", image->GetImagePixelFormat()},
        {"OnScaledColourImageUnitReceived", image->GetImagePixelFormat()},
        {"OnGrayscaleImageUnitReceived", IPF_GRAYSCALED},
        {"OnTransformedGrayscaleImageUnitReceived", IPF_GRAYSCALED},
        {"OnEnhancedGrayscaleImageUnitReceived", IPF_GRAYSCALED},
        {"OnBinaryImageUnitReceived", IPF_BINARY_8},
        {"OnTextureRemovedGrayscaleImageUnitReceived", IPF_GRAYSCALED},
        {"OnTextureRemovedBinaryImageUnitReceived", IPF_BINARY_8},
        {"OnTextRemovedBinaryImageUnitReceived", IPF_BINARY_8},
    };
    for (const auto& row : rows)
      for (ir::CIntermediateResultUnit* u : receiver.Of(row.operation)) {
        const CImageData* got = ImageOf(u);
        ASSERT_NE(got, nullptr) << row.operation;
        EXPECT_EQ(got->GetWidth(), image->GetWidth()) << row.operation;
        EXPECT_EQ(got->GetHeight(), image->GetHeight()) << row.operation;
        EXPECT_EQ(got->GetImagePixelFormat(), row.format) << row.operation;
        EXPECT_GE(got->GetBytesLength(),
                  static_cast<unsigned long long>(got->GetStride()) * static_cast<unsigned long long>(got->GetHeight()));
      }
    const CImageData* colour = receiver.One<ir::CColourImageUnit>("OnColourImageUnitReceived")->GetImageData();
    EXPECT_TRUE(std::equal(colour->GetBytes(), colour->GetBytes() + colour->GetBytesLength(), image->GetBytes()))
        << "the colour image is the image captured";
  }
}

const unsigned char* Row(const CImageData* image, int y) { return image->GetBytes() + y * image->GetStride(); }

TEST_F(UnitCaptureTest, GrayscaleFormsFollowTheirModes) {
  Settings(Template("every", kEveryMode));
  Recorder receiver;
  auto result = Hold(Capture("datamatrix.png", &receiver, "every"));
  const CImageData* gray = receiver.One<ir::CGrayscaleImageUnit>("OnGrayscaleImageUnitReceived")->GetImageData();
  const CImageData* inverted =
      receiver.One<ir::CTransformedGrayscaleImageUnit>("OnTransformedGrayscaleImageUnitReceived")->GetImageData();
  const auto enhanced = receiver.Of("OnEnhancedGrayscaleImageUnitReceived");
  ASSERT_EQ(enhanced.size(), 4u);
  const CImageData* general = static_cast<ir::CEnhancedGrayscaleImageUnit*>(enhanced[0])->GetImageData();
  const CImageData* smoothed = static_cast<ir::CEnhancedGrayscaleImageUnit*>(enhanced[2])->GetImageData();
  long differ = 0;
  for (int y = 0; y < gray->GetHeight(); ++y)
    for (int x = 0; x < gray->GetWidth(); ++x) {
      ASSERT_EQ(Row(inverted, y)[x], 255 - Row(gray, y)[x]) << x << "," << y;
      ASSERT_EQ(Row(general, y)[x], Row(gray, y)[x]) << x << "," << y;
      differ += Row(smoothed, y)[x] != Row(gray, y)[x];
    }
  EXPECT_GT(differ, 0) << "smoothing changes the edges of the modules";
}

// The contours are those of the dark parts of the binary image, with the
// tree OpenCV gives them.
TEST_F(UnitCaptureTest, ContoursAreThoseOfTheBinaryImage) {
  for (const char* file : {"qr.png", "code128.png", "several.png"}) {
    SCOPED_TRACE(file);
    Recorder receiver;
    auto result = Hold(Capture(file, &receiver));
    const CImageData* binary = receiver.One<ir::CBinaryImageUnit>("OnBinaryImageUnitReceived")->GetImageData();
    ASSERT_NE(binary, nullptr);
    std::set<int> values;
    for (int y = 0; y < binary->GetHeight(); ++y)
      values.insert(Row(binary, y), Row(binary, y) + binary->GetWidth());
    EXPECT_EQ(values, (std::set<int>{0, 255}));

    int count = 0;
    const CContour* contours = nullptr;
    const CVector4* tree = nullptr;
    receiver.One<ir::CContoursUnit>("OnContoursUnitReceived")->GetContours(&count, &contours, &tree);
    ASSERT_GT(count, 0);

    const cv::Mat bin(binary->GetHeight(), binary->GetWidth(), CV_8UC1, const_cast<unsigned char*>(binary->GetBytes()),
                      static_cast<std::size_t>(binary->GetStride()));
    cv::Mat dark;
    cv::bitwise_not(bin, dark);
    std::vector<std::vector<cv::Point>> traced;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(dark, traced, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    ASSERT_EQ(static_cast<std::size_t>(count), traced.size());
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(static_cast<std::size_t>(contours[i].GetPointsCount()), traced[i].size()) << i;
      for (int k = 0; k < contours[i].GetPointsCount(); ++k) {
        const CPoint& p = contours[i].GetPoints()[k];
        ASSERT_EQ(p.coordinate[0], traced[i][k].x) << i;
        ASSERT_EQ(p.coordinate[1], traced[i][k].y) << i;
        ASSERT_EQ(Row(binary, p.coordinate[1])[p.coordinate[0]], 0) << "a contour runs on dark pixels";
      }
      for (int j = 0; j < 4; ++j) ASSERT_EQ(tree[i][j], hierarchy[i][j]) << i;
      // A child's parent is the contour whose first child or next of kin it is.
      if (tree[i][2] >= 0) {
        ASSERT_LT(tree[i][2], count);
        EXPECT_EQ(tree[tree[i][2]][3], i);
      }
    }
  }
}

// The regions the reader searches hold every symbol it read: its four
// corners lie in one region. DataBar symbols are left out: the reader finds
// them on the whole image, and the wide spaces of their finder patterns
// split their dark pixels into clusters that are not joined.
TEST_F(UnitCaptureTest, PredetectedRegionsCoverTheSymbolsRead) {
  for (const auto& [file, facts] : capture_support::Fixtures().items()) {
    if (facts.at("pages") != 1 || facts.at("symbols").at(0).empty()) continue;
    const auto& symbols = facts.at("symbols").at(0);
    if (std::any_of(symbols.begin(), symbols.end(), [](const auto& symbol) {
          return symbol.at("format").template get<std::string>().rfind("GS1_DATABAR", 0) == 0;
        }))
      continue;
    SCOPED_TRACE(file);
    Recorder receiver;
    receiver.GetObservationParameters()->SetObservedResultUnitTypes(IRUT_PREDETECTED_REGIONS);
    auto result = Hold(Capture(file, &receiver));
    ASSERT_EQ(result->GetErrorCode(), EC_OK);
    auto* regions = receiver.One<ir::CPredetectedRegionsUnit>("OnPredetectedRegionsReceived");
    ASSERT_NE(regions, nullptr);
    auto decoded = Hold(result->GetDecodedBarcodesResult());
    ASSERT_GT(decoded->GetItemsCount(), 0);
    for (int i = 0; i < decoded->GetItemsCount(); ++i) {
      const veltrane::basic_structures::CQuadrilateral where = decoded->GetItem(i)->GetLocation();
      bool covered = false;
      for (int r = 0; r < regions->GetCount() && !covered; ++r) {
        const ir::CPredetectedRegionElement* region = regions->GetPredetectedRegion(r);
        EXPECT_EQ(region->GetElementType(), ROET_PREDETECTED_REGION);
        const veltrane::basic_structures::CQuadrilateral q = region->GetLocation();
        covered = std::all_of(std::begin(where.points), std::end(where.points),
                              [&](const CPoint& p) { return q.Contains(&p); });
      }
      EXPECT_TRUE(covered) << decoded->GetItem(i)->GetText();
    }
  }
}

TEST_F(UnitCaptureTest, TextZonesHoldRowsOfCharacters) {
  // Five character-sized blobs in a row, a bar code-like run of bars below.
  cv::Mat page(200, 300, CV_8UC1, cv::Scalar(255));
  for (int i = 0; i < 5; ++i) cv::rectangle(page, cv::Rect(40 + i * 14, 40, 10, 16), cv::Scalar(0), cv::FILLED);
  for (int i = 0; i < 20; ++i) cv::rectangle(page, cv::Rect(40 + i * 6, 120, 3, 60), cv::Scalar(0), cv::FILLED);
  const CImageData image(page.total(), page.data, page.cols, page.rows, page.cols, IPF_GRAYSCALED);
  Recorder receiver;
  router.GetIntermediateResultManager()->AddResultReceiver(&receiver);
  auto result = Hold(router.Capture(&image, ""));
  router.GetIntermediateResultManager()->RemoveResultReceiver(&receiver);

  auto* zones = receiver.One<ir::CTextZonesUnit>("OnTextZonesUnitReceived");
  ASSERT_EQ(zones->GetCount(), 1);
  ir::CTextZone zone;
  ASSERT_EQ(zones->GetTextZone(0, &zone), EC_OK);
  const veltrane::basic_structures::CRect box = zone.GetLocation().GetBoundingRect();
  EXPECT_EQ(box.left, 40);
  EXPECT_EQ(box.top, 40);
  EXPECT_EQ(box.right, 40 + 4 * 14 + 10) << "the outer edge of the last character";
  EXPECT_EQ(box.bottom, 56);
  const int* indexes = nullptr;
  int n = 0;
  zone.GetCharContoursIndices(&indexes, &n);
  ASSERT_EQ(n, 5);
  int count = 0;
  const CContour* contours = nullptr;
  receiver.One<ir::CContoursUnit>("OnContoursUnitReceived")->GetContours(&count, &contours, nullptr);
  for (int i = 0; i < n; ++i) {
    ASSERT_LT(indexes[i], count);
    const CContour& c = contours[indexes[i]];
    for (int k = 0; k < c.GetPointsCount(); ++k) EXPECT_TRUE(zone.GetLocation().Contains(&c.GetPoints()[k]));
  }
  // Without its text the binary image keeps only the bars.
  const CImageData* removed =
      receiver.One<ir::CTextRemovedBinaryImageUnit>("OnTextRemovedBinaryImageUnitReceived")->GetImageData();
  EXPECT_EQ(Row(removed, 48)[45], 255);
  EXPECT_EQ(Row(removed, 150)[41], 0);
}

TEST_F(UnitCaptureTest, TextureIsTheRepeatOfAPattern) {
  struct Case {
    const char* what;
    cv::Mat page;
    int x, y;
  };
  cv::Mat stripes(160, 240, CV_8UC1, cv::Scalar(230));
  for (int x = 0; x < stripes.cols; x += 8) stripes.col(x).setTo(cv::Scalar(40));
  cv::Mat grid = stripes.clone();
  for (int y = 0; y < grid.rows; y += 10) grid.row(y).setTo(cv::Scalar(40));
  cv::Mat plain(160, 240, CV_8UC1, cv::Scalar(200));
  cv::rectangle(plain, cv::Rect(60, 40, 100, 70), cv::Scalar(20), cv::FILLED);
  const Case cases[] = {{"stripes", stripes, 8, 0}, {"grid", grid, 8, 10}, {"plain", plain, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CImageData image(c.page.total(), c.page.data, c.page.cols, c.page.rows, c.page.cols, IPF_GRAYSCALED);
    Recorder receiver;
    router.GetIntermediateResultManager()->AddResultReceiver(&receiver);
    auto result = Hold(router.Capture(&image, ""));
    router.GetIntermediateResultManager()->RemoveResultReceiver(&receiver);
    auto* texture = receiver.One<ir::CTextureDetectionResultUnit>("OnTextureDetectionResultUnitReceived");
    EXPECT_EQ(texture->GetXSpacing(), c.x);
    EXPECT_EQ(texture->GetYSpacing(), c.y);
    const CImageData* removed =
        receiver.One<ir::CTextureRemovedGrayscaleImageUnit>("OnTextureRemovedGrayscaleImageUnitReceived")
            ->GetImageData();
    long dark = 0;
    for (int y = 0; y < removed->GetHeight(); ++y)
      for (int x = 0; x < removed->GetWidth(); ++x) dark += Row(removed, y)[x] < 128;
    if (c.x > 0)
      EXPECT_EQ(dark, 0) << "the pattern is gone";
    else
      EXPECT_EQ(dark, 100 * 70) << "nothing is removed";
  }
}

// What a receiver observes is what it is given, units and task results.
TEST_F(UnitCaptureTest, ObservationSelectsTypesAndTasks) {
  struct Case {
    const char* what;
    unsigned long long observed;
    unsigned long long onlyForInput;
    const char* task;  // observed task, or null for all
    std::multiset<IntermediateResultUnitType> expected;
  };
  const Case cases[] = {
      {"nothing", IRUT_NULL, IRUT_NULL, nullptr, {}},
      {"one type", IRUT_BINARY_IMAGE, IRUT_NULL, nullptr, {IRUT_BINARY_IMAGE}},
      {"two types", IRUT_CONTOURS | IRUT_GRAYSCALE_IMAGE, IRUT_NULL, nullptr, {IRUT_CONTOURS, IRUT_GRAYSCALE_IMAGE}},
      {"contours without the binary image they come from", IRUT_CONTOURS, IRUT_NULL, nullptr, {IRUT_CONTOURS}},
      {"one only for input", IRUT_GRAYSCALE_IMAGE | IRUT_BINARY_IMAGE, IRUT_BINARY_IMAGE, nullptr,
       {IRUT_GRAYSCALE_IMAGE}},
      {"its task", IRUT_BINARY_IMAGE, IRUT_NULL, "task-read-barcodes", {IRUT_BINARY_IMAGE}},
      {"another task", IRUT_ALL, IRUT_NULL, "task-of-another-kind", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder receiver;
    ir::CObservationParameters* p = receiver.GetObservationParameters();
    p->SetObservedResultUnitTypes(c.observed);
    p->SetResultUnitTypesOnlyForInput(c.onlyForInput);
    if (c.task != nullptr) p->AddObservedTask(c.task);
    auto result = Hold(Capture("qr.png", &receiver));
    EXPECT_EQ(result->GetErrorCode(), EC_OK);
    EXPECT_EQ(receiver.Types(), c.expected);
    if (c.expected.empty()) {
      EXPECT_TRUE(receiver.tasks.empty()) << "no task results without units";
    } else {
      ASSERT_EQ(receiver.tasks.size(), 1u);
      EXPECT_EQ(receiver.tasks[0], c.expected);
    }
  }
}

// Two receivers of one router, each given what it observes.
TEST_F(UnitCaptureTest, EachReceiverIsGivenWhatItObserves) {
  Recorder binary, contours;
  binary.GetObservationParameters()->SetObservedResultUnitTypes(IRUT_BINARY_IMAGE);
  contours.GetObservationParameters()->SetObservedResultUnitTypes(IRUT_CONTOURS);
  router.GetIntermediateResultManager()->AddResultReceiver(&binary);
  router.GetIntermediateResultManager()->AddResultReceiver(&contours);
  router.GetIntermediateResultManager()->AddResultReceiver(&contours);  // once only
  auto result = Hold(router.Capture(FixturePath("qr.png").c_str(), ""));
  router.GetIntermediateResultManager()->RemoveResultReceiver(&binary);
  auto again = Hold(router.Capture(FixturePath("qr.png").c_str(), ""));
  router.GetIntermediateResultManager()->RemoveResultReceiver(&contours);
  EXPECT_EQ(binary.Types(), std::multiset<IntermediateResultUnitType>{IRUT_BINARY_IMAGE});
  EXPECT_EQ(contours.Types(), (std::multiset<IntermediateResultUnitType>{IRUT_CONTOURS, IRUT_CONTOURS}));
}

// A unit kept past its call is the receiver's: it outlives the capture and
// its result, and goes with the receiver's reference.
TEST_F(UnitCaptureTest, AUnitKeptPastItsCallOutlivesTheCapture) {
  const long before = veltrane::testing_internal::LiveCount("CIntermediateResultUnit");
  {
    Recorder receiver;
    receiver.GetObservationParameters()->SetObservedResultUnitTypes(IRUT_GRAYSCALE_IMAGE | IRUT_PREDETECTED_REGIONS);
    Hold(Capture("qr.png", &receiver)).reset();
    EXPECT_EQ(veltrane::testing_internal::LiveCount("CIntermediateResultUnit"), before + 2);
    const CImageData* gray = receiver.One<ir::CGrayscaleImageUnit>("OnGrayscaleImageUnitReceived")->GetImageData();
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->GetWidth(), 286);
    auto* regions = receiver.One<ir::CPredetectedRegionsUnit>("OnPredetectedRegionsReceived");
    ASSERT_GT(regions->GetCount(), 0);
    EXPECT_GT(regions->GetPredetectedRegion(0)->GetLocation().GetArea(), 0);
  }
  EXPECT_EQ(veltrane::testing_internal::LiveCount("CIntermediateResultUnit"), before);
}

// The pages of a multi-page capture are read on threads of the capture;
// each page's units come from its own image.
TEST_F(UnitCaptureTest, PagesHandTheirUnitsOverOnTheirOwnThreads) {
  Recorder receiver;
  receiver.GetObservationParameters()->SetObservedResultUnitTypes(IRUT_GRAYSCALE_IMAGE);
  router.GetIntermediateResultManager()->AddResultReceiver(&receiver);
  auto pages = Hold(router.CaptureMultiPages(FixturePath("pages.tiff").c_str(), ""));
  router.GetIntermediateResultManager()->RemoveResultReceiver(&receiver);
  ASSERT_EQ(pages->GetResultsCount(), 3);
  std::multiset<int> widths, expected;
  for (const Received& r : receiver.units)
    widths.insert(static_cast<ir::CGrayscaleImageUnit*>(r.unit)->GetImageData()->GetWidth());
  for (const auto& size : capture_support::Fixtures().at("pages.tiff").at("page_sizes"))
    expected.insert(size.at(0).get<int>());
  EXPECT_EQ(widths, expected);
  EXPECT_EQ(receiver.tasks.size(), 3u) << "a task result for each page";
}

// A big image is scaled down to the template's threshold for the scaled
// unit, which says how it maps back.
TEST_F(UnitCaptureTest, TheScaledImageIsScaledToTheThreshold) {
  Settings(Template("small", R"("barcodeSettings": {"scaleDownThreshold": 300})"));
  struct Case {
    int channels;
  };
  for (int channels : {1, 3}) {
    SCOPED_TRACE(channels);
    const auto image = LoadImage("big_code128.png", channels);  // 1536 x 620
    Recorder receiver;
    receiver.GetObservationParameters()->SetObservedResultUnitTypes(IRUT_SCALED_COLOUR_IMAGE);
    router.GetIntermediateResultManager()->AddResultReceiver(&receiver);
    auto result = Hold(router.Capture(image.get(), "small"));
    router.GetIntermediateResultManager()->RemoveResultReceiver(&receiver);
    auto* unit = receiver.One<ir::CScaledColourImageUnit>("OnScaledColourImageUnitReceived");
    const CImageData* scaled = unit->GetImageData();
    EXPECT_EQ(scaled->GetWidth(), 300);
    EXPECT_EQ(scaled->GetHeight(), 121);
    EXPECT_EQ(scaled->GetImagePixelFormat(), image->GetImagePixelFormat());
    double m[9];
    unit->GetTransformMatrix(TMT_LOCAL_TO_ORIGINAL_IMAGE, m);
    EXPECT_DOUBLE_EQ(m[0], 1536.0 / 300);
    EXPECT_DOUBLE_EQ(m[4], 620.0 / 121);
    const CPoint far = CPoint::TransformCoordinates(CPoint(300, 121), m);
    EXPECT_EQ(far.coordinate[0], 1536);
    EXPECT_EQ(far.coordinate[1], 620);
  }
}

}  // namespace
