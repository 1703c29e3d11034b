// Drawing that frames hand to the vector renderers above them. The vector folder installs
// both at program load; until then wide lines draw nothing and no blit type counts as tiled.
#pragma once

#include <cstdint>

class CBlitType;
class CColor;
class CFrameInterface;

// A line of the given width into a 32-bit frame, through the shape outline renderer.
using WideLineDrawer = void (*)(CFrameInterface* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                const CColor& colour, int32_t width);
// The tiled blit type, which like the wrap blit type cannot draw a compressed frame.
using TiledBlitTypeGetter = CBlitType* (*)();
void SetVectorDrawing(WideLineDrawer wideLine, TiledBlitTypeGetter tiledBlitType);

void DrawWideLine(CFrameInterface* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour,
                  int32_t width);
// Null until installed.
CBlitType* GetInstalledTiledBlitType();
