// Result items and results: reference counting, copies, the item lists,
// and the live-object counters of every class.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../sdk/src/barcode/engine.h"
#include "../../sdk/src/core/result_items.h"
#include "capture_support.h"

namespace engine = veltrane::vtsl::engine;
using capture_support::Hold;
using capture_support::LiveObjectsTest;
using veltrane::basic_structures::CCapturedResultItem;
using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CImageTag;
using veltrane::basic_structures::COriginalImageResultItem;
using veltrane::basic_structures::CQuadrilateral;
using veltrane::vtsl::BarcodeFormat;
using veltrane::vtsl::CBarcodeResultItem;
using veltrane::vtsl::CDecodedBarcodesResult;

namespace {

// Builds a symbol around a 40 by 40 square: corners run top left, top right, bottom right, bottom
// left, with y growing downwards. With x 5 they are (5,10), (45,10), (45,50) and (5,50), the
// numbers the location checks below depend on.
engine::Symbol MakeSymbol(BarcodeFormat format, const std::string& text, int x) {
  engine::Symbol s;
  s.format = format;
  s.formatString = engine::FormatName(format);
  s.text = text;
  // The raw bytes start out equal to the text, and an empty text gives no bytes. A test that needs
  // the two to differ sets them afterwards.
  s.bytes.assign(text.begin(), text.end());
  s.corners[0] = {x, 10};
  s.corners[1] = {x + 40, 10};
  s.corners[2] = {x + 40, 50};
  s.corners[3] = {x, 50};
  s.angle = 0;
  s.moduleSize = 4;
  s.confidence = 100;
  return s;
}

// Makes a gray image 4 wide and 3 high with a stride of 4, so the 12 bytes are exactly three rows
// without padding. Callers read the bytes after the local array is gone, so this relies on the
// image holding its own.
CImageData SmallImage(const CImageTag* tag = nullptr) {
  const unsigned char pixels[12] = {0, 255, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80};
  return CImageData(sizeof(pixels), pixels, 4, 3, 4, IPF_GRAYSCALED, 0, tag);
}

// Adds nothing to its base; the tests lean on the inherited Delta, which gives how many objects of
// a named class have been made and not yet deleted during the test.
class ResultsTest : public LiveObjectsTest {};

}  // namespace

TEST_F(ResultsTest, OriginalImageItemHoldsItsOwnCopy) {
  const CFileImageTag tag("page.png", 2, 5);
  CImageData image = SmallImage(&tag);
  // Held by Hold, so no Release is written here; the tests that check exact counts use raw
  // pointers instead.
  auto item = Hold(veltrane::internal::NewOriginalImageItem(image, "roi", "task"));
  EXPECT_EQ(Delta("COriginalImageResultItem"), 1);
  // One object counts twice: once under its own class and once under its base class, so both
  // deltas are 1.
  EXPECT_EQ(Delta("CCapturedResultItem"), 1);
  EXPECT_EQ(item->GetType(), CRIT_ORIGINAL_IMAGE);
  EXPECT_EQ(item->GetReferenceItem(), nullptr);
  EXPECT_STREQ(item->GetTargetROIDefName(), "roi");
  EXPECT_STREQ(item->GetTaskName(), "task");

  const CImageData* copy = item->GetImageData();
  ASSERT_NE(copy, nullptr);
  // Different addresses with equal contents prove a deep copy. The pointers are compared first,
  // since a shared buffer would pass the memcmp below without proving anything.
  EXPECT_NE(copy, &image);
  ASSERT_NE(copy->GetBytes(), nullptr);
  EXPECT_NE(copy->GetBytes(), image.GetBytes());
  ASSERT_EQ(copy->GetBytesLength(), image.GetBytesLength());
  EXPECT_EQ(std::memcmp(copy->GetBytes(), image.GetBytes(), image.GetBytesLength()), 0);
  EXPECT_EQ(copy->GetWidth(), 4);
  EXPECT_EQ(copy->GetHeight(), 3);
  EXPECT_EQ(copy->GetImagePixelFormat(), IPF_GRAYSCALED);
  ASSERT_NE(copy->GetImageTag(), nullptr);
  EXPECT_NE(copy->GetImageTag(), image.GetImageTag());
  // The cast holds because the tag given was a CFileImageTag; the copy has to keep that derived
  // type and its path, not just the base part.
  EXPECT_STREQ(static_cast<const CFileImageTag*>(copy->GetImageTag())->GetFilePath(), "page.png");

  // Changing the image given leaves the item's copy alone.
  image.SetImageTag(nullptr);
  EXPECT_NE(copy->GetImageTag(), nullptr);

  // Null names read as empty texts.
  auto unnamed = Hold(veltrane::internal::NewOriginalImageItem(image, nullptr, nullptr));
  EXPECT_STREQ(unnamed->GetTargetROIDefName(), "");
  EXPECT_STREQ(unnamed->GetTaskName(), "");
}

TEST_F(ResultsTest, OriginalImageItemCloneIsIndependent) {
  const CImageData image = SmallImage();
  // Raw pointers, not Hold, because the test must choose the moment at which each reference goes.
  COriginalImageResultItem* item = veltrane::internal::NewOriginalImageItem(image);
  CCapturedResultItem* clone = item->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, item);
  EXPECT_EQ(Delta("COriginalImageResultItem"), 2);
  item->Release();  // the clone has a reference of its own
  EXPECT_EQ(Delta("COriginalImageResultItem"), 1);
  ASSERT_EQ(clone->GetType(), CRIT_ORIGINAL_IMAGE);
  const CImageData* copy = static_cast<COriginalImageResultItem*>(clone)->GetImageData();
  ASSERT_NE(copy, nullptr);
  // The first item is already deleted here, so this would read freed memory if the clone borrowed
  // its pixels.
  EXPECT_EQ(std::memcmp(copy->GetBytes(), image.GetBytes(), image.GetBytesLength()), 0);
  clone->Release();
  EXPECT_EQ(Delta("COriginalImageResultItem"), 0);
}

// Follows one count through its life: 1 when made, 3 after two Retain calls, 1 after two Release
// calls, and deletion on the last Release.
TEST_F(ResultsTest, RetainAndReleaseBalance) {
  COriginalImageResultItem* item = veltrane::internal::NewOriginalImageItem(SmallImage());
  // Single inheritance: the item and its bases share one address.
  EXPECT_EQ(static_cast<void*>(static_cast<CCapturedResultItem*>(item)), static_cast<void*>(item));
  // Retain returns the object itself, so a caller can take a reference and pass the pointer on in
  // one expression.
  EXPECT_EQ(item->Retain(), item);
  EXPECT_EQ(item->Retain(), item);
  item->Release();
  item->Release();
  EXPECT_EQ(Delta("COriginalImageResultItem"), 1);
  item->Release();  // the last reference
  EXPECT_EQ(Delta("COriginalImageResultItem"), 0);
}

TEST_F(ResultsTest, ReleaseOnAnotherThreadDeletes) {
  const CImageData image = SmallImage();
  std::vector<COriginalImageResultItem*> items;
  for (int i = 0; i < 64; ++i) items.push_back(veltrane::internal::NewOriginalImageItem(image));
  // Making an item gives one reference and this adds the second, one for each of the two threads
  // below.
  for (auto* item : items) item->Retain();  // two references each
  // Both threads walk the same 64 items, so for each item either thread may be the one to drop the
  // last reference. A count that was not atomic could lose a Release and leave an item alive, or
  // delete it twice.
  std::thread a([&] {
    for (auto* item : items) item->Release();
  });
  std::thread b([&] {
    for (auto* item : items) item->Release();
  });
  // Both threads must be done before the counter is read, or items still waiting for their second
  // Release would be counted.
  a.join();
  b.join();
  EXPECT_EQ(Delta("COriginalImageResultItem"), 0);
}

TEST_F(ResultsTest, BarcodeItemsCarryTheSymbol) {
  engine::Symbol s = MakeSymbol(BF_QR_CODE, "caf\xc3\xa9", 5);
  // The text is 5 bytes long, as its last letter takes two bytes in UTF-8, while these are 4. A
  // length of 4 below thus proves that GetBytes comes from the raw bytes and not from the text.
  s.bytes = {0x63, 0x61, 0x66, 0xe9};  // the raw bytes differ from the UTF-8 text
  s.angle = 271;
  s.moduleSize = 7;
  s.confidence = 88;
  s.mirrored = true;
  CBarcodeResultItem* item = engine::NewBarcodeItem(s, nullptr, "roi-a", "task-b");
  EXPECT_EQ(Delta("CBarcodeResultItem"), 1);
  // The item's location is a counted object too, so one barcode item also adds one live
  // CQuadrilateral.
  EXPECT_EQ(Delta("CQuadrilateral"), 1);
  EXPECT_EQ(item->GetType(), CRIT_BARCODE);
  EXPECT_EQ(item->GetFormat(), BF_QR_CODE);
  EXPECT_STREQ(item->GetFormatString(), "QR_CODE");
  EXPECT_STREQ(item->GetText(), "caf\xc3\xa9");
  ASSERT_EQ(item->GetBytesLength(), 4);
  EXPECT_EQ(std::memcmp(item->GetBytes(), s.bytes.data(), 4), 0);
  EXPECT_EQ(item->GetAngle(), 271);
  EXPECT_EQ(item->GetModuleSize(), 7);
  EXPECT_EQ(item->GetConfidence(), 88);
  EXPECT_TRUE(item->IsMirrored());
  EXPECT_FALSE(item->IsDPM());
  // A QR record, left at its defaults: the symbol holds no facts for it.
  const auto* details = dynamic_cast<const veltrane::vtsl::CQRCodeDetails*>(item->GetDetails());
  // The dynamic_cast gives null for details of another kind, so this checks the record's type as
  // well as its presence.
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->version, -1);
  EXPECT_EQ(details->rows, -1);
  EXPECT_EQ(item->GetECISegmentsCount(), 0);
  // With a count of 0 even index 0 is out of range; a bad index gives null, not an error.
  for (int i : {-1, 0, 1}) EXPECT_EQ(item->GetECISegment(i), nullptr);
  EXPECT_STREQ(item->GetTargetROIDefName(), "roi-a");
  EXPECT_STREQ(item->GetTaskName(), "task-b");
  EXPECT_EQ(item->GetReferenceItem(), nullptr);

  const CQuadrilateral q = item->GetLocation();
  // These follow from x 5 in MakeSymbol: 5 and 5 + 40 across, 10 and 50 down.
  const int expected[4][2] = {{5, 10}, {45, 10}, {45, 50}, {5, 50}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q.points[i].coordinate[0], expected[i][0]);
    EXPECT_EQ(q.points[i].coordinate[1], expected[i][1]);
  }
  CQuadrilateral moved = q;
  moved.points[2].coordinate[0] = 99;
  // Moves corner 2 from x 45 to 99. The clone made below must show 99 too, so it has to copy the
  // item's present state and not the symbol it was first built from.
  EXPECT_EQ(item->SetLocation(moved), EC_OK);
  EXPECT_EQ(item->GetLocation().points[2].coordinate[0], 99);

  // A clone has every field, its own reference and its own copies.
  CCapturedResultItem* clone = item->Clone();
  // The original goes before the clone is read, so a text, byte or location pointer shared between
  // the two would show up here.
  item->Release();
  EXPECT_EQ(Delta("CBarcodeResultItem"), 1);
  ASSERT_EQ(clone->GetType(), CRIT_BARCODE);
  auto* b = static_cast<CBarcodeResultItem*>(clone);
  EXPECT_STREQ(b->GetText(), "caf\xc3\xa9");
  EXPECT_EQ(b->GetBytesLength(), 4);
  EXPECT_EQ(b->GetLocation().points[2].coordinate[0], 99);
  EXPECT_TRUE(b->IsMirrored());
  clone->Release();
  EXPECT_EQ(Delta("CBarcodeResultItem"), 0);

  // No bytes: a null pointer and a length of 0.
  engine::Symbol empty = MakeSymbol(BF_CODE_128, "", 0);
  empty.bytes.clear();
  auto noBytes = Hold(engine::NewBarcodeItem(empty, nullptr, "", ""));
  // Empty bytes read as null while an empty text reads as "", so callers must check the length
  // before using the byte pointer.
  EXPECT_EQ(noBytes->GetBytes(), nullptr);
  EXPECT_EQ(noBytes->GetBytesLength(), 0);
  EXPECT_STREQ(noBytes->GetText(), "");
}

TEST_F(ResultsTest, ReferenceItemIsHandedOverWithAReference) {
  COriginalImageResultItem* original = veltrane::internal::NewOriginalImageItem(SmallImage());
  CBarcodeResultItem* item = engine::NewBarcodeItem(MakeSymbol(BF_AZTEC, "a", 0), original, "", "");
  // Drops the reference from making the image item. The count stays above zero because the barcode
  // item took one of its own when it was built.
  original->Release();  // the barcode item keeps it alive
  EXPECT_EQ(Delta("COriginalImageResultItem"), 1);

  // Unlike GetItem on a result, which lends, this getter adds a reference that the caller must
  // Release. That is why the image below survives both barcode items.
  const CCapturedResultItem* ref = item->GetReferenceItem();
  ASSERT_EQ(ref, original);
  EXPECT_EQ(ref->GetType(), CRIT_ORIGINAL_IMAGE);
  // The caller's reference outlives the barcode item.
  CCapturedResultItem* clone = item->Clone();
  item->Release();
  clone->Release();
  EXPECT_EQ(Delta("CBarcodeResultItem"), 0);
  EXPECT_EQ(Delta("COriginalImageResultItem"), 1);
  EXPECT_NE(static_cast<const COriginalImageResultItem*>(ref)->GetImageData(), nullptr);
  // Gives back the reference taken by GetReferenceItem. It is the last one, so the image item goes
  // with it.
  const_cast<CCapturedResultItem*>(ref)->Release();
  EXPECT_EQ(Delta("COriginalImageResultItem"), 0);
}

TEST_F(ResultsTest, DecodedBarcodesResultLendsItsItems) {
  const CFileImageTag tag("shot.png", 0, 1);
  engine::ResultContext context;
  context.hashId = "0123abcd";
  context.tag = &tag;
  context.targetROIDefName = "roi";
  context.taskName = "task";
  const std::vector<engine::Symbol> symbols = {MakeSymbol(BF_QR_CODE, "one", 0),
                                               MakeSymbol(BF_EAN_13, "two", 100),
                                               MakeSymbol(BF_AZTEC, "three", 200)};
  CDecodedBarcodesResult* result = engine::NewDecodedBarcodesResult(symbols, context);
  EXPECT_EQ(Delta("CDecodedBarcodesResult"), 1);
  EXPECT_EQ(Delta("CBarcodeResultItem"), 3);
  EXPECT_EQ(result->GetErrorCode(), EC_OK);
  EXPECT_STREQ(result->GetErrorString(), "Successful.");
  EXPECT_STREQ(result->GetOriginalImageHashId(), "0123abcd");
  ASSERT_NE(result->GetOriginalImageTag(), nullptr);
  // The context only points at a tag on the stack, so the result keeps its own copy.
  EXPECT_NE(result->GetOriginalImageTag(), &tag);
  EXPECT_EQ(result->GetOriginalImageTag()->GetType(), ITT_FILE_IMAGE);
  // Filled with 7 so that an entry the call fails to write cannot pass for a 0 or 1 of the
  // identity matrix.
  double m[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  result->GetRotationTransformMatrix(m);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], identity[i]) << i;
  result->GetRotationTransformMatrix(nullptr);  // no crash

  ASSERT_EQ(result->GetItemsCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(result->GetItem(i)->GetText(), symbols[i].text);
  // -1 and 3 lie just outside the list of three. The huge values would overflow a 32-bit byte
  // offset: 1 << 30 times an 8-byte pointer is 2 to the 33rd.
  for (int i : {-1, 3, 1 << 30, -(1 << 30)}) EXPECT_EQ(result->GetItem(i), nullptr) << i;
  EXPECT_STREQ(result->GetItem(0)->GetTaskName(), "task");

  // Items outlive the result when retained.
  const CBarcodeResultItem* kept = result->GetItem(1);
  EXPECT_EQ(kept->GetReferenceItem(), nullptr);  // no reference item in this context
  // GetItem only lends, so the test takes a reference before the result goes. Item 1 then has two,
  // and the result's Release leaves one.
  const_cast<CBarcodeResultItem*>(kept)->Retain();
  result->Release();
  EXPECT_EQ(Delta("CDecodedBarcodesResult"), 0);
  EXPECT_EQ(Delta("CBarcodeResultItem"), 1);
  EXPECT_STREQ(kept->GetText(), "two");
  const_cast<CBarcodeResultItem*>(kept)->Release();
}

TEST_F(ResultsTest, DecodedBarcodesResultAddAndRemove) {
  engine::ResultContext context;
  context.errorCode = EC_IMAGE_READ_FAILED;
  context.errorText = "Custom text.";
  auto result = Hold(engine::NewDecodedBarcodesResult({MakeSymbol(BF_QR_CODE, "a", 0)}, context));
  EXPECT_EQ(result->GetErrorCode(), EC_IMAGE_READ_FAILED);
  EXPECT_STREQ(result->GetErrorString(), "Custom text.");
  EXPECT_EQ(result->GetOriginalImageTag(), nullptr);
  const CBarcodeResultItem* first = result->GetItem(0);

  CBarcodeResultItem* other = engine::NewBarcodeItem(MakeSymbol(BF_PDF417, "b", 50), nullptr, "", "");
  EXPECT_FALSE(result->HasItem(other));
  EXPECT_FALSE(result->HasItem(nullptr));
  EXPECT_EQ(result->AddItem(other), EC_OK);
  EXPECT_TRUE(result->HasItem(other));
  // A refused duplicate must take no reference and add no entry; the count of 2 and the live count
  // after the next Release confirm both.
  EXPECT_EQ(result->AddItem(other), EC_PARAMETER_VALUE_INVALID);  // held already
  EXPECT_EQ(result->AddItem(nullptr), EC_NULL_POINTER);
  ASSERT_EQ(result->GetItemsCount(), 2);
  EXPECT_EQ(result->GetItem(1), other);
  other->Release();  // the result keeps it
  EXPECT_EQ(Delta("CBarcodeResultItem"), 2);

  EXPECT_EQ(result->RemoveItem(first), EC_OK);
  // From here first points at a deleted item. The second removal may use it only as an address to
  // compare with the list, never to read from.
  EXPECT_EQ(Delta("CBarcodeResultItem"), 1);  // it had only the result's reference
  EXPECT_EQ(result->RemoveItem(first), EC_PARAMETER_VALUE_INVALID);
  EXPECT_EQ(result->RemoveItem(nullptr), EC_NULL_POINTER);
  ASSERT_EQ(result->GetItemsCount(), 1);
  EXPECT_STREQ(result->GetItem(0)->GetText(), "b");
}

TEST_F(ResultsTest, EmptyErrorTextsTakeTheCoreLibraryTexts) {
  const std::pair<int, const char*> codes[] = {{EC_OK, "Successful."},
                                               {EC_NULL_POINTER, "A required pointer is null."},
                                               {12345, "Unknown error code."}};
  for (const auto& c : codes) {
    engine::ResultContext context;
    // Only the code is set and the error text stays empty, which makes the result look its text up
    // from the code. A code without an entry, such as 12345, still gets a readable text.
    context.errorCode = c.first;
    auto result = Hold(engine::NewDecodedBarcodesResult({}, context));
    EXPECT_EQ(result->GetErrorCode(), c.first);
    EXPECT_STREQ(result->GetErrorString(), c.second);
    EXPECT_EQ(result->GetItemsCount(), 0);
    EXPECT_EQ(result->GetItem(0), nullptr);
  }
}
