// Fills the area of a CShape2D in a 32-bit frame with one colour, anti-aliased, through AGG's
// scanline rasteriser and the shape pixel format.
//
// The caller fills in the fields and hands the renderer to the frame's DrawRenderable. A path
// point p lands at p x scale + position (frame coordinates). Every draw writes the drawn
// bounds: the pixel box of the transformed path's vertices, cut to the clip rectangle when
// clipped; with the draw switch off only the bounds are computed. The fill always follows the
// non-zero winding rule, whatever the shape's fill-rule word says, and every sub-path counts
// as closed.
//
// One path storage, rasteriser and scanline are shared by all fill renderers and keep their
// memory between draws: filling is single-threaded, not re-entrant, and does not allocate
// once warm.
#pragma once

#include <cstdint>

#include "blit/FrameInterface.h"
#include "blit/RenderableBounds.h"

class CShape2D;

class CShape2DFillRenderer : public CRenderableObject, public CRenderableBounds {
  DECLARE_CLASS_INFO(CShape2DFillRenderer, CRenderableObject)

 public:
  enum : uint32_t {
    kFlagAlphaDest = 2,  // compose the destination's alpha
  };

  CShape2DFillRenderer() = default;
  ~CShape2DFillRenderer() override = default;

  bool Render(CFrameInterface* frame) override { return Draw(frame); }
  // True when it drew (or tried to); false, with the frame and the drawn bounds untouched,
  // when there is nothing to draw: no shape or no commands.
  bool Draw(CFrameInterface* frame);

  CShape2D* m_pShape = nullptr;  // not owned; must outlive the draw
  float m_Scale = 1.0f;          // about the origin
};
