// The one place where props put a frame on the drawing target: a transformed blit at (x, y),
// rotated by angle degrees, scaled and multiplied by the colour.
#pragma once

#include <cstdint>

class CColor;
class CFrame;
class CFrameInterface;

void DrawPropFrame(CFrameInterface* target, CFrame* frame, float x, float y, float angle, float scale,
                   const CColor& colour, uint32_t flags, uint32_t word1, uint32_t word2);
