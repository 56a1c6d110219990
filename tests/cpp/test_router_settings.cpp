// Captures that follow their template's simplified settings: the format
// mask and the expected count, the region of interest, the original image,
// the filters on what is read, the timeout, and the parallel pages of a
// multi-page capture. Each case takes the settings of a preset, changes
// them, stores them with UpdateSettings and captures with the template.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "capture_support.h"
#include "veltrane/router_settings.h"

using namespace capture_support;
using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::COriginalImageResultItem;
using veltrane::basic_structures::CQuadrilateral;
using veltrane::orv::CCapturedResult;
using veltrane::orv::CCapturedResultArray;
using veltrane::orv::COrvellaRouter;
using veltrane::orv::CPresetTemplate;
using veltrane::vtsl::BarcodeFormat;
using veltrane::vtsl::CBarcodeResultItem;

namespace {

class RouterSettingsTest : public LiveObjectsTest {
 protected:
  // Stores the ReadBarcodes_Default preset's settings after change(settings).
  template <typename Change>
  ::testing::AssertionResult Update(Change change) {
    router.ResetSettings();
    SimplifiedOrvellaSettings s;
    const int got = router.GetSimplifiedSettings(Name(), &s);
    if (got != EC_OK) return ::testing::AssertionFailure() << "GetSimplifiedSettings: " << got;
    change(s);
    char message[512] = {};
    const int code = router.UpdateSettings(Name(), &s, message, sizeof message);
    if (code != EC_OK) return ::testing::AssertionFailure() << "UpdateSettings: " << code << " " << message;
    return ::testing::AssertionSuccess();
  }

  static const char* Name() { return CPresetTemplate::PT_READ_BARCODES; }

  // The stored template holds a quadrilateral that the counters see.
  void TearDown() override {
    router.ResetSettings();
    LiveObjectsTest::TearDown();
  }

  Held<CCapturedResult> Capture(const std::string& file) {
    return Hold(router.Capture(FixturePath(file).c_str(), Name()));
  }

  COrvellaRouter router;
};

void SetRoi(SimplifiedOrvellaSettings& s, int percent, const int (&points)[4][2]) {
  s.roiMeasuredInPercentage = percent;
  for (int i = 0; i < 4; ++i) {
    s.roi.points[i].coordinate[0] = points[i][0];
    s.roi.points[i].coordinate[1] = points[i][1];
  }
}

// The fixture's symbols of those formats, sorted.
std::vector<Symbol> OfFormats(const std::string& file, const std::vector<std::string>& formats) {
  std::vector<Symbol> v;
  for (const Symbol& s : Expected(file))
    if (std::find(formats.begin(), formats.end(), s.first) != formats.end()) v.push_back(s);
  return v;
}

std::vector<std::string> Texts(const CCapturedResult* r) {
  std::vector<std::string> v;
  for (const Symbol& s : Symbols(r)) v.push_back(s.second);
  std::sort(v.begin(), v.end());
  return v;
}

// The corners of each matrix symbol by its text. (A linear symbol's
// corners follow the scan lines that read it, and where those run depends
// on the part of the image that is read.)
std::map<std::string, std::vector<int>> MatrixCorners(const CCapturedResult* r) {
  std::map<std::string, std::vector<int>> corners;
  for (int i = 0; i < r->GetItemsCount(); ++i) {
    if (r->GetItem(i)->GetType() != CRIT_BARCODE) continue;
    const auto* b = static_cast<const CBarcodeResultItem*>(r->GetItem(i));
    if ((b->GetFormat() & BF_ONED) != 0) continue;
    const CQuadrilateral q = b->GetLocation();
    std::vector<int>& v = corners[b->GetText()];
    for (const auto& p : q.points) v.insert(v.end(), {p.coordinate[0], p.coordinate[1]});
  }
  return corners;
}

bool HasOriginalImage(const CCapturedResult* r) {
  return r->GetItemsCount() > 0 && r->GetItem(0)->GetType() == CRIT_ORIGINAL_IMAGE;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const int kWholeImage[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
const int kRoundTheQr[4][2] = {{60, 60}, {230, 60}, {230, 230}, {60, 230}};  // several.png, pixels

}  // namespace

TEST_F(RouterSettingsTest, FormatMaskReadsOnlyItsFormats) {
  struct Case {
    const char* file;
    BarcodeFormat mask;
    std::vector<std::string> formats;
  };
  const Case cases[] = {
      {"several.png", BF_QR_CODE, {"QR_CODE"}},
      {"several.png", BF_NULL, {}},
      {"several.png", BF_CODE_128 | BF_EAN_13, {"CODE_128", "EAN_13"}},
      {"several.png", BF_ONED, {"CODE_128", "EAN_13"}},
      {"several.png", BF_POSTALCODE | BF_DOTCODE | BF_PATCHCODE, {}},  // no reader for any of them
      {"code128.png", BF_QR_CODE, {}},
      {"code128.png", BF_CODE_128, {"CODE_128"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " mask " + std::to_string(c.mask));
    ASSERT_TRUE(Update([&](SimplifiedOrvellaSettings& s) { s.barcodeSettings.barcodeFormatIds = c.mask; }));
    auto result = Capture(c.file);
    EXPECT_EQ(result->GetErrorCode(), EC_OK) << result->GetErrorString();
    EXPECT_EQ(Symbols(result.get()), OfFormats(c.file, c.formats));
  }
}

TEST_F(RouterSettingsTest, ExpectedCountWithAndWithoutAConfidenceFilter) {
  const std::vector<Symbol> all = Expected("several.png");
  // 0 drops nothing, so the reader stops at the count; 95 might drop a
  // symbol (though none of these), so the reader reads all and the capture
  // cuts the list.
  for (int confidence : {0, 95}) {
    for (int expected : {1, 3, 0, 10}) {
      SCOPED_TRACE("expected " + std::to_string(expected) + ", confidence " + std::to_string(confidence));
      ASSERT_TRUE(Update([&](SimplifiedOrvellaSettings& s) {
        s.barcodeSettings.expectedBarcodesCount = expected;
        s.barcodeSettings.minResultConfidence = confidence;
      }));
      auto result = Capture("several.png");
      EXPECT_EQ(result->GetErrorCode(), EC_OK);
      const std::vector<Symbol> found = Symbols(result.get());
      EXPECT_EQ(found.size(), expected == 1 || expected == 3 ? std::size_t(expected) : all.size());
      EXPECT_TRUE(std::includes(all.begin(), all.end(), found.begin(), found.end()));
      EXPECT_EQ(Symbols(Hold(result->GetDecodedBarcodesResult()).get()), found);
    }
  }
}

TEST_F(RouterSettingsTest, RegionOfInterestReadsOnlyWhatLiesInside) {
  ASSERT_TRUE(Update([](SimplifiedOrvellaSettings&) {}));
  const auto full = Capture("several.png");
  ASSERT_EQ(Symbols(full.get()), Expected("several.png"));
  const auto fullCorners = MatrixCorners(full.get());

  struct Case {
    const char* what;
    int percent;
    int points[4][2];
    std::vector<std::string> formats;
  };
  const Case cases[] = {
      {"pixels round the QR code", 0, {{60, 60}, {230, 60}, {230, 230}, {60, 230}}, {"QR_CODE"}},
      // 1017 x 676 pixels: x 590 to 986, y 257 to 433; y scaled by the width would take the PDF417 in
      {"percent round the EAN-13", 1, {{58, 38}, {97, 38}, {97, 64}, {58, 64}}, {"EAN_13"}},
      {"percent round the PDF417", 1, {{58, 66}, {97, 66}, {97, 94}, {58, 94}}, {"PDF417"}},
      {"pixels past the right and bottom edges", 0, {{600, 0}, {5000, 0}, {5000, 5000}, {600, 5000}},
       {"DATAMATRIX", "EAN_13", "PDF417"}},
      // The bounding rectangle (x 40 to 1000, y 40 to 270) holds the
      // DataMatrix too; the slanted side leaves it outside.
      {"a slanted side", 0, {{40, 40}, {260, 40}, {1000, 270}, {40, 270}}, {"QR_CODE"}},
      {"a slanted side, the other way round", 0, {{40, 270}, {1000, 270}, {260, 40}, {40, 40}}, {"QR_CODE"}},
      {"four (0, 0) points", 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
       {"QR_CODE", "DATAMATRIX", "CODE_128", "EAN_13", "AZTEC", "PDF417"}},
      {"four (0, 0) points in percent", 1, {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
       {"QR_CODE", "DATAMATRIX", "CODE_128", "EAN_13", "AZTEC", "PDF417"}},
      {"wholly outside the image", 0, {{2000, 2000}, {2100, 2000}, {2100, 2100}, {2000, 2100}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Update([&](SimplifiedOrvellaSettings& s) { SetRoi(s, c.percent, c.points); }));
    auto result = Capture("several.png");
    EXPECT_EQ(result->GetErrorCode(), EC_OK) << result->GetErrorString();
    EXPECT_EQ(Symbols(result.get()), OfFormats("several.png", c.formats));
    for (const auto& [text, corners] : MatrixCorners(result.get())) EXPECT_EQ(corners, fullCorners.at(text)) << text;
  }
}

TEST_F(RouterSettingsTest, EveryFormOfCaptureReadsTheRegion) {
  ASSERT_TRUE(Update([](SimplifiedOrvellaSettings& s) { SetRoi(s, 0, kRoundTheQr); }));
  const std::vector<Symbol> qr = OfFormats("several.png", {"QR_CODE"});
  const std::string path = FixturePath("several.png");
  const std::vector<unsigned char> bytes = FileBytes(path);
  const int size = static_cast<int>(bytes.size());
  for (int channels : {1, 3}) {
    const auto image = LoadImage("several.png", channels);
    EXPECT_EQ(Symbols(Hold(router.Capture(image.get(), Name())).get()), qr) << channels << " channels";
  }
  EXPECT_EQ(Symbols(Capture("several.png").get()), qr);
  EXPECT_EQ(Symbols(Hold(router.Capture(bytes.data(), size, Name())).get()), qr);
  const Held<CCapturedResultArray> arrays[] = {Hold(router.CaptureMultiPages(path.c_str(), Name())),
                                               Hold(router.CaptureMultiPages(bytes.data(), size, Name()))};
  for (const auto& pages : arrays) {
    ASSERT_EQ(pages->GetResultsCount(), 1);
    EXPECT_EQ(Symbols(pages->GetResult(0)), qr);
  }
}

TEST_F(RouterSettingsTest, OriginalImageFirstAndWholeWhenAskedFor) {
  for (int output : {0, 1}) {
    for (const auto* roi : {&kWholeImage, &kRoundTheQr}) {
      SCOPED_TRACE("outputOriginalImage " + std::to_string(output) + (roi == &kWholeImage ? ", whole" : ", QR"));
      ASSERT_TRUE(Update([&](SimplifiedOrvellaSettings& s) {
        s.outputOriginalImage = output;
        SetRoi(s, 0, *roi);
      }));
      auto result = Capture("several.png");
      const std::size_t barcodes = Symbols(result.get()).size();
      EXPECT_EQ(barcodes, roi == &kWholeImage ? Expected("several.png").size() : 1u);
      EXPECT_EQ(result->GetItemsCount(), static_cast<int>(barcodes) + output);
      ASSERT_EQ(HasOriginalImage(result.get()), output == 1);
      if (output == 0) continue;
      const CImageData* image = static_cast<const COriginalImageResultItem*>(result->GetItem(0))->GetImageData();
      EXPECT_EQ(image->GetWidth(), 1017);
      EXPECT_EQ(image->GetHeight(), 676);
    }
  }
}

TEST_F(RouterSettingsTest, FiltersDropTextsWithoutUsingUpTheExpectedCount) {
  const std::vector<std::string> matrix = {"Several: Aztec", "Several: DataMatrix", "Several: PDF417", "Several: QR"};
  std::vector<std::string> all = {"8712345123451", "SEVERAL-128"};
  all.insert(all.end(), matrix.begin(), matrix.end());
  struct Case {
    const char* file;
    const char* pattern;
    int minLength;
    int minConfidence;  // CODE_128 and EAN_13 read at 95, the matrix formats at 100
    int expected;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"several.png", "Several: .*", 0, 0, 0, matrix},
      {"several.png", "[0-9]+", 0, 0, 0, {"8712345123451"}},
      {"several.png", "SEVERAL", 0, 0, 0, {}},  // the whole text must match
      {"several.png", "", 14, 0, 0, {"Several: Aztec", "Several: DataMatrix", "Several: PDF417"}},
      {"qr_eci.png", "", 23, 0, 0, {"Grüße, Veltrane \\ ☺"}},  // 19 characters, 23 bytes
      {"qr_eci.png", "", 24, 0, 0, {}},
      {"several.png", "", 0, 96, 0, matrix},
      {"several.png", "", 0, 95, 0, all},
      // The linear symbols are read last: what is dropped before them must
      // not use up the count.
      {"several.png", "[0-9]+", 0, 0, 1, {"8712345123451"}},
      {"several.png", "SEVERAL-.*", 0, 0, 1, {"SEVERAL-128"}},
      {"several.png", "[0-9]+", 13, 95, 1, {"8712345123451"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " /" + c.pattern + "/ length " + std::to_string(c.minLength) +
                 " confidence " + std::to_string(c.minConfidence) + " expected " + std::to_string(c.expected));
    ASSERT_TRUE(Update([&](SimplifiedOrvellaSettings& s) {
      std::snprintf(s.barcodeSettings.barcodeTextRegExPattern, sizeof s.barcodeSettings.barcodeTextRegExPattern,
                    "%s", c.pattern);
      s.barcodeSettings.minBarcodeTextLength = c.minLength;
      s.barcodeSettings.minResultConfidence = c.minConfidence;
      s.barcodeSettings.expectedBarcodesCount = c.expected;
    }));
    auto result = Capture(c.file);
    EXPECT_EQ(result->GetErrorCode(), EC_OK);
    EXPECT_EQ(Texts(result.get()), c.texts);
  }
}

TEST_F(RouterSettingsTest, TimeoutStopsTheReadAndKeepsWhatWasFound) {
  // several.png tiled 2 x 2 in grayscale: the first pass over it alone
  // takes far longer than a millisecond.
  const auto tile = LoadImage("several.png", 1);
  ASSERT_NE(tile, nullptr);
  const int w = tile->GetWidth(), h = tile->GetHeight(), n = 2;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * n * h * n);
  for (int y = 0; y < h * n; ++y)
    for (int x = 0; x < w * n; ++x)
      pixels[static_cast<std::size_t>(y) * w * n + x] = tile->GetBytes()[(y % h) * w + x % w];
  const CImageData big(pixels.size(), pixels.data(), w * n, h * n, w * n, IPF_GRAYSCALED);
  const std::vector<Symbol> kinds = Expected("several.png");

  // 1 ms runs out before the reader starts, or in its first pass. Longer
  // timeouts run out between passes, later and later: what was found by
  // then is kept, until the read ends in time and finds every symbol.
  bool keptSome = false;
  for (int timeout : {1, 2, 4, 8, 16, 32, 64, 128, 256}) {
    SCOPED_TRACE("timeout " + std::to_string(timeout));
    ASSERT_TRUE(Update([&](SimplifiedOrvellaSettings& s) { s.timeout = timeout; }));
    auto result = Hold(router.Capture(&big, Name()));
    const std::vector<Symbol> found = Symbols(result.get());
    auto decoded = Hold(result->GetDecodedBarcodesResult());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->GetErrorCode(), result->GetErrorCode());
    EXPECT_EQ(Symbols(decoded.get()), found);
    if (result->GetErrorCode() == EC_OK) {
      EXPECT_GT(timeout, 1);
      EXPECT_EQ(found.size(), kinds.size() * n * n);
      continue;
    }
    EXPECT_EQ(result->GetErrorCode(), EC_TIMEOUT);
    EXPECT_EQ(std::string(result->GetErrorString()), "The capture took longer than its timeout of " +
                                                         std::to_string(timeout) +
                                                         " ms; the barcodes found so far are kept.");
    for (const Symbol& s : found)
      EXPECT_TRUE(std::binary_search(kinds.begin(), kinds.end(), s)) << s.first << " " << s.second;
    keptSome = keptSome || !found.empty();
  }
  EXPECT_TRUE(keptSome) << "no timeout ran out with barcodes found";

  // Pages after the deadline are not read. Each page takes longer than
  // the whole timeout, so the last of three read one after another is
  // never started.
  ASSERT_TRUE(Update([](SimplifiedOrvellaSettings& s) {
    s.timeout = 1;
    s.maxParallelTasks = 1;
  }));
  auto pages = Hold(router.CaptureMultiPages(FixturePath("pages.tiff").c_str(), Name()));
  ASSERT_EQ(pages->GetResultsCount(), 3);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(pages->GetResult(p)->GetErrorCode(), EC_TIMEOUT) << p;
    EXPECT_TRUE(Contains(pages->GetResult(p)->GetErrorString(), "timeout of 1 ms")) << p;
  }
  EXPECT_STREQ(pages->GetResult(2)->GetErrorString(),
               "The capture took longer than its timeout of 1 ms; this page was not read.");
  EXPECT_EQ(pages->GetResult(2)->GetItemsCount(), 0);

  // No limit: the same image is read to the end.
  ASSERT_TRUE(Update([](SimplifiedOrvellaSettings& s) { s.timeout = 0; }));
  auto unlimited = Hold(router.Capture(&big, Name()));
  EXPECT_EQ(unlimited->GetErrorCode(), EC_OK) << unlimited->GetErrorString();
  EXPECT_EQ(Symbols(unlimited.get()).size(), kinds.size() * n * n);
}

TEST_F(RouterSettingsTest, PagesInOrderWhateverTheParallelTasks) {
  for (const char* file : {"pages.tiff", "frames.gif"}) {
    const int count = Fixtures().at(file).at("pages").get<int>();
    for (int tasks : {1, 3, 0}) {
      SCOPED_TRACE(std::string(file) + ", maxParallelTasks " + std::to_string(tasks));
      ASSERT_TRUE(Update([&](SimplifiedOrvellaSettings& s) { s.maxParallelTasks = tasks; }));
      auto pages = Hold(router.CaptureMultiPages(FixturePath(file).c_str(), Name()));
      ASSERT_EQ(pages->GetResultsCount(), count);
      for (int p = 0; p < count; ++p) {
        const CCapturedResult* page = pages->GetResult(p);
        EXPECT_EQ(page->GetErrorCode(), EC_OK) << page->GetErrorString();
        EXPECT_EQ(Symbols(page), Expected(file, p)) << p;
        const auto* tag = static_cast<const CFileImageTag*>(page->GetOriginalImageTag());
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->GetPageNumber(), p);
      }
    }
  }
}
