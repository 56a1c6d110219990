// Damaged image files: truncations and random byte changes of a fixture of
// each image type, captured from bytes. Each gives a result with an error
// of the image-reading kind, or pages; a truncated file gives an error, or
// the very pages of the whole file (when only bytes that hold no pixels
// were cut). The sanitizer build runs this too, so a read out of bounds,
// a leak or undefined behaviour in a decoder fails it.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "capture_support.h"
#include "veltrane/router.h"

using capture_support::FileBytes;
using capture_support::FixturePath;
using capture_support::Hold;
using capture_support::LiveObjectsTest;
using veltrane::orv::COrvellaRouter;
using Bytes = std::vector<unsigned char>;

namespace {

// The hash of each page's image, or the error of the first page that
// could not be read.
struct Outcome {
  int code = EC_OK;
  std::string text;
  std::vector<std::string> pages;
};

class ImageMutationTest : public LiveObjectsTest {
 protected:
  void SetUp() override {
    LiveObjectsTest::SetUp();
    // Only the files are read: a template that asks for no barcode format,
    // and every tenth case with the default one, which reads the pixels
    // that came out.
    char message[256] = "";
    ASSERT_EQ(router.InitSettings(R"({"templates": [{"name": "Pixels", "barcodeSettings": {"barcodeFormatIds": ["BF_NULL"]}},
                                                    {"name": "Barcodes"}]})",
                                  message, sizeof message),
              EC_OK)
        << message;
  }

  // The templates hold quadrilaterals of their own.
  void TearDown() override {
    router.ResetSettings();
    LiveObjectsTest::TearDown();
  }

  Outcome Capture(const Bytes& bytes, const char* templateName) {
    Outcome o;
    auto array = Hold(router.CaptureMultiPages(bytes.data(), static_cast<int>(bytes.size()), templateName));
    EXPECT_NE(array, nullptr);
    if (array == nullptr) return o;
    for (int p = 0; p < array->GetResultsCount(); ++p) {
      const auto* page = array->GetResult(p);
      if (page->GetErrorCode() != EC_OK) {
        o.code = page->GetErrorCode();
        o.text = page->GetErrorString();
        return o;
      }
      o.pages.push_back(page->GetOriginalImageHashId());
    }
    return o;
  }

  COrvellaRouter router;
};

bool ImageReadError(int code) {
  return code == EC_IMAGE_READ_FAILED || code == EC_TIFF_READ_FAILED || code == EC_FILE_TYPE_NOT_SUPPORTED ||
         code == EC_NO_MEMORY;
}

}  // namespace

TEST_F(ImageMutationTest, DamagedFilesGiveErrorsNeverCrashes) {
  const char* const files[] = {"qr.png", "qr.jpg", "qr.bmp", "qr.gif", "frames.gif", "pages.tiff"};
  constexpr int kTruncations = 220;  // of each file
  constexpr int kChanges = 480;      // of each file
  const auto budget = std::chrono::seconds(150);
  const auto start = std::chrono::steady_clock::now();
  std::mt19937 rng(1312);
  long cases = 0, errors = 0, decoded = 0, planned = 0;
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const Bytes whole = FileBytes(FixturePath(file));
    ASSERT_GT(whole.size(), 64u);
    const Outcome reference = Capture(whole, "Pixels");
    ASSERT_EQ(reference.code, EC_OK) << reference.text;
    // Truncations: every length of the first 64 bytes (the headers), then
    // lengths spread over the rest.
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 64; ++n) lengths.push_back(n);
    for (int i = 0; i < kTruncations - 64; ++i)
      lengths.push_back(65 + (whole.size() - 66) * static_cast<std::size_t>(i) / (kTruncations - 64));
    planned += kTruncations + kChanges;
    for (std::size_t n : lengths) {
      if (std::chrono::steady_clock::now() - start > budget) break;
      SCOPED_TRACE("cut to " + std::to_string(n) + " bytes");
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      const Outcome o = Capture(cut, cases % 10 == 0 ? "Barcodes" : "Pixels");
      ++cases;
      if (o.code == EC_OK) {
        ++decoded;
        EXPECT_EQ(o.pages, reference.pages) << "a truncated file read as other pixels";
      } else {
        ++errors;
        EXPECT_TRUE(ImageReadError(o.code)) << o.code << ": " << o.text;
        EXPECT_FALSE(o.text.empty());
      }
    }
    // Byte changes: one to eight bytes set to random values or with one bit
    // flipped, half of them in the first 512 bytes.
    for (int i = 0; i < kChanges; ++i) {
      if (std::chrono::steady_clock::now() - start > budget) break;
      Bytes changed = whole;
      const int count = 1 + static_cast<int>(rng() % 8);
      std::string what;
      for (int k = 0; k < count; ++k) {
        const std::size_t span = i % 2 == 0 ? std::min<std::size_t>(512, whole.size()) : whole.size();
        const std::size_t at = rng() % span;
        if (rng() % 2 == 0)
          changed[at] = static_cast<unsigned char>(rng());
        else
          changed[at] ^= static_cast<unsigned char>(1u << (rng() % 8));
        what += std::to_string(at) + " ";
      }
      SCOPED_TRACE("bytes changed at " + what);
      const Outcome o = Capture(changed, cases % 10 == 0 ? "Barcodes" : "Pixels");
      ++cases;
      if (o.code == EC_OK) {
        ++decoded;
        EXPECT_FALSE(o.pages.empty());
      } else {
        ++errors;
        EXPECT_TRUE(ImageReadError(o.code)) << o.code << ": " << o.text;
        EXPECT_FALSE(o.text.empty());
      }
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("image mutations: %ld of %ld cases in %.1f s: %ld error results, %ld decoded, no crash\n", cases,
              planned, seconds, errors, decoded);
  RecordProperty("cases", static_cast<int>(cases));
  RecordProperty("errors", static_cast<int>(errors));
  EXPECT_GE(cases, planned / 2) << "the time ran out early";
}
