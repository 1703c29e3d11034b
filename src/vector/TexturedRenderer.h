// Draws a CShape2D with an image instead of a plain colour: CShape2DTexturedShapeRenderer
// fills the shape with a texture tiled over the frame, CShape2DTexturedOutlineRenderer draws
// the outline as a line whose cross-section is the texture, repeated along the path. Both tint
// the texture with the renderable's colour and mix it in by the texture blend mode of their
// flag bits 0 and 1 (TextureBlenders.h).
//
// The caller fills in the fields and hands the renderer to the frame's DrawRenderable. A path
// point p lands at p + position (frame coordinates); there is no scale. Every draw writes the
// drawn bounds, with the draw switch off too, cut to the clip rectangle when clipped.
//
// A texture that is not a plain 32-bit frame is converted to one in place, for good, on its
// first textured draw, keeping its offsets; the offsets play no other part. The fill anchors
// the texture to the frame, not to the shape: frame pixel (x, y) shows texel
// (x + texture offset x, y + texture offset y), repeated, or mirrored every other tile with flag
// bit 2. A shape that should carry its texture along lowers the texture offset by its own
// movement.
//
// Path storages, rasterisers, scanline and span allocator are shared by all renderers of a
// kind: drawing is single-threaded and not re-entrant.
#pragma once

#include <cstdint>

#include "blit/FrameInterface.h"
#include "blit/RenderableBounds.h"

class CFrame;
class CShape2D;

class CShape2DTexturedShapeRenderer : public CRenderableObject, public CRenderableBounds {
  DECLARE_CLASS_INFO(CShape2DTexturedShapeRenderer, CRenderableObject)

 public:
  enum : uint32_t {
    kFlagAlphaDest = 2,  // compose the destination's alpha
    kFlagReflect = 4,    // mirror every other tile instead of repeating
  };

  CShape2DTexturedShapeRenderer() = default;
  ~CShape2DTexturedShapeRenderer() override = default;

  bool Render(CFrameInterface* frame) override { return Draw(frame); }
  // True when it drew (or tried to); false, with the frame and the drawn bounds untouched,
  // when there is nothing to draw: no texture, a texture without pixels, no shape or no points.
  bool Draw(CFrameInterface* frame);

  CFrame* m_pTexture = nullptr;  // not owned; must outlive the draw
  CShape2D* m_pShape = nullptr;  // not owned; must outlive the draw
  int32_t m_TextureOffsetX = 0;
  int32_t m_TextureOffsetY = 0;
};

class CShape2DTexturedOutlineRenderer : public CRenderableObject, public CRenderableBounds {
  DECLARE_CLASS_INFO(CShape2DTexturedOutlineRenderer, CRenderableObject)

 public:
  enum : uint32_t {
    kFlagAlphaDest = 2,  // compose the destination's alpha
  };

  CShape2DTexturedOutlineRenderer() = default;
  ~CShape2DTexturedOutlineRenderer() override = default;

  bool Render(CFrameInterface* frame) override { return Draw(frame); }
  // True when it drew (or tried to); false, with the frame and the drawn bounds untouched,
  // when there is nothing to draw: no texture, a texture without pixels, a thickness or length
  // scale not above 0, no shape or no points. A colour of alpha 0 only measures.
  bool Draw(CFrameInterface* frame);

  CFrame* m_pTexture = nullptr;       // not owned; must outlive the draw
  CShape2D* m_pShape = nullptr;       // not owned; must outlive the draw
  float m_PatternStart = 0.0f;        // pixels along the line at the path's first point
  float m_PatternLengthScale = 1.0f;  // stretch of the texture along the line
  float m_ThicknessScale = 1.0f;      // line thickness in texture heights
};

// Makes the texture a plain 32-bit frame (once; it keeps its offsets). False when it has no
// pixels to read.
bool PrepareShapeTexture(CFrame* texture);
