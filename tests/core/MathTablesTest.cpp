/*
 * Pins down the numeric helpers: rounding, table-driven trigonometry and square root,
 * interpolation, line geometry and the program-wide value conversions. Results are compared
 * exactly where an edge case must give one particular value, and within a tolerance where table
 * resolution or float rounding limits accuracy. The tests share no state and can run in any order.
 */
#include "core/MathTables.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/ValueConversion.h"

namespace {

using namespace MathConstants;

// Halves matter because round-to-nearest sends them to the even neighbour: 2.5 must still give
// floor 2 and ceil 3, and 1e-7 must give ceil 1.
TEST(MathRounding, FloorAndCeilThroughRoundToNearest) {
  struct Case {
    float x;
    int32_t floor, ceil;
  } cases[] = {{-0.5f, -1, 0}, {2.0f, 2, 2},  {2.1f, 2, 3}, {-2.5f, -3, -2},
               {2.5f, 2, 3},   {-0.0f, 0, 0}, {1e-7f, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(FloorToInt(c.x), c.floor) << c.x;
    EXPECT_EQ(CeilToInt(c.x), c.ceil) << c.x;
    EXPECT_EQ(FloorToFloat(c.x), static_cast<float>(c.floor)) << c.x;
    EXPECT_EQ(CeilToFloat(c.x), static_cast<float>(c.ceil)) << c.x;
  }
  // NaN and values beyond the int32 range both come back as INT32_MIN, so a caller cannot tell
  // them from a real INT32_MIN.
  EXPECT_EQ(FloorToInt(NAN), INT32_MIN);
  EXPECT_EQ(CeilToInt(3e9f), INT32_MIN);
  // BitLength counts up to the highest set bit, so 0 gives 0. FloorLog2 is one less, which makes 0
  // come out as -1.
  EXPECT_EQ(BitLength(0), 0u);
  EXPECT_EQ(BitLength(1), 1u);
  EXPECT_EQ(BitLength(255), 8u);
  EXPECT_EQ(BitLength(0x80000000u), 32u);
  EXPECT_EQ(FloorLog2(0), -1);
  EXPECT_EQ(FloorLog2(1024), 10);
}

TEST(MathTables, AnglesAndTableEntries) {
  // Exactly two pi is kept rather than wrapped to 0, so the normalised range includes both ends.
  // NaN and the infinities also land on two pi.
  EXPECT_EQ(NormalizeAngle(kTwoPi), kTwoPi);
  EXPECT_EQ(NormalizeAngle(-0.1f), kTwoPi - 0.1f);
  EXPECT_EQ(NormalizeAngle(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(NormalizeAngle(7.0f), 7.0f - kTwoPi);
  EXPECT_EQ(NormalizeAngle(NAN), kTwoPi);
  EXPECT_EQ(NormalizeAngle(INFINITY), kTwoPi);
  EXPECT_EQ(NormalizeAngle(-INFINITY), kTwoPi);
  // 2pi indexes the last entry, which is sin of 4000 steps.
  EXPECT_EQ(TableSin(kTwoPi), static_cast<float>(std::sin(4000.0L * kTableStep)));
  EXPECT_EQ(TableSin(kHalfPi), 1.0f);
  EXPECT_EQ(TableCos(0.0f), 1.0f);
  EXPECT_EQ(TableSin(0.0f), 0.0f);
  float s, c;
  TableSinCos(kPi, &s, &c);
  EXPECT_EQ(s, TableSin(kPi));
  EXPECT_EQ(c, TableCos(kPi));
  EXPECT_NEAR(c, -1.0f, 1e-5f);
  // Near pi / 4 the tangent rises with slope 2, so an angle up to one table step low, about
  // 0.00157, shifts the result by roughly 0.0031, inside the tolerance.
  EXPECT_NEAR(TableTan(kPi / 4), 1.0f, 5e-3f);
  // Table resolution: the index is floored, so a small angle reads the entry below it.
  EXPECT_EQ(TableSin(0.0015f), 0.0f);
}

TEST(MathTables, Arctangent) {
  // Two zeros give pi here, where std::atan2 gives 0.
  EXPECT_EQ(TableAtan2(0.0f, 0.0f), kPi);
  EXPECT_EQ(TableAtan2(0.0f, -1.0f), kPi);
  EXPECT_EQ(TableAtan2(0.0f, 1.0f), 0.0f);
  EXPECT_EQ(TableAtan2(-1.0f, 0.0f), -kHalfPi);
  EXPECT_EQ(TableAtan2(1.0f, 0.0f), kHalfPi);
  EXPECT_NEAR(TableAtan2(1.0f, 1.0f), kPi / 4, 1e-6f);
  EXPECT_NEAR(TableAtan2(-1.0f, -1.0f), -3 * kPi / 4, 1e-6f);
  // Two points in each quadrant, one flatter and one steeper than the diagonal, so that every
  // octant is compared with std::atan2.
  struct Case {
    float y, x;
  } cases[] = {{1, 3}, {3, 1}, {1, -3}, {3, -1}, {-1, -3}, {-3, -1}, {-1, 3}, {-3, 1}};
  for (const Case& q : cases) {
    EXPECT_NEAR(TableAtan2(q.y, q.x), std::atan2(q.y, q.x), 1e-3) << q.y << "," << q.x;
  }
  // The ratio is the second argument over the first, and a ratio above 1 is treated as 1: 5 / 1
  // gives the same angle as 1 / 1.
  EXPECT_EQ(TableAtanRatio(1.0f, 0.0f), 0.0f);
  EXPECT_EQ(TableAtanRatio(1.0f, 1.0f), static_cast<float>(std::atan(1.0)));
  EXPECT_EQ(TableAtanRatio(1.0f, 5.0f), TableAtanRatio(1.0f, 1.0f));
}

TEST(MathTables, SquareRootKeepsSevenMantissaBits) {
  EXPECT_EQ(TableSqrt(0.0f), 0.0f);
  EXPECT_EQ(TableSqrt(4.0f), 2.0f);
  // Seven fraction bits remain: the root of 2 becomes 181 / 128 = 1.4140625, and the root of 0.5
  // becomes 181 / 256 = 0.70703125.
  EXPECT_EQ(TableSqrt(2.0f), 1.4140625f);
  EXPECT_EQ(TableSqrt(0.25f), 0.5f);
  EXPECT_EQ(TableSqrt(0.5f), 0.70703125f);
  EXPECT_NEAR(TableSqrt(1e6f), 1000.0f, 1000.0f / 64);
}

TEST(MathInterpolation, LerpMoveFitAndEase) {
  EXPECT_EQ(Lerp(2, 4, 0.5f), 3.0f);
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  EXPECT_EQ(LerpRounded(0, 5, 0.5f), 2.0f);
  EXPECT_EQ(LerpRounded(0, 7, 0.5f), 4.0f);
  // With both x positions equal there is no slope to compute, so the first value comes back.
  EXPECT_EQ(InterpolateThrough(1, 5, 1, 9, 3), 5.0f);
  EXPECT_EQ(InterpolateThrough(0, 5, 2, 5, 3), 5.0f);
  EXPECT_EQ(InterpolateThrough(0, 0, 2, 10, 1), 5.0f);
  EXPECT_EQ(InterpolateThrough3(0, 0, 1, 10, 2, 0, 1.5f), 5.0f);
  EXPECT_EQ(InterpolateThrough3(0, 0, 1, 10, 2, 0, 0.5f), 5.0f);
  EXPECT_EQ(MoveTowards(0, 10, 3), 3.0f);
  EXPECT_EQ(MoveTowards(0, -10, 3), -3.0f);
  EXPECT_EQ(MoveTowards(0, 2, 3), 2.0f);
  // The step takes the shorter way round. From 10 towards 350 that is 20 backwards, so a step of
  // 15 passes zero: 10 - 15 + 360 = 355.
  EXPECT_FLOAT_EQ(MoveTowardsWrapped(350, 10, 30, 360), 10.0f);
  EXPECT_FLOAT_EQ(MoveTowardsWrapped(350, 10, 5, 360), 355.0f);
  EXPECT_FLOAT_EQ(MoveTowardsWrapped(10, 350, 15, 360), 355.0f);
  EXPECT_FLOAT_EQ(MoveTowardsWrapped(100, 120, 5, 360), 105.0f);
  // At most one turn is added or taken away. If the angle is still outside, it gets the bound on
  // the side it came from: -5 gives 0 although -5 + 2pi = 1.28 is nearer to 1, and 20 gives 6
  // although three turns less would fit.
  EXPECT_EQ(FitAngle(-0.5f, 0, 6), 5.7831855f);
  EXPECT_EQ(FitAngle(7, 0, 6), 0.7168145f);
  EXPECT_EQ(FitAngle(-5, 0, 1), 0.0f);
  EXPECT_EQ(FitAngle(20, 0, 6), 6.0f);
  EXPECT_EQ(FitAngle(3, 0, 6), 3.0f);
  EXPECT_NEAR(EaseInOut(0, 0.25f, 0.75f), 0.0f, 1e-6f);
  EXPECT_EQ(EaseInOut(1, 0.25f, 0.75f), 1.0f);
  EXPECT_FLOAT_EQ(EaseInOut(0.5f, 0.25f, 0.75f), 0.5f);
  EXPECT_EQ(EaseSymmetric(0.5f, 0.25f), EaseInOut(0.5f, 0.25f, 0.75f));
  float previous = 0;
  for (int i = 1; i <= 20; ++i) {
    float value = EaseInOut(i / 20.0f, 0.25f, 0.75f);
    EXPECT_GE(value, previous) << i;
    previous = value;
  }
}

TEST(MathGeometry, SegmentsAndLines) {
  FPoint point{-1, -1};
  EXPECT_EQ(SegmentIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, &point), kIntersection);
  EXPECT_FLOAT_EQ(point.x, 1.0f);
  EXPECT_FLOAT_EQ(point.y, 1.0f);
  EXPECT_EQ(SegmentIntersection({0, 0}, {2, 2}, {1, 1}, {3, 3}, &point), kParallel);
  // These segments are parallel too, but their x ranges, 0 to 1 and 2 to 3, do not overlap, and
  // that decides the result.
  EXPECT_EQ(SegmentIntersection({0, 0}, {1, 1}, {2, 0}, {3, 1}, &point), kNoIntersection);
  // Ranges overlap but the crossing lies beyond the second segment.
  EXPECT_EQ(SegmentIntersection({0, 0}, {4, 4}, {0, 3}, {1, 2.5f}, &point), kNoIntersection);
  // With the last argument set, a crossing past the segment's end counts: y = 3 - x / 2 meets y =
  // x at x = 2, beyond the end at x = 1.
  EXPECT_EQ(SegmentIntersection({0, 0}, {4, 4}, {0, 3}, {1, 2.5f}, &point, true), kIntersection);
  EXPECT_FLOAT_EQ(point.x, 2.0f);
  // End points that touch count.
  EXPECT_EQ(SegmentIntersection({0, 0}, {1, 1}, {1, 1}, {2, 0}, &point), kIntersection);
  EXPECT_EQ(LineIntersection({0, 0}, {1, 0}, {5, 1}, {5, 2}, &point), kIntersection);
  EXPECT_FLOAT_EQ(point.x, 5.0f);
  EXPECT_FLOAT_EQ(point.y, 0.0f);
  EXPECT_EQ(LineIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1}, &point), kParallel);
  EXPECT_FLOAT_EQ(PointLineDistance({0, 3}, {-1, 0}, {1, 0}), 3.0f);
  EXPECT_FLOAT_EQ(PointLineDistanceWithDirection({0, -3}, {-1, 0}, {1, 0}, 1), 3.0f);
}

TEST(ValueConversion, ProgramWideInstances) {
  EXPECT_NEAR(DegreesConversion.Apply(kPi), 180.0f, 1e-4f);
  EXPECT_NEAR(DegreesConversion.Unapply(90.0f), kHalfPi, 1e-6f);
  EXPECT_EQ(PercentConversion.Apply(0.25f), 25.0f);
  EXPECT_EQ(ThousandfoldConversion.Unapply(500.0f), 0.5f);
  EXPECT_EQ(OneBasedConversion.Apply(0), 1);
  EXPECT_EQ(OneBasedConversion.Unapply(1), 0);
  // The integer conversion wraps at the top of the range instead of saturating.
  EXPECT_EQ(OneBasedConversion.Apply(INT32_MAX), INT32_MIN);
  EXPECT_EQ(ReciprocalConversion.Apply(4.0f), 0.25f);
  EXPECT_EQ(ReciprocalConversion.Unapply(0.25f), 4.0f);
  EXPECT_EQ(SquareConversion.Apply(3.0f), 9.0f);
  EXPECT_EQ(SquareConversion.Unapply(4.0f), 2.0f);
  EXPECT_EQ(SquareRootConversion.Apply(2.0f), 1.4140625f);
  EXPECT_EQ(SquareRootConversion.Unapply(3.0f), 9.0f);
  const CValueConversion* degrees = &DegreesConversion;
  EXPECT_EQ(degrees->Apply(1.0f), 57.29578f);
}

}  // namespace
