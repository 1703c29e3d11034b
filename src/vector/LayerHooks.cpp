// What the vector renderers answer for the folders below them, installed at program load.
#include "blit/Color.h"
#include "frame/VectorDrawing.h"
#include "object/StaticInit.h"
#include "vector/OutlineRenderer.h"
#include "vector/Shape2D.h"
#include "vector/TiledBlitType.h"

namespace {

void DrawWideLineWithOutline(CFrameInterface* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             const CColor& colour, int32_t width) {
  CShape2D path(1, 10);
  path.MoveTo(float(x1), float(y1));
  path.LineTo(float(x2), float(y2));
  CShape2DOutlineRenderer outline;
  outline.m_Colour = CColor::CColorRGBA(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
  outline.m_Width = float(width);
  outline.m_pShape = &path;
  frame->DrawRenderable(&outline);
}

CBlitType* TiledBlitType() { return GetTiledBlitType(); }

void InstallVectorHooks() { SetVectorDrawing(&DrawWideLineWithOutline, &TiledBlitType); }

const CStaticInitCall s_InstallVectorHooks(&InstallVectorHooks);

}  // namespace
