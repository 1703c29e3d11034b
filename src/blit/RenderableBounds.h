// The rectangle a renderer's last draw touched, for frames that need to know it (the
// dirty-rectangle frame marks it). Renderers that report it derive from CRenderableBounds
// beside CRenderableObject; every draw writes it, with the draw switch off too, so a frame can
// measure a renderer without letting it draw.
#pragma once

#include "blit/FrameInterface.h"

class CRenderableBounds {
 public:
  CRect m_DrawnBounds{0, 0, 0, 0};  // frame coordinates, right and bottom exclusive

 protected:
  ~CRenderableBounds() = default;
};

// The renderer's drawn bounds, or null when it does not report them.
inline CRect* GetRenderableDrawnBounds(CRenderableObject* renderable) {
  CRenderableBounds* bounds = dynamic_cast<CRenderableBounds*>(renderable);
  return bounds ? &bounds->m_DrawnBounds : nullptr;
}
