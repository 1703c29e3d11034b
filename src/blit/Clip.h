// Rectangle and line clipping: every blit, fill and thin line passes through these before a
// pixel is touched. Rectangles are right- and bottom-exclusive.
#pragma once

#include <cstdint>

struct CRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  int32_t GetWidth() const { return right - left; }
  int32_t GetHeight() const { return bottom - top; }
  void Offset(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  bool operator==(const CRect&) const = default;
};

// A point is inside when left <= x < right and top <= y < bottom.
struct CFloatRect {
  float left;
  float top;
  float right;
  float bottom;
};

// Clips rect in place to clip. Only the sides that move are tested for emptiness, so a rectangle
// that is already empty but lies inside clip answers true unchanged.
bool ClipRectToRect(const CRect& clip, CRect& rect);

// Clips dest to clip and moves each matching side of source by the same signed amount.
bool ClipBlitRects(const CRect& clip, CRect& source, CRect& dest);

// Replaces the segment by its part inside rect; false (coordinates unchanged) when none is left.
bool ClipLineToRect(const CRect& rect, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
bool ClipLineToRectWrapper(const CRect& rect, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

bool ClipLineToRectFloat(const CFloatRect& rect, float& x1, float& y1, float& x2, float& y2);
bool ClipLineToRectFloatWrapper(const CFloatRect& rect, float& x1, float& y1, float& x2, float& y2);

bool IsPointInFloatRect(const CFloatRect& rect, float x, float y);
