#include "vector/OutlineRenderer.h"

#include <agg_conv_clip_polyline.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_outline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_outline_aa.h>
#include <agg_trans_affine.h>

#include <cmath>
#include <memory>

#include "core/Profiling.h"
#include "vector/AggRenderingBuffer.h"
#include "vector/Shape2D.h"
#include "vector/ShapePixelFormat.h"

IMPLEMENT_CLASS(CShape2DOutlineRenderer, 1.0f, nullptr);

namespace {

CProfileZone s_RenderZone("CShape2DOutline_Render");
CProfileZone s_PathBoundsZone("CShape2DOutline_GetPathBounds");

// AGG's outline interpolator reaches at most 64 pixels either side of the line, and its
// profile holds 256 entries per pixel of width: wider lines look the same and would only
// make the profile huge (or overflow its size).
constexpr double kMaxProfileWidth = 1024.0;
// Drawn bounds stay well inside 32 bits whatever the path holds.
constexpr double kCoordinateLimit = 1073741824.0;

struct SharedProfile {
  agg::line_profile_aa profile;
  float width = -1.0f;
  uint32_t builds = 0;
};

SharedProfile& GetSharedProfile() {
  static SharedProfile s_Profile;
  return s_Profile;
}

int32_t ToCoordinate(double v) {
  if (v < -kCoordinateLimit) return int32_t(-kCoordinateLimit);
  if (v > kCoordinateLimit) return int32_t(kCoordinateLimit);
  return int32_t(v);
}

struct PathBox {
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  bool any = false;     // at least one finite vertex
  bool finite = true;   // every vertex finite
};

template <class VertexSource>
PathBox MeasurePath(VertexSource& source) {
  PathBox box;
  source.rewind(0);
  double x, y;
  unsigned command;
  while (!agg::is_stop(command = source.vertex(&x, &y))) {
    if (!agg::is_vertex(command)) continue;
    if (!std::isfinite(x) || !std::isfinite(y)) {
      box.finite = false;
      continue;
    }
    if (!box.any) {
      box.minX = box.maxX = x;
      box.minY = box.maxY = y;
      box.any = true;
      continue;
    }
    box.minX = std::min(box.minX, x);
    box.maxX = std::max(box.maxX, x);
    box.minY = std::min(box.minY, y);
    box.maxY = std::max(box.maxY, y);
  }
  return box;
}

// One set of working objects per blend mode.
template <class Blend>
struct OutlineRoutine {
  using PixelFormat = CShapePixelFormat<Blend>;
  using BaseRenderer = agg::renderer_base<PixelFormat>;
  using Renderer = agg::renderer_outline_aa<BaseRenderer>;
  using Rasterizer = agg::rasterizer_outline_aa<Renderer>;

  agg::path_storage path;
  std::unique_ptr<Rasterizer> rasterizer;  // built with the first renderer, attached after

  static OutlineRoutine& Get() {
    static OutlineRoutine s_Routine;
    return s_Routine;
  }
};

struct DrawContext {
  agg::rendering_buffer* buffer;
  int32_t offsetX;
  int32_t offsetY;
};

template <class Blend>
void RenderOutline(CShape2DOutlineRenderer& r, const DrawContext& context) {
  using Routine = OutlineRoutine<Blend>;
  Routine& routine = Routine::Get();
  routine.path.remove_all();
  r.m_pShape->AddToPath(routine.path);

  agg::trans_affine transform;
  if (r.m_Scale != 1.0f) transform *= agg::trans_affine_scaling(r.m_Scale);
  if (r.m_X != 0.0f || r.m_Y != 0.0f) transform *= agg::trans_affine_translation(r.m_X, r.m_Y);

  agg::conv_transform<agg::path_storage> placed(routine.path, transform);
  const PathBox box = MeasurePath(placed);
  const double grow = std::ceil(std::min(double(r.m_Width), kCoordinateLimit));
  CRect bounds{0, 0, 0, 0};
  if (box.any) {
    bounds = CRect{ToCoordinate(std::floor(box.minX) - grow), ToCoordinate(std::floor(box.minY) - grow),
                   ToCoordinate(std::ceil(box.maxX) + grow), ToCoordinate(std::ceil(box.maxY) + grow)};
  }
  if (r.m_Clipped) ClipRectToRect(r.m_ClipRect, bounds);
  r.m_DrawnBounds = bounds;
  // A path with a non-finite point has no drawable form.
  if (!r.m_Visible || !box.any || !box.finite) return;

  const agg::rgba8 colour(r.m_Colour.GetRed(), r.m_Colour.GetGreen(), r.m_Colour.GetBlue(),
                          r.m_Colour.GetAlpha());
  typename Routine::PixelFormat pixels(*context.buffer);
  typename Routine::BaseRenderer base(pixels);
  if (r.m_Clipped) {
    const int64_t left = int64_t(r.m_ClipRect.left) - context.offsetX;
    const int64_t top = int64_t(r.m_ClipRect.top) - context.offsetY;
    const int64_t right = int64_t(r.m_ClipRect.right) - context.offsetX - 1;
    const int64_t bottom = int64_t(r.m_ClipRect.bottom) - context.offsetY - 1;
    if (right < left || bottom < top) {
      base.clip_box(-2, -2, -1, -1);  // lies outside every buffer: nothing passes
    } else {
      base.clip_box(ToCoordinate(double(left)), ToCoordinate(double(top)), ToCoordinate(double(right)),
                    ToCoordinate(double(bottom)));
    }
  }

  SharedProfile& shared = GetSharedProfile();
  typename Routine::Renderer renderer(base, shared.profile);
  renderer.color(colour);
  if (!routine.rasterizer) {
    routine.rasterizer = std::make_unique<typename Routine::Rasterizer>(renderer);
  } else {
    routine.rasterizer->attach(renderer);
  }
  routine.rasterizer->line_join(agg::outline_miter_accurate_join);
  routine.rasterizer->round_cap(false);

  if (context.offsetX != 0 || context.offsetY != 0)
    transform *= agg::trans_affine_translation(-context.offsetX, -context.offsetY);
  agg::conv_transform<agg::path_storage> drawn(routine.path, transform);

  // AGG saturates line coordinates at about a million pixels and walks every pixel of a line,
  // visible or not; a path reaching far outside the buffer is cut first, with a margin that
  // keeps the cut ends and joins out of sight.
  const double margin = std::min(double(r.m_Width), kMaxProfileWidth) + 8.0;
  const double boxLeft = -margin, boxTop = -margin;
  const double boxRight = double(context.buffer->width()) + margin;
  const double boxBottom = double(context.buffer->height()) + margin;
  const double ox = context.offsetX, oy = context.offsetY;
  if (box.minX - ox < boxLeft || box.minY - oy < boxTop || box.maxX - ox > boxRight || box.maxY - oy > boxBottom) {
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

  // The pixel format writes four bytes a pixel: any other depth counts as a frame without
  // pixels.
  agg::rendering_buffer buffer;
  if (frame->GetBitsPerPixel() == 32 && (frame->GetFormat() & kFormatCompressedMask) == 0)
    AttachAggRenderingBuffer(frame, buffer);
  const DrawContext context{&buffer, frame->GetOffsetX(), frame->GetOffsetY()};

  SharedProfile& shared = GetSharedProfile();
  if (m_Width != shared.width) {
    shared.profile.width(std::min(double(m_Width), kMaxProfileWidth));
    shared.width = m_Width;
    ++shared.builds;
  }

  switch (m_Flags & 3) {
    case 0:
      RenderOutline<shapeblend::BlendNormal>(*this, context);
      break;
    case kFlagAdditive:
      RenderOutline<shapeblend::BlendAdditive>(*this, context);
      break;
    case kFlagAlphaDest:
      RenderOutline<shapeblend::BlendAlphaDest>(*this, context);
      break;
    default:
      RenderOutline<shapeblend::BlendAdditiveAlphaDest>(*this, context);
      break;
  }
  return true;
}
