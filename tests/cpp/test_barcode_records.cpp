// The barcode library's records: the settings layout that the router and
// the bindings address by offset and int index, and the details classes'
// deep copies and destruction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "../../sdk/src/core/live_objects.h"
#include "veltrane/barcode_records.h"

using veltrane::testing_internal::LiveCount;
using veltrane::vtsl::CAztecDetails;
using veltrane::vtsl::CBarcodeDetails;
using veltrane::vtsl::CDataMatrixDetails;
using veltrane::vtsl::CECISegment;
using veltrane::vtsl::COneDCodeDetails;
using veltrane::vtsl::CPDF417Details;
using veltrane::vtsl::CQRCodeDetails;

namespace {

// Fills the barcode records with marked values and checks where they end up: in the raw bytes of
// the settings, and in copies, assigned objects and destroyed objects of the details classes. The
// fixture notes a live count for each name in this list before a test body and compares it again
// afterwards, so a leaked record fails the test that made it. Bytes and Codewords supply the
// arrays that the records then own and free. The settings test does without the fixture, as it
// makes none of the counted classes.
const char* const kCounted[] = {"CBarcodeDetails",    "COneDCodeDetails", "CQRCodeDetails", "CPDF417Details",
                                "CDataMatrixDetails", "CAztecDetails",    "CECISegment"};

// Checks that every counter is back where it was when the test began.
class BarcodeRecords : public ::testing::Test {
 protected:
  // The start is a noted count, not an assumed zero, so records alive elsewhere do not disturb a
  // test.
  void SetUp() override {
    for (int i = 0; i < kCount; ++i) start_[i] = LiveCount(kCounted[i]);
  }
  // Runs after the test body has returned, when its local records are already destroyed, so only
  // leftovers make a difference.
  void TearDown() override {
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(LiveCount(kCounted[i]), start_[i]) << kCounted[i];
  }
  // How many more objects of the class are alive now than at the start, not how many were ever
  // constructed. An unlisted name gives -1, which no expectation in these tests matches.
  long Made(const char* name) const {
    for (int i = 0; i < kCount; ++i)
      if (std::strcmp(kCounted[i], name) == 0) return LiveCount(name) - start_[i];
    return -1;
  }

 private:
  static constexpr int kCount = sizeof(kCounted) / sizeof(kCounted[0]);
  long start_[kCount] = {};
};

// A pointer field's value. The pointer fields of these records may lie below
// their natural alignment, so a test reads them by value, never binding a
// reference to them.
const void* Address(const void* pointer) { return pointer; }

// The array comes from new[] and goes into a record's field. From then on the record frees it, so
// no test deletes it; the matching length field has to be set by hand.
unsigned char* Bytes(std::initializer_list<unsigned char> values) {
  auto* array = new unsigned char[values.size()];
  std::copy(values.begin(), values.end(), array);
  return array;
}

// PDF417 codewords come from malloc where the byte arrays come from new[]: an array has to match
// the way its record frees it.
unsigned int* Codewords(std::initializer_list<unsigned int> values) {
  auto* array = static_cast<unsigned int*>(std::malloc(values.size() * sizeof(unsigned int)));
  std::copy(values.begin(), values.end(), array);
  return array;
}

TEST(BarcodeSettingsLayout, ModeArraysLieAtTheirIntIndexes) {
  SimplifiedTessilonSettings s;
  std::memset(&s, 0, sizeof s);
  s.barcodeFormatIds = BF_ALL;
  s.expectedBarcodesCount = 7;
  // Each array has its own hundred and each slot adds its index, so a wrong value shows which slot
  // it came from. The casts need not give real modes, since only their places are checked.
  for (int i = 0; i < 8; ++i) {
    s.grayscaleTransformationModes[i] = static_cast<GrayscaleTransformationMode>(100 + i);
    s.grayscaleEnhancementModes[i] = static_cast<GrayscaleEnhancementMode>(200 + i);
    s.localizationModes[i] = static_cast<LocalizationMode>(300 + i);
  }
  for (int i = 0; i < 10; ++i) s.deblurModes[i] = static_cast<DeblurMode>(400 + i);
  s.minResultConfidence = 11;
  s.scaleDownThreshold = 12;
  std::strcpy(s.barcodeTextRegExPattern, "P");
  std::strcpy(s.reserved, "R");

  // 928 bytes seen as 232 ints, so an int index is the byte offset divided by 4. The settings must
  // fit in this array, because the copy below takes their full size.
  int ints[928 / 4];
  std::memcpy(ints, &s, sizeof s);
  unsigned long long mask = 0;
  std::memcpy(&mask, &s, sizeof mask);
  // The format mask fills the first eight bytes, ints 0 and 1, which puts the barcode count at int
  // 2.
  EXPECT_EQ(mask, 0xFFFFFFFEFFFFFFFFULL);
  EXPECT_EQ(ints[2], 7);
  // The mode arrays lie back to back from int 3: 3 + 8 = 11, 11 + 8 = 19, 19 + 8 = 27, and the ten
  // deblur modes end at 27 + 10 = 37, where the confidence lies.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ints[3 + i], 100 + i);
    EXPECT_EQ(ints[11 + i], 200 + i);
    EXPECT_EQ(ints[19 + i], 300 + i);
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ints[27 + i], 400 + i);
  EXPECT_EQ(ints[37], 11);  // minResultConfidence, byte 148
  EXPECT_EQ(ints[104], 12);  // scaleDownThreshold, byte 416
  const auto* raw = reinterpret_cast<const char*>(&s);
  // Texts are found by byte offset. The reserved text begins right behind the threshold, at 416 +
  // 4 = 420.
  EXPECT_STREQ(raw + 156, "P");
  EXPECT_STREQ(raw + 420, "R");
}

TEST_F(BarcodeRecords, ECISegmentCopiesItsTwentyBytes) {
  // An array on the stack, so a segment that tried to free its charset would break this test.
  char charset[] = "UTF-8";
  CECISegment segment;
  EXPECT_EQ(segment.eciValue, 0);
  EXPECT_EQ(Address(segment.charsetEncoding), nullptr);
  segment.eciValue = 26;
  segment.charsetEncoding = charset;
  segment.startIndex = 3;
  segment.length = 9;
  {
    CECISegment copy(segment);
    EXPECT_EQ(Made("CECISegment"), 2);
    // Comparing whole objects includes the pointer itself: the copy shares the charset text
    // instead of duplicating it.
    EXPECT_EQ(std::memcmp(&copy, &segment, sizeof segment), 0);
  }
  EXPECT_EQ(Made("CECISegment"), 1);
  // The segment does not own its text: it is still there.
  EXPECT_STREQ(segment.charsetEncoding, "UTF-8");
}

TEST_F(BarcodeRecords, OneDCopiesAreDeepAndAssignmentFreesTheOldArrays) {
  COneDCodeDetails a;
  a.startCharsBytes = Bytes({1, 2, 3});
  a.startCharsBytesLength = 3;
  a.checkDigitBytes = Bytes({9});
  a.checkDigitBytesLength = 1;
  a.stopCharsBytesLength = 4;  // no array: copies as null with 0
  a.middlePatternRange[1] = 2.5f;
  std::strcpy(a.reserved, "abc");

  COneDCodeDetails b(a);
  ASSERT_NE(Address(b.startCharsBytes), Address(a.startCharsBytes));
  EXPECT_EQ(std::memcmp(b.startCharsBytes, a.startCharsBytes, 3), 0);
  EXPECT_EQ(b.startCharsBytesLength, 3);
  EXPECT_EQ(Address(b.stopCharsBytes), nullptr);
  EXPECT_EQ(b.stopCharsBytesLength, 0);
  EXPECT_EQ(b.checkDigitBytes[0], 9);
  EXPECT_EQ(b.middlePatternRange[1], 2.5f);
  EXPECT_STREQ(b.reserved, "abc");

  // The target starts with an array that the source lacks, so the assignment has to free and clear
  // a field as well as fill others.
  COneDCodeDetails c;
  c.stopCharsBytes = Bytes({7, 7});
  c.stopCharsBytesLength = 2;
  c = a;  // c's own array is freed (the sanitizer build checks the allocator)
  EXPECT_EQ(Address(c.stopCharsBytes), nullptr);
  EXPECT_EQ(c.startCharsBytes[2], 3);
  const COneDCodeDetails& same = c;
  // An assignment that freed its old arrays before copying would read freed memory here.
  c = same;  // self-assignment keeps the arrays
  EXPECT_EQ(c.startCharsBytes[0], 1);
  EXPECT_EQ(Made("COneDCodeDetails"), 3);
  // A derived record also constructs its base part, so the same three objects count under both
  // names.
  EXPECT_EQ(Made("CBarcodeDetails"), 3);
}

TEST_F(BarcodeRecords, QRAndPDF417CopyWithTheirAllocators) {
  CQRCodeDetails qr(21, 21, QRECL_ERROR_CORRECTION_M, 1, 2, 3, 4, 5, 300);
  // The parity is kept as one byte: 300 becomes 44. The mask pattern is not among the arguments
  // and stays at its default of -1.
  EXPECT_EQ(qr.parityData, 300 % 256);
  EXPECT_EQ(qr.dataMaskPattern, -1);
  qr.codewords = Bytes({4, 5});
  qr.codewordsCount = 2;
  CQRCodeDetails qrCopy;
  // The target's array is shorter than the source's, so it cannot be reused for the two codewords.
  qrCopy.codewords = Bytes({1});
  qrCopy.codewordsCount = 1;
  qrCopy = qr;
  ASSERT_NE(Address(qrCopy.codewords), Address(qr.codewords));
  EXPECT_EQ(qrCopy.codewords[1], 5);
  EXPECT_EQ(qrCopy.errorCorrectionLevel, QRECL_ERROR_CORRECTION_M);
  EXPECT_EQ(qrCopy.rows, 21);

  CPDF417Details pdf(10, 3);
  EXPECT_EQ(pdf.hasRightRowIndicator, -1);
  // The second codeword has its top bit set, which shows that all 32 bits survive the copy.
  pdf.codewords = Codewords({900, 0x80000000u});
  pdf.codewordsCount = 2;
  CPDF417Details pdfCopy(pdf);
  ASSERT_NE(Address(pdfCopy.codewords), Address(pdf.codewords));
  EXPECT_EQ(pdfCopy.codewords[1], 0x80000000u);
  // The pointer stays set, so it is the count alone that makes the copy below come out empty.
  pdfCopy.codewordsCount = -1;  // a negative count copies as nothing
  CPDF417Details empty;
  empty.codewords = Codewords({1});
  empty.codewordsCount = 1;
  empty = pdfCopy;
  EXPECT_EQ(Address(empty.codewords), nullptr);
  EXPECT_EQ(empty.codewordsCount, 0);
}

// Every object is owned through a base pointer, so its derived part is only destroyed if the base
// destructor is virtual.
TEST_F(BarcodeRecords, DestructionThroughTheBaseIsComplete) {
  std::unique_ptr<CBarcodeDetails> details[] = {
      std::make_unique<CBarcodeDetails>(),     std::make_unique<COneDCodeDetails>(),
      std::make_unique<CQRCodeDetails>(),      std::make_unique<CPDF417Details>(1, 2, 3, 4, 5),
      std::make_unique<CDataMatrixDetails>(),  std::make_unique<CAztecDetails>(5, 6),
  };
  auto* qr = dynamic_cast<CQRCodeDetails*>(details[2].get());
  ASSERT_NE(qr, nullptr);
  // Gives the derived destructor an array to free; without it a skipped destructor would leak no
  // memory.
  qr->codewords = Bytes({1, 2, 3});
  qr->codewordsCount = 3;
  EXPECT_EQ(dynamic_cast<CQRCodeDetails*>(details[3].get()), nullptr);
  // The base part lies at the very start of the derived object, so both pointers hold the same
  // address.
  EXPECT_EQ(static_cast<void*>(details[5].get()), static_cast<void*>(dynamic_cast<CAztecDetails*>(details[5].get())));
  EXPECT_EQ(Made("CBarcodeDetails"), 6);
  EXPECT_EQ(Made("CAztecDetails"), 1);
  // Destroyed here rather than at the end of the scope, so that the count below can already be
  // zero.
  for (auto& d : details) d.reset();
  EXPECT_EQ(Made("CBarcodeDetails"), 0);
}

TEST_F(BarcodeRecords, DataMatrixAndAztecCopyTheirFields) {
  CDataMatrixDetails dm(1, 2, 3, 4, 5);
  CDataMatrixDetails dmCopy(dm);
  EXPECT_EQ(dmCopy.dataRegionNumber, 5);
  CAztecDetails aztec;
  EXPECT_EQ(aztec.layerNumber, -1);
  // The temporary is gone when this statement ends, which leaves dm, dmCopy and aztec as the three
  // records counted below.
  aztec = CAztecDetails(7, 8, 9);
  EXPECT_EQ(aztec.rows, 7);
  EXPECT_EQ(aztec.layerNumber, 9);
  EXPECT_EQ(Made("CBarcodeDetails"), 3);
}

}  // namespace
