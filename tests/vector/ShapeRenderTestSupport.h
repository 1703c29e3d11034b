// Frames and shapes that the shape renderer tests draw.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "frame/Frame.h"
#include "vector/Shape2D.h"

namespace shapetest {

inline const CColor kBlack = CColor::CColorRGBA(0, 0, 0, 255);
inline const CColor kWhite = CColor::CColorRGBA(255, 255, 255, 255);

inline void MakeFrame(CFrame& frame, int32_t width, int32_t height, const CColor& fill = kBlack) {
  ASSERT_TRUE(frame.Create(width, height, 32));
  frame.FillAll(fill);
}

inline uint8_t RedAt(CFrame& frame, int32_t x, int32_t y) { return uint8_t(frame.GetPixelValue(x, y) >> 16); }

// Pixels (frame coordinates) whose value differs from value.
inline int32_t CountChanged(CFrame& frame, uint32_t value) {
  int32_t changed = 0;
  for (int32_t y = 0; y < frame.GetHeight(); ++y)
    for (int32_t x = 0; x < frame.GetWidth(); ++x)
      if (frame.GetPixelValue(x + frame.GetOffsetX(), y + frame.GetOffsetY()) != value) ++changed;
  return changed;
}

inline CShape2D Line(float x1, float y1, float x2, float y2) {
  CShape2D shape(1, 10);
  shape.MoveTo(x1, y1);
  shape.LineTo(x2, y2);
  return shape;
}

// The closed rectangle (x1, y1)-(x2, y2), clockwise on screen.
inline CShape2D Box(float x1, float y1, float x2, float y2, int32_t fillRule = 1) {
  CShape2D shape(fillRule, 10);
  shape.MoveTo(x1, y1);
  shape.LineTo(x2, y1);
  shape.LineTo(x2, y2);
  shape.LineTo(x1, y2);
  shape.ClosePolygon();
  return shape;
}

}  // namespace shapetest
