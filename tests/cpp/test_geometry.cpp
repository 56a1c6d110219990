// Quadrilaterals, rectangles, line segments, corners, edges and four-int
// vectors of the stand-in core library.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "../../sdk/src/core/live_objects.h"
#include "veltrane/basic_structures.h"

using veltrane::basic_structures::CCorner;
using veltrane::basic_structures::CEdge;
using veltrane::basic_structures::CLineSegment;
using veltrane::basic_structures::CPoint;
using veltrane::basic_structures::CQuadrilateral;
using veltrane::basic_structures::CRect;
using veltrane::basic_structures::CVector4;
using veltrane::testing_internal::LiveCount;

namespace {

// Checks the geometric value types of the core library through their results, copies and counts of
// live objects. A quadrilateral outline starts as four points; AllListings turns it into eight
// quadrilaterals by way of Quad, and the containment and area tables expect the same answer from
// each, so a result that depended on the first vertex or the winding would fail. Points on the
// border count as contained. The counting test takes a snapshot first and compares differences, so
// objects alive elsewhere do not disturb it.
CQuadrilateral Quad(const std::vector<CPoint>& pts, int id = -1) {
  CQuadrilateral q;
  for (int i = 0; i < 4; ++i) q.points[i] = pts[i];
  q.id = id;
  return q;
}

// The same outline listed from each of its four vertices, in both windings.
std::vector<CQuadrilateral> AllListings(const std::vector<CPoint>& pts) {
  std::vector<CQuadrilateral> out;
  for (int reversed = 0; reversed < 2; ++reversed) {
    for (int start = 0; start < 4; ++start) {
      std::vector<CPoint> order;
      for (int k = 0; k < 4; ++k) {
        // The + 4 keeps the left operand of % from going negative: start - k can be as low as -3,
        // and % in C++ keeps the sign of the dividend. With start = 1, the forward order is 1, 2,
        // 3, 0 and the reversed one 1, 0, 3, 2.
        const int i = reversed ? (start - k + 4) % 4 : (start + k) % 4;
        order.push_back(pts[i]);
      }
      out.push_back(Quad(order));
    }
  }
  return out;
}

// Text for a failed check. It prints all four vertices in their order because the same outline is
// tried in eight listings, and only the order tells which one failed.
std::string Describe(const CQuadrilateral& q, const CPoint& p) {
  std::string s = "point (" + std::to_string(p.coordinate[0]) + "," +
                  std::to_string(p.coordinate[1]) + ") in";
  for (const CPoint& v : q.points)
    s += " (" + std::to_string(v.coordinate[0]) + "," + std::to_string(v.coordinate[1]) + ")";
  return s;
}

// One point and the answer expected for it; `inside` is true for points on the border as well.
struct ContainsCase {
  CPoint point;
  bool inside;
};

// Tries each case on each of the eight listings, so the 15 cases of the square make 120 checks.
// The outline must hold at least four points, since Quad reads indexes 0 to 3 without a check.
void ExpectContains(const std::vector<CPoint>& outline, const std::vector<ContainsCase>& cases) {
  for (const CQuadrilateral& q : AllListings(outline)) {
    for (const ContainsCase& c : cases) {
      EXPECT_EQ(q.Contains(&c.point), c.inside) << Describe(q, c.point);
    }
  }
}

// Counts of the geometric classes, to compare before and after.
std::vector<long> GeometryCounts() {
  std::vector<long> v;
  // The order of the names is fixed by the counting test, which reads the result by index: 0
  // segments, 1 corners, 2 edges, 4 rectangles, 5 vectors. Add new names at the end.
  for (const char* name : {"CLineSegment", "CCorner", "CEdge", "CQuadrilateral", "CRect",
                           "CVector4"})
    v.push_back(LiveCount(name));
  return v;
}

}  // namespace

// Pins the border rule on all sides and on two vertices. The points in line with a side but beyond
// it, such as (11,0), have a cross product of zero with that side, so they fail unless the range
// of the side is checked too.
TEST(QuadContains, ConvexSquareInsideBorderAndOutside) {
  ExpectContains({CPoint(0, 0), CPoint(10, 0), CPoint(10, 10), CPoint(0, 10)},
                 {
                     {CPoint(5, 5), true},
                     {CPoint(1, 9), true},
                     {CPoint(0, 0), true},    // vertex
                     {CPoint(10, 10), true},  // vertex
                     {CPoint(5, 0), true},    // bottom side
                     {CPoint(10, 5), true},   // right side
                     {CPoint(0, 7), true},    // left side
                     {CPoint(5, 10), true},   // top side
                     {CPoint(11, 5), false},
                     {CPoint(-1, 5), false},
                     {CPoint(5, 11), false},
                     {CPoint(5, -1), false},
                     {CPoint(11, 0), false},  // in line with the bottom side, beyond it
                     {CPoint(-1, 10), false},
                     {CPoint(11, 11), false},
                 });
}

// At y = 2 the notch side (0,0)-(4,5) runs through x = 1.6 and the outer side (0,0)-(10,5) through
// x = 4, so (2,2) is inside and (1,2) is not. At y = 5 a ray from (2,5) meets only vertices, where
// a careless crossing count takes a vertex twice or not at all.
TEST(QuadContains, ConcaveDartAndItsNotch) {
  // A dart pointing right; its reflex vertex (4,5) makes a notch on the left.
  // A horizontal line through y = 5 passes through two vertices.
  ExpectContains({CPoint(0, 0), CPoint(10, 5), CPoint(0, 10), CPoint(4, 5)},
                 {
                     {CPoint(6, 5), true},
                     {CPoint(9, 5), true},
                     {CPoint(2, 2), true},
                     {CPoint(2, 8), true},
                     {CPoint(4, 5), true},   // reflex vertex
                     {CPoint(10, 5), true},  // tip
                     {CPoint(2, 1), true},   // on the side (0,0)-(10,5)
                     {CPoint(8, 6), true},   // on the side (10,5)-(0,10)
                     {CPoint(2, 5), false},  // inside the notch
                     {CPoint(3, 5), false},
                     {CPoint(1, 2), false},  // in the notch, below the line y = 5
                     {CPoint(0, 5), false},
                     {CPoint(11, 5), false},
                     {CPoint(-5, 5), false},
                     {CPoint(5, 0), false},
                 });
}

// Outlines without any area still contain their own border. Sides of zero length must match their
// single point and nothing else; in the flat outline (15,0) counts because it lies on the side
// (10,0)-(20,0).
TEST(QuadContains, DegenerateOutlines) {
  // All four corners the same point.
  ExpectContains({CPoint(3, 3), CPoint(3, 3), CPoint(3, 3), CPoint(3, 3)},
                 {{CPoint(3, 3), true}, {CPoint(3, 4), false}, {CPoint(2, 3), false}});
  // All on one line: only the points of the segments count.
  ExpectContains({CPoint(0, 0), CPoint(10, 0), CPoint(20, 0), CPoint(5, 0)},
                 {{CPoint(15, 0), true}, {CPoint(0, 0), true}, {CPoint(15, 1), false},
                  {CPoint(21, 0), false}, {CPoint(-1, 0), false}});
}

TEST(QuadContains, ExactAtTheEndsOfTheIntRange) {
  ExpectContains({CPoint(INT_MIN, INT_MIN), CPoint(INT_MAX, INT_MIN), CPoint(INT_MAX, INT_MAX),
                  CPoint(INT_MIN, INT_MAX)},
                 {{CPoint(0, 0), true},
                  {CPoint(INT_MIN, INT_MIN), true},
                  {CPoint(INT_MAX, 0), true},
                  {CPoint(0, INT_MAX), true},
                  // Products of differences near 2^64: they overflow 64 bits.
                  {CPoint(INT_MIN + 1, 0), true},
                  {CPoint(INT_MAX - 1, -5), true},
                  {CPoint(INT_MIN + 1, INT_MAX - 1), true}});
  // (2^31-2, 2^31-4) misses the side (0,0)-(2^31-1, 2^31-3) by a cross
  // product of -2 among terms near 2^62: arithmetic in double would call it
  // a border point.
  const int a = INT_MAX, b = INT_MAX - 2;
  // The last two points are equal, which makes a triangle with one side of no length. Against the
  // long side, a*y - b*x is positive inside: it is -2 at (a-1,b-1), a - 4 at (a-2,b-1), 2 at (1,1)
  // and -b at (1,0).
  ExpectContains({CPoint(0, 0), CPoint(a, b), CPoint(0, b), CPoint(0, b)},
                 {{CPoint(a - 1, b - 1), false},
                  {CPoint(a - 2, b - 1), true},
                  {CPoint(1, 1), true},
                  {CPoint(1, 0), false}});
}

TEST(QuadContains, NullPointIsNotContained) {
  const CQuadrilateral q = Quad({CPoint(0, 0), CPoint(10, 0), CPoint(10, 10), CPoint(0, 10)});
  EXPECT_FALSE(q.Contains(nullptr));
  // All corners of a default quadrilateral are (0,0), so this would fail if a null point were
  // treated as the origin.
  EXPECT_FALSE(CQuadrilateral().Contains(nullptr));
}

// Halves go up, not to the nearest even number: the outline with a doubled area of 5 must give 3,
// where rounding 2.5 to even would give 2. Areas above INT_MAX are held at INT_MAX; 46341 squared
// is 2147488281, just over the limit of 2147483647.
TEST(QuadArea, ShoelaceAbsoluteAndRounded) {
  struct Case {
    std::vector<CPoint> outline;
    int area;
  } cases[] = {
      {{CPoint(0, 0), CPoint(10, 0), CPoint(10, 10), CPoint(0, 10)}, 100},
      {{CPoint(-3, -2), CPoint(4, -2), CPoint(4, 5), CPoint(-3, 5)}, 49},
      {{CPoint(0, 0), CPoint(10, 5), CPoint(0, 10), CPoint(4, 5)}, 30},  // concave dart
      {{CPoint(0, 0), CPoint(1, 0), CPoint(0, 1), CPoint(0, 1)}, 1},     // 0.5 rounds up
      {{CPoint(0, 0), CPoint(3, 0), CPoint(0, 1), CPoint(0, 1)}, 2},     // 1.5
      {{CPoint(0, 0), CPoint(5, 0), CPoint(0, 1), CPoint(0, 1)}, 3},     // 2.5
      {{CPoint(0, 0), CPoint(4, 0), CPoint(4, 1), CPoint(0, 1)}, 4},
      {{CPoint(0, 0), CPoint(10, 0), CPoint(20, 0), CPoint(5, 0)}, 0},   // flat
      {{CPoint(7, 7), CPoint(7, 7), CPoint(7, 7), CPoint(7, 7)}, 0},
      // 46340^2 fits an int, 46341^2 does not.
      {{CPoint(0, 0), CPoint(46340, 0), CPoint(46340, 46340), CPoint(0, 46340)}, 46340 * 46340},
      {{CPoint(0, 0), CPoint(46341, 0), CPoint(46341, 46341), CPoint(0, 46341)}, INT_MAX},
      {{CPoint(INT_MIN, INT_MIN), CPoint(INT_MAX, INT_MIN), CPoint(INT_MAX, INT_MAX),
        CPoint(INT_MIN, INT_MAX)},
       INT_MAX},
      // 4294836226 x 2147549185: twice the area is 2^64 + 4, which 64-bit
      // arithmetic would see as 4.
      {{CPoint(INT_MIN, INT_MIN), CPoint(2147352578, INT_MIN), CPoint(2147352578, 65537),
        CPoint(INT_MIN, 65537)},
       INT_MAX},
  };
  for (const Case& c : cases) {
    // Reversing the winding flips the sign of the shoelace sum, so the listings also check that
    // the absolute value is taken before rounding.
    for (const CQuadrilateral& q : AllListings(c.outline)) {
      // The origin point only fills the argument of Describe; what matters in the message is the
      // listing of the vertices.
      EXPECT_EQ(q.GetArea(), c.area) << Describe(q, CPoint());
    }
  }
  EXPECT_EQ(CQuadrilateral().GetArea(), 0);
}

TEST(QuadBoundingRect, ExtremesOfTheFourPointsAndTheId) {
  // The extremes come from different vertices: left from the first, top and right from the second,
  // bottom from the third. Top is the smallest y and bottom the largest.
  const CQuadrilateral q =
      Quad({CPoint(-3, 8), CPoint(12, -4), CPoint(7, 20), CPoint(-1, 5)}, 42);
  const CRect r = q.GetBoundingRect();
  EXPECT_EQ(r.top, -4);
  EXPECT_EQ(r.left, -3);
  EXPECT_EQ(r.right, 12);
  EXPECT_EQ(r.bottom, 20);
  EXPECT_EQ(r.id, 42);

  const CRect d = CQuadrilateral().GetBoundingRect();
  EXPECT_EQ(d.top, 0);
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.right, 0);
  EXPECT_EQ(d.bottom, 0);
  // The id is the quadrilateral's own default of -1 carried over, not the 0 that a rectangle made
  // by itself starts with.
  EXPECT_EQ(d.id, -1);
}

TEST(QuadDefaults, FourOriginPointsAndIdMinusOne) {
  const CQuadrilateral q;
  for (const CPoint& p : q.points) {
    EXPECT_EQ(p.coordinate[0], 0);
    EXPECT_EQ(p.coordinate[1], 0);
  }
  EXPECT_EQ(q.id, -1);
  const CQuadrilateral copy(Quad({CPoint(1, 2), CPoint(3, 4), CPoint(5, 6), CPoint(7, 8)}, 9));
  EXPECT_EQ(copy.points[3].coordinate[1], 8);
  EXPECT_EQ(copy.id, 9);
}

TEST(Rect, DefaultsToZero) {
  const CRect r;
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 0);
  EXPECT_EQ(r.id, 0);
}

namespace {

// Exposes the protected Init and fields of a segment.
class OpenSegment : public CLineSegment {
 public:
  using CLineSegment::CLineSegment;
  void Reset() { Init(); }
};

// Compares all five values a segment holds; an id of -1 stands for a segment that was given none.
void ExpectSegment(const CLineSegment& s, int x1, int y1, int x2, int y2, int id) {
  EXPECT_EQ(s.GetStartPoint().coordinate[0], x1);
  EXPECT_EQ(s.GetStartPoint().coordinate[1], y1);
  EXPECT_EQ(s.GetEndPoint().coordinate[0], x2);
  EXPECT_EQ(s.GetEndPoint().coordinate[1], y2);
  EXPECT_EQ(s.GetId(), id);
}

}  // namespace

TEST(LineSegment, ConstructCopyAssignAndInit) {
  ExpectSegment(CLineSegment(), 0, 0, 0, 0, -1);
  ExpectSegment(CLineSegment(CPoint(1, 2), CPoint(3, 4)), 1, 2, 3, 4, -1);

  const CLineSegment s(CPoint(1, 2), CPoint(3, 4), 7);
  CLineSegment copy(s);
  ExpectSegment(copy, 1, 2, 3, 4, 7);
  CLineSegment assigned;
  assigned = s;
  ExpectSegment(assigned, 1, 2, 3, 4, 7);

  assigned.SetStartPoint(CPoint(-5, 6));
  assigned.SetEndPoint(CPoint(7, -8));
  assigned.SetId(3);
  ExpectSegment(assigned, -5, 6, 7, -8, 3);
  // `assigned` was changed after the assignment, so this shows that the two segments share no
  // points.
  ExpectSegment(s, 1, 2, 3, 4, 7);  // the source is untouched

  // Every value differs from its default here, so that a Reset which missed one would show in the
  // check below.
  OpenSegment open(CPoint(9, 9), CPoint(8, 8), 5);
  open.Reset();
  ExpectSegment(open, 0, 0, 0, 0, -1);
}

TEST(CornerAndEdge, DefaultsAndValueCopies) {
  CCorner c;
  EXPECT_EQ(c.type, CT_NORMAL_INTERSECTED);
  EXPECT_EQ(c.intersection.coordinate[0], 0);
  ExpectSegment(c.line1, 0, 0, 0, 0, -1);
  ExpectSegment(c.line2, 0, 0, 0, 0, -1);

  c.type = CT_CROSS_INTERSECTED;
  c.intersection = CPoint(4, 5);
  c.line1 = CLineSegment(CPoint(1, 1), CPoint(2, 2), 11);
  // Only the id of line2 is set, and its points stay at the origin.
  c.line2.SetId(12);

  CEdge e;
  e.startCorner = c;
  CEdge copy(e);
  c.line1.SetId(99);  // later changes of the source do not reach the copies
  EXPECT_EQ(copy.startCorner.type, CT_CROSS_INTERSECTED);
  EXPECT_EQ(copy.startCorner.intersection.coordinate[1], 5);
  ExpectSegment(copy.startCorner.line1, 1, 1, 2, 2, 11);
  EXPECT_EQ(copy.startCorner.line2.GetId(), 12);
  // The end corner was never set, so the copy must still hold its default type.
  EXPECT_EQ(copy.endCorner.type, CT_NORMAL_INTERSECTED);
  EXPECT_EQ(e.startCorner.line1.GetId(), 11);
}

TEST(GeometryLiveCounters, CountEveryMadeObjectIncludingMembersAndCopies) {
  const std::vector<long> before = GeometryCounts();
  {
    // Made on the heap so that it can be deleted while its copy lives on. Each edge brings 2 x 2 =
    // 4 segments: 4 with the first, 8 with the copy, 4 again after the delete, which shows that
    // destructors and copy constructors both count.
    CEdge* edge = new CEdge();  // 2 corners, 4 segments inside
    EXPECT_EQ(LiveCount("CEdge"), before[2] + 1);
    EXPECT_EQ(LiveCount("CCorner"), before[1] + 2);
    EXPECT_EQ(LiveCount("CLineSegment"), before[0] + 4);
    CEdge copy(*edge);
    EXPECT_EQ(LiveCount("CLineSegment"), before[0] + 8);
    delete edge;
    EXPECT_EQ(LiveCount("CLineSegment"), before[0] + 4);

    CQuadrilateral q;
    const CRect r = q.GetBoundingRect();
    const CRect rc(r);
    // Two rectangles: r, returned by GetBoundingRect, and its copy rc. No temporary may remain in
    // the count.
    EXPECT_EQ(LiveCount("CRect"), before[4] + 2);
    CVector4 v(1, 2, 3, 4), vc(v);
    EXPECT_EQ(LiveCount("CVector4"), before[5] + 2);
  }
  // All the objects above left their scope, so each count, those of the quadrilateral and the
  // corners included, must be back at its snapshot.
  EXPECT_EQ(GeometryCounts(), before);
  // An unknown or null name gives -1, which cannot be mistaken for a class with no live objects.
  EXPECT_EQ(LiveCount("CNoSuchClass"), -1);
  EXPECT_EQ(LiveCount(nullptr), -1);
}

TEST(Vector4, ConstructCopySetAndIndex) {
  const CVector4 zero;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(zero.value[i], 0);

  CVector4 v(1, -2, 3, INT_MIN);
  const CVector4 copy(v);
  v.Set(5, 6, 7, 8);
  // The non-const index operator returns a reference, so this assignment changes the vector
  // itself.
  v[2] = 70;
  EXPECT_EQ(std::vector<int>(v.value, v.value + 4), (std::vector<int>{5, 6, 70, 8}));
  EXPECT_EQ(std::vector<int>(copy.value, copy.value + 4),
            (std::vector<int>{1, -2, 3, INT_MIN}));
  EXPECT_EQ(copy[3], INT_MIN);
}

TEST(Vector4, OutOfRangeIndexesTouchNothing) {
  // The vector sits between two guards so that a stray write would show.
  struct Guarded {
    int before[4];
    CVector4 v;
    int after[4];
  } g{{11, 12, 13, 14}, CVector4(1, 2, 3, 4), {21, 22, 23, 24}};

  // -1 and 4 are the first indexes past either end. INT_MIN has no positive counterpart in an int,
  // so a check that negates the index would break on it.
  for (int index : {-1, 4, 5, -4, INT_MIN, INT_MAX}) {
    g.v[index] = 999;
    EXPECT_EQ(g.v[index], 0) << index;  // a fresh scratch value, not the 999
    // Reads through the const operator, which is a separate overload and needs its own range
    // check.
    const CVector4& cv = g.v;
    EXPECT_EQ(cv[index], 0) << index;
  }
  EXPECT_EQ(std::vector<int>(g.v.value, g.v.value + 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(std::vector<int>(g.before, g.before + 4), (std::vector<int>{11, 12, 13, 14}));
  EXPECT_EQ(std::vector<int>(g.after, g.after + 4), (std::vector<int>{21, 22, 23, 24}));
}
