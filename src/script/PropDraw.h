// The one place where props put a frame on the drawing target. The frame is drawn at (x, y)
// with its own offsets; angle, scale and colour are for the transformed blit, which this
// plain blit does not apply yet.
#pragma once

#include <cstdint>

class CColor;
class CFrame;
class CFrameInterface;

void DrawPropFrame(CFrameInterface* target, CFrame* frame, float x, float y, float angle, float scale,
                   const CColor& colour, uint32_t flags, uint32_t word1, uint32_t word2);
