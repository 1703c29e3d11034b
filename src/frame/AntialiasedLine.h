// One-pixel antialiased lines (Xiaolin Wu) on 8-, 16- and 24-bit frames: the line is walked along
// its major axis one pixel per step in 16.16 fixed point, and the two pixels that straddle the
// exact minor coordinate are blended with the line colour, weighted by their nearness. End
// points get no special treatment. Weights are 0..255: the fraction's top 8 bits weigh the second
// pixel, 255 minus them the first, so even a pixel on the line is not quite fully covered.
#pragma once

#include <cstdint>

class CColor;
class CFrameInterface;

// End points in frame coordinates; clipped to the frame, nothing drawn on other depths.
void DrawAntialiasedLine(CFrameInterface* frame, float x1, float y1, float x2, float y2,
                         const CColor& colour);

// The walkers take 16.16 pixel-grid coordinates already clipped to the frame's pixel area, and the
// colour in the frame's own form (palette index, 5-6-5 value, 0x00RRGGBB).
void DrawWuLine8(CFrameInterface* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t index);
void DrawWuLine16(CFrameInterface* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb565);
void DrawWuLine24(CFrameInterface* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb);

// Mixes two palette colours by weight (0..255, for the line's index) and answers the index of the
// mix in the default palette's 15-bit inverse table.
uint8_t BlendPaletteIndices(uint8_t destIndex, uint8_t lineIndex, uint32_t weight);

// a * b / c rounded to nearest, halves away from zero; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
