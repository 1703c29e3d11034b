/*
 * Cuts rectangles and line segments down to a clipping rectangle in place and answers whether
 * anything is left. Integer and float lines share one template: ClipLine accepts or rejects the
 * simple cases by outcode, has ClipEndPoint move outside ends onto an edge, and stores the result
 * once both new ends prove to be inside.
 */
#include "blit/Clip.h"

// After a false answer rect may already be partly clipped, so callers should not go on using it.
bool ClipRectToRect(const CRect& clip, CRect& rect) {
  if (rect.top < clip.top) {
    rect.top = clip.top;
    if (rect.top >= rect.bottom) return false;
  }
  if (rect.bottom > clip.bottom) {
    rect.bottom = clip.bottom;
    if (rect.bottom <= rect.top) return false;
  }
  if (rect.left < clip.left) {
    rect.left = clip.left;
    if (rect.left >= rect.right) return false;
  }
  if (rect.right <= clip.right) return true;
  rect.right = clip.right;
  return rect.right > rect.left;
}

// Source and destination are taken to have the same scale: with clip.left 0, a dest.left of -5 and
// a source.left of 10 become 0 and 15.
bool ClipBlitRects(const CRect& clip, CRect& source, CRect& dest) {
  if (dest.top < clip.top) {
    // The source side moves first, because the shift is computed from the old dest.top.
    source.top += clip.top - dest.top;
    dest.top = clip.top;
    if (dest.top >= dest.bottom) return false;
  }
  if (dest.bottom > clip.bottom) {
    // The difference is negative here, so the source's bottom moves up.
    source.bottom += clip.bottom - dest.bottom;
    dest.bottom = clip.bottom;
    if (dest.bottom <= dest.top) return false;
  }
  if (dest.left < clip.left) {
    source.left += clip.left - dest.left;
    dest.left = clip.left;
    if (dest.left >= dest.right) return false;
  }
  if (dest.right <= clip.right) return true;
  source.right += clip.right - dest.right;
  dest.right = clip.right;
  return dest.right > dest.left;
}

namespace {

// One bit for each side, so a point beyond a corner carries two and the codes of two points can be
// compared with a single AND.
enum : uint32_t { kAbove = 1, kRight = 2, kBelow = 4, kLeft = 8 };

template <typename T, typename Rect>
uint32_t Outcode(const Rect& rect, T x, T y) {
  uint32_t code = 0;
  if (y < rect.top) code |= kAbove;
  if (x >= rect.right) code |= kRight;
  if (y >= rect.bottom) code |= kBelow;
  if (x < rect.left) code |= kLeft;
  return code;
}

bool Inside(const CRect& rect, int32_t x, int32_t y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}
bool Inside(const CFloatRect& rect, float x, float y) { return IsPointInFloatRect(rect, x, y); }

// Truncation toward zero that stays defined for any float: steep lines give huge intersections,
// which lie outside every rectangle anyway.
int32_t Truncate(float value, int32_t) {
  // The negated comparison also catches NaN, which would otherwise reach the cast. The unnamed
  // second parameter just selects the overload for the coordinate type.
  if (!(value > -2147483520.0f)) return INT32_MIN;
  if (!(value < 2147483520.0f)) return INT32_MAX;
  return int32_t(value);
}
float Truncate(float value, float) { return value; }

// The far edges: the last pixel inside for integers, right - 1.0 and bottom - 1.0 for floats.
int32_t FarEdge(int32_t edge) { return edge - 1; }
float FarEdge(float edge) { return edge - 1.0f; }

// Moves (x, y) along the line through (ox, oy) onto the first edge of its outcode that yields a
// point inside; the left edge is taken without a test. Slope and intercept in single precision.
template <typename T, typename Rect>
void MovePoint(const Rect& rect, uint32_t code, T& x, T& y, T ox, T oy) {
  // Vertical and horizontal lines are handled in ClipEndPoint, since they would divide by a zero
  // run here or by a zero slope below.
  float m = (float(y) - float(oy)) / (float(x) - float(ox));
  float n = float(y) - float(x) * m;
  if (code & kAbove) {
    // For a line from (2, -4) to (10, 4) and a top of 0, m is 1 and n is -6, so the crossing lies
    // at x = 6.
    T nx = Truncate((float(rect.top) - n) / m, T());
    if (Inside(rect, nx, rect.top)) {
      x = nx;
      y = rect.top;
      return;
    }
  }
  // A point beyond a corner gets here when its crossing with the top edge missed the rectangle.
  if (code & kRight) {
    T nx = FarEdge(rect.right);
    T ny = Truncate(float(nx) * m + n, T());
    if (Inside(rect, nx, ny)) {
      x = nx;
      y = ny;
      return;
    }
  }
  if (code & kBelow) {
    T ny = FarEdge(rect.bottom);
    T nx = Truncate((float(ny) - n) / m, T());
    if (Inside(rect, nx, ny)) {
      x = nx;
      y = ny;
      return;
    }
  }
  if (code & kLeft) {
    // ClipLine checks the finished point, so a crossing outside the left edge's span is still
    // rejected.
    x = rect.left;
    y = Truncate(float(x) * m + n, T());
  }
}

template <typename T, typename Rect>
void ClipEndPoint(const Rect& rect, uint32_t code, T& x, T& y, T ox, T oy) {
  if (code == 0) return;
  // With equal x both ends would share a left or right bit and ClipLine would have returned, so
  // only y can be outside.
  if (x == ox) {
    y = y < rect.top ? rect.top : FarEdge(rect.bottom);
  } else if (y == oy) {
    x = x < rect.left ? rect.left : FarEdge(rect.right);
  } else {
    MovePoint(rect, code, x, y, ox, oy);
  }
}

template <typename T, typename Rect>
bool ClipLine(const Rect& rect, T& x1, T& y1, T& x2, T& y2) {
  if (Inside(rect, x1, y1) && Inside(rect, x2, y2)) return true;
  uint32_t code1 = Outcode(rect, x1, y1);
  uint32_t code2 = Outcode(rect, x2, y2);
  // Both ends lie beyond the same side, so the segment cannot cross the rectangle.
  if (code1 & code2) return false;
  // Working on copies leaves the caller's values alone on failure and lets the second end be
  // clipped along the original line, not the already rounded one.
  T nx1 = x1, ny1 = y1, nx2 = x2, ny2 = y2;
  ClipEndPoint(rect, code1, nx1, ny1, x2, y2);
  ClipEndPoint(rect, code2, nx2, ny2, x1, y1);
  // Catches lines that pass a corner: their ends lie beyond different sides, yet no part is
  // inside.
  if (!Inside(rect, nx1, ny1) || !Inside(rect, nx2, ny2)) return false;
  x1 = nx1;
  y1 = ny1;
  x2 = nx2;
  y2 = ny2;
  return true;
}

}  // namespace

bool ClipLineToRect(const CRect& rect, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  return ClipLine(rect, x1, y1, x2, y2);
}

bool ClipLineToRectWrapper(const CRect& rect, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  return ClipLineToRect(rect, x1, y1, x2, y2);
}

bool ClipLineToRectFloat(const CFloatRect& rect, float& x1, float& y1, float& x2, float& y2) {
  return ClipLine(rect, x1, y1, x2, y2);
}

bool ClipLineToRectFloatWrapper(const CFloatRect& rect, float& x1, float& y1, float& x2, float& y2) {
  return ClipLineToRectFloat(rect, x1, y1, x2, y2);
}

bool IsPointInFloatRect(const CFloatRect& rect, float x, float y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}
