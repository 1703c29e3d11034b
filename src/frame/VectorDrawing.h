// Drawing that frames hand to the vector renderers above them. The vector folder installs
// both at program load; until then wide lines draw nothing and no blit type counts as tiled.
#pragma once

#include <cstdint>

class CBlitType;
class CColor;
class CFrameInterface;

// A line of the given width into a 32-bit frame, through the shape outline renderer.
using WideLineDrawer = void (*)(CFrameInterface* frame, float x1, float y1, float x2, float y2,
                                const CColor& colour, float width);
// The tiled blit type, which like the wrap blit type cannot draw a compressed frame.
using TiledBlitTypeGetter = CBlitType* (*)();
void SetVectorDrawing(WideLineDrawer wideLine, TiledBlitTypeGetter tiledBlitType);

void DrawWideLine(CFrameInterface* frame, float x1, float y1, float x2, float y2, const CColor& colour,
                  float width);
// Null until installed.
CBlitType* GetInstalledTiledBlitType();
