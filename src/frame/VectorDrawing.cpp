/*
 * Keeps the two function pointers that SetVectorDrawing installs and forwards calls to them, so
 * callers need not know the renderer behind them.
 */
#include "frame/VectorDrawing.h"

namespace {

WideLineDrawer g_WideLineDrawer = nullptr;
TiledBlitTypeGetter g_TiledBlitTypeGetter = nullptr;

}  // namespace

// Replaces both pointers together; passing null switches that one off again.
void SetVectorDrawing(WideLineDrawer wideLine, TiledBlitTypeGetter tiledBlitType) {
  g_WideLineDrawer = wideLine;
  g_TiledBlitTypeGetter = tiledBlitType;
}

void DrawWideLine(CFrameInterface* frame, float x1, float y1, float x2, float y2, const CColor& colour,
                  float width) {
  if (g_WideLineDrawer != nullptr) g_WideLineDrawer(frame, x1, y1, x2, y2, colour, width);
}

CBlitType* GetInstalledTiledBlitType() {
  return g_TiledBlitTypeGetter != nullptr ? g_TiledBlitTypeGetter() : nullptr;
}
