// What the frames answer for the folders below them, installed at program load.
#include "blit/FrameInterface.h"
#include "frame/Frame.h"
#include "object/StaticInit.h"

namespace {

// Renders into a 1 x 1 frame over (x, y) filled with a sentinel colour; a changed pixel is a hit.
bool HitTestInProbeFrame(CRenderableObject* renderable, int32_t x, int32_t y, CColor* colour) {
  CFrame probe;
  if (!probe.Create(1, 1, 32)) return false;
  probe.SetOffset(x, y);
  CColor sentinel = CColor::CColorRGBA(250, 0, 250, 0);
  probe.FillAll(sentinel);
  renderable->Render(&probe);
  CColor pixel;
  probe.GetPixel(x, y, pixel);
  if (pixel.SameChannels(sentinel)) return false;
  if (colour != nullptr) {
    *colour = pixel;
    colour->SetFlags(colour->GetFlags() & ~uint32_t(CColor::kUseDefaultPalette));
  }
  return true;
}

void InstallFrameHooks() { SetRenderableHitTester(&HitTestInProbeFrame); }

const CStaticInitCall s_InstallFrameHooks(&InstallFrameHooks);

}  // namespace
