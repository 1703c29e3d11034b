// A small frame with a gradient and soft alpha, for the image harnesses' seeds.
#pragma once

#include "frame/Color.h"
#include "frame/Frame.h"

namespace fuzz {

inline void FillGradient(CFrame& frame) {
  for (int32_t y = 0; y < frame.GetHeight(); ++y) {
    for (int32_t x = 0; x < frame.GetWidth(); ++x) {
      CColor colour;
      colour.Set(static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 20), static_cast<uint8_t>((x ^ y) * 9),
                 static_cast<uint8_t>(x < 3 ? 0 : 255 - y * 10));
      frame.SetPixel(frame.GetOffsetX() + x, frame.GetOffsetY() + y, colour);
    }
  }
}

}  // namespace fuzz
