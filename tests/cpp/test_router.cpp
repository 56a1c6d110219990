// The capture router: captures of the fixtures from files, bytes and
// images, templates, errors, multi-page files, continuous-capturing
// control, and many threads capturing on one router.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../sdk/src/router/router_internal.h"
#include "capture_support.h"

using capture_support::Expected;
using capture_support::FileBytes;
using capture_support::Fixtures;
using capture_support::FixturePath;
using capture_support::Held;
using capture_support::Hold;
using capture_support::LiveObjectsTest;
using capture_support::LoadImage;
using capture_support::Symbol;
using capture_support::Symbols;
using veltrane::basic_structures::CCapturedResultItem;
using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::COriginalImageResultItem;
using veltrane::basic_structures::CVideoFrameTag;
using veltrane::orv::CCapturedResult;
using veltrane::orv::CCapturedResultArray;
using veltrane::orv::COrvellaRouter;
using veltrane::orv::CPresetTemplate;
using veltrane::orv::RouterInternals;
using veltrane::vtsl::CBarcodeResultItem;
using veltrane::vtsl::CDecodedBarcodesResult;

namespace {

class RouterTest : public LiveObjectsTest {
 protected:
  // gtest builds a new fixture object for each test, so each starts with a router of its own and
  // leaves no captures behind in it for the next.
  COrvellaRouter router;
};

// The ways a router is handed one image.
enum class Source { kFile, kBytes, kImage };
// The file comes first on purpose: the fixture test stores the hash of the file capture and
// compares the bytes capture with it on the next pass.
constexpr Source kSources[] = {Source::kFile, Source::kBytes, Source::kImage};

const char* SourceName(Source s) {
  switch (s) {
    case Source::kFile:
      return "file";
    case Source::kBytes:
      return "bytes";
    default:
      return "image";
  }
}

// Runs one capture of a fixture by the chosen route. The caller owns the result and must Release
// it or pass it to Hold.
CCapturedResult* CaptureFrom(COrvellaRouter& router, Source source, const std::string& file,
                             const char* templateName) {
  switch (source) {
    case Source::kFile:
      return router.Capture(FixturePath(file).c_str(), templateName);
    case Source::kBytes: {
      // The bytes, like the image in the branch below, are local and gone once this function
      // returns, so the result must not point into them.
      const std::vector<unsigned char> bytes = FileBytes(FixturePath(file));
      return router.Capture(bytes.data(), static_cast<int>(bytes.size()), templateName);
    }
    default: {
      const auto image = LoadImage(file, 3);
      return router.Capture(image.get(), templateName);
    }
  }
}

// Accepts exactly 32 hex digits in either case. The cast to unsigned char is needed because
// isxdigit has no defined result for a negative char.
bool IsHex32(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string MakeTempDir() {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal. The name is copied into a string before the array goes; a failure
  // gives an empty string.
  char pattern[] = "/tmp/veltrane-router-test-XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir == nullptr ? std::string() : std::string(dir);
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  // An empty vector may have a null data pointer, so the write is skipped and opening the file
  // alone leaves it with length 0.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Fixtures whose only page is compared with Expected(file). blank.png has its place here as well:
// a capture that finds nothing must still succeed.
const char* const kSingleImageFixtures[] = {
    "qr.png",     "qr_rotated.png", "datamatrix.png",  "pdf417.png", "aztec.png",
    "code128.png", "ean13.png",     "several.png",     "two_code128.png", "big_code128.png",
    "blank.png",  "qr.jpg",         "qr.bmp",          "qr.gif"};

}  // namespace

// --- preset templates ----------------------------------------------------------------

TEST(RouterPresets, NamesAreDistinctTexts) {
  const char* names[] = {CPresetTemplate::PT_DEFAULT,
                         CPresetTemplate::PT_READ_BARCODES,
                         CPresetTemplate::PT_RECOGNIZE_TEXT_LINES,
                         CPresetTemplate::PT_DETECT_DOCUMENT_BOUNDARIES,
                         CPresetTemplate::PT_DETECT_AND_NORMALIZE_DOCUMENT,
                         CPresetTemplate::PT_NORMALIZE_DOCUMENT,
                         CPresetTemplate::PT_READ_BARCODES_SPEED_FIRST,
                         CPresetTemplate::PT_READ_BARCODES_READ_RATE_FIRST,
                         CPresetTemplate::PT_READ_SINGLE_BARCODE,
                         CPresetTemplate::PT_RECOGNIZE_NUMBERS,
                         CPresetTemplate::PT_RECOGNIZE_LETTERS,
                         CPresetTemplate::PT_RECOGNIZE_NUMBERS_AND_LETTERS,
                         CPresetTemplate::PT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS,
                         CPresetTemplate::PT_RECOGNIZE_UPPERCASE_LETTERS};
  std::set<std::string> seen;
  for (const char* name : names) {
    ASSERT_NE(name, nullptr);
    EXPECT_GT(std::strlen(name), 0u);
    // insert reports false in second when the text is in the set already, so two presets sharing
    // one name fail here.
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
  }
  // The literal is pinned because callers may pass the name as plain text, as the StartCapturing
  // test below does.
  EXPECT_STREQ(CPresetTemplate::PT_DEFAULT, "Default");
  EXPECT_STREQ(veltrane::orv::COrvellaRouterModule::GetVersion(), "1.0.0-standin");
}

TEST_F(RouterTest, EveryPresetTemplateOnSeveralSymbols) {
  struct Case {
    const char* name;
    int code;
    const char* message;     // part of the error text
    // -2 stands for at least three symbols, used where the template trades finds for speed. Other
    // values are exact counts, and rows with an error code never reach this check.
    int barcodes;            // -1: every symbol of the fixture
    bool originalImage;
  };
  // An empty or null name acts like PT_DEFAULT, while "default" in lower case is refused, so names
  // are matched with their case. Only the default template also returns the original image.
  // Presets without an engine fail with a code different from that of an unknown name.
  const Case cases[] = {
      {CPresetTemplate::PT_DEFAULT, EC_OK, "Successful.", -1, true},
      {"", EC_OK, "Successful.", -1, true},
      {nullptr, EC_OK, "Successful.", -1, true},
      {CPresetTemplate::PT_READ_BARCODES, EC_OK, "Successful.", -1, false},
      {CPresetTemplate::PT_READ_BARCODES_SPEED_FIRST, EC_OK, "Successful.", -2, false},
      {CPresetTemplate::PT_READ_BARCODES_READ_RATE_FIRST, EC_OK, "Successful.", -1, false},
      {CPresetTemplate::PT_READ_SINGLE_BARCODE, EC_OK, "Successful.", 1, false},
      {CPresetTemplate::PT_RECOGNIZE_TEXT_LINES, EC_MODULE_NOT_FOUND, "no text line recognition", 0, false},
      {CPresetTemplate::PT_RECOGNIZE_NUMBERS, EC_MODULE_NOT_FOUND, "no text line recognition", 0, false},
      {CPresetTemplate::PT_RECOGNIZE_LETTERS, EC_MODULE_NOT_FOUND, "no text line recognition", 0, false},
      {CPresetTemplate::PT_RECOGNIZE_NUMBERS_AND_LETTERS, EC_MODULE_NOT_FOUND, "no text line recognition", 0, false},
      {CPresetTemplate::PT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS, EC_MODULE_NOT_FOUND, "no text line recognition", 0, false},
      {CPresetTemplate::PT_RECOGNIZE_UPPERCASE_LETTERS, EC_MODULE_NOT_FOUND, "no text line recognition", 0, false},
      {CPresetTemplate::PT_DETECT_DOCUMENT_BOUNDARIES, EC_MODULE_NOT_FOUND, "no document normalization", 0, false},
      {CPresetTemplate::PT_DETECT_AND_NORMALIZE_DOCUMENT, EC_MODULE_NOT_FOUND, "no document normalization", 0, false},
      {CPresetTemplate::PT_NORMALIZE_DOCUMENT, EC_MODULE_NOT_FOUND, "no document normalization", 0, false},
      {"NoSuchTemplate", EC_TEMPLATE_NAME_INVALID, "\"NoSuchTemplate\"", 0, false},
      {"default", EC_TEMPLATE_NAME_INVALID, "\"default\"", 0, false},
  };
  const std::vector<Symbol> all = Expected("several.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
    auto result = Hold(router.Capture(FixturePath("several.png").c_str(), c.name));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetErrorCode(), c.code);
    // Only part of the text is compared, so the wording around the name or the missing feature may
    // change without breaking the table.
    EXPECT_NE(std::string(result->GetErrorString()).find(c.message), std::string::npos)
        << result->GetErrorString();
    auto decoded = Hold(result->GetDecodedBarcodesResult());
    // A failed capture has no items, no barcode result and an empty hash. The loop must go on to
    // the next row here, as the checks below would use a null decoded.
    if (c.code != EC_OK) {
      EXPECT_EQ(result->GetItemsCount(), 0);
      EXPECT_EQ(decoded, nullptr);
      EXPECT_STREQ(result->GetOriginalImageHashId(), "");
      continue;
    }
    ASSERT_NE(decoded, nullptr);
    const std::vector<Symbol> found = Symbols(result.get());
    if (c.barcodes == -1) {
      EXPECT_EQ(found, all);
    } else if (c.barcodes == -2) {
      EXPECT_GE(found.size(), 3u);  // upright symbols, less effort
    } else {
      EXPECT_EQ(found.size(), static_cast<std::size_t>(c.barcodes));
    }
    // The barcodes reached through the full list and through the barcode result must agree, in the
    // same order.
    EXPECT_EQ(Symbols(decoded.get()), found);
    // The original image is looked for at index 0 only. The count check below then rules out one
    // further back: with six symbols found, the default template gives 7 items and
    // PT_READ_BARCODES gives 6.
    const bool hasOriginal =
        result->GetItemsCount() > 0 && result->GetItem(0)->GetType() == CRIT_ORIGINAL_IMAGE;
    EXPECT_EQ(hasOriginal, c.originalImage);
    EXPECT_EQ(result->GetItemsCount(), static_cast<int>(found.size()) + (c.originalImage ? 1 : 0));
  }
}

// --- captures of the fixtures ----------------------------------------------------------

TEST_F(RouterTest, FixturesFromFilesBytesAndImages) {
  // Takes 14 fixtures by 3 routes, 42 captures in all, and expects the same symbols whichever
  // route is used.
  for (const char* file : kSingleImageFixtures) {
    // Declared outside the inner loop so that the hash from the file pass is still there for the
    // bytes pass.
    std::string hashOfFile;
    for (Source source : kSources) {
      SCOPED_TRACE(std::string(file) + " from " + SourceName(source));
      auto result = Hold(CaptureFrom(router, source, file, CPresetTemplate::PT_READ_BARCODES));
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->GetErrorCode(), EC_OK) << result->GetErrorString();
      EXPECT_STREQ(result->GetErrorString(), "Successful.");
      EXPECT_EQ(Symbols(result.get()), Expected(file));
      auto decoded = Hold(result->GetDecodedBarcodesResult());
      ASSERT_NE(decoded, nullptr);
      EXPECT_EQ(Symbols(decoded.get()), Expected(file));
      EXPECT_EQ(decoded->GetErrorCode(), EC_OK);
      EXPECT_TRUE(IsHex32(result->GetOriginalImageHashId())) << result->GetOriginalImageHashId();
      EXPECT_STREQ(decoded->GetOriginalImageHashId(), result->GetOriginalImageHashId());
      if (source == Source::kFile) hashOfFile = result->GetOriginalImageHashId();
      // A file and its bytes must hash alike. The image route is checked only for the form of its
      // hash, since LoadImage may hand over other pixels than the router would decode itself.
      if (source == Source::kBytes) {
        EXPECT_EQ(result->GetOriginalImageHashId(), hashOfFile);
      }
      for (int i = 0; i < result->GetItemsCount(); ++i) {
        // An assert and not an expect, because the cast to CBarcodeResultItem two lines on is
        // valid only for this type.
        ASSERT_EQ(result->GetItem(i)->GetType(), CRIT_BARCODE);
        EXPECT_EQ(result->GetItem(i)->GetReferenceItem(), nullptr);  // no original image
        EXPECT_TRUE(decoded->HasItem(static_cast<const CBarcodeResultItem*>(result->GetItem(i))));
      }
      // An index equal to the count is the first one past the end, and gives null just as -1 does.
      EXPECT_EQ(result->GetItem(result->GetItemsCount()), nullptr);
      EXPECT_EQ(result->GetItem(-1), nullptr);
      // Kinds of result that the capture did not make come back null, so callers must test these
      // pointers before use.
      EXPECT_EQ(result->GetRecognizedTextLinesResult(), nullptr);
      EXPECT_EQ(result->GetProcessedDocumentResult(), nullptr);
      EXPECT_EQ(result->GetParsedResult(), nullptr);
    }
  }
}

TEST_F(RouterTest, TagsSayWhereTheImageCameFrom) {
  const std::string path = FixturePath("qr.png");
  {
    auto result = Hold(router.Capture(path.c_str()));
    // The tag is lent by the result and may be used only while that result is alive; the inner
    // braces end the life of both together.
    const auto* tag = result->GetOriginalImageTag();
    ASSERT_NE(tag, nullptr);
    ASSERT_EQ(tag->GetType(), ITT_FILE_IMAGE);
    const auto* file = static_cast<const CFileImageTag*>(tag);
    EXPECT_EQ(std::string(file->GetFilePath()), path);
    // Page numbers count from 0 while the total is a plain count, so a file with one page reads as
    // page 0 of 1.
    EXPECT_EQ(file->GetPageNumber(), 0);
    EXPECT_EQ(file->GetTotalPages(), 1);
    auto decoded = Hold(result->GetDecodedBarcodesResult());
    ASSERT_NE(decoded->GetOriginalImageTag(), nullptr);
    EXPECT_NE(decoded->GetOriginalImageTag(), tag);  // each result has its own copy
    EXPECT_EQ(decoded->GetOriginalImageTag()->GetType(), ITT_FILE_IMAGE);
  }
  {
    const std::vector<unsigned char> bytes = FileBytes(path);
    auto result = Hold(router.Capture(bytes.data(), static_cast<int>(bytes.size())));
    const auto* tag = static_cast<const CFileImageTag*>(result->GetOriginalImageTag());
    ASSERT_NE(tag, nullptr);
    // Bytes have no file behind them. The capture still gets a file tag with page numbers, but its
    // path is null and not an empty text.
    EXPECT_EQ(tag->GetFilePath(), nullptr);
    EXPECT_EQ(tag->GetTotalPages(), 1);
  }
  {
    auto image = LoadImage("qr.png", 1);
    auto untagged = Hold(router.Capture(image.get()));
    // The router makes up a tag for files and bytes but not for an image, where it passes on what
    // the caller set, here nothing.
    EXPECT_EQ(untagged->GetOriginalImageTag(), nullptr);
    const veltrane::basic_structures::CRect crop;
    // A video tag is used because it is of another class than the file tag, so a copy made as the
    // wrong type would show in GetType below.
    CVideoFrameTag video(VFQ_HIGH, false, &crop, 640, 480);
    video.SetImageId(42);
    image->SetImageTag(&video);
    auto tagged = Hold(router.Capture(image.get()));
    const auto* tag = tagged->GetOriginalImageTag();
    ASSERT_NE(tag, nullptr);
    // Result and image must not share the tag; the equal type and the id 42 then show that the
    // copy is complete.
    EXPECT_NE(tag, image->GetImageTag());
    EXPECT_EQ(tag->GetType(), ITT_VIDEO_FRAME);
    EXPECT_EQ(tag->GetImageId(), 42);
  }
}

TEST_F(RouterTest, DefaultTemplatePutsTheOriginalImageFirst) {
  // Loaded apart from the capture, to serve as the known pixels that the image item is compared
  // with.
  const auto loaded = LoadImage("several.png", 1);
  auto result = Hold(router.Capture(FixturePath("several.png").c_str()));
  ASSERT_EQ(result->GetErrorCode(), EC_OK);
  // More than one item means the original image and at least one barcode, so the loop below has
  // something to check.
  ASSERT_GT(result->GetItemsCount(), 1);
  const CCapturedResultItem* first = result->GetItem(0);
  ASSERT_EQ(first->GetType(), CRIT_ORIGINAL_IMAGE);
  const CImageData* image = static_cast<const COriginalImageResultItem*>(first)->GetImageData();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), loaded->GetWidth());
  EXPECT_EQ(image->GetHeight(), loaded->GetHeight());
  EXPECT_EQ(image->GetImagePixelFormat(), IPF_GRAYSCALED);  // a gray PNG
  // Equal lengths are asserted first, so that the memcmp cannot run past the end of the shorter
  // buffer.
  ASSERT_EQ(image->GetBytesLength(), loaded->GetBytesLength());
  EXPECT_EQ(std::memcmp(image->GetBytes(), loaded->GetBytes(), loaded->GetBytesLength()), 0);
  ASSERT_NE(image->GetImageTag(), nullptr);
  EXPECT_EQ(image->GetImageTag()->GetType(), ITT_FILE_IMAGE);

  // Every barcode refers to it, with a reference for the caller.
  for (int i = 1; i < result->GetItemsCount(); ++i) {
    SCOPED_TRACE(i);
    const CCapturedResultItem* item = result->GetItem(i);
    EXPECT_EQ(item->GetType(), CRIT_BARCODE);
    const CCapturedResultItem* ref = item->GetReferenceItem();
    EXPECT_EQ(ref, first);
    // GetReferenceItem added a reference, which is returned here. The null check is needed because
    // a failed EXPECT does not stop the test.
    if (ref != nullptr) const_cast<CCapturedResultItem*>(ref)->Release();
  }
}

// More fixtures than the manager keeps images, none of them several.png.
const char* const kOtherImages[] = {"qr.png",     "code128.png", "aztec.png",   "datamatrix.png", "pdf417.png", "ean13.png",
                                    "ean8.png",   "upca.png",    "upce.png",    "code39.png",     "code93.png", "codabar.png",
                                    "itf.png",    "maxicode.png", "microqr.png", "databar.png",   "two_code128.png"};

// The original-image item and the intermediate-result manager hold one
// copy of the image; the item keeps it after the manager has let it go.
TEST_F(RouterTest, TheOriginalImageItemOutlivesTheManagersCopy) {
  const auto loaded = LoadImage("several.png", 1);
  auto result = Hold(router.Capture(loaded.get(), CPresetTemplate::PT_DEFAULT));
  ASSERT_EQ(result->GetErrorCode(), EC_OK);
  ASSERT_EQ(result->GetItem(0)->GetType(), CRIT_ORIGINAL_IMAGE);
  const CImageData* image = static_cast<const COriginalImageResultItem*>(result->GetItem(0))->GetImageData();
  veltrane::orv::CIntermediateResultManager* manager = router.GetIntermediateResultManager();
  // Copied into a string because it serves as the key for two lookups, before and after the other
  // captures.
  const std::string hash = result->GetOriginalImageHashId();
  // Compares addresses, not contents: the manager and the item must share one image and not hold
  // two equal ones.
  EXPECT_EQ(manager->GetOriginalImage(hash.c_str()), image);
  // Sixteen other images later the manager keeps it no more.
  for (const char* other : kOtherImages) Hold(router.Capture(FixturePath(other).c_str(), CPresetTemplate::PT_READ_BARCODES));
  // The results of the 17 captures above are dropped at once, so what filled the manager is the
  // images it keeps by itself. A hash it no longer knows gives null.
  EXPECT_EQ(manager->GetOriginalImage(hash.c_str()), nullptr);
  ASSERT_EQ(image->GetBytesLength(), loaded->GetBytesLength());
  // The pointer belongs to the item in result, which is still held, so the pixels must be whole
  // although the manager has dropped its share.
  EXPECT_EQ(std::memcmp(image->GetBytes(), loaded->GetBytes(), loaded->GetBytesLength()), 0);
}

// An image the manager lends stays whole until the same thread asks again,
// though captures on another thread make the manager let it go.
TEST_F(RouterTest, ALentOriginalImageOutlivesItsEviction) {
  const auto loaded = LoadImage("several.png", 1);
  // This template puts no original-image item into the result. Together with the reset below that
  // leaves the loan as the one thing that can keep the image alive.
  auto result = Hold(router.Capture(loaded.get(), CPresetTemplate::PT_READ_BARCODES));
  veltrane::orv::CIntermediateResultManager* manager = router.GetIntermediateResultManager();
  const CImageData* lent = manager->GetOriginalImage(result->GetOriginalImageHashId());
  ASSERT_NE(lent, nullptr);
  result.reset();
  // The captures run on a thread of their own so that the loan, which belongs to the asking
  // thread, is not ended by them. Joining at once means all of them are over before lent is read.
  std::thread([&] {
    for (const char* other : kOtherImages) Hold(router.Capture(FixturePath(other).c_str(), CPresetTemplate::PT_READ_BARCODES));
  }).join();
  ASSERT_EQ(lent->GetBytesLength(), loaded->GetBytesLength());
  EXPECT_EQ(std::memcmp(lent->GetBytes(), loaded->GetBytes(), loaded->GetBytesLength()), 0);
  // Even a lookup that finds nothing ends the loan, so lent must not be used after this line.
  EXPECT_EQ(manager->GetOriginalImage("not kept"), nullptr);  // lets the lent image go
}

TEST_F(RouterTest, ItemsAndSubResultsOutliveTheirResult) {
  CCapturedResult* result = router.Capture(FixturePath("several.png").c_str());
  ASSERT_NE(result, nullptr);
  const int items = result->GetItemsCount();
  // One original image and six barcodes. The exact number matters, since the counters and index
  // shifts below are worked out from it.
  ASSERT_EQ(items, 7);
  EXPECT_EQ(Delta("CCapturedResult"), 1);
  EXPECT_EQ(Delta("CDecodedBarcodesResult"), 1);
  EXPECT_EQ(Delta("CBarcodeResultItem"), 6);
  EXPECT_EQ(Delta("COriginalImageResultItem"), 1);

  CDecodedBarcodesResult* decoded = result->GetDecodedBarcodesResult();  // handed over
  CDecodedBarcodesResult* again = result->GetDecodedBarcodesResult();
  // Each call gives the same object with one more reference, so the extra one is released at once
  // and decoded keeps its own.
  EXPECT_EQ(decoded, again);
  again->Release();
  ASSERT_EQ(decoded->GetItemsCount(), 6);
  // The same barcode items in both, in the same order.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<const void*>(decoded->GetItem(i)), result->GetItem(i + 1));

  // Index 3 here is index 2 in decoded, because the original image takes index 0 of the full list
  // only.
  const CCapturedResultItem* barcode = result->GetItem(3);
  const_cast<CCapturedResultItem*>(barcode)->Retain();
  // Copied now, to be compared with the item's text once both lists that held the item are gone.
  const std::string text = static_cast<const CBarcodeResultItem*>(barcode)->GetText();

  result->Release();
  EXPECT_EQ(Delta("CCapturedResult"), 0);
  // The result gave up its own reference, but the one handed over through decoded keeps the
  // barcode result and its six items alive.
  EXPECT_EQ(Delta("CDecodedBarcodesResult"), 1);
  EXPECT_EQ(Delta("COriginalImageResultItem"), 1);  // the barcodes refer to it
  EXPECT_EQ(decoded->GetItemsCount(), 6);
  EXPECT_EQ(decoded->GetItem(2), barcode);

  decoded->Release();
  EXPECT_EQ(Delta("CDecodedBarcodesResult"), 0);
  // Five barcodes went with decoded, as nobody else held them. The sixth lives on through the
  // Retain above.
  EXPECT_EQ(Delta("CBarcodeResultItem"), 1);
  EXPECT_EQ(static_cast<const CBarcodeResultItem*>(barcode)->GetText(), text);
  // One surviving barcode is enough to keep the original image alive, although both results are
  // deleted by now.
  const CCapturedResultItem* ref = barcode->GetReferenceItem();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->GetType(), CRIT_ORIGINAL_IMAGE);
  const_cast<CCapturedResultItem*>(ref)->Release();
  // Releases the last barcode, which in turn drops the last reference to the image item.
  const_cast<CCapturedResultItem*>(barcode)->Release();
  // TearDown: every counter back where it started.
}

TEST_F(RouterTest, ResultItemListCanBeChanged) {
  auto result = Hold(router.Capture(FixturePath("two_code128.png").c_str()));
  ASSERT_EQ(result->GetItemsCount(), 3);
  const CCapturedResultItem* original = result->GetItem(0);
  CCapturedResultItem* clone = original->Clone();
  // Items are compared by identity: a clone with the same contents does not count as being in the
  // list.
  EXPECT_FALSE(result->HasItem(clone));
  EXPECT_EQ(result->AddItem(clone), EC_OK);
  EXPECT_EQ(result->AddItem(clone), EC_PARAMETER_VALUE_INVALID);
  EXPECT_EQ(result->AddItem(nullptr), EC_NULL_POINTER);
  EXPECT_TRUE(result->HasItem(clone));
  // Added items go to the end. The list held three items, so the clone is found at index 3.
  EXPECT_EQ(result->GetItem(3), clone);
  // The list took its own reference when the clone was added, so the one from Clone can go.
  clone->Release();
  // Takes out a barcode, which brings the list from 4 items back to 3: the original image, one
  // barcode and the clone.
  EXPECT_EQ(result->RemoveItem(result->GetItem(1)), EC_OK);
  EXPECT_EQ(result->RemoveItem(nullptr), EC_NULL_POINTER);
  auto other = Hold(router.Capture(FixturePath("qr.png").c_str()));
  EXPECT_EQ(result->RemoveItem(other->GetItem(0)), EC_PARAMETER_VALUE_INVALID);
  EXPECT_EQ(result->GetItemsCount(), 3);
  // The decoded-barcodes result keeps its own list.
  auto decoded = Hold(result->GetDecodedBarcodesResult());
  // Still both barcodes, although one has been removed from the captured result, so a change to
  // one list does not reach the other.
  EXPECT_EQ(decoded->GetItemsCount(), 2);
}

// --- errors ------------------------------------------------------------------------------

TEST_F(RouterTest, FileErrors) {
  const std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  const std::string empty = dir + "/empty.png";
  const std::string garbage = dir + "/garbage.png";
  const std::string truncated = dir + "/truncated.png";
  const std::string truncatedTiff = dir + "/truncated.tiff";
  const std::string unreadable = dir + "/unreadable.png";
  WriteFile(empty, {});
  // Bytes that start like no known image format, so the file's type is refused despite its .png
  // name.
  WriteFile(garbage, std::vector<unsigned char>(300, 0x5A));
  std::vector<unsigned char> png = FileBytes(FixturePath("qr.png"));
  // Half a file still starts with the PNG signature. It is therefore recognized and then fails
  // while being read, which gives another code than the garbage file.
  png.resize(png.size() / 2);
  WriteFile(truncated, png);
  std::vector<unsigned char> tiff = FileBytes(FixturePath("pages.tiff"));
  // 64 bytes keep the TIFF header but not the pages, so the failure comes from the TIFF reader and
  // has a code of its own.
  tiff.resize(64);
  WriteFile(truncatedTiff, tiff);
  WriteFile(unreadable, FileBytes(FixturePath("qr.png")));
  // Takes away all permissions, so that the file exists but cannot be opened by an ordinary user.
  chmod(unreadable.c_str(), 0);
  const bool canReadAnyway = access(unreadable.c_str(), R_OK) == 0;  // root reads everything

  struct Case {
    std::string name;
    // A bare pointer, so that the table can hold a null path. The strings it points into must
    // outlive the table, which is why the two missing paths are named variables.
    const char* path;
    int code;
    std::string inMessage;
  };
  const std::string missing = dir + "/missing.png";
  const std::string inMissingDir = dir + "/no/such/dir.png";
  // An empty path counts as a file that does not exist, while a null path is an error of its own.
  // Paths that exist but give no image are told apart too: a folder, an empty file, an unknown
  // type and damaged contents.
  const std::vector<Case> cases = {
      {"missing", missing.c_str(), EC_FILE_NOT_FOUND, "\"" + missing + "\" does not exist"},
      {"in a missing folder", inMissingDir.c_str(), EC_FILE_NOT_FOUND, "does not exist"},
      {"empty path", "", EC_FILE_NOT_FOUND, "does not exist"},
      {"null path", nullptr, EC_NULL_POINTER, "null"},
      {"directory", dir.c_str(), EC_IMAGE_READ_FAILED, "is a directory"},
      {"empty file", empty.c_str(), EC_IMAGE_READ_FAILED, "is empty"},
      {"garbage", garbage.c_str(), EC_FILE_TYPE_NOT_SUPPORTED, "not an image"},
      {"truncated PNG", truncated.c_str(), EC_IMAGE_READ_FAILED, "PNG"},
      {"truncated TIFF", truncatedTiff.c_str(), EC_TIFF_READ_FAILED, "TIFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = Hold(router.Capture(c.path));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetErrorCode(), c.code);
    EXPECT_NE(std::string(result->GetErrorString()).find(c.inMessage), std::string::npos)
        << result->GetErrorString();
    EXPECT_EQ(result->GetItemsCount(), 0);
    // Null means that no reference was handed over, so there is nothing to Release here.
    EXPECT_EQ(result->GetDecodedBarcodesResult(), nullptr);
    EXPECT_EQ(result->GetOriginalImageTag(), nullptr);
    auto pages = Hold(router.CaptureMultiPages(c.path));
    ASSERT_NE(pages, nullptr);
    // A failed multi-page capture is neither null nor empty: it is an array with one result that
    // carries the error. Callers can therefore read result 0 without checking the count first.
    ASSERT_EQ(pages->GetResultsCount(), 1);
    EXPECT_EQ(pages->GetResult(0)->GetErrorCode(), c.code);
    EXPECT_STREQ(pages->GetResult(0)->GetErrorString(), result->GetErrorString());
  }
  // Left out when the process can read the file in spite of its mode, since the capture would then
  // succeed.
  if (!canReadAnyway) {
    auto result = Hold(router.Capture(unreadable.c_str()));
    EXPECT_EQ(result->GetErrorCode(), EC_IMAGE_READ_FAILED);
    EXPECT_NE(std::string(result->GetErrorString()).find("cannot be"), std::string::npos);
  }
  // The files have to go first, because rmdir removes only an empty folder.
  for (const std::string& f : {empty, garbage, truncated, truncatedTiff, unreadable})
    std::remove(f.c_str());
  rmdir(dir.c_str());
}

TEST_F(RouterTest, ByteErrors) {
  std::vector<unsigned char> png = FileBytes(FixturePath("qr.png"));
  const std::vector<unsigned char> garbage(200, 0x33);
  // This array and the one below begin as their formats do and stop before any pixel data, so the
  // type is recognized and the reading fails.
  const unsigned char gifHeaderOnly[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
  const unsigned char jpegStart[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
  struct Case {
    const char* name;
    const unsigned char* bytes;
    int size;
    int code;
  };
  // The pointer is checked before the size, so null with size 0 is still a null error. A size of 0
  // or -5 with a good pointer counts as a failed read, and eight bytes of PNG signature are enough
  // to recognize the type but not to read an image.
  const Case cases[] = {
      {"null", nullptr, 100, EC_NULL_POINTER},
      {"null and empty", nullptr, 0, EC_NULL_POINTER},
      {"size 0", png.data(), 0, EC_IMAGE_READ_FAILED},
      {"negative size", png.data(), -5, EC_IMAGE_READ_FAILED},
      {"garbage", garbage.data(), static_cast<int>(garbage.size()), EC_FILE_TYPE_NOT_SUPPORTED},
      {"one byte", garbage.data(), 1, EC_FILE_TYPE_NOT_SUPPORTED},
      {"PNG cut short", png.data(), static_cast<int>(png.size() / 3), EC_IMAGE_READ_FAILED},
      {"PNG signature only", png.data(), 8, EC_IMAGE_READ_FAILED},
      {"GIF header only", gifHeaderOnly, sizeof(gifHeaderOnly), EC_IMAGE_READ_FAILED},
      {"JPEG start only", jpegStart, sizeof(jpegStart), EC_IMAGE_READ_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = Hold(router.Capture(c.bytes, c.size, ""));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetErrorCode(), c.code) << result->GetErrorString();
    // Whatever the code, a failure must come with some text; the wording itself is left open here.
    EXPECT_GT(std::strlen(result->GetErrorString()), 0u);
    EXPECT_EQ(result->GetItemsCount(), 0);
    auto pages = Hold(router.CaptureMultiPages(c.bytes, c.size, ""));
    ASSERT_EQ(pages->GetResultsCount(), 1);
    EXPECT_EQ(pages->GetResult(0)->GetErrorCode(), c.code);
  }
}

TEST_F(RouterTest, ImageErrors) {
  const unsigned char pixels[16] = {0};
  const CImageData noBytes;
  // A row of four gray pixels needs 4 bytes, so a stride of 2 cannot be right although the buffer
  // is large enough.
  const CImageData badStride(16, pixels, 4, 4, 2, IPF_GRAYSCALED);
  const CImageData badFormat(16, pixels, 4, 4, 4, static_cast<ImagePixelFormat>(77));
  // Four rows of stride 4 need 16 bytes, and this claims 15: one byte short has to be enough to be
  // refused.
  const CImageData fewBytes(15, pixels, 4, 4, 4, IPF_GRAYSCALED);
  const std::pair<const CImageData*, int> cases[] = {
      {nullptr, EC_NULL_POINTER},
      {&noBytes, EC_IMAGE_DATA_INVALID},
      {&badStride, EC_IMAGE_DATA_INVALID},
      {&badFormat, EC_IMAGE_PIXEL_FORMAT_NOT_MATCH},
      {&fewBytes, EC_IMAGE_DATA_INVALID},
  };
  for (const auto& c : cases) {
    // Two templates are tried to show that the image check gives the same code whatever work was
    // asked for.
    for (const char* t : {"", CPresetTemplate::PT_READ_SINGLE_BARCODE}) {
      // The pair gives the null entry the type of an image pointer, so this picks the image
      // overload for it and not the path one.
      auto result = Hold(router.Capture(c.first, t));
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->GetErrorCode(), c.second) << result->GetErrorString();
      EXPECT_EQ(result->GetItemsCount(), 0);
      EXPECT_EQ(result->GetDecodedBarcodesResult(), nullptr);
    }
  }
  // A valid image without symbols is a success with no barcodes.
  const CImageData plain(16, pixels, 4, 4, 4, IPF_GRAYSCALED);
  auto result = Hold(router.Capture(&plain, CPresetTemplate::PT_READ_BARCODES));
  EXPECT_EQ(result->GetErrorCode(), EC_OK);
  auto decoded = Hold(result->GetDecodedBarcodesResult());
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->GetItemsCount(), 0);
}

TEST_F(RouterTest, TemplateErrorsComeBeforeImageErrors) {
  // The cast picks the path overload, as a bare nullptr would fit more than one. A null path alone
  // gives EC_NULL_POINTER, so the code expected here shows that the template name was checked
  // first.
  auto unknown = Hold(router.Capture(static_cast<const char*>(nullptr), "Nope"));
  EXPECT_EQ(unknown->GetErrorCode(), EC_TEMPLATE_NAME_INVALID);
  auto noEngine = Hold(router.Capture(static_cast<const CImageData*>(nullptr),
                                      CPresetTemplate::PT_NORMALIZE_DOCUMENT));
  EXPECT_EQ(noEngine->GetErrorCode(), EC_MODULE_NOT_FOUND);
  EXPECT_STREQ(noEngine->GetErrorString(),
               "The stand-in SDK has no document normalization engine.");
  auto pages = Hold(router.CaptureMultiPages(FixturePath("pages.tiff").c_str(),
                                             CPresetTemplate::PT_RECOGNIZE_TEXT_LINES));
  // The file has three pages, but a template that cannot run fails before any page is read, so
  // there is one result and not three.
  ASSERT_EQ(pages->GetResultsCount(), 1);
  EXPECT_EQ(pages->GetResult(0)->GetErrorCode(), EC_MODULE_NOT_FOUND);
  EXPECT_STREQ(pages->GetResult(0)->GetErrorString(),
               "The stand-in SDK has no text line recognition engine.");
}

// --- multi-page captures ---------------------------------------------------------------

TEST_F(RouterTest, EveryPageOfAFile) {
  struct Case {
    const char* file;
    int pages;
    std::vector<ImagePixelFormat> formats;  // of each page's image
  };
  const Case cases[] = {
      {"pages.tiff", 3, {IPF_GRAYSCALED, IPF_RGB_888, IPF_GRAYSCALED}},  // gray, RGB, bilevel
      {"frames.gif", 2, {IPF_RGB_888, IPF_RGB_888}},
      {"qr.gif", 1, {IPF_RGB_888}},
      {"qr.png", 1, {IPF_GRAYSCALED}},
      {"several.png", 1, {IPF_GRAYSCALED}},
      {"qr.jpg", 1, {IPF_RGB_888}},
      {"qr.bmp", 1, {IPF_RGB_888}},
  };
  for (const Case& c : cases) {
    // Checks the table against the fixture list first, so a regenerated fixture shows up as a
    // wrong table and not as a wrong capture.
    ASSERT_EQ(Fixtures().at(c.file).at("pages").get<int>(), c.pages);
    const std::string path = FixturePath(c.file);
    const std::vector<unsigned char> bytes = FileBytes(path);
    for (bool fromFile : {true, false}) {
      SCOPED_TRACE(std::string(c.file) + (fromFile ? " from file" : " from bytes"));
      auto array = Hold(fromFile ? router.CaptureMultiPages(path.c_str(), "")
                                 : router.CaptureMultiPages(bytes.data(),
                                                            static_cast<int>(bytes.size()), ""));
      ASSERT_NE(array, nullptr);
      ASSERT_EQ(array->GetResultsCount(), c.pages);
      EXPECT_EQ(array->GetResult(-1), nullptr);
      EXPECT_EQ(array->GetResult(c.pages), nullptr);
      double m[9] = {0};
      array->GetRotationTransformMatrix(m);
      // The diagonal of an identity matrix adds up to 1 + 1 + 1. The array started as zeros, so a
      // call that wrote nothing would give 0.
      EXPECT_EQ(m[0] + m[4] + m[8], 3.0);
      // Collects the hash of each page; as a set it drops repeats, which the size check after the
      // loop depends on.
      std::set<std::string> hashes;
      for (int p = 0; p < c.pages; ++p) {
        SCOPED_TRACE(p);
        const CCapturedResult* page = array->GetResult(p);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetErrorCode(), EC_OK) << page->GetErrorString();
        EXPECT_EQ(Symbols(page), Expected(c.file, p));
        hashes.insert(page->GetOriginalImageHashId());
        ASSERT_GT(page->GetItemsCount(), 0);
        ASSERT_EQ(page->GetItem(0)->GetType(), CRIT_ORIGINAL_IMAGE);
        const CImageData* image =
            static_cast<const COriginalImageResultItem*>(page->GetItem(0))->GetImageData();
        // Each entry of page_sizes is a pair with the width first and the height second.
        const auto& size = Fixtures().at(c.file).at("page_sizes").at(p);
        EXPECT_EQ(image->GetWidth(), size.at(0).get<int>());
        EXPECT_EQ(image->GetHeight(), size.at(1).get<int>());
        EXPECT_EQ(image->GetImagePixelFormat(), c.formats[static_cast<std::size_t>(p)]);
        // Rows are packed without padding: three bytes a pixel for RGB and one for gray. The
        // bilevel page of the TIFF comes out as gray, so it also takes a whole byte a pixel.
        EXPECT_EQ(image->GetStride(),
                  image->GetWidth() * (image->GetImagePixelFormat() == IPF_RGB_888 ? 3 : 1));
        const auto* tag = static_cast<const CFileImageTag*>(page->GetOriginalImageTag());
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->GetPageNumber(), p);
        EXPECT_EQ(tag->GetTotalPages(), c.pages);
        if (fromFile) {
          EXPECT_EQ(std::string(tag->GetFilePath()), path);
        } else {
          EXPECT_EQ(tag->GetFilePath(), nullptr);
        }
      }
      // Fewer hashes than pages would mean that two pages hashed alike, for example because one
      // page was decoded twice.
      EXPECT_EQ(hashes.size(), static_cast<std::size_t>(c.pages));  // every page differs
    }
  }
}

TEST_F(RouterTest, ASingleCaptureReadsTheFirstPage) {
  for (const char* file : {"pages.tiff", "frames.gif"}) {
    SCOPED_TRACE(file);
    auto result = Hold(router.Capture(FixturePath(file).c_str(), ""));
    EXPECT_EQ(result->GetErrorCode(), EC_OK);
    EXPECT_EQ(Symbols(result.get()), Expected(file, 0));
    const auto* tag = static_cast<const CFileImageTag*>(result->GetOriginalImageTag());
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetPageNumber(), 0);
    // Only page 0 is decoded, yet the total still tells the caller how many pages the file has, so
    // it can choose to ask for the rest.
    EXPECT_EQ(tag->GetTotalPages(), Fixtures().at(file).at("pages").get<int>());
  }
}

TEST_F(RouterTest, ResultsOfAnArrayOutliveIt) {
  CCapturedResultArray* array = router.CaptureMultiPages(FixturePath("pages.tiff").c_str(), "");
  ASSERT_EQ(array->GetResultsCount(), 3);
  EXPECT_EQ(Delta("CCapturedResultArray"), 1);
  EXPECT_EQ(Delta("CCapturedResult"), 3);
  // Retain and Release cancel out here, and the array must still be whole for the next call.
  EXPECT_EQ(array->Retain(), array);
  array->Release();
  const CCapturedResult* last = array->GetResult(2);
  // The array only lends its results, so page 2 needs a reference of its own before the array
  // goes.
  const_cast<CCapturedResult*>(last)->Retain();
  array->Release();
  EXPECT_EQ(Delta("CCapturedResultArray"), 0);
  // Three results went down to one: those without an extra reference were deleted together with
  // the array.
  EXPECT_EQ(Delta("CCapturedResult"), 1);
  EXPECT_EQ(Symbols(last), Expected("pages.tiff", 2));
  const_cast<CCapturedResult*>(last)->Release();
}

// --- continuous capturing ----------------------------------------------------------------

TEST_F(RouterTest, StartingWithoutAnInputSaysSo) {
  const std::string text = "No image source has been set: set an input before starting to capture.";
  struct Case {
    int length;
    std::string written;
  };
  // The length counts the closing zero: one more than the text fits it whole, and a length equal
  // to the text loses the last character. With 11 there is room for 10 characters, and with 1 only
  // for the zero.
  const Case cases[] = {{1024, text},
                        {static_cast<int>(text.size()) + 1, text},
                        {static_cast<int>(text.size()), text.substr(0, text.size() - 1)},
                        {11, text.substr(0, 10)},
                        {1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Eight extra bytes of '#' follow the length that is passed on. The loop below finds any of
    // them changed if the call writes too far.
    std::vector<char> buffer(static_cast<std::size_t>(c.length) + 8, '#');
    EXPECT_EQ(router.StartCapturing("", false, buffer.data(), c.length), EC_NO_IMAGE_SOURCE);
    // Reading the buffer as a C string also needs the closing zero to be there, since the rest is
    // filled with '#'.
    EXPECT_EQ(std::string(buffer.data()), c.written);
    for (std::size_t i = static_cast<std::size_t>(c.length); i < buffer.size(); ++i)
      EXPECT_EQ(buffer[i], '#') << "written past the buffer at " << i;
  }
  char untouched[4] = {'x', 'y', 'z', '\0'};
  // A length of 0 or less means that there is no room even for the closing zero, so the buffer
  // must stay as it is. The error code is returned all the same.
  EXPECT_EQ(router.StartCapturing(nullptr, true, untouched, 0), EC_NO_IMAGE_SOURCE);
  EXPECT_EQ(router.StartCapturing("Default", false, untouched, -3), EC_NO_IMAGE_SOURCE);
  EXPECT_STREQ(untouched, "xyz");
  // Without a buffer the code is the only thing the caller learns, so it has to be right on its
  // own.
  EXPECT_EQ(router.StartCapturing(), EC_NO_IMAGE_SOURCE);
  // None of the failed starts may leave the router looking as if it were capturing.
  EXPECT_EQ(RouterInternals::State(router), CS_STOPPED);
}

TEST_F(RouterTest, TestLibraryReportsStateAndCounters) {
  char exe[4096];
  // readlink does not add a closing zero, so one byte is kept back and the string below is built
  // from the returned length.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(n, 0);
  std::string path(exe, static_cast<std::size_t>(n));
  // The folder is taken from the running program and not from the working directory, so the test
  // can be started from anywhere.
  path = path.substr(0, path.rfind('/')) + "/testlib/libveltrane_sdk_testing.so";
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // A library that cannot be loaded skips the test and prints the loader's reason, so a build
  // without it does not fail here.
  if (lib == nullptr) GTEST_SKIP() << dlerror();
  auto state = reinterpret_cast<int (*)(const void*)>(dlsym(lib, "veltrane_router_capture_state"));
  auto live = reinterpret_cast<long (*)(const char*)>(dlsym(lib, "veltrane_live_objects"));
  ASSERT_NE(state, nullptr);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(state(nullptr), -1);
  // This router has never started capturing, so 1 is the answer for an idle router, apart from the
  // -1 for null.
  EXPECT_EQ(state(&router), 1);
  for (const char* name : {"CCapturedResultItem", "COriginalImageResultItem", "CBarcodeResultItem",
                           "CDecodedBarcodesResult", "CCapturedResult", "CCapturedResultArray",
                           "COrvellaRouter"})
    EXPECT_EQ(live(name), veltrane::testing_internal::LiveCount(name)) << name;
  // The fixture's own router is alive during the test, so the count is at least 1.
  EXPECT_GE(live("COrvellaRouter"), 1);
  // Must come last: the two function pointers lead into the library and cannot be called once it
  // is closed.
  dlclose(lib);
}

// --- many threads on one router --------------------------------------------------------------

TEST_F(RouterTest, ManyThreadsCaptureOnOneRouter) {
  struct Job {
    Source source;
    const char* file;
    const char* templateName;
  };
  // Mixes routes, templates and one file that does not exist, so failing captures run beside good
  // ones and neither may disturb the other.
  const Job jobs[] = {{Source::kFile, "several.png", ""},
                      {Source::kBytes, "two_code128.png", CPresetTemplate::PT_READ_BARCODES},
                      {Source::kImage, "qr.jpg", CPresetTemplate::PT_READ_SINGLE_BARCODE},
                      {Source::kBytes, "datamatrix.png", ""},
                      {Source::kFile, "big_code128.png", CPresetTemplate::PT_READ_BARCODES_READ_RATE_FIRST},
                      {Source::kFile, "missing-file.png", ""}};
  constexpr int kThreads = 8;
  constexpr int kRounds = 2;
  // The threads only count what went wrong, and the main thread reports the sum once they are
  // done.
  std::atomic<int> failures{0};
  // Results are released on a thread other than the one that made them.
  std::vector<std::vector<CCapturedResult*>> made(kThreads);
  std::vector<std::thread> threads;
  // Every thread appends to its own entry of made, and the outer vector never changes size, so no
  // lock is needed. The number t is captured by value because the loop goes on changing it.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Eight threads with two rounds of six jobs make 96 captures on the one router.
      for (int round = 0; round < kRounds; ++round)
        for (std::size_t j = 0; j < std::size(jobs); ++j) {
          // Each thread starts at another place in the list: thread 0 with job 0, thread 5 with
          // job 5, and thread 6 again with job 0. Different jobs therefore overlap, and some equal
          // ones too.
          const Job& job = jobs[(j + t) % std::size(jobs)];
          CCapturedResult* r = CaptureFrom(router, job.source, job.file, job.templateName);
          const bool missing = std::strcmp(job.file, "missing-file.png") == 0;
          // The null test comes first, so the rest never follows a null pointer. The missing file
          // must fail with its own code, and the other jobs must find exactly the symbols listed
          // for their file.
          if (r == nullptr || (missing ? r->GetErrorCode() != EC_FILE_NOT_FOUND
                                       : Symbols(r) != Expected(job.file)))
            ++failures;
          // Results that count as failures are kept as well, since they hold a reference that has
          // to be released.
          if (r != nullptr) made[static_cast<std::size_t>(t)].push_back(r);
        }
    });
  // Joining makes the lists in made complete and visible to the threads started next.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  threads.clear();
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Thread t releases the list of its neighbour, and thread 7 that of thread 0. Each list is
      // thus released exactly once, and never by the thread that filled it.
      for (CCapturedResult* r : made[static_cast<std::size_t>((t + 1) % kThreads)]) r->Release();
    });
  for (std::thread& t : threads) t.join();
}
