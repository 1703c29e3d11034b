// What the vector renderers answer for the folders below them, installed at program load.
#include "blit/Color.h"
#include "frame/VectorDrawing.h"
#include "object/StaticInit.h"
#include "vector/OutlineRenderer.h"
#include "vector/Shape2D.h"
#include "vector/TiledBlitType.h"

namespace {

// The renderer borrows a pointer to the local path, so both must stay alive until DrawRenderable
// returns and neither may be kept beyond that.
void DrawWideLineWithOutline(CFrameInterface* frame, float x1, float y1, float x2, float y2,
                             const CColor& colour, float width) {
  CShape2D path(1, 10);
  // The path is left unclosed, so it is drawn as one open line from (x1, y1) to (x2, y2).
  path.MoveTo(x1, y1);
  path.LineTo(x2, y2);
  CShape2DOutlineRenderer outline;
  outline.m_Colour =
      CColor::CColorRGBA(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
  outline.m_Width = width;
  outline.m_pShape = &path;
  frame->DrawRenderable(&outline);
}

CBlitType* TiledBlitType() { return GetTiledBlitType(); }

void InstallVectorHooks() { SetVectorDrawing(&DrawWideLineWithOutline, &TiledBlitType); }

const CStaticInitCall s_InstallVectorHooks(&InstallVectorHooks);

}  // namespace
