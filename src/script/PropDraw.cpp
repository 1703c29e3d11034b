#include "script/PropDraw.h"

#include "blit/Color.h"
#include "blit/FrameInterface.h"
#include "frame/BlitX.h"
#include "frame/Frame.h"

void DrawPropFrame(CFrameInterface* target, CFrame* frame, float x, float y, float angle, float scale,
                   const CColor& colour, uint32_t flags, uint32_t word1, uint32_t word2) {
  if (!target || !frame) return;
  // The two further words place the frame's pivot, in the frame's own coordinates.
  CBlitXParams params(frame, x, y, angle, scale, scale, colour, flags,
                      static_cast<float>(static_cast<int32_t>(word1)),
                      static_cast<float>(static_cast<int32_t>(word2)), 1);
  target->DrawRenderable(&params);
}
