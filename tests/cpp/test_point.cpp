// CPoint: distance and projective transform of the stand-in core library.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "veltrane/basic_structures.h"

using veltrane::basic_structures::CPoint;

namespace {

// The matrix is row-major: x' = (m[0]x + m[1]y + m[2]) / w and y' = (m[3]x + m[4]y + m[5]) / w,
// with w = m[6]x + m[7]y + m[8].
CPoint Transform(int x, int y, const double (&m)[9]) {
  return CPoint::TransformCoordinates(CPoint(x, y), m);
}

void ExpectPoint(const CPoint& p, int x, int y) {
  EXPECT_EQ(p.coordinate[0], x);
  EXPECT_EQ(p.coordinate[1], y);
}

}  // namespace

TEST(CPoint, LayoutIsTwoInts) {
  // Equal size leaves no place for padding or another member, so an array of points is a flat run
  // x0, y0, x1, y1.
  static_assert(sizeof(CPoint) == 2 * sizeof(int), "layout");
  CPoint pts[2] = {CPoint(1, 2), CPoint(3, 4)};
  const int* raw = pts[0].coordinate;
  EXPECT_EQ(raw[2], 3);
  EXPECT_EQ(raw[3], 4);
}

TEST(CPoint, ConstructAndCopy) {
  ExpectPoint(CPoint(), 0, 0);
  CPoint a(5, -7);
  CPoint b(a);
  ExpectPoint(b, 5, -7);
  CPoint c;
  c = a;
  ExpectPoint(c, 5, -7);
}

TEST(CPointDistance, PythagoreanAndSymmetric) {
  CPoint a(1, 2), b(4, 6);
  EXPECT_DOUBLE_EQ(a.DistanceTo(b), 5.0);
  EXPECT_DOUBLE_EQ(b.DistanceTo(a), 5.0);
  EXPECT_DOUBLE_EQ(a.DistanceTo(a), 0.0);
  EXPECT_DOUBLE_EQ(CPoint(0, 0).DistanceTo(CPoint(1, 1)), std::sqrt(2.0));
}

TEST(CPointDistance, ComputedInDoubleWithoutIntOverflow) {
  CPoint lo(INT_MIN, INT_MIN), hi(INT_MAX, 0);
  // The x difference is 2^32 - 1, which an int can't hold, so the subtraction itself must be done
  // in double.
  EXPECT_DOUBLE_EQ(lo.DistanceTo(CPoint(INT_MAX, INT_MIN)), 4294967295.0);
  const double dx = 4294967295.0, dy = 2147483648.0;
  EXPECT_DOUBLE_EQ(lo.DistanceTo(hi), std::sqrt(dx * dx + dy * dy));
}

TEST(CPointTransform, Identity) {
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ExpectPoint(Transform(7, -3, m), 7, -3);
  // A double holds both int limits exactly, so neither rounding nor clamping may shift them.
  ExpectPoint(Transform(INT_MAX, INT_MIN, m), INT_MAX, INT_MIN);
}

TEST(CPointTransform, Translation) {
  const double m[9] = {1, 0, 10, 0, 1, -5, 0, 0, 1};
  ExpectPoint(Transform(2, 3, m), 12, -2);
}

TEST(CPointTransform, ScalingAndShear) {
  const double scale[9] = {2, 0, 0, 0, 3, 0, 0, 0, 1};
  ExpectPoint(Transform(3, -5, scale), 6, -15);
  const double shear[9] = {1, 2, 0, 0, 1, 0, 0, 0, 1};  // x' = x + 2y
  ExpectPoint(Transform(1, 4, shear), 9, 4);
  const double swap[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
  // Both results must come from the original x and y: overwriting x first would give (4, 4).
  ExpectPoint(Transform(1, 4, swap), 4, 1);
}

TEST(CPointTransform, ProjectiveDivide) {
  const double m8[9] = {1, 0, 0, 0, 1, 0, 0, 0, 2};
  ExpectPoint(Transform(10, 6, m8), 5, 3);
  // w = 0.5*x + 1 = 2 at x = 2
  const double m6[9] = {1, 0, 0, 0, 1, 0, 0.5, 0, 1};
  ExpectPoint(Transform(2, 4, m6), 1, 2);
  // w = 0.25*y + 1 = 2 at y = 4; translation is divided too
  const double m7[9] = {1, 0, 6, 0, 1, 0, 0, 0.25, 1};
  // (2 + 6) / 2 = 4, whereas dividing before translating would give 7.
  ExpectPoint(Transform(2, 4, m7), 4, 2);
  // negative w flips signs
  const double neg[9] = {1, 0, 0, 0, 1, 0, 0, 0, -1};
  ExpectPoint(Transform(3, -4, neg), -3, 4);
}

TEST(CPointTransform, ZeroWFallsBackToOne) {
  const double zero[9] = {1, 0, 1, 0, 1, 2, 0, 0, 0};
  ExpectPoint(Transform(3, 4, zero), 4, 6);
  const double tiny[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1e-13};
  // Dividing by 1e-13 would push both coordinates far out of int range; the unchanged point shows
  // that w was taken as 1.
  ExpectPoint(Transform(3, 4, tiny), 3, 4);
  // w = x - 3 = 0 at x = 3
  const double cancels[9] = {1, 0, 0, 0, 1, 0, 1, 0, -3};
  ExpectPoint(Transform(3, 4, cancels), 3, 4);
  // just above the threshold, the divide happens
  const double small[9] = {1e-9, 0, 0, 0, 1e-9, 0, 0, 0, 1e-9};
  // 3e-9 / 1e-9 = 3; had w been replaced by 1, both coordinates would round to 0.
  ExpectPoint(Transform(3, 4, small), 3, 4);
  const double notTiny[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1e-11};
  ExpectPoint(Transform(0, 0, notTiny), 0, 0);
  // 1 / 1e-11 = 1e11 is clamped, which proves the divide took place; the origin above gives 0 with
  // or without it.
  ExpectPoint(Transform(1, -1, notTiny), INT_MAX, INT_MIN);
}

TEST(CPointTransform, RoundsHalfAwayFromZero) {
  const double half[9] = {0.5, 0, 0, 0, 0.5, 0, 0, 0, 1};
  // 2.5 tells this rule from rounding half to even, which would give 2.
  ExpectPoint(Transform(3, 5, half), 2, 3);      // 1.5, 2.5
  // Rounding by floor(v + 0.5) would give -1 and -2 here.
  ExpectPoint(Transform(-3, -5, half), -2, -3);  // -1.5, -2.5
  ExpectPoint(Transform(1, -1, half), 1, -1);    // 0.5, -0.5
  const double tenth[9] = {0.1, 0, 0, 0, 0.1, 0, 0, 0, 1};
  ExpectPoint(Transform(-14, -16, tenth), -1, -2);  // -1.4, -1.6
  ExpectPoint(Transform(14, 16, tenth), 1, 2);
}

TEST(CPointTransform, ClampsToIntRange) {
  const double big[9] = {1e10, 0, 0, 0, 1e10, 0, 0, 0, 1};
  ExpectPoint(Transform(1, -1, big), INT_MAX, INT_MIN);
  const double shift[9] = {1, 0, 1, 0, 1, -1, 0, 0, 1};
  ExpectPoint(Transform(INT_MAX, INT_MIN, shift), INT_MAX, INT_MIN);
  const double inf = std::numeric_limits<double>::infinity();
  const double infinite[9] = {inf, 0, 0, 0, -inf, 0, 0, 0, 1};
  // The coordinates are nonzero because infinity times 0 would be NaN, not an infinity to clamp.
  ExpectPoint(Transform(1, 1, infinite), INT_MAX, INT_MIN);
}

TEST(CPointTransform, NaNGivesZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double m[9] = {nan, 0, 0, 0, 1, 0, 0, 0, 1};
  // Only the x row holds the NaN, so y still comes out as 4.
  ExpectPoint(Transform(3, 4, m), 0, 4);
  const double w[9] = {1, 0, 0, 0, 1, 0, 0, 0, nan};
  // A NaN w is not taken for a zero one, which would give (3, 4); it spoils both quotients.
  ExpectPoint(Transform(3, 4, w), 0, 0);
}

TEST(CPointTransform, NullMatrixLeavesPointUnchanged) {
  // Called directly, since the helper accepts only an array of nine doubles.
  ExpectPoint(CPoint::TransformCoordinates(CPoint(8, -9), nullptr), 8, -9);
}
