#include "vector/OutlineRenderer.h"

#include <cmath>
#include <memory>

#include <agg_conv_clip_polyline.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_outline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_outline_aa.h>
#include <agg_trans_affine.h>

#include "core/Profiling.h"
#include "vector/Shape2D.h"
#include "vector/ShapePixelFormat.h"
#include "vector/ShapeRenderSupport.h"

IMPLEMENT_CLASS(CShape2DOutlineRenderer, 1.0f, nullptr);

namespace {

using namespace shaperender;

CProfileZone s_RenderZone("CShape2DOutline_Render");
CProfileZone s_PathBoundsZone("CShape2DOutline_GetPathBounds");

// AGG's outline interpolator reaches at most 64 pixels either side of the line, and its
// profile holds 256 entries per pixel of width: wider lines look the same and would only
// make the profile huge (or overflow its size).
constexpr double kMaxProfileWidth = 1024.0;

struct SharedProfile {
  agg::line_profile_aa profile;
  float width = -1.0f;
  uint32_t builds = 0;
};

SharedProfile& GetSharedProfile() {
  static SharedProfile s_Profile;
  return s_Profile;
}

// One set of working objects per blend mode.
template <class Blend>
using SolidOutlineRoutine = OutlineRoutine<CShapePixelFormat<Blend>, agg::renderer_outline_aa>;

template <class Blend>
void RenderOutline(CShape2DOutlineRenderer& r, const ShapeTarget& target) {
  using Routine = SolidOutlineRoutine<Blend>;
  Routine& routine = Routine::Get();
  routine.path.remove_all();
  r.m_pShape->AddToPath(routine.path);

  agg::trans_affine transform;
  if (r.m_Scale != 1.0f) transform *= agg::trans_affine_scaling(r.m_Scale);
  if (r.m_X != 0.0f || r.m_Y != 0.0f) transform *= agg::trans_affine_translation(r.m_X, r.m_Y);

  agg::conv_transform<agg::path_storage> placed(routine.path, transform);
  const PathBox box = MeasurePath(placed);
  CRect bounds = box.PixelBox(std::ceil(std::min(double(r.m_Width), kCoordinateLimit)));
  if (r.m_Clipped) ClipRectToRect(r.m_ClipRect, bounds);
  r.m_DrawnBounds = bounds;
  // A path with a non-finite point has no drawable form.
  if (!r.m_Visible || !box.any || !box.finite) return;

  const agg::rgba8 colour(r.m_Colour.GetRed(), r.m_Colour.GetGreen(), r.m_Colour.GetBlue(),
                          r.m_Colour.GetAlpha());
  typename Routine::PixelFormat pixels(*target.buffer);
  typename Routine::BaseRenderer base(pixels);
  SetClipBox(base, r, target);
  LimitToPixelClip(base, r, target);

  SharedProfile& shared = GetSharedProfile();
  typename Routine::Renderer renderer(base, shared.profile);
  renderer.color(colour);
  routine.AttachRasterizer(renderer);

  if (target.offsetX != 0 || target.offsetY != 0)
    transform *= agg::trans_affine_translation(-target.offsetX, -target.offsetY);
  agg::conv_transform<agg::path_storage> drawn(routine.path, transform);

  // AGG saturates line coordinates at about a million pixels and walks every pixel of a line,
  // visible or not; a path reaching far outside the buffer is cut first, with a margin that
  // keeps the cut ends and joins out of sight.
  const double margin = std::min(double(r.m_Width), kMaxProfileWidth) + 8.0;
  const double boxLeft = -margin, boxTop = -margin;
  const double boxRight = double(target.buffer->width()) + margin;
  const double boxBottom = double(target.buffer->height()) + margin;
  const double ox = target.offsetX, oy = target.offsetY;
  if (box.Leaves(boxLeft + ox, boxTop + oy, boxRight + ox, boxBottom + oy)) {
    agg::conv_clip_polyline<agg::conv_transform<agg::path_storage>> cut(drawn);
    cut.clip_box(boxLeft, boxTop, boxRight, boxBottom);
    routine.rasterizer->add_path(cut, 0);
  } else {
    routine.rasterizer->add_path(drawn, 0);
  }
}

}  // namespace

uint32_t CShape2DOutlineRenderer::GetProfileBuildCount() { return GetSharedProfile().builds; }

bool CShape2DOutlineRenderer::Draw(CFrameInterface* frame) {
  if (!(m_Width > 0.0f) || m_pShape == nullptr || m_pShape->GetPointCount() == 0 || frame == nullptr)
    return false;
  CProfileZoneScope zone(s_RenderZone);

  const ShapeTarget target = GetShapeTarget(frame);

  SharedProfile& shared = GetSharedProfile();
  if (m_Width != shared.width) {
    shared.profile.width(std::min(double(m_Width), kMaxProfileWidth));
    shared.width = m_Width;
    ++shared.builds;
  }

  WithShapeBlendMode(m_Flags, [&]<class Blend>() { RenderOutline<Blend>(*this, target); });
  return true;
}

void DrawWideLine(CFrameInterface* frame, float x1, float y1, float x2, float y2, const CColor& colour,
                  float width) {
  CShape2D path(1, 10);
  path.MoveTo(x1, y1);
  path.LineTo(x2, y2);
  CShape2DOutlineRenderer outline;
  outline.m_Colour =
      CColor::CColorRGBA(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
  outline.m_Width = width;
  outline.m_pShape = &path;
  frame->DrawRenderable(&outline);
}
