// Rectangles, line segments, corners, edges, quadrilaterals and four-int
// vectors.
#include <climits>

#include "live_objects.h"
#include "veltrane/basic_structures.h"

namespace veltrane {
namespace basic_structures {

using testing_internal::Live;
using testing_internal::LiveAdd;

namespace {

// Wide enough for every product of two differences of int coordinates
// (|d| < 2^32, so |d1*d2| < 2^64) and for sums of a few of them.
typedef __int128 Wide;

// Twice the signed area of the triangle a, b, p: positive when p lies to
// the left of the directed line a -> b, 0 when the three are collinear.
Wide Cross(const CPoint& a, const CPoint& b, const CPoint& p) {
  // The first operand is widened before subtracting, so the subtraction itself runs in 128 bits.
  // In plain int, INT_MAX - (-1) would already overflow.
  const Wide abx = Wide(b.coordinate[0]) - a.coordinate[0];
  const Wide aby = Wide(b.coordinate[1]) - a.coordinate[1];
  const Wide apx = Wide(p.coordinate[0]) - a.coordinate[0];
  const Wide apy = Wide(p.coordinate[1]) - a.coordinate[1];
  // With a = (0,0), b = (4,0) and p = (0,3) this is 4*3 - 0*0 = 12, twice the triangle's area of
  // 6. Swapping a and b flips the sign.
  return abx * apy - aby * apx;
}

// Takes the two ends in either order and includes both of them.
bool Between(int v, int a, int b) { return a <= b ? (a <= v && v <= b) : (b <= v && v <= a); }

// Collinear alone is not enough, as p could lie on the line beyond either end; the two range
// checks rule that out. They also cover an edge of zero length, where the cross product is 0 for
// any p and only p equal to a passes.
bool OnSegment(const CPoint& a, const CPoint& b, const CPoint& p) {
  return Cross(a, b, p) == 0 && Between(p.coordinate[0], a.coordinate[0], b.coordinate[0]) &&
         Between(p.coordinate[1], a.coordinate[1], b.coordinate[1]);
}

}  // namespace

// --- CRect -------------------------------------------------------------------

CRect::CRect() : top(0), left(0), right(0), bottom(0), id(0) { LiveAdd(Live::Rect, 1); }

// A copy is a new object and has to be counted, because its destructor will subtract one. The same
// holds for the other copy constructors here.
CRect::CRect(const CRect& other)
    : top(other.top), left(other.left), right(other.right), bottom(other.bottom), id(other.id) {
  LiveAdd(Live::Rect, 1);
}

// Assignment creates no object, so the live count must stay as it is.
CRect& CRect::operator=(const CRect& other) = default;

CRect::~CRect() { LiveAdd(Live::Rect, -1); }

// --- CLineSegment -------------------------------------------------------------

CLineSegment::CLineSegment() : startPoint(), endPoint(), id(-1) { LiveAdd(Live::LineSegment, 1); }

CLineSegment::CLineSegment(const CPoint& start, const CPoint& end, int segmentId)
    : startPoint(start), endPoint(end), id(segmentId) {
  LiveAdd(Live::LineSegment, 1);
}

CLineSegment::CLineSegment(const CLineSegment& other)
    : startPoint(other.startPoint), endPoint(other.endPoint), id(other.id) {
  LiveAdd(Live::LineSegment, 1);
}

CLineSegment& CLineSegment::operator=(const CLineSegment& other) {
  startPoint = other.startPoint;
  endPoint = other.endPoint;
  id = other.id;
  return *this;
}

CLineSegment::~CLineSegment() { LiveAdd(Live::LineSegment, -1); }

// Returns an existing segment to the default constructor's state, id -1 included, without touching
// the live count.
void CLineSegment::Init() {
  startPoint = CPoint();
  endPoint = CPoint();
  id = -1;
}

const CPoint& CLineSegment::GetStartPoint() const { return startPoint; }
const CPoint& CLineSegment::GetEndPoint() const { return endPoint; }
int CLineSegment::GetId() const { return id; }
void CLineSegment::SetStartPoint(const CPoint& pt) { startPoint = pt; }
void CLineSegment::SetEndPoint(const CPoint& pt) { endPoint = pt; }
void CLineSegment::SetId(int segmentId) { id = segmentId; }

// --- CCorner and CEdge ----------------------------------------------------------

CCorner::CCorner() : type(CT_NORMAL_INTERSECTED), intersection(), line1(), line2() {
  LiveAdd(Live::Corner, 1);
}

CCorner::CCorner(const CCorner& other)
    : type(other.type), intersection(other.intersection), line1(other.line1), line2(other.line2) {
  LiveAdd(Live::Corner, 1);
}

CCorner& CCorner::operator=(const CCorner& other) = default;

CCorner::~CCorner() { LiveAdd(Live::Corner, -1); }

CEdge::CEdge() : startCorner(), endCorner() { LiveAdd(Live::Edge, 1); }

CEdge::CEdge(const CEdge& other) : startCorner(other.startCorner), endCorner(other.endCorner) {
  LiveAdd(Live::Edge, 1);
}

CEdge& CEdge::operator=(const CEdge& other) = default;

CEdge::~CEdge() { LiveAdd(Live::Edge, -1); }

// --- CQuadrilateral -------------------------------------------------------------

CQuadrilateral::CQuadrilateral() : points(), id(-1) { LiveAdd(Live::Quadrilateral, 1); }

CQuadrilateral::CQuadrilateral(const CQuadrilateral& other) : id(other.id) {
  for (int i = 0; i < 4; ++i) points[i] = other.points[i];
  LiveAdd(Live::Quadrilateral, 1);
}

// Assigning a quadrilateral to itself needs no guard, as each value is simply written back.
CQuadrilateral& CQuadrilateral::operator=(const CQuadrilateral& other) {
  for (int i = 0; i < 4; ++i) points[i] = other.points[i];
  id = other.id;
  return *this;
}

CQuadrilateral::~CQuadrilateral() { LiveAdd(Live::Quadrilateral, -1); }

// Points on the border count as inside, and a null point is never inside. The rest is a winding
// count over the four edges, so the corners may run in either direction. In a quadrilateral whose
// sides cross, both lobes count as inside.
bool CQuadrilateral::Contains(const CPoint* point) const {
  if (point == nullptr) return false;
  const CPoint& p = *point;
  const int py = p.coordinate[1];
  int winding = 0;
  for (int i = 0; i < 4; ++i) {
    const CPoint& a = points[i];
    // The modulo closes the outline: the last edge runs from point 3 back to point 0.
    const CPoint& b = points[(i + 1) % 4];
    // Settled first, because the strict comparisons below would count some border points and miss
    // others.
    if (OnSegment(a, b, p)) return true;
    // Upward edges that p sees on their left count +1, downward edges that
    // p sees on their right count -1; an edge's lower end is included and
    // its upper end excluded, so a vertex at p's height is counted once.
    if (a.coordinate[1] <= py) {
      // For the square (0,0), (10,0), (10,10), (0,10) and p = (5,5), the edge from (10,0) to
      // (10,10) has a cross product of 50 and adds 1. No other edge counts, so the winding is 1
      // and p is inside.
      if (b.coordinate[1] > py && Cross(a, b, p) > 0) ++winding;
    } else {
      if (b.coordinate[1] <= py && Cross(a, b, p) < 0) --winding;
    }
  }
  return winding != 0;
}

// Sums the cross products of neighbouring corners, which gives twice the signed area. The sign
// depends on the corners' direction and is dropped at the end. Where sides cross, the lobes have
// opposite signs and cancel, so the result can be smaller than the area covered.
int CQuadrilateral::GetArea() const {
  Wide twice = 0;
  for (int i = 0; i < 4; ++i) {
    const CPoint& a = points[i];
    const CPoint& b = points[(i + 1) % 4];
    twice += Wide(a.coordinate[0]) * b.coordinate[1] - Wide(b.coordinate[0]) * a.coordinate[1];
  }
  if (twice < 0) twice = -twice;
  // A triangle (0,0), (1,0), (0,1) with its last corner repeated has twice = 1, and (1 + 1) / 2
  // gives 1; a 10 by 10 square has 200, and 201 / 2 gives 100.
  const Wide area = (twice + 1) / 2;  // twice is an integer: halves round up
  // Corners spread over the full int range enclose more than an int can hold, so the area is
  // capped instead of wrapping.
  return area > INT_MAX ? INT_MAX : static_cast<int>(area);
}

CRect CQuadrilateral::GetBoundingRect() const {
  CRect r;
  // Starting from a real corner rather than from 0 keeps the box right when all coordinates are
  // negative or all are far from the origin.
  r.left = r.right = points[0].coordinate[0];
  r.top = r.bottom = points[0].coordinate[1];
  for (int i = 1; i < 4; ++i) {
    const int x = points[i].coordinate[0];
    const int y = points[i].coordinate[1];
    if (x < r.left) r.left = x;
    if (x > r.right) r.right = x;
    if (y < r.top) r.top = y;
    if (y > r.bottom) r.bottom = y;
  }
  // The rectangle carries the quadrilateral's id, so the two can be matched up later.
  r.id = id;
  return r;
}

// --- CVector4 ------------------------------------------------------------------

CVector4::CVector4() : value{0, 0, 0, 0} { LiveAdd(Live::Vector4, 1); }

CVector4::CVector4(int v0, int v1, int v2, int v3) : value{v0, v1, v2, v3} {
  LiveAdd(Live::Vector4, 1);
}

CVector4::CVector4(const CVector4& other)
    : value{other.value[0], other.value[1], other.value[2], other.value[3]} {
  LiveAdd(Live::Vector4, 1);
}

CVector4& CVector4::operator=(const CVector4& other) {
  for (int i = 0; i < 4; ++i) value[i] = other.value[i];
  return *this;
}

CVector4::~CVector4() { LiveAdd(Live::Vector4, -1); }

void CVector4::Set(int v0, int v1, int v2, int v3) {
  value[0] = v0;
  value[1] = v1;
  value[2] = v2;
  value[3] = v3;
}

// An index outside 0 to 3 yields a stand-by int instead of touching memory outside the array. It
// is reset to 0 on each such call, so a value written through it is lost at the next one. It is
// one int per thread: two references obtained with bad indexes on the same thread are the same
// variable.
int& CVector4::operator[](int index) {
  if (index >= 0 && index < 4) return value[index];
  thread_local int scratch;
  scratch = 0;
  return scratch;
}

const int& CVector4::operator[](int index) const {
  // The const version can share one constant among all threads, since nobody can write through the
  // reference.
  static const int zero = 0;
  if (index >= 0 && index < 4) return value[index];
  return zero;
}

}  // namespace basic_structures
}  // namespace veltrane
