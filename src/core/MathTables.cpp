/*
 * Looks up sines, cosines, tangents, arctangents and square roots in tables, next to plain helpers
 * for rounding, interpolation, easing and line geometry. GetTables fills all the tables on first
 * use. The sine, cosine and tangent lookups go through NormalizeAngle and TrigIndex, which keep
 * the index inside the table, and TableAtan2 and EaseInOut build on the lookups.
 */
#include "core/MathTables.h"

#include <cmath>
#include <cstring>

using namespace MathConstants;

namespace {

struct Tables {
  float sine[kTrigTableSize];
  float cosine[kTrigTableSize];
  float tangent[kTrigTableSize];
  float atan[kAtanTableSize];
  uint8_t sqrtMantissa[256];  // top 7 mantissa bits: [0, 128) for even exponents, [128, 256) for odd
};

uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

const Tables& BuildTables() {
  static Tables t;
  for (uint32_t k = 0; k < kTrigTableSize; ++k) {
    long double angle = static_cast<long double>(k) * static_cast<long double>(kTableStep);
    t.sine[k] = static_cast<float>(std::sin(angle));
    t.cosine[k] = static_cast<float>(std::cos(angle));
    t.tangent[k] = static_cast<float>(std::tan(angle));
  }
  t.atan[0] = 0.0f;
  for (uint32_t i = 1; i < kAtanTableSize; ++i) {
    // The quotient reduces to i / 1000, so entry 500 holds the arctangent of 0.5. TableAtanRatio
    // reads up to index 1000.
    t.atan[i] = static_cast<float>(std::atan(10.0 / (10.0 / i * 1000.0)));
  }
  // Halving an odd exponent leaves a factor of 2 under the root, so odd exponents get their own
  // half. Entry 128 comes from the root of 2, 1.41421, whose fraction times 128 is cut to 53.
  for (uint32_t m = 0; m < 128; ++m) {
    double mantissa = 1.0 + m / 128.0;
    t.sqrtMantissa[m] =
        static_cast<uint8_t>((FloatBits(static_cast<float>(std::sqrt(mantissa))) >> 16) & 0x7F);
    t.sqrtMantissa[128 + m] =
        static_cast<uint8_t>((FloatBits(static_cast<float>(std::sqrt(2.0 * mantissa))) >> 16) & 0x7F);
  }
  return t;
}

// BuildTables refills its tables on every call; this static makes it run once.
const Tables& GetTables() {
  static const Tables& tables = BuildTables();
  return tables;
}

// Rounds down to a table entry. NormalizeAngle can return kTwoPi itself, and the upper clamp keeps
// that inside the table.
uint32_t TrigIndex(float a) {
  float scaled = NormalizeAngle(a) * kTableScale;
  int32_t index = static_cast<int32_t>(std::floor(scaled));
  if (index < 0) return 0;
  if (index >= static_cast<int32_t>(kTrigTableSize)) return kTrigTableSize - 1;
  return static_cast<uint32_t>(index);
}

int64_t RoundToNearest(float x) { return static_cast<int64_t>(std::nearbyint(static_cast<double>(x))); }

// Out-of-range and not-a-number values give the processor's "integer indefinite".
int32_t ToInt32(float x, int64_t value) {
  if (!(std::fabs(x) < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

// Rounds to a neighbouring integer and steps down if that lies above x: 2.7 goes to 3 and back to
// 2, -2.3 goes to -2 and on to -3. The negated range test also catches not-a-number.
int32_t FloorToInt(float x) {
  if (!(std::fabs(x) < 2147483648.0f)) return INT32_MIN;
  int64_t i = RoundToNearest(x);
  if (static_cast<double>(i) > x) --i;
  return ToInt32(x, i);
}

float FloorToFloat(float x) {
  if (!std::isfinite(x)) return x;
  float i = std::nearbyint(x);
  return i > x ? i - 1.0f : i;
}

int32_t CeilToInt(float x) {
  if (!(std::fabs(x) < 2147483648.0f)) return INT32_MIN;
  int64_t i = RoundToNearest(x);
  if (static_cast<double>(i) < x) ++i;
  return ToInt32(x, i);
}

float CeilToFloat(float x) {
  if (!std::isfinite(x)) return x;
  float i = std::nearbyint(x);
  return i < x ? i + 1.0f : i;
}

uint32_t BitLength(uint32_t v) {
  uint32_t bits = 0;
  while (v != 0) {
    ++bits;
    v >>= 1;
  }
  return bits;
}

int32_t FloorLog2(uint32_t v) { return static_cast<int32_t>(BitLength(v)) - 1; }

// The result lies in 0 to kTwoPi, both ends included: 7 gives about 0.717 and -7, after two added
// turns, about 5.566. An infinite or not-a-number angle fails both closing tests and gives kTwoPi.
float NormalizeAngle(float a) {
  float r;
  if (a < 0.0f) {
    float k = std::floor(a * -kInverseTwoPi);
    r = (k + 1.0f) * kTwoPi + a;
  } else if (a <= kTwoPi) {
    return a;
  } else {
    float k = std::floor(a * kInverseTwoPi);
    r = a - k * kTwoPi;
  }
  if (r < 0.0f) return 0.0f;
  if (r <= kTwoPi) return r;
  return kTwoPi;
}

float TableSin(float a) { return GetTables().sine[TrigIndex(a)]; }
float TableCos(float a) { return GetTables().cosine[TrigIndex(a)]; }

void TableSinCos(float a, float* pSine, float* pCosine) {
  const Tables& t = GetTables();
  uint32_t index = TrigIndex(a);
  *pSine = t.sine[index];
  *pCosine = t.cosine[index];
}

float TableTan(float a) { return GetTables().tangent[TrigIndex(a)]; }

// Arctangent of y / x, with x as the divisor: x 2 and y 1 read entry 500. Negative and
// not-a-number ratios give entry 0.
float TableAtanRatio(float x, float y) {
  float scaled = y / x * 1000.0f;
  if (!(scaled >= 0.0f)) return GetTables().atan[0];
  if (scaled > 1000.0f) return GetTables().atan[kAtanTableSize - 1];
  return GetTables().atan[RoundToNearest(scaled)];
}

// Divides the smaller magnitude by the larger in every octant, because the table covers only
// ratios up to 1. For y 2 and x 1 it takes kHalfPi less the arctangent of 0.5, about 1.107. Both
// zero gives kPi.
float TableAtan2(float y, float x) {
  if (y == 0.0f) return x <= 0.0f ? kPi : 0.0f;
  if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
  if (x < 0.0f) {
    if (y < 0.0f) {
      return -x <= -y ? -kHalfPi - TableAtanRatio(-y, -x) : TableAtanRatio(-x, -y) - kPi;
    }
    return -x <= y ? TableAtanRatio(y, -x) + kHalfPi : kPi - TableAtanRatio(-x, y);
  }
  if (y < 0.0f) {
    return x <= -y ? TableAtanRatio(-y, x) - kHalfPi : -TableAtanRatio(x, -y);
  }
  return x <= y ? kHalfPi - TableAtanRatio(y, x) : TableAtanRatio(x, y);
}

float TableSqrt(float x) {
  if (x == 0.0f) return 0.0f;
  uint32_t bits = FloatBits(x);
  int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127;
  uint32_t mantissa = bits & 0x7FFFFF;
  uint32_t index = (exponent & 1) != 0 ? 128 + (mantissa >> 16) : (mantissa >> 16);
  // The shift rounds down for negative exponents: 0.5 has exponent -1, which stays -1, and entry
  // 128 makes the result 0.5 * (1 + 53 / 128), about 0.707.
  uint32_t resultExponent = static_cast<uint32_t>((exponent >> 1) + 127) & 0xFF;
  return BitsFloat((static_cast<uint32_t>(GetTables().sqrtMantissa[index]) << 16) | (resultExponent << 23));
}

double Tangent(float a) { return std::tan(static_cast<double>(a)); }

double PowFloat(float base, float exponent) {
  return std::pow(static_cast<double>(base), static_cast<double>(exponent));
}

float Lerp(float a, float b, float t) { return (b - a) * t + a; }

float LerpRounded(float a, float b, float t) { return std::nearbyint((b - a) * t + a); }

float InterpolateThrough(float x0, float y0, float x1, float y1, float x) {
  if (x1 == x0 || y1 == y0) return y0;
  return (x - x0) / (x1 - x0) * (y1 - y0) + y0;
}

float InterpolateThrough3(float x0, float y0, float x1, float y1, float x2, float y2, float x) {
  if (x > x1) return InterpolateThrough(x1, y1, x2, y2, x);
  return InterpolateThrough(x0, y0, x1, y1, x);
}

float MoveTowards(float from, float to, float maxStep) {
  float d = to - from;
  if (d < -maxStep) return from - maxStep;
  if (d > maxStep) return from + maxStep;
  return from + d;
}

// Goes through the wrap point when from and to lie in opposite halves of the period. With period
// 360, 350 towards 10 by 15 aims at 370, reaches 365 and comes back as 5.
float MoveTowardsWrapped(float from, float to, float maxStep, float period) {
  float half = period * 0.5f;
  if (from > half && to < half) {
    float r = MoveTowards(from, to + period, maxStep);
    return r >= period ? r - period : r;
  }
  if (from < half && to > half) {
    float r = MoveTowards(from, to - period, maxStep);
    return r < 0.0f ? r + period : r;
  }
  return MoveTowards(from, to, maxStep);
}

// Tries one full turn and otherwise settles for the limit that was passed. With limits 0 and 1, -6
// becomes about 0.283, but -1 becomes 5.283 and so gives 0.
float FitAngle(float a, float lo, float hi) {
  if (a < lo) {
    a = a + kTwoPi;
    if (a < lo || a >= hi) a = lo;
  }
  if (a <= hi) return a;
  a = a - kTwoPi;
  if (a < lo || a >= hi) return hi;
  return a;
}

// A sine ramp up to a, a straight line to b and a sine ramp to 1. k times kHalfPi is about 1,
// which gives the ramps the line's slope where they meet it, and total scales the end value to 1.
// While t stays within 0 to 1, neither a of 0 nor b of 1 leads to a division by zero.
float EaseInOut(float t, float a, float b) {
  const float k = 0.63661975f;
  float A = a * k;
  float B = (1.0f - b) * k;
  float total = (b - a) + B + A;
  if (t < a) return (TableSin(t / a * kHalfPi - kHalfPi) + 1.0f) * A / total;
  if (t <= b) return (A + t - a) / total;
  return (TableSin((t - b) / (1.0f - b) * kHalfPi) * B + (b - a) + A) / total;
}

float EaseSymmetric(float t, float a) { return EaseInOut(t, a, 1.0f - a); }

namespace {

// Whether the parameter num / f lies in [0, 1].
bool ParameterInside(float num, float f) {
  // Compares instead of dividing, which also covers f of 0: then only num 0 passes, so overlapping
  // segments on one line go on to kParallel.
  if (f > 0.0f) return !(num < 0.0f || num > f);
  if (f < 0.0f) return !(num > 0.0f || num < f);
  return num == 0.0f;
}

// The crossing lies at the fraction d / f from p1 to p2 and e / f from p3 to p4. For (0,0)-(2,2)
// and (0,2)-(2,0), d is -4 and f is -8, so s is 0.5 and the point is (1,1). pPoint is written only
// for kIntersection.
int32_t Intersect(const FPoint& p1, const FPoint& p2, const FPoint& p3, const FPoint& p4, FPoint* pPoint,
                  bool testRanges) {
  const float ax = p2.x - p1.x, ay = p2.y - p1.y;
  const float bx = p3.x - p4.x, by = p3.y - p4.y;
  if (testRanges) {
    // Using the end points themselves keeps the ranges exact.
    float lo1x = ax < 0.0f ? p2.x : p1.x, hi1x = ax < 0.0f ? p1.x : p2.x;
    float lo1y = ay < 0.0f ? p2.y : p1.y, hi1y = ay < 0.0f ? p1.y : p2.y;
    bool xOverlap = bx > 0.0f ? !(hi1x < p4.x || p3.x < lo1x) : !(hi1x < p3.x || p4.x < lo1x);
    if (!xOverlap) return kNoIntersection;
    bool yOverlap = by > 0.0f ? !(hi1y < p4.y || p3.y < lo1y) : !(hi1y < p3.y || p4.y < lo1y);
    if (!yOverlap) return kNoIntersection;
  }
  const float cx = p1.x - p3.x, cy = p1.y - p3.y;
  const float d = by * cx - bx * cy;
  const float f = ay * bx - ax * by;
  if (testRanges) {
    if (!ParameterInside(d, f)) return kNoIntersection;
    const float e = ax * cy - ay * cx;
    if (!ParameterInside(e, f)) return kNoIntersection;
  }
  // Must come before the division by f. f grows with both lengths, so very short segments count as
  // parallel too: at right angles and 0.05 long they give 0.0025.
  if (-0.01f < f && f < 0.01f) return kParallel;
  if (pPoint != nullptr) {
    const float s = d / f;
    pPoint->x = p1.x + ax * s;
    pPoint->y = p1.y + ay * s;
  }
  return kIntersection;
}

}  // namespace

int32_t SegmentIntersection(const FPoint& p1, const FPoint& p2, const FPoint& p3, const FPoint& p4,
                            FPoint* pPoint, bool linesOnly) {
  return Intersect(p1, p2, p3, p4, pPoint, !linesOnly);
}

int32_t LineIntersection(const FPoint& p1, const FPoint& p2, const FPoint& p3, const FPoint& p4,
                         FPoint* pPoint) {
  return Intersect(p1, p2, p3, p4, pPoint, false);
}

float PointLineDistance(const FPoint& p, const FPoint& a, const FPoint& b) {
  float dy = a.y - b.y;
  float dx = a.x - b.x;
  return std::fabs((p.y - a.y) * dx - (p.x - a.x) * dy) / std::sqrt(dy * dy + dx * dx);
}

// length must be that of direction: with a at the origin, direction (3,4) and length 5, the point
// (5,0) is 4 away.
float PointLineDistanceWithDirection(const FPoint& p, const FPoint& a, const FPoint& direction,
                                     float length) {
  return std::fabs((p.y - a.y) * direction.x - (p.x - a.x) * direction.y) / length;
}
