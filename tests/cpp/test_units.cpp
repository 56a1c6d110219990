// The unit classes on their own: what every unit carries, clones, Replace,
// the element lists and their matrices, text zones, contours, observation
// parameters and the router receiver's choice of operation by unit type.
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "../../sdk/src/core/live_objects.h"
#include "../../sdk/src/core/region_element.h"
#include "../../sdk/src/core/unit.h"
#include "../../sdk/src/router/units.h"
#include "veltrane/intermediate_result_receiver.h"
#include "veltrane/intermediate_results.h"

namespace {

namespace ir = veltrane::intermediate_results;
using veltrane::basic_structures::CContour;
using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CLineSegment;
using veltrane::basic_structures::CPoint;
using veltrane::basic_structures::CQuadrilateral;
using veltrane::basic_structures::CVector4;
using veltrane::internal::NewCoreUnit;
using veltrane::orv::internal::NewTextLineOrDocumentUnit;
using veltrane::testing_internal::LiveCount;

struct Releaser {
  void operator()(ir::CIntermediateResultUnit* u) const { u->Release(); }
};
using Unit = std::unique_ptr<ir::CIntermediateResultUnit, Releaser>;

template <class T>
T* As(const Unit& u) {
  return static_cast<T*>(u.get());
}

Unit Make(IntermediateResultUnitType type) {
  ir::CIntermediateResultUnit* u = NewCoreUnit(type);
  if (u == nullptr) u = NewTextLineOrDocumentUnit(type);
  return Unit(u);
}

CQuadrilateral Square(int x, int y, int side) {
  CQuadrilateral q;
  q.points[0] = CPoint(x, y);
  q.points[1] = CPoint(x + side, y);
  q.points[2] = CPoint(x + side, y + side);
  q.points[3] = CPoint(x, y + side);
  return q;
}

std::vector<std::pair<int, int>> PointsOf(const CQuadrilateral& q) {
  std::vector<std::pair<int, int>> v;
  for (const CPoint& p : q.points) v.emplace_back(p.coordinate[0], p.coordinate[1]);
  return v;
}

const double kShift[9] = {1, 0, 10, 0, 1, 20, 0, 0, 1};  // x + 10, y + 20
const double kHalf[9] = {0.5, 0, 0, 0, 0.5, 0, 0, 0, 1};

// Every unit, element, zone and contour a test makes is gone at its end.
class UnitsTest : public ::testing::Test {
 protected:
  static constexpr const char* kCounted[] = {"CIntermediateResultUnit", "CRegionObjectElement", "CTextZone",
                                             "CContour", "CImageData", "CImageTag"};
  void SetUp() override {
    for (const char* name : kCounted) start_.push_back(LiveCount(name));
  }
  void TearDown() override {
    for (std::size_t i = 0; i < start_.size(); ++i)
      EXPECT_EQ(LiveCount(kCounted[i]), start_[i]) << kCounted[i] << " instances left alive";
  }

 private:
  std::vector<long> start_;
};

// --- what every unit carries -----------------------------------------------------

TEST_F(UnitsTest, HashIdsTagAndUsageCountAreTheUnitsOwnCopies) {
  Unit u = Make(IRUT_BINARY_IMAGE);
  EXPECT_EQ(u->GetHashId(), nullptr);
  EXPECT_EQ(u->GetOriginalImageHashId(), nullptr);
  EXPECT_EQ(u->GetOriginalImageTag(), nullptr);
  EXPECT_EQ(u->GetUsageCount(), 0);
  std::string id = "abc";
  u->SetHashId(id.c_str());
  u->SetOriginalImageHashId("");
  id[0] = 'x';
  EXPECT_STREQ(u->GetHashId(), "abc");
  EXPECT_STREQ(u->GetOriginalImageHashId(), "");
  u->SetHashId(nullptr);
  EXPECT_EQ(u->GetHashId(), nullptr);
  {
    const CFileImageTag tag("page.tif", 2, 5);
    u->SetOriginalImageTag(&tag);
  }
  const auto* kept = static_cast<const CFileImageTag*>(u->GetOriginalImageTag());
  ASSERT_NE(kept, nullptr);
  EXPECT_STREQ(kept->GetFilePath(), "page.tif");
  u->SetOriginalImageTag(u->GetOriginalImageTag());  // its own tag: cloned before the old one goes
  EXPECT_EQ(static_cast<const CFileImageTag*>(u->GetOriginalImageTag())->GetPageNumber(), 2);
  u->SetOriginalImageTag(nullptr);
  EXPECT_EQ(u->GetOriginalImageTag(), nullptr);
  u->SetUsageCount(-3);
  EXPECT_EQ(u->GetUsageCount(), -3);
}

TEST_F(UnitsTest, MatricesStartAsTheIdentityAndTakeTheirInverseAlong) {
  Unit u = Make(IRUT_CONTOURS);
  const std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int type = TMT_LOCAL_TO_ORIGINAL_IMAGE; type <= TMT_SECTION_TO_LOCAL_IMAGE; ++type) {
    std::vector<double> m(9, -1);
    u->GetTransformMatrix(static_cast<TransformMatrixType>(type), m.data());
    EXPECT_EQ(m, identity) << "type " << type;
  }
  const double scale[9] = {2, 0, 4, 0, 2, 6, 0, 0, 1};
  u->SetTransformMatrix(TMT_ROTATED_TO_ORIGINAL_IMAGE, scale);
  std::vector<double> m(9);
  u->GetTransformMatrix(TMT_ROTATED_TO_ORIGINAL_IMAGE, m.data());
  EXPECT_EQ(m, std::vector<double>(scale, scale + 9));
  u->GetTransformMatrix(TMT_ORIGINAL_TO_ROTATED_IMAGE, m.data());
  const std::vector<double> inverse = {0.5, 0, -2, 0, 0.5, -3, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(m[i], inverse[i]) << i;
  u->GetTransformMatrix(TMT_LOCAL_TO_ORIGINAL_IMAGE, m.data());
  EXPECT_EQ(m, identity) << "another pair is untouched";

  // A matrix without an inverse leaves the opposite one as it was.
  const double flat[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
  u->SetTransformMatrix(TMT_LOCAL_TO_SECTION_IMAGE, flat);
  u->GetTransformMatrix(TMT_SECTION_TO_LOCAL_IMAGE, m.data());
  EXPECT_EQ(m, identity);

  // Values that are no matrix type neither fill nor store anything.
  std::vector<double> untouched(9, 7);
  u->GetTransformMatrix(static_cast<TransformMatrixType>(6), untouched.data());
  u->GetTransformMatrix(static_cast<TransformMatrixType>(-1), untouched.data());
  EXPECT_EQ(untouched, std::vector<double>(9, 7));
  u->SetTransformMatrix(static_cast<TransformMatrixType>(6), scale);
  u->SetTransformMatrix(TMT_LOCAL_TO_ORIGINAL_IMAGE, nullptr);
  u->GetTransformMatrix(TMT_LOCAL_TO_ORIGINAL_IMAGE, m.data());
  EXPECT_EQ(m, identity);
}

// --- classes, clones and Replace --------------------------------------------------------

// Each unit class of the core library and of the text-line and document
// units: its type, and what its clone must hold.
const IntermediateResultUnitType kMadeTypes[] = {
    IRUT_COLOUR_IMAGE, IRUT_SCALED_COLOUR_IMAGE, IRUT_GRAYSCALE_IMAGE, IRUT_TRANSFORMED_GRAYSCALE_IMAGE,
    IRUT_ENHANCED_GRAYSCALE_IMAGE, IRUT_PREDETECTED_REGIONS, IRUT_BINARY_IMAGE, IRUT_TEXTURE_DETECTION_RESULT,
    IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE, IRUT_TEXTURE_REMOVED_BINARY_IMAGE, IRUT_CONTOURS, IRUT_LINE_SEGMENTS,
    IRUT_TEXT_ZONES, IRUT_TEXT_REMOVED_BINARY_IMAGE, IRUT_SHORT_LINES, IRUT_LONG_LINES, IRUT_CORNERS,
    IRUT_CANDIDATE_QUAD_EDGES, IRUT_DETECTED_QUADS, IRUT_LOCALIZED_TEXT_LINES, IRUT_RECOGNIZED_TEXT_LINES,
    IRUT_DESKEWED_IMAGE, IRUT_RAW_TEXT_LINES, IRUT_LOGIC_LINES, IRUT_ENHANCED_IMAGE};

TEST_F(UnitsTest, EachTypeHasAClassAndNoOtherValueHasOne) {
  for (IntermediateResultUnitType type : kMadeTypes) {
    Unit u = Make(type);
    ASSERT_NE(u, nullptr) << std::hex << type;
    EXPECT_EQ(u->GetType(), type);
  }
  // Barcode units are the barcode library's; no class has 0 or two bits.
  for (IntermediateResultUnitType type : {IRUT_NULL, IRUT_LOCALIZED_BARCODES, IRUT_COLOUR_IMAGE | IRUT_CONTOURS,
                                          0x80000000ULL, IRUT_ALL}) {
    EXPECT_EQ(NewCoreUnit(type), nullptr) << std::hex << type;
    EXPECT_EQ(NewTextLineOrDocumentUnit(type), nullptr) << std::hex << type;
  }
}

// Gives a unit of the type some content, and reads it back as a text.
struct Content {
  IntermediateResultUnitType type;
  void (*fill)(ir::CIntermediateResultUnit*, int n);
  std::string (*read)(ir::CIntermediateResultUnit*);
};

CImageData Gray(int n) {
  const unsigned char pixels[4] = {static_cast<unsigned char>(n), 1, 2, 3};
  return CImageData(4, pixels, 2, 2, 2, IPF_GRAYSCALED);
}

template <class T>
void FillImage(ir::CIntermediateResultUnit* u, int n) {
  const CImageData image = Gray(n);
  static_cast<T*>(u)->SetImageData(&image);
}

template <class T>
std::string ReadImage(ir::CIntermediateResultUnit* u) {
  const CImageData* image = static_cast<T*>(u)->GetImageData();
  return image == nullptr ? "none" : std::to_string(image->GetBytes()[0]);
}

std::string Line(const CLineSegment* l) {
  return l == nullptr ? "none"
                      : std::to_string(l->GetStartPoint().coordinate[0]) + "," +
                            std::to_string(l->GetEndPoint().coordinate[1]);
}

const Content kContents[] = {
    {IRUT_COLOUR_IMAGE, FillImage<ir::CColourImageUnit>, ReadImage<ir::CColourImageUnit>},
    {IRUT_BINARY_IMAGE, FillImage<ir::CBinaryImageUnit>, ReadImage<ir::CBinaryImageUnit>},
    {IRUT_TEXT_REMOVED_BINARY_IMAGE, FillImage<ir::CTextRemovedBinaryImageUnit>,
     ReadImage<ir::CTextRemovedBinaryImageUnit>},
    {IRUT_TEXTURE_DETECTION_RESULT,
     [](ir::CIntermediateResultUnit* u, int n) {
       static_cast<ir::CTextureDetectionResultUnit*>(u)->SetXSpacing(n);
       static_cast<ir::CTextureDetectionResultUnit*>(u)->SetYSpacing(n + 1);
     },
     [](ir::CIntermediateResultUnit* u) {
       auto* t = static_cast<ir::CTextureDetectionResultUnit*>(u);
       return std::to_string(t->GetXSpacing()) + "," + std::to_string(t->GetYSpacing());
     }},
    {IRUT_LINE_SEGMENTS,
     [](ir::CIntermediateResultUnit* u, int n) {
       static_cast<ir::CLineSegmentsUnit*>(u)->AddLineSegment(CLineSegment(CPoint(n, 0), CPoint(0, n)));
     },
     [](ir::CIntermediateResultUnit* u) { return Line(static_cast<ir::CLineSegmentsUnit*>(u)->GetLineSegment(0)); }},
    {IRUT_SHORT_LINES,
     [](ir::CIntermediateResultUnit* u, int n) {
       static_cast<ir::CShortLinesUnit*>(u)->AddShortLine(CLineSegment(CPoint(n, 0), CPoint(0, n)));
     },
     [](ir::CIntermediateResultUnit* u) { return Line(static_cast<ir::CShortLinesUnit*>(u)->GetShortLine(0)); }},
    {IRUT_TEXT_ZONES,
     [](ir::CIntermediateResultUnit* u, int n) {
       const int indexes[] = {n};
       static_cast<ir::CTextZonesUnit*>(u)->AddTextZone(ir::CTextZone(Square(n, n, 1), indexes, 1));
     },
     [](ir::CIntermediateResultUnit* u) -> std::string {
       ir::CTextZone zone;
       if (static_cast<ir::CTextZonesUnit*>(u)->GetTextZone(0, &zone) != EC_OK) return "none";
       const int* indexes = nullptr;
       int count = 0;
       zone.GetCharContoursIndices(&indexes, &count);
       return std::to_string(zone.GetLocation().points[0].coordinate[0]) + "," +
              (count == 1 ? std::to_string(indexes[0]) : "?");
     }},
    {IRUT_CONTOURS,
     [](ir::CIntermediateResultUnit* u, int n) {
       CContour c;
       const CPoint points[] = {CPoint(n, n), CPoint(n + 1, n)};
       veltrane::internal::SetCopiedPoints(&c, 2, points);
       const CVector4 v(n, -1, -1, -1);
       static_cast<ir::CContoursUnit*>(u)->SetContours(1, &c, &v);
     },
     [](ir::CIntermediateResultUnit* u) -> std::string {
       int count = 0;
       const CContour* contours = nullptr;
       const CVector4* vectors = nullptr;
       static_cast<ir::CContoursUnit*>(u)->GetContours(&count, &contours, &vectors);
       if (count != 1) return "none";
       return std::to_string(contours[0].GetPoints()[0].coordinate[0]) + "," + std::to_string(vectors[0][0]);
     }},
    {IRUT_PREDETECTED_REGIONS,
     [](ir::CIntermediateResultUnit* u, int n) {
       veltrane::internal::ElementSource source;
       source.location = Square(n, 0, 4);
       auto* e = veltrane::internal::NewPredetectedRegionElement(source, "mode", n, nullptr);
       static_cast<ir::CPredetectedRegionsUnit*>(u)->AddPredetectedRegion(e);
       e->Release();
     },
     [](ir::CIntermediateResultUnit* u) -> std::string {
       const auto* e = static_cast<ir::CPredetectedRegionsUnit*>(u)->GetPredetectedRegion(0);
       return e == nullptr ? "none" : std::to_string(e->GetLocation().points[0].coordinate[0]);
     }},
};

TEST_F(UnitsTest, AClonesContentIsItsOwnAndSoAreItsHashIds) {
  for (const Content& c : kContents) {
    SCOPED_TRACE(std::to_string(c.type));
    Unit u = Make(c.type);
    c.fill(u.get(), 5);
    u->SetHashId("first");
    const long units = LiveCount("CIntermediateResultUnit");
    Unit clone(u->Clone());
    EXPECT_EQ(LiveCount("CIntermediateResultUnit"), units + 1);
    EXPECT_EQ(clone->GetType(), c.type);
    EXPECT_EQ(c.read(clone.get()), c.read(u.get()));
    EXPECT_STREQ(clone->GetHashId(), "first");
    // Changing the original leaves the clone as it was.
    const std::string before = c.read(clone.get());
    if (c.type == IRUT_LINE_SEGMENTS || c.type == IRUT_SHORT_LINES || c.type == IRUT_TEXT_ZONES ||
        c.type == IRUT_PREDETECTED_REGIONS) {
      Unit fresh = Make(c.type);
      c.fill(fresh.get(), 9);
      ASSERT_EQ(u->Replace(fresh.get()), EC_OK);
    } else {
      c.fill(u.get(), 9);
    }
    u->SetHashId("second");
    EXPECT_EQ(c.read(clone.get()), before);
    EXPECT_STREQ(clone->GetHashId(), "first");
  }
}

TEST_F(UnitsTest, ReplaceTakesContentOfItsOwnTypeOnly) {
  for (const Content& c : kContents) {
    SCOPED_TRACE(std::to_string(c.type));
    Unit target = Make(c.type);
    Unit source = Make(c.type);
    c.fill(target.get(), 3);
    c.fill(source.get(), 8);
    source->SetOriginalImageHashId("source image");
    EXPECT_EQ(target->Replace(nullptr), EC_NULL_POINTER);
    Unit other = Make(c.type == IRUT_CONTOURS ? IRUT_SHORT_LINES : IRUT_CONTOURS);
    EXPECT_EQ(target->Replace(other.get()), EC_RESULT_TYPE_MISMATCH_IRREPLACEABLE);
    EXPECT_EQ(target->GetOriginalImageHashId(), nullptr) << "a refused Replace changes nothing";
    EXPECT_EQ(target->Replace(target.get()), EC_OK);
    EXPECT_EQ(target->Replace(source.get()), EC_OK);
    EXPECT_EQ(c.read(target.get()), c.read(source.get()));
    EXPECT_STREQ(target->GetOriginalImageHashId(), "source image");
  }
}

TEST_F(UnitsTest, AUnitLivesUntilItsLastReferenceGoesOnAnyThread) {
  const long before = LiveCount("CIntermediateResultUnit");
  ir::CIntermediateResultUnit* u = NewCoreUnit(IRUT_GRAYSCALE_IMAGE);
  EXPECT_EQ(u->Retain(), u);
  u->Release();
  EXPECT_EQ(LiveCount("CIntermediateResultUnit"), before + 1);
  std::thread([u] { u->Release(); }).join();
  EXPECT_EQ(LiveCount("CIntermediateResultUnit"), before);
}

TEST_F(UnitsTest, AnImageUnitKeepsACopyAndNullClearsIt) {
  Unit u = Make(IRUT_GRAYSCALE_IMAGE);
  auto* unit = As<ir::CGrayscaleImageUnit>(u);
  EXPECT_EQ(unit->GetImageData(), nullptr);
  {
    const CImageData image = Gray(42);
    EXPECT_EQ(unit->SetImageData(&image), EC_OK);
    EXPECT_NE(unit->GetImageData(), &image);
  }
  EXPECT_EQ(unit->GetImageData()->GetBytes()[0], 42);
  EXPECT_EQ(unit->SetImageData(unit->GetImageData()), EC_OK);  // its own image
  EXPECT_EQ(unit->GetImageData()->GetBytes()[0], 42);
  EXPECT_EQ(unit->SetImageData(nullptr), EC_OK);
  EXPECT_EQ(unit->GetImageData(), nullptr);
}

// --- element lists ----------------------------------------------------------------------

TEST_F(UnitsTest, ListsCheckTheirIndexesAndNullElements) {
  Unit lines = Make(IRUT_LINE_SEGMENTS);
  auto* l = As<ir::CLineSegmentsUnit>(lines);
  const CLineSegment a(CPoint(1, 1), CPoint(2, 2), 7);
  EXPECT_EQ(l->AddLineSegment(a), EC_OK);
  EXPECT_EQ(l->AddLineSegment(a), EC_OK);
  for (int index : {-1, 2, 1 << 30}) {
    EXPECT_EQ(l->GetLineSegment(index), nullptr) << index;
    EXPECT_EQ((*l)[index], nullptr) << index;
    EXPECT_EQ(l->SetLineSegment(index, a), EC_INDEX_INVALID) << index;
    EXPECT_EQ(l->RemoveLineSegment(index), EC_INDEX_INVALID) << index;
  }
  EXPECT_EQ(l->GetLineSegment(1)->GetId(), 7);
  EXPECT_EQ(l->RemoveLineSegment(0), EC_OK);
  EXPECT_EQ(l->GetCount(), 1);
  l->RemoveAllLineSegments();
  EXPECT_EQ(l->GetCount(), 0);

  Unit regions = Make(IRUT_PREDETECTED_REGIONS);
  auto* r = As<ir::CPredetectedRegionsUnit>(regions);
  EXPECT_EQ(r->AddPredetectedRegion(nullptr), EC_NULL_POINTER);
  EXPECT_EQ(r->SetPredetectedRegion(0, nullptr), EC_NULL_POINTER);
  EXPECT_EQ(r->GetCount(), 0);

  Unit zones = Make(IRUT_TEXT_ZONES);
  auto* z = As<ir::CTextZonesUnit>(zones);
  ir::CTextZone zone(Square(4, 4, 4));
  EXPECT_EQ(z->GetTextZone(0, &zone), EC_INDEX_INVALID);
  EXPECT_EQ(PointsOf(zone.GetLocation())[0], std::make_pair(4, 4)) << "untouched";
  EXPECT_EQ(z->AddTextZone(zone), EC_OK);
  EXPECT_EQ(z->GetTextZone(0, nullptr), EC_NULL_POINTER);
  EXPECT_EQ(z->SetTextZone(1, zone), EC_INDEX_INVALID);
  EXPECT_EQ(z->RemoveTextZone(1), EC_INDEX_INVALID);
  EXPECT_EQ(z->RemoveTextZone(0), EC_OK);
  EXPECT_EQ(z->GetCount(), 0);
}

// Elements are moved by the matrix given and then into the unit's image.
TEST_F(UnitsTest, AddedElementsAreMovedIntoTheUnitsImage) {
  struct Case {
    const char* what;
    const double* given;
    bool halved;  // the unit's image is half the original's size
    std::vector<std::pair<int, int>> expected;
  };
  const Case cases[] = {
      {"as given", nullptr, false, {{2, 4}, {6, 4}, {6, 8}, {2, 8}}},
      {"by the matrix", kShift, false, {{12, 24}, {16, 24}, {16, 28}, {12, 28}}},
      {"into a half-size image", nullptr, true, {{1, 2}, {3, 2}, {3, 4}, {1, 4}}},
      {"both", kShift, true, {{6, 12}, {8, 12}, {8, 14}, {6, 14}}},
  };
  const double doubled[9] = {2, 0, 0, 0, 2, 0, 0, 0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit zones = Make(IRUT_TEXT_ZONES);
    Unit regions = Make(IRUT_PREDETECTED_REGIONS);
    Unit lines = Make(IRUT_SHORT_LINES);
    Unit contours = Make(IRUT_CONTOURS);
    for (Unit* u : {&zones, &regions, &lines, &contours})
      if (c.halved) (*u)->SetTransformMatrix(TMT_LOCAL_TO_ORIGINAL_IMAGE, doubled);
    const CQuadrilateral q = Square(2, 4, 4);

    As<ir::CTextZonesUnit>(zones)->AddTextZone(ir::CTextZone(q), c.given);
    ir::CTextZone zone;
    ASSERT_EQ(As<ir::CTextZonesUnit>(zones)->GetTextZone(0, &zone), EC_OK);
    EXPECT_EQ(PointsOf(zone.GetLocation()), c.expected);

    veltrane::internal::ElementSource source;
    source.location = q;
    auto* element = veltrane::internal::NewPredetectedRegionElement(source, nullptr, 0, nullptr);
    As<ir::CPredetectedRegionsUnit>(regions)->AddPredetectedRegion(element, c.given);
    EXPECT_EQ(PointsOf(element->GetLocation()), PointsOf(q)) << "the element given is not changed";
    element->Release();  // the unit holds its own clone
    EXPECT_EQ(PointsOf(As<ir::CPredetectedRegionsUnit>(regions)->GetPredetectedRegion(0)->GetLocation()), c.expected);

    As<ir::CShortLinesUnit>(lines)->AddShortLine(CLineSegment(q.points[0], q.points[2]), c.given);
    const CLineSegment* line = As<ir::CShortLinesUnit>(lines)->GetShortLine(0);
    EXPECT_EQ(line->GetStartPoint().coordinate[0], c.expected[0].first);
    EXPECT_EQ(line->GetEndPoint().coordinate[1], c.expected[2].second);

    CContour contour;
    veltrane::internal::SetCopiedPoints(&contour, 4, q.points);
    const CVector4 entry(-1, -1, -1, -1);
    ASSERT_EQ(As<ir::CContoursUnit>(contours)->SetContours(1, &contour, &entry, c.given), EC_OK);
    int count = 0;
    const CContour* held = nullptr;
    As<ir::CContoursUnit>(contours)->GetContours(&count, &held, nullptr);
    ASSERT_EQ(count, 1);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(std::make_pair(held->GetPoints()[i].coordinate[0], held->GetPoints()[i].coordinate[1]),
                c.expected[i]);
  }
}

TEST_F(UnitsTest, ContoursAreCopiedInAndCheckedForMissingArrays) {
  Unit u = Make(IRUT_CONTOURS);
  auto* unit = As<ir::CContoursUnit>(u);
  int count = -1;
  const CContour* contours = reinterpret_cast<const CContour*>(1);
  const CVector4* vectors = reinterpret_cast<const CVector4*>(1);
  EXPECT_EQ(unit->GetContours(&count, &contours, &vectors), EC_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(contours, nullptr);
  EXPECT_EQ(vectors, nullptr);
  EXPECT_EQ(unit->GetContours(nullptr, nullptr, nullptr), EC_OK);

  CContour two[2];
  const CPoint p[] = {CPoint(1, 2), CPoint(3, 4), CPoint(5, 6)};
  veltrane::internal::SetCopiedPoints(&two[0], 3, p);
  const CVector4 entries[2] = {CVector4(1, -1, -1, -1), CVector4(-1, 0, -1, -1)};
  EXPECT_EQ(unit->SetContours(2, nullptr, entries), EC_NULL_POINTER);
  EXPECT_EQ(unit->SetContours(2, two, nullptr), EC_NULL_POINTER);
  const long freeCalls = veltrane::testing_internal::ContourFreeCalls();
  ASSERT_EQ(unit->SetContours(2, two, entries), EC_OK);
  veltrane::internal::SetCopiedPoints(&two[0], 0, nullptr);  // the caller's contour changes; the unit's does not
  unit->GetContours(&count, &contours, &vectors);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(contours[0].GetPointsCount(), 3);
  EXPECT_EQ(contours[0].GetPoints()[2].coordinate[1], 6);
  EXPECT_EQ(contours[1].GetPointsCount(), 0);
  EXPECT_EQ(vectors[1][1], 0);
  EXPECT_EQ(unit->SetContours(-4, nullptr, nullptr), EC_OK);
  unit->GetContours(&count, nullptr, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(veltrane::testing_internal::ContourFreeCalls(), freeCalls)
      << "the library's own copies are not counted as calls of a caller's free function";
}

TEST(ContourCopies, ACopyHasItsOwnPoints) {
  CContour original;
  const CPoint p[] = {CPoint(1, 2), CPoint(3, 4)};
  veltrane::internal::SetCopiedPoints(&original, 2, p);
  CContour copy(original);
  EXPECT_NE(copy.GetPoints(), original.GetPoints());
  EXPECT_EQ(copy.GetPointsCount(), 2);
  CContour assigned;
  assigned = original;
  assigned = assigned;
  EXPECT_EQ(assigned.GetPointsCount(), 2);
  EXPECT_EQ(assigned.GetPoints()[1].coordinate[0], 3);
  assigned = CContour();
  EXPECT_EQ(assigned.GetPointsCount(), 0);
  EXPECT_EQ(assigned.GetPoints(), nullptr);
}

// --- text zones ----------------------------------------------------------------------------

TEST_F(UnitsTest, ATextZoneKeepsItsOwnIndexes) {
  int indexes[] = {4, 5, 6};
  ir::CTextZone zone(Square(1, 1, 2), indexes, 3);
  indexes[0] = 99;
  const int* held = nullptr;
  int count = 0;
  zone.GetCharContoursIndices(&held, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(held, held + 3), (std::vector<int>{4, 5, 6}));
  zone.SetCharContoursIndices(held + 1, 2);  // part of its own array
  zone.GetCharContoursIndices(&held, &count);
  EXPECT_EQ(std::vector<int>(held, held + count), (std::vector<int>{5, 6}));

  ir::CTextZone copy(zone);
  zone.SetCharContoursIndices(nullptr, 3);
  zone.GetCharContoursIndices(&held, &count);
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(count, 0);
  copy.GetCharContoursIndices(&held, &count);
  EXPECT_EQ(count, 2);
  zone = copy;
  zone.GetCharContoursIndices(nullptr, &count);
  EXPECT_EQ(count, 2);

  const ir::CTextZone negative(Square(0, 0, 1), indexes, -2);
  negative.GetCharContoursIndices(&held, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(PointsOf(ir::CTextZone().GetLocation()), PointsOf(CQuadrilateral()));
}

// --- observation parameters --------------------------------------------------------------

class Receiver final : public veltrane::orv::CIntermediateResultReceiver {
 public:
  // The operation each unit reached, by the names of the operations.
#define VT_UNIT_OPERATION(type, UnitClass, operation) \
  void operation(UnitClass*, const IntermediateResultExtraInfo*) override { calls.push_back(#operation); }
#include "../../sdk/src/router/unit_operations.def"
  std::vector<std::string> calls;
};

TEST(ObservationParameters, ANewReceiverObservesEveryUnitOfEveryTask) {
  Receiver receiver;
  ir::CObservationParameters* p = receiver.GetObservationParameters();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(receiver.GetObservationParameters(), p);
  EXPECT_EQ(p->GetObservedResultUnitTypes(), IRUT_ALL);
  EXPECT_EQ(p->GetResultUnitTypesOnlyForInput(), IRUT_NULL);
  EXPECT_TRUE(p->IsTaskObserved("any task"));
  EXPECT_TRUE(p->IsTaskObserved(nullptr));
}

TEST(ObservationParameters, TypesAreObservedWhenEveryBitIs) {
  struct Case {
    unsigned long long mask;
    IntermediateResultUnitType asked;
    bool expected;
  };
  const Case cases[] = {
      {IRUT_ALL, IRUT_BINARY_IMAGE, true},
      {IRUT_ALL, IRUT_NULL, false},
      {IRUT_ALL, IRUT_ALL, true},
      {IRUT_NULL, IRUT_BINARY_IMAGE, false},
      {IRUT_NULL, IRUT_NULL, false},
      {IRUT_BINARY_IMAGE | IRUT_CONTOURS, IRUT_CONTOURS, true},
      {IRUT_BINARY_IMAGE | IRUT_CONTOURS, IRUT_BINARY_IMAGE | IRUT_CONTOURS, true},
      {IRUT_BINARY_IMAGE, IRUT_BINARY_IMAGE | IRUT_CONTOURS, false},
      {1ULL << 63, 1ULL << 63, true},
  };
  Receiver receiver;
  ir::CObservationParameters* p = receiver.GetObservationParameters();
  for (const Case& c : cases) {
    p->SetObservedResultUnitTypes(c.mask);
    p->SetResultUnitTypesOnlyForInput(c.mask);
    EXPECT_EQ(p->GetObservedResultUnitTypes(), c.mask);
    EXPECT_EQ(p->IsResultUnitTypeObserved(c.asked), c.expected) << std::hex << c.mask << " " << c.asked;
    EXPECT_EQ(p->IsResultUnitTypeOnlyForInput(c.asked), c.expected) << std::hex << c.mask << " " << c.asked;
  }
}

TEST(ObservationParameters, OnceATaskIsAddedOnlyTheTasksAddedAreObserved) {
  Receiver receiver;
  ir::CObservationParameters* p = receiver.GetObservationParameters();
  p->AddObservedTask(nullptr);
  EXPECT_TRUE(p->IsTaskObserved("b")) << "null adds nothing";
  p->AddObservedTask("a");
  p->AddObservedTask("a");
  EXPECT_TRUE(p->IsTaskObserved("a"));
  EXPECT_FALSE(p->IsTaskObserved("b"));
  EXPECT_FALSE(p->IsTaskObserved(nullptr));
  EXPECT_FALSE(p->IsTaskObserved(""));
  p->AddObservedTask("b");
  p->RemoveObservedTask("a");  // once: added twice, held once
  EXPECT_FALSE(p->IsTaskObserved("a"));
  EXPECT_TRUE(p->IsTaskObserved("b"));
  p->RemoveObservedTask(nullptr);
  p->RemoveObservedTask("b");
  EXPECT_TRUE(p->IsTaskObserved("a")) << "with none left, every task is observed again";
}

// --- the router receiver's own operations ---------------------------------------------------

TEST_F(UnitsTest, TheRouterReceiverPassesEachUnitToTheOperationOfItsClass) {
  const std::map<IntermediateResultUnitType, std::string> expected = {
      {IRUT_COLOUR_IMAGE, "OnColourImageUnitReceived"},
      {IRUT_SCALED_COLOUR_IMAGE, "OnScaledColourImageUnitReceived"},
      {IRUT_GRAYSCALE_IMAGE, "OnGrayscaleImageUnitReceived"},
      {IRUT_TRANSFORMED_GRAYSCALE_IMAGE, "OnTransformedGrayscaleImageUnitReceived"},
      {IRUT_ENHANCED_GRAYSCALE_IMAGE, "OnEnhancedGrayscaleImageUnitReceived"},
      {IRUT_PREDETECTED_REGIONS, "OnPredetectedRegionsReceived"},
      {IRUT_BINARY_IMAGE, "OnBinaryImageUnitReceived"},
      {IRUT_TEXTURE_DETECTION_RESULT, "OnTextureDetectionResultUnitReceived"},
      {IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE, "OnTextureRemovedGrayscaleImageUnitReceived"},
      {IRUT_TEXTURE_REMOVED_BINARY_IMAGE, "OnTextureRemovedBinaryImageUnitReceived"},
      {IRUT_CONTOURS, "OnContoursUnitReceived"},
      {IRUT_LINE_SEGMENTS, "OnLineSegmentsUnitReceived"},
      {IRUT_TEXT_ZONES, "OnTextZonesUnitReceived"},
      {IRUT_TEXT_REMOVED_BINARY_IMAGE, "OnTextRemovedBinaryImageUnitReceived"},
      {IRUT_CANDIDATE_BARCODE_ZONES, "OnCandidateBarcodeZonesUnitReceived"},
      {IRUT_LOCALIZED_BARCODES, "OnLocalizedBarcodesReceived"},
      {IRUT_SCALED_BARCODE_IMAGE, "OnScaledBarcodeImageUnitReceived"},
      {IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE, "OnDeformationResistedBarcodeImageUnitReceived"},
      {IRUT_COMPLEMENTED_BARCODE_IMAGE, "OnComplementedBarcodeImageUnitReceived"},
      {IRUT_DECODED_BARCODES, "OnDecodedBarcodesReceived"},
      {IRUT_LONG_LINES, "OnLongLinesUnitReceived"},
      {IRUT_CORNERS, "OnCornersUnitReceived"},
      {IRUT_CANDIDATE_QUAD_EDGES, "OnCandidateQuadEdgesUnitReceived"},
      {IRUT_DETECTED_QUADS, "OnDetectedQuadsReceived"},
      {IRUT_LOCALIZED_TEXT_LINES, "OnLocalizedTextLinesReceived"},
      {IRUT_RECOGNIZED_TEXT_LINES, "OnRecognizedTextLinesReceived"},
      {IRUT_DESKEWED_IMAGE, "OnDeskewedImageReceived"},
      {IRUT_SHORT_LINES, "OnShortLinesUnitReceived"},
      {IRUT_RAW_TEXT_LINES, "OnRawTextLinesUnitReceived"},
      {IRUT_LOGIC_LINES, "OnLogicLinesUnitReceived"},
      {IRUT_ENHANCED_IMAGE, "OnEnhancedImageReceived"},
  };
  ASSERT_EQ(expected.size(), 31u);
  for (const auto& [type, operation] : expected) {
    Receiver receiver;
    Unit u = Make(type);
    if (u == nullptr) continue;  // a barcode unit: below
    receiver.OnUnitResultReceived(u.get(), nullptr);
    EXPECT_EQ(receiver.calls, std::vector<std::string>{operation}) << std::hex << type;
  }
  // Barcode units are the barcode library's; the choice goes by GetType.
  class Typed final : public veltrane::internal::RefCounted<ir::CIntermediateResultUnit> {
   public:
    explicit Typed(IntermediateResultUnitType t) : type_(t) {}
    IntermediateResultUnitType GetType() const override { return type_; }
    ir::CIntermediateResultUnit* Clone() const override { return nullptr; }
    int Replace(ir::CIntermediateResultUnit*) override { return EC_OK; }

   private:
    IntermediateResultUnitType type_;
  };
  for (const auto& [type, operation] : expected) {
    Receiver receiver;
    Typed unit(type);
    receiver.OnUnitResultReceived(&unit, nullptr);
    EXPECT_EQ(receiver.calls, std::vector<std::string>{operation}) << std::hex << type;
  }
  Receiver receiver;
  for (IntermediateResultUnitType type : {IRUT_NULL, IRUT_COLOUR_IMAGE | IRUT_CONTOURS, 0x80000000ULL, IRUT_ALL}) {
    Typed unit(type);
    receiver.OnUnitResultReceived(&unit, nullptr);
  }
  receiver.OnUnitResultReceived(nullptr, nullptr);
  EXPECT_TRUE(receiver.calls.empty());
}

}  // namespace
