// Barcode units and deformation-resisted barcodes of the stand-in: who frees
// a barcode's image and how often, what the list units keep of what they
// are given, and the units' clones and replacements.
#include <gtest/gtest.h>

#include <utility>

#include "../../sdk/src/barcode/elements.h"
#include "../../sdk/src/barcode/units.h"
#include "../../sdk/src/core/live_objects.h"
#include "veltrane/barcode_units.h"

namespace engine = veltrane::vtsl::engine;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CPoint;
using veltrane::basic_structures::CQuadrilateral;
using veltrane::intermediate_results::CIntermediateResultUnit;
using veltrane::testing_internal::LiveCount;
using namespace veltrane::vtsl::intermediate_results;

namespace {

// Follows images, barcodes and list elements through the barcode units and checks who owns them at
// each step. Images handed over with CountingFree raise this counter when they are freed, while
// the fixture's live counts catch objects that are never freed. Units come from the engine's
// factory functions and end with Release. Several tests release or delete the source first and
// read the result afterwards, which shows that the result does not depend on it. The counter is
// shared by all tests, so SetUp sets it back to zero.
int g_freed = 0;
// Really deletes the image besides counting, so the live count of CImageData falls along with it.
void CountingFree(const CImageData* image) {
  ++g_freed;
  delete image;
}

// The image takes a copy of the pixels, as the array is gone on return. Width times height may be
// at most 64; the largest used here is 5 by 5. One byte per pixel makes the stride equal to the
// width.
const CImageData* NewImage(int width = 4, int height = 2) {
  const unsigned char pixels[64] = {};
  return new CImageData(static_cast<unsigned long long>(width) * height, pixels, width, height, width,
                        IPF_GRAYSCALED);
}

// Corners run from the one nearest the origin along x first, then y: Square(1, 1, 3) has its
// points[2] at (4, 4).
CQuadrilateral Square(int x, int y, int size) {
  CQuadrilateral q;
  q.points[0] = CPoint(x, y);
  q.points[1] = CPoint(x + size, y);
  q.points[2] = CPoint(x + size, y + size);
  q.points[3] = CPoint(x, y + size);
  return q;
}

// The cast is unchecked, so U must be the class that belongs to the type. The caller holds the
// unit and has to release it.
template <class U>
U* NewUnit(IntermediateResultUnitType type) {
  return static_cast<U*>(engine::NewBarcodeUnit(type));
}

class BarcodeUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_freed = 0;
    for (int i = 0; i < kCounted; ++i) start_[i] = LiveCount(kNames[i]);
  }
  // Objects local to the test body are already destroyed here; units and elements must have been
  // released by the test itself.
  void TearDown() override {
    for (int i = 0; i < kCounted; ++i) EXPECT_EQ(LiveCount(kNames[i]), start_[i]) << kNames[i];
  }

 private:
  static constexpr int kCounted = 5;
  // Entry i belongs to start_[i], and the number of names must agree with kCounted.
  static constexpr const char* kNames[kCounted] = {"CImageData", "CIntermediateResultUnit", "CRegionObjectElement",
                                                   "CCandidateBarcodeZone", "CDeformationResistedBarcode"};
  long start_[kCounted] = {};
};

// Three images pass through three barcodes, and the counter rises once for each of them.
TEST_F(BarcodeUnitsTest, ABarcodeFreesItsImageOnceWhateverBecomesOfIt) {
  {
    CDeformationResistedBarcode barcode(NewImage(), CountingFree, Square(0, 0, 4), BF_QR_CODE);
    barcode.SetImageData(barcode.GetImageData(), CountingFree);  // the image it holds: kept
    EXPECT_EQ(g_freed, 0);
    // Replacing the first image by a different one frees the first at once.
    barcode.SetImageData(NewImage(), CountingFree);
    EXPECT_EQ(g_freed, 1);
    CDeformationResistedBarcode moved(std::move(barcode));
    // The second image and the duty to free it have moved on, so this barcode's destructor has
    // nothing left to free.
    EXPECT_EQ(barcode.GetImageData(), nullptr);
    CDeformationResistedBarcode assigned;
    assigned.SetImageData(NewImage(), CountingFree);
    // The third image is freed here, and the second now belongs to its third holder, which frees
    // it at the end of the block.
    assigned = std::move(moved);  // frees what it held, takes the other's
    EXPECT_EQ(g_freed, 2);
    EXPECT_EQ(assigned.GetFormat(), BF_QR_CODE);
  }
  EXPECT_EQ(g_freed, 3);
  // An image without a free function is only pointed at.
  const CImageData* lent = NewImage();
  { CDeformationResistedBarcode barcode(lent, nullptr, Square(0, 0, 4), BF_QR_CODE); }
  // Reading the width needs a live image, so the barcode's destructor must have left it alone. The
  // plain delete that follows does not pass through the counter.
  EXPECT_EQ(lent->GetWidth(), 4);
  delete lent;
  EXPECT_EQ(g_freed, 3);
}

TEST_F(BarcodeUnitsTest, TheUnitKeepsItsOwnBarcodeAndHandsOutCopies) {
  auto* unit = NewUnit<CDeformationResistedBarcodeImageUnit>(IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE);
  {
    CDeformationResistedBarcode given(NewImage(6, 3), CountingFree, Square(10, 20, 5), BF_AZTEC);
    // A row-major 3 by 3 matrix that moves x by 100: the corner at x = 10 is stored at 110.
    const double shift[9] = {1, 0, 100, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(unit->SetDeformationResistedBarcode(given, shift), EC_OK);
    // The given barcode still owns its image after the call and frees it only when the block ends.
    EXPECT_EQ(g_freed, 0);
  }
  EXPECT_EQ(g_freed, 1);  // the given barcode's image: the unit has its own copy
  CDeformationResistedBarcode first = unit->GetDeformationResistedBarcode();
  CDeformationResistedBarcode second = unit->GetDeformationResistedBarcode();
  ASSERT_NE(first.GetImageData(), nullptr);
  // Each call makes a new image, so changing or destroying one copy cannot affect the other.
  EXPECT_NE(first.GetImageData(), second.GetImageData());
  EXPECT_EQ(first.GetImageData()->GetWidth(), 6);
  EXPECT_EQ(first.GetLocation().points[0].coordinate[0], 110);
  EXPECT_EQ(first.GetFormat(), BF_AZTEC);
  CIntermediateResultUnit* clone = unit->Clone();
  // Released before the clone is read, to show that the clone has content of its own.
  unit->Release();
  EXPECT_EQ(static_cast<CDeformationResistedBarcodeImageUnit*>(clone)->GetDeformationResistedBarcode().GetFormat(),
            BF_AZTEC);
  clone->Release();
}

TEST_F(BarcodeUnitsTest, ListsMoveWhatTheyAreGivenIntoTheUnitsImage) {
  auto* zones = NewUnit<CCandidateBarcodeZonesUnit>(IRUT_CANDIDATE_BARCODE_ZONES);
  auto* localized = NewUnit<CLocalizedBarcodesUnit>(IRUT_LOCALIZED_BARCODES);
  const double half[9] = {0.5, 0, 0, 0, 0.5, 0, 0, 0, 1};  // the unit's image is half the original's size
  // This matrix leads from the unit's image to the original, so a point that comes from the
  // original goes through its inverse and is doubled.
  zones->SetTransformMatrix(TMT_LOCAL_TO_ORIGINAL_IMAGE, half);
  localized->SetTransformMatrix(TMT_LOCAL_TO_ORIGINAL_IMAGE, half);
  const double shift[9] = {1, 0, 10, 0, 1, 0, 0, 0, 1};

  // The shift takes the zone to the original image first, and the inverse of the unit's matrix
  // then takes it into the unit's image.
  EXPECT_EQ(zones->AddCandidateBarcodeZone(CCandidateBarcodeZone(Square(0, 0, 4), BF_QR_CODE), shift), EC_OK);
  CCandidateBarcodeZone zone;
  EXPECT_EQ(zones->GetCandidateBarcodeZone(0, &zone), EC_OK);
  EXPECT_EQ(zone.GetLocation().points[1].coordinate[0], 28);  // (4 + 10) * 2
  EXPECT_EQ(zone.GetPossibleFormats(), BF_QR_CODE);

  engine::Symbol symbol;
  symbol.format = BF_CODE_128;
  symbol.corners[1] = {8, 0};
  CLocalizedBarcodeElement* element = engine::NewLocalizedBarcodeElement(symbol, nullptr, nullptr);
  // With no matrix given, only the unit's own one counts: 8 * 2 = 16.
  EXPECT_EQ(localized->AddLocalizedBarcode(element, nullptr), EC_OK);
  EXPECT_EQ(localized->GetLocalizedBarcode(0)->GetLocation().points[1].coordinate[0], 16);
  EXPECT_NE(localized->GetLocalizedBarcode(0), element);  // a clone
  // The caller's element keeps its old location, since only the clone was transformed.
  EXPECT_EQ(element->GetLocation().points[1].coordinate[0], 8);
  element->Release();

  // The calls run while the array is being filled, and the loop below only compares their stored
  // codes. Each list holds one entry at that point, so 1 is the first invalid index. The removal
  // has to stay last, because the cases before it use element 0.
  struct Case {
    int code;
    int expected;
  } cases[] = {
      {zones->GetCandidateBarcodeZone(1, &zone), EC_INDEX_INVALID},
      {zones->GetCandidateBarcodeZone(0, nullptr), EC_NULL_POINTER},
      {zones->SetCandidateBarcodeZone(-1, zone), EC_INDEX_INVALID},
      {zones->RemoveCandidateBarcodeZone(1), EC_INDEX_INVALID},
      {localized->AddLocalizedBarcode(nullptr), EC_NULL_POINTER},
      {localized->SetLocalizedBarcode(0, nullptr), EC_NULL_POINTER},
      {localized->SetLocalizedBarcode(1, localized->GetLocalizedBarcode(0)), EC_INDEX_INVALID},
      {localized->SetLocalizedBarcode(0, localized->GetLocalizedBarcode(0)), EC_OK},  // its own element
      {localized->RemoveLocalizedBarcode(0), EC_OK},
  };  // evaluated in this order
  for (const Case& c : cases) EXPECT_EQ(c.code, c.expected);
  EXPECT_EQ(localized->GetCount(), 0);
  // An index out of range gives null here, where the zone list reports an error code.
  EXPECT_EQ(localized->GetLocalizedBarcode(0), nullptr);
  zones->Release();
  localized->Release();
}

TEST_F(BarcodeUnitsTest, DecodedBarcodesAreSetInPlaceOfTheOneAtTheSameLocation) {
  auto* unit = NewUnit<CDecodedBarcodesUnit>(IRUT_DECODED_BARCODES);
  engine::Symbol a, b;
  a.text = "first";
  b.text = "second";
  // One differing corner is enough to make this a different location; the other corners are left
  // as they are in a.
  b.corners[0] = {50, 50};
  CDecodedBarcodeElement* elements[] = {engine::NewDecodedBarcodeElement(a, nullptr, nullptr),
                                        engine::NewDecodedBarcodeElement(b, nullptr, nullptr)};
  for (CDecodedBarcodeElement* e : elements) EXPECT_EQ(unit->SetDecodedBarcode(e), EC_OK);
  elements[0]->SetText("again");
  // Its location equals that of entry 0, so it takes that place: the count stays at 2 and "second"
  // stays at index 1.
  EXPECT_EQ(unit->SetDecodedBarcode(elements[0]), EC_OK);
  ASSERT_EQ(unit->GetCount(), 2);
  EXPECT_STREQ(unit->GetDecodedBarcode(0)->GetText(), "again");
  EXPECT_STREQ((*unit)[1]->GetText(), "second");
  EXPECT_EQ(unit->SetDecodedBarcode(nullptr), EC_NULL_POINTER);
  // The test gives up its references while the unit still has entries, so clearing the unit
  // afterwards works on what the unit itself holds.
  for (CDecodedBarcodeElement* e : elements) e->Release();
  unit->RemoveAllDecodedBarcodes();
  EXPECT_EQ(unit->GetCount(), 0);
  unit->Release();
}

TEST_F(BarcodeUnitsTest, ReplaceTakesTheContentOfAUnitOfTheSameType) {
  const IntermediateResultUnitType types[] = {IRUT_CANDIDATE_BARCODE_ZONES, IRUT_LOCALIZED_BARCODES,
                                              IRUT_SCALED_BARCODE_IMAGE, IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE,
                                              IRUT_COMPLEMENTED_BARCODE_IMAGE, IRUT_DECODED_BARCODES};
  for (IntermediateResultUnitType type : types) {
    CIntermediateResultUnit* unit = engine::NewBarcodeUnit(type);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetType(), type);
    // Picks a type that differs from the unit's in every round: decoded barcodes, or localized
    // barcodes when the unit is the decoded one.
    CIntermediateResultUnit* other = engine::NewBarcodeUnit(type == IRUT_DECODED_BARCODES ? IRUT_LOCALIZED_BARCODES
                                                                                         : IRUT_DECODED_BARCODES);
    EXPECT_EQ(unit->Replace(other), EC_RESULT_TYPE_MISMATCH_IRREPLACEABLE);
    EXPECT_EQ(unit->Replace(nullptr), EC_NULL_POINTER);
    other->Release();
    unit->Release();
  }
  // The factory answers a type that is not a barcode unit with null, so such a result must not be
  // used unchecked.
  EXPECT_EQ(engine::NewBarcodeUnit(IRUT_GRAYSCALE_IMAGE), nullptr);

  const CImageData* image = NewImage(5, 5);
  CComplementedBarcodeImageUnit* source = engine::NewComplementedBarcodeImageUnit(image, Square(1, 1, 3));
  // The source unit has its own copy by now, so the test's image can go before the replacement.
  delete image;
  auto* target = NewUnit<CComplementedBarcodeImageUnit>(IRUT_COMPLEMENTED_BARCODE_IMAGE);
  EXPECT_EQ(target->GetImageData(), nullptr);
  EXPECT_EQ(target->Replace(source), EC_OK);
  // The target is read only after the source is released, so the image and location found in it
  // must be its own.
  source->Release();
  ASSERT_NE(target->GetImageData(), nullptr);
  EXPECT_EQ(target->GetImageData()->GetWidth(), 5);
  EXPECT_EQ(target->GetLocation().points[2].coordinate[0], 4);
  target->Release();
}

}  // namespace
