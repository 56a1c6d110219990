// CContour: ownership of the point arrays handed to SetPoints.
#include <gtest/gtest.h>

#include <map>

#include "../../sdk/src/core/live_objects.h"
#include "veltrane/basic_structures.h"

using veltrane::basic_structures::CContour;
using veltrane::basic_structures::CPoint;
using veltrane::testing_internal::ContourFreeCalls;
using veltrane::testing_internal::LiveCount;

namespace {

// Every call of the free functions below, per array and per function.
std::map<const CPoint*, int> g_freedByA;
// Two maps rather than one show which function freed an array, so an array handed to the wrong
// function is caught as well as one freed twice.
std::map<const CPoint*, int> g_freedByB;

// Counts before deleting and uses the pointer only as a map key, so the tests can still compare
// addresses once the memory is gone.
void FreeA(const CPoint* points) {
  ++g_freedByA[points];
  delete[] points;
}

void FreeB(const CPoint* points) {
  ++g_freedByB[points];
  delete[] points;
}

// Allocates with new[] to match the delete[] in the free functions. Point i is (i, 10 * i), so
// element 1 reads as 1 and 10 in the checks below.
CPoint* MakePoints(int n) {
  CPoint* p = new CPoint[n];
  for (int i = 0; i < n; ++i) p[i] = CPoint(i, 10 * i);
  return p;
}

class ContourOwnership : public ::testing::Test {
 protected:
  void SetUp() override {
    g_freedByA.clear();
    g_freedByB.clear();
    // Neither counter is reset between tests, so the checks compare against these starting values
    // and not against zero.
    calls = ContourFreeCalls();
    contours = LiveCount("CContour");
  }
  // Runs after the test body. The tests keep their contours in an inner block, which also lets
  // them check what the destructor freed.
  void TearDown() override { EXPECT_EQ(LiveCount("CContour"), contours); }

  long FreeCallsSinceStart() const { return ContourFreeCalls() - calls; }

  long calls = 0;
  long contours = 0;
};

}  // namespace

TEST_F(ContourOwnership, EachArrayIsFreedOnceWhenReplacedAndOnDestruction) {
  CPoint* a = MakePoints(3);
  CPoint* b = MakePoints(2);
  {
    CContour c;
    EXPECT_EQ(c.GetPointsCount(), 0);
    EXPECT_EQ(c.GetPoints(), nullptr);

    c.SetPoints(3, a, FreeA);
    EXPECT_EQ(c.GetPoints(), a);  // taken over, not copied
    EXPECT_EQ(c.GetPointsCount(), 3);
    EXPECT_TRUE(g_freedByA.empty());

    c.SetPoints(2, b, FreeB);
    EXPECT_EQ(g_freedByA, (std::map<const CPoint*, int>{{a, 1}}));  // by its own function
    EXPECT_TRUE(g_freedByB.empty());
    EXPECT_EQ(c.GetPoints()[1].coordinate[1], 10);
    EXPECT_EQ(c.GetPointsCount(), 2);
  }
  EXPECT_EQ(g_freedByA, (std::map<const CPoint*, int>{{a, 1}}));
  EXPECT_EQ(g_freedByB, (std::map<const CPoint*, int>{{b, 1}}));
  EXPECT_EQ(FreeCallsSinceStart(), 2);
}

TEST_F(ContourOwnership, SettingTheHeldArrayAgainKeepsIt) {
  CPoint* a = MakePoints(4);
  {
    CContour c;
    c.SetPoints(4, a, FreeA);
    // A contour that freed its old array before storing the new one would be left with a dangling
    // pointer here, so equal addresses need a case of their own.
    c.SetPoints(2, a, FreeA);  // same array, shorter count
    EXPECT_TRUE(g_freedByA.empty());
    EXPECT_EQ(c.GetPoints(), a);
    EXPECT_EQ(c.GetPointsCount(), 2);
    EXPECT_EQ(c.GetPoints()[1].coordinate[0], 1);
  }
  EXPECT_EQ(g_freedByA, (std::map<const CPoint*, int>{{a, 1}}));
  EXPECT_EQ(FreeCallsSinceStart(), 1);
}

TEST_F(ContourOwnership, NullFreeFunctionMeansTheContourFreesNothing) {
  CPoint kept[2] = {CPoint(1, 1), CPoint(2, 2)};  // not heap memory: must never be freed
  CPoint* b = MakePoints(1);
  {
    CContour c;
    c.SetPoints(2, kept, nullptr);
    EXPECT_EQ(c.GetPointsCount(), 2);
    c.SetPoints(1, b, FreeB);
    // Frees so far: kept over nothing 0, b over kept 0, kept over b 1. The destructor adds 0,
    // which gives the total of 1 below.
    c.SetPoints(2, kept, nullptr);  // b goes, kept stays unfreed
    EXPECT_EQ(g_freedByB, (std::map<const CPoint*, int>{{b, 1}}));
  }
  EXPECT_EQ(FreeCallsSinceStart(), 1);
  EXPECT_EQ(kept[1].coordinate[0], 2);
}

TEST_F(ContourOwnership, BadCountsAndNullArrays) {
  CPoint* a = MakePoints(3);
  {
    CContour c;
    c.SetPoints(-5, a, FreeA);  // still owned, count 0
    EXPECT_EQ(c.GetPointsCount(), 0);
    EXPECT_EQ(c.GetPoints(), a);

    // The outgoing array goes to FreeA, which came with it, and not to the FreeB of this call.
    c.SetPoints(7, nullptr, FreeB);  // a goes; nothing to count without an array
    EXPECT_EQ(c.GetPointsCount(), 0);
    EXPECT_EQ(c.GetPoints(), nullptr);
    EXPECT_EQ(g_freedByA, (std::map<const CPoint*, int>{{a, 1}}));
  }
  EXPECT_TRUE(g_freedByB.empty());  // never called with a null array
  EXPECT_EQ(FreeCallsSinceStart(), 1);
}

TEST_F(ContourOwnership, DestroyingAnEmptyContourCallsNothing) {
  { CContour c; }
  EXPECT_EQ(FreeCallsSinceStart(), 0);
}
