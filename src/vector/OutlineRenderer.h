// Draws the outline of a CShape2D into a 32-bit frame as an anti-aliased line of a width and
// a colour, through AGG's outline renderer and the shape pixel format.
//
// The caller fills in the fields and hands the renderer to the frame's DrawRenderable. A path
// point p lands at p x scale + position (frame coordinates). Every draw writes the drawn
// bounds: the transformed path's pixel box widened by ceil(width) on every side, cut to the
// clip rectangle when clipped; with the draw switch off only the bounds are computed. The
// path carries no closing commands, so every sub-path is an open line.
//
// The line profile, one path storage and one outline rasteriser per blend mode are shared by
// all renderers and keep their memory between draws: drawing is single-threaded, not
// re-entrant, and does not allocate once warm. The profile is rebuilt only when the width
// changes.
#pragma once

#include <cstdint>

#include "blit/FrameInterface.h"
#include "blit/RenderableBounds.h"

class CShape2D;

class CShape2DOutlineRenderer : public CRenderableObject, public CRenderableBounds {
  DECLARE_CLASS_INFO(CShape2DOutlineRenderer, CRenderableObject)

 public:
  enum : uint32_t {
    kFlagAlphaDest = 2,  // compose the destination's alpha
  };

  CShape2DOutlineRenderer() = default;
  ~CShape2DOutlineRenderer() override = default;

  bool Render(CFrameInterface* frame) override { return Draw(frame); }
  // True when it drew (or tried to); false, with the frame and the drawn bounds untouched,
  // when there is nothing to draw: no shape, no points, or a width not above 0.
  bool Draw(CFrameInterface* frame);

  CShape2D* m_pShape = nullptr;  // not owned; must outlive the draw
  float m_Width = 1.0f;          // pixels
  float m_Scale = 1.0f;          // about the origin

  // How often the shared line profile has been rebuilt (it follows the width).
  static uint32_t GetProfileBuildCount();
};

// A line of the given width into a 32-bit frame: the frames' wide lines (CFrame::DrawLine).
void DrawWideLine(CFrameInterface* frame, float x1, float y1, float x2, float y2, const CColor& colour,
                  float width);
