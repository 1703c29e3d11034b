// Table-driven trigonometry and square roots, float rounding, angle wrapping,
// interpolation, easing and 2D line geometry. Angles are radians. The tables are built
// together on the first call of any table function.
//
// The sine, cosine and tangent tables hold 4001 entries over [0, 2pi] because
// NormalizeAngle can answer 2pi itself. Results that data depends on are computed in
// single precision exactly as written here; keep -ffp-contract=off.
#pragma once

#include <cstdint>

struct FPoint {
  float x;
  float y;
};

namespace MathConstants {
constexpr float kTwoPi = 6.2831855f;
constexpr float kInverseTwoPi = 0.15915494f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTableStep = 0.0015707964f;  // 2pi / 4000
constexpr float kTableScale = 636.61975f;    // 4000 / 2pi
constexpr uint32_t kTrigTableSize = 4001;
constexpr uint32_t kAtanTableSize = 1001;
}  // namespace MathConstants

// Rounding goes through the processor's round-to-nearest (ties to even).
int32_t FloorToInt(float x);
float FloorToFloat(float x);
int32_t CeilToInt(float x);
float CeilToFloat(float x);
uint32_t BitLength(uint32_t v);  // 0 for 0
int32_t FloorLog2(uint32_t v);   // -1 for 0

// Into [0, 2pi]; 2pi itself stays 2pi. Not-a-number and infinities give 2pi.
float NormalizeAngle(float a);
float TableSin(float a);
float TableCos(float a);
void TableSinCos(float a, float* pSine, float* pCosine);
float TableTan(float a);
// atan(y / x) for 0 <= y / x <= 1 (ratios outside are clamped to the table).
float TableAtanRatio(float x, float y);
// In (-pi, pi]; TableAtan2(0, 0) is pi.
float TableAtan2(float y, float x);
// 7 significant mantissa bits; 0 for 0; x must be positive.
float TableSqrt(float x);
double Tangent(float a);
double PowFloat(float base, float exponent);

float Lerp(float a, float b, float t);
float LerpRounded(float a, float b, float t);
float InterpolateThrough(float x0, float y0, float x1, float y1, float x);
float InterpolateThrough3(float x0, float y0, float x1, float y1, float x2, float y2, float x);
float MoveTowards(float from, float to, float maxStep);
float MoveTowardsWrapped(float from, float to, float maxStep, float period);
// Brings a into [lo, hi] by one turn, or clamps.
float FitAngle(float a, float lo, float hi);
// Sinusoidal start up to a, constant speed from a to b, sinusoidal stop after b; 0 to 1.
float EaseInOut(float t, float a, float b);
float EaseSymmetric(float t, float a);

enum : int32_t { kNoIntersection = 0, kIntersection = 1, kParallel = 2 };
// With linesOnly the segments are taken as infinite lines (no range tests).
int32_t SegmentIntersection(const FPoint& p1, const FPoint& p2, const FPoint& p3, const FPoint& p4,
                            FPoint* pPoint, bool linesOnly = false);
int32_t LineIntersection(const FPoint& p1, const FPoint& p2, const FPoint& p3, const FPoint& p4,
                         FPoint* pPoint);
float PointLineDistance(const FPoint& p, const FPoint& a, const FPoint& b);
float PointLineDistanceWithDirection(const FPoint& p, const FPoint& a, const FPoint& direction, float length);
