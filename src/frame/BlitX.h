// Transformed sprite draws: an image placed by a pivot, scaled, rotated, mirrored, tinted and
// blended. A plain whole-pixel translation goes through the span blitter; anything else is
// rasterised with AGG (the scanline anti-aliasing rasteriser, an affine span interpolator and
// a nearest-neighbour, bilinear or Blackman image filter), the image mixed in by the texture
// blend modes of the vector renderers.
//
// CBlitXParams is a renderer: a frame's DrawRenderable draws it, and a dirty-rectangle frame
// marks the rectangle it reports. It is cheap to build on the stack for each draw (it never
// allocates); the AGG working objects and the filter table are built once and kept.
//
// The source is converted to a plain 32-bit frame in place on its first transformed or fast
// draw, for good; a source that cannot be converted is not drawn.
#pragma once

#include <cstdint>

#include "blit/FrameInterface.h"
#include "blit/RenderableBounds.h"

class CFrame;

class CBlitXParams : public CRenderableObject, public CRenderableBounds {
  DECLARE_CLASS_INFO(CBlitXParams, CRenderableObject)

 public:
  enum : uint32_t {
    kFlagAdditive = 1,
    kFlagAlphaDest = 2,  // blend onto a destination whose alpha is kept and composed
    kFlagMirrorX = 4,
    kFlagMirrorY = 8,
    kFlagHighQuality = 16,  // the Blackman filter
  };

  // No source, at (0, 0), unrotated, natural size, white, flags 0, pivot (0, 0), drawing.
  CBlitXParams();
  CBlitXParams(CFrame* source, float x, float y, float angle, float scaleX, float scaleY,
               const CColor& colour, uint32_t flags, float pivotX, float pivotY, uint8_t drawEnabled);
  ~CBlitXParams() override;

  bool Render(CFrameInterface* frame) override { return Draw(frame); }
  // CFrame::BlitX into frame.
  bool Draw(CFrameInterface* frame);
  // Maps the destination point back into the source and reads the nearest source pixel (into
  // colour when given); true when its alpha is not 0.
  bool GetPixelAt(float x, float y, CColor* colour);
  bool HitTest(int32_t x, int32_t y, CColor* colour) override {
    return GetPixelAt(float(x), float(y), colour);
  }

  // The base's draw switch (m_Visible), clip switch and clip rectangle, and the drawn
  // rectangle (m_DrawnBounds) of the last draw, {0, 0, 0, 0} when nothing.
  CFrame* m_pSource = nullptr;  // not owned
  float m_Angle = 0.0f;         // degrees
  float m_ScaleX = 1.0f;
  float m_ScaleY = 1.0f;
  float m_PivotX = 0.0f;  // source frame coordinates (offsets included)
  float m_PivotY = 0.0f;
};

// Pixels drawn by both paths, for statistics.
extern uint32_t BlitXPixelsDrawn;
// The bilinear switches: the first starts off, the second on; either one turns smoothing on.
extern uint8_t BlitXSmoothSwitchLayer;
extern uint8_t BlitXSmoothSwitchProps;
bool IsSmoothBlitOn();

// How often each path has drawn (the transformed path counts rasterised draws only).
struct BlitXPathCounts {
  uint32_t fast = 0;
  uint32_t rasterised = 0;
};
BlitXPathCounts GetBlitXPathCounts();
// Transformed blits drawn by either path; the game reads and clears it once a frame for its
// frame-rate graphs.
extern uint32_t TransformedBlitCount;

// The source made a plain 32-bit frame, in place, keeping its offsets; false (the source
// unchanged) when no blit type can convert it.
bool ConvertFrameTo32InPlace(CFrame* frame);
