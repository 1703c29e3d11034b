// A small frame with a gradient and soft alpha, for the image harnesses' seeds.
#pragma once

#include <algorithm>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "blit/NormalBlitType.h"
#include "frame/Frame.h"

namespace fuzz {

inline void FillGradient(CFrame& frame) {
  for (int32_t y = 0; y < frame.GetHeight(); ++y) {
    for (int32_t x = 0; x < frame.GetWidth(); ++x) {
      CColor colour;
      colour.Set(static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 20),
                 static_cast<uint8_t>((x ^ y) * 9), static_cast<uint8_t>(x < 3 ? 0 : 255 - y * 10));
      frame.SetPixel(frame.GetOffsetX() + x, frame.GetOffsetY() + y, colour);
    }
  }
}

// Draws a frame that was read onto screens of two depths, whole and from its middle row on,
// as the kernels walk it: a frame that loads must draw without leaving its planes.
inline void DrawRead(CFrame& frame) {
  if (frame.GetPixels() == nullptr && frame.GetRowTable() == nullptr) return;
  const int32_t width = std::min(frame.GetWidth(), 48);
  const int32_t height = std::min(frame.GetHeight(), 48);
  if (width <= 0 || height <= 0) return;
  for (int32_t depth : {32, 16}) {
    CFrame target;
    if (!target.Create(64, 64, depth)) continue;
    for (int32_t top : {0, height / 2}) {
      const CRect source{0, top, width, height};
      const CRect dest{3, 3 + top, 3 + width, 3 + height};
      target.Blit(&frame, source, dest, GetNormalBlitType());
    }
  }
}

}  // namespace fuzz
