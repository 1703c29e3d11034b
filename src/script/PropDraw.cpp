#include "script/PropDraw.h"

#include <cmath>

#include "blit/BlitType.h"
#include "blit/FrameInterface.h"
#include "blit/Color.h"
#include "frame/Frame.h"

void DrawPropFrame(CFrameInterface* target, CFrame* frame, float x, float y, float, float, const CColor&, uint32_t,
                   uint32_t, uint32_t) {
  if (!target || !frame) return;
  // Blended by the frame's alpha, as the transformed blit draws.
  target->BlitAt(frame, static_cast<int32_t>(std::lrint(x)), static_cast<int32_t>(std::lrint(y)), GetBlitTypeById(0));
}
