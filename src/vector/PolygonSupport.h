// Small vector helpers shared by the outline's queries and its collision tests.
#pragma once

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
