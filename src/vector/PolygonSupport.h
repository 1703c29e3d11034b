// Small vector helpers shared by the outline's queries and its collision tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/MathTables.h"
#include "vector/Polygon2D.h"

namespace polygon {

// To nearest, halves to even; values outside the 32-bit range give INT32_MIN.
inline int32_t RoundToInt(float v) {
  if (!(std::fabs(v) < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(std::nearbyint(v));
}

// To nearest (halves to even), held within the range where sums of a few such values and
// polygon bounds cannot overflow 32 bits; not a number gives the low end.
inline int64_t RoundToCoordinate(float v) {
  constexpr float kLimit = 1073741824.0f;  // 2^30
  if (!(v > -kLimit)) return -1073741824;
  if (!(v < kLimit)) return 1073741824;
  return static_cast<int64_t>(std::nearbyint(v));
}

inline int32_t ToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

inline float Length(float x, float y) { return std::sqrt(x * x + y * y); }

inline float Dot(const FPoint& a, const FPoint& b) { return a.x * b.x + a.y * b.y; }

// v divided by its length, or fallback for a zero vector.
inline FPoint Normalized(const FPoint& v, const FPoint& fallback) {
  float length = Length(v.x, v.y);
  if (!(length > 0.0f)) return fallback;
  return FPoint{v.x / length, v.y / length};
}

inline FPoint EdgeNormal(const Polygon2DEdge& edge) { return FPoint{edge.normalX, edge.normalY}; }

// The unit direction of an edge: its normal turned back a quarter.
inline FPoint EdgeDirection(const Polygon2DEdge& edge) { return FPoint{-edge.normalY, edge.normalX}; }

}  // namespace polygon
