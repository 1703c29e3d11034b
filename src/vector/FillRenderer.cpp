/*
 * Turns a vector shape into blended pixels. Draw copies the shape's commands into a path shared by
 * all fill renderers, measures that path for the drawn bounds, and then lets the draw flags pick a
 * blend type. FillPath, instantiated for that type, reads the same shared path again, rasterises
 * it and writes it to the frame, so the path must stay unchanged between the two steps.
 */
#include "vector/FillRenderer.h"

#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include "core/Profiling.h"
#include "vector/Shape2D.h"
#include "vector/ShapePixelFormat.h"
#include "vector/ShapeRenderSupport.h"

IMPLEMENT_CLASS(CShape2DFillRenderer, 1.0f, nullptr);

namespace {

using namespace shaperender;

CProfileZone s_RenderZone("CShape2DFill_Render");

// The rasteriser clips in floating point before it turns coordinates into its 24.8 fixed
// point, so a path reaching far outside the frame neither overflows nor costs more than the
// part inside; within the clip box the coverages are those of the unclipped path.
using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

struct SharedFill {
  agg::path_storage path;
  Rasterizer rasterizer;
  agg::scanline_u8 scanline;
};

SharedFill& GetSharedFill() {
  static SharedFill s_Fill;
  return s_Fill;
}

template <class Blend>
void FillPath(const CShape2DFillRenderer& r, const ShapeTarget& target, agg::trans_affine& transform) {
  using PixelFormat = CShapePixelFormat<Blend>;
  PixelFormat pixels(*target.buffer);
  agg::renderer_base<PixelFormat> base(pixels);
  SetClipBox(base, r, target);
  if (base.xmin() > base.xmax() || base.ymin() > base.ymax()) return;

  SharedFill& shared = GetSharedFill();
  shared.rasterizer.reset();
  shared.rasterizer.filling_rule(agg::fill_non_zero);
  // AGG's clip box includes its last pixel, while the rasteriser clips at coordinates: columns 0
  // to 9 cover 0.0 to 10.0, hence the added 1.0.
  shared.rasterizer.clip_box(base.xmin(), base.ymin(), base.xmax() + 1.0, base.ymax() + 1.0);
  LimitToPixelClip(base, r, target);
  if (base.xmin() > base.xmax() || base.ymin() > base.ymax()) return;
  agg::conv_transform<agg::path_storage> drawn(shared.path, transform);
  shared.rasterizer.add_path(drawn, 0);

  const agg::rgba8 colour(r.m_Colour.GetRed(), r.m_Colour.GetGreen(), r.m_Colour.GetBlue(),
                          r.m_Colour.GetAlpha());
  agg::render_scanlines_aa_solid(shared.rasterizer, shared.scanline, base, colour);
}

}  // namespace

bool CShape2DFillRenderer::Draw(CFrameInterface* frame) {
  if (m_pShape == nullptr || m_pShape->GetCommandCount() == 0 || frame == nullptr) return false;
  CProfileZoneScope zone(s_RenderZone);

  SharedFill& shared = GetSharedFill();
  shared.path.remove_all();
  m_pShape->AddToPath(shared.path);

  agg::trans_affine transform;
  // Scale goes in before the translation, so the position is not scaled: x 10 with scale 2 and
  // position 5 lands at 25, not 30.
  if (m_Scale != 1.0f) transform *= agg::trans_affine_scaling(m_Scale);
  if (m_X != 0.0f || m_Y != 0.0f) transform *= agg::trans_affine_translation(m_X, m_Y);

  agg::conv_transform<agg::path_storage> placed(shared.path, transform);
  const PathBox box = MeasurePath(placed);
  CRect bounds = box.PixelBox(0.0);
  if (m_Clipped) ClipRectToRect(m_ClipRect, bounds);
  // Stored before the visibility test, so a hidden shape still reports its bounds.
  m_DrawnBounds = bounds;
  // A path with a non-finite point has no drawable form.
  if (!m_Visible || !box.any || !box.finite) return true;

  const ShapeTarget target = GetShapeTarget(frame);
  // Added only after measuring, because the bounds are in frame coordinates and the offset leads
  // to the target buffer's own.
  if (target.offsetX != 0 || target.offsetY != 0)
    transform *= agg::trans_affine_translation(-target.offsetX, -target.offsetY);
  WithShapeBlendMode(m_Flags, [&]<class Blend>() { FillPath<Blend>(*this, target, transform); });
  return true;
}
