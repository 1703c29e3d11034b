#include "vector/TexturedRenderer.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include <agg_clip_liang_barsky.h>
#include <agg_conv_clip_polyline.h>
#include <agg_conv_transform.h>
#include <agg_image_accessors.h>
#include <agg_math.h>
#include <agg_path_storage.h>
#include <agg_pattern_filters_rgba.h>
#include <agg_rasterizer_outline_aa.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_outline_image.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_pattern_rgba.h>
#include <agg_trans_affine.h>

#include "blit/NormalBlitType.h"
#include "core/Profiling.h"
#include "frame/Frame.h"
#include "vector/Shape2D.h"
#include "vector/ShapeRenderSupport.h"
#include "vector/TextureBlenders.h"

IMPLEMENT_CLASS(CShape2DTexturedShapeRenderer, 1.0f, nullptr);
IMPLEMENT_CLASS(CShape2DTexturedOutlineRenderer, 1.0f, nullptr);

namespace {

using namespace shaperender;

CProfileZone s_ShapeZone("CShape2DTexturedShape_Render");
CProfileZone s_OutlineZone("CShape2DTexturedOutline_Render");

// A resampled pattern larger than this is not built: AGG's image outline reaches at most 64
// pixels either side of the line anyway, and the pattern is rebuilt on every draw.
constexpr double kMaxPatternTexels = double(1 << 24);

// A path reaching further than this outside the buffer is cut before AGG's outline renderer,
// which saturates coordinates at about a million pixels and counts the pattern position in
// 32-bit 1/256 pixels.
constexpr double kOutlineCutMargin = 4096.0;

// The smallest length scale used: the pattern position advances by length / scale.
constexpr double kMinLengthScale = 1.0 / 256.0;

// AGG's line positions are in 1/256 pixels.
constexpr double kSubpixel = double(int(agg::line_subpixel_scale));

CAggRenderingBuffer* GetTextureBuffer(CFrame* texture) {
  CAggRenderingBufferFrameProperty* property = GetAggRenderingBuffer(texture);
  return property ? property->GetRenderingBuffer() : nullptr;
}

agg::rgba8 GetAggColour(const CRenderableObject& r) {
  return agg::rgba8(r.m_Colour.GetRed(), r.m_Colour.GetGreen(), r.m_Colour.GetBlue(), r.m_Colour.GetAlpha());
}

// The texture as AGG's image accessors read it.
struct TexturePixels {
  typedef agg::rgba8 color_type;
  typedef agg::order_bgra order_type;
  typedef agg::int8u value_type;
  enum pix_width_e { pix_width = 4 };

  const CAggRenderingBuffer* buffer;

  unsigned width() const { return buffer->width(); }
  unsigned height() const { return buffer->height(); }
  const agg::int8u* pix_ptr(int x, int y) const { return buffer->row_ptr(y) + 4 * x; }
};

// Pixel format, path storage and span source of one fill routine.
template <class Blend, class Wrap>
struct ShapeRoutine {
  using PixelFormat = CTexturePixelFormat<Blend>;
  using BaseRenderer = agg::renderer_base<PixelFormat>;
  using Source = agg::image_accessor_wrap<TexturePixels, Wrap, Wrap>;
  using Generator = agg::span_pattern_rgba<Source>;

  agg::path_storage path;

  static ShapeRoutine& Get() {
    static ShapeRoutine s_Routine;
    return s_Routine;
  }
};

struct SharedShape {
  agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> rasterizer;
  agg::scanline_u8 scanline;
  agg::span_allocator<agg::rgba8> allocator;
};

SharedShape& GetSharedShape() {
  static SharedShape s_Shape;
  return s_Shape;
}

// Places the shape at the renderable's position and writes the drawn bounds, grown by grow.
// False when there is nothing to rasterise.
bool PlaceShape(CRenderableObject& r, CRenderableBounds& out, const CShape2D& shape, agg::path_storage& path,
                agg::trans_affine& transform, double grow) {
  path.remove_all();
  shape.AddToPath(path);
  if (r.m_X != 0.0f || r.m_Y != 0.0f) transform *= agg::trans_affine_translation(r.m_X, r.m_Y);
  agg::conv_transform<agg::path_storage> placed(path, transform);
  const PathBox box = MeasurePath(placed);
  CRect bounds = box.PixelBox(grow);
  if (r.m_Clipped) ClipRectToRect(r.m_ClipRect, bounds);
  out.m_DrawnBounds = bounds;
  // A path with a non-finite point has no drawable form.
  return box.any && box.finite;
}

template <class Blend, class Wrap>
void FillTextured(CShape2DTexturedShapeRenderer& r, const ShapeTarget& target,
                  const CAggRenderingBuffer& texels) {
  using Routine = ShapeRoutine<Blend, Wrap>;
  Routine& routine = Routine::Get();
  agg::trans_affine transform;
  if (!PlaceShape(r, r, *r.m_pShape, routine.path, transform, 0.0) || !r.m_Visible) return;

  typename Routine::PixelFormat pixels(*target.buffer, GetAggColour(r));
  typename Routine::BaseRenderer base(pixels);
  SetClipBox(base, r, target);
  if (base.xmin() > base.xmax() || base.ymin() > base.ymax()) return;

  // The generator adds its offsets to buffer coordinates; modulo 2^32 they are the texture
  // offset plus the frame offset, which anchors the texture to frame coordinates.
  TexturePixels texture{&texels};
  typename Routine::Source source(texture);
  typename Routine::Generator generator(source, uint32_t(int64_t(r.m_TextureOffsetX) + target.offsetX),
                                        uint32_t(int64_t(r.m_TextureOffsetY) + target.offsetY));

  if (target.offsetX != 0 || target.offsetY != 0)
    transform *= agg::trans_affine_translation(-target.offsetX, -target.offsetY);
  SharedShape& shared = GetSharedShape();
  shared.rasterizer.reset();
  shared.rasterizer.clip_box(base.xmin(), base.ymin(), base.xmax() + 1.0, base.ymax() + 1.0);
  LimitToPixelClip(base, r, target);
  if (base.xmin() > base.xmax() || base.ymin() > base.ymax()) return;
  agg::conv_transform<agg::path_storage> drawn(routine.path, transform);
  shared.rasterizer.add_path(drawn, 0);
  agg::render_scanlines_aa(shared.rasterizer, shared.scanline, base, shared.allocator, generator);
}

// The texture rows as the image line pattern reads them.
struct TextureRows {
  const CAggRenderingBuffer* buffer;

  double width() const { return buffer->width(); }
  double height() const { return buffer->height(); }
  agg::rgba8 pixel(int x, int y) const {
    const agg::int8u* p = buffer->row_ptr(y) + 4 * x;
    return agg::rgba8(p[2], p[1], p[0], p[3]);
  }
};

// The texture stretched vertically to a thickness, rows interpolated linearly, transparent
// black beyond the texture.
struct ResampledRows {
  const CAggRenderingBuffer* buffer;
  double thickness;

  double width() const { return buffer->width(); }
  double height() const { return thickness; }
  agg::rgba8 pixel(int x, int y) const {
    const double sy = (y + 0.5) * (double(buffer->height()) / thickness) - 0.5;
    const double row = std::trunc(sy);
    const double f = sy - row;
    const agg::int8u* a = Row(x, int(row));
    const agg::int8u* b = Row(x, int(row) + 1);
    agg::int8u mixed[4];
    for (int i = 0; i < 4; ++i) {
      // Just above the first row the weight is negative; the mix stays a byte.
      const double v = std::round(a[i] + (b[i] - a[i]) * f);
      mixed[i] = agg::int8u(std::clamp(v, 0.0, 255.0));
    }
    return agg::rgba8(mixed[2], mixed[1], mixed[0], mixed[3]);
  }

 private:
  const agg::int8u* Row(int x, int y) const {
    static const agg::int8u kClear[4] = {0, 0, 0, 0};
    if (y < 0 || y >= int(buffer->height())) return kClear;
    return buffer->row_ptr(y) + 4 * x;
  }
};

using LinePattern = agg::line_image_pattern<agg::pattern_filter_bilinear_rgba8>;

struct SharedPattern {
  agg::pattern_filter_bilinear_rgba8 filter;
  LinePattern pattern{filter};
};

SharedPattern& GetSharedPattern() {
  static SharedPattern s_Pattern;
  return s_Pattern;
}

// AGG's image outline renderer with its clipping done here. AGG's own moves the join points
// of a cut line halfway towards its end until they lie within the cut length; when the cut
// leaves less than half a subpixel (a line that only touches the clip box, as a worm's body
// does at the board's edge), the flooring halves stop one subpixel short and the loop never
// ends. The same steps, each halving loop bounded: a distance halves at every step, so 64
// steps reach every result AGG's loop can reach.
template <class BaseRenderer, class Pattern>
class CClippedOutlineImageRenderer : public agg::renderer_outline_image<BaseRenderer, Pattern> {
  using Base = agg::renderer_outline_image<BaseRenderer, Pattern>;

 public:
  CClippedOutlineImageRenderer(BaseRenderer& base, Pattern& pattern) : Base(base, pattern) {}

  // In pixels, as AGG's clip_box.
  void clip_box(double x1, double y1, double x2, double y2) {
    m_ClipBox = agg::rect_i(agg::line_coord_sat::conv(x1), agg::line_coord_sat::conv(y1),
                            agg::line_coord_sat::conv(x2), agg::line_coord_sat::conv(y2));
    m_bClipping = true;
  }

  void line3(const agg::line_parameters& lp, int sx, int sy, int ex, int ey) {
    if (!m_bClipping) {
      Base::line3_no_clip(lp, sx, sy, ex, ey);
      return;
    }
    int x1 = lp.x1, y1 = lp.y1, x2 = lp.x2, y2 = lp.y2;
    const unsigned flags = agg::clip_line_segment(&x1, &y1, &x2, &y2, m_ClipBox);
    const int start = Start();
    if ((flags & 4) == 0) {
      if (flags) {
        agg::line_parameters cut(x1, y1, x2, y2, agg::uround(agg::calc_distance(x1, y1, x2, y2)));
        if (flags & 1) {
          SetStart(Start() + agg::uround(agg::calc_distance(lp.x1, lp.y1, x1, y1) / Base::scale_x()));
          sx = x1 + (y2 - y1);
          sy = y1 - (x2 - x1);
        } else {
          for (int step = 0; step < 64 && std::abs(sx - lp.x1) + std::abs(sy - lp.y1) > cut.len; ++step) {
            sx = (lp.x1 + sx) >> 1;
            sy = (lp.y1 + sy) >> 1;
          }
        }
        if (flags & 2) {
          ex = x2 + (y2 - y1);
          ey = y2 - (x2 - x1);
        } else {
          for (int step = 0; step < 64 && std::abs(ex - lp.x2) + std::abs(ey - lp.y2) > cut.len; ++step) {
            ex = (lp.x2 + ex) >> 1;
            ey = (lp.y2 + ey) >> 1;
          }
        }
        Base::line3_no_clip(cut, sx, sy, ex, ey);
      } else {
        Base::line3_no_clip(lp, sx, sy, ex, ey);
      }
    }
    SetStart(start + agg::uround(lp.len / Base::scale_x()));
  }

 private:
  // The pattern position in 1/256 pixels, kept by the base.
  int Start() const { return agg::iround(Base::start_x() * agg::line_subpixel_scale); }
  void SetStart(int start) { Base::start_x(double(start) / agg::line_subpixel_scale); }

  agg::rect_i m_ClipBox{0, 0, 0, 0};
  bool m_bClipping = false;
};

template <class Blend>
using TexturedOutlineRoutine =
    OutlineRoutine<CTexturePixelFormat<Blend>, CClippedOutlineImageRenderer, LinePattern>;

template <class Blend>
void OutlineTextured(CShape2DTexturedOutlineRenderer& r, const ShapeTarget& target,
                     const CAggRenderingBuffer& texels) {
  using Routine = TexturedOutlineRoutine<Blend>;
  Routine& routine = Routine::Get();
  const double thickness = double(texels.height()) * double(r.m_ThicknessScale);
  const double grow = std::ceil(std::min(thickness, kCoordinateLimit) / 2.0);
  agg::trans_affine transform;
  if (!PlaceShape(r, r, *r.m_pShape, routine.path, transform, grow) || !r.m_Visible ||
      r.m_Colour.GetAlpha() == 0)
    return;

  SharedPattern& shared = GetSharedPattern();
  if (r.m_ThicknessScale == 1.0f) {
    shared.pattern.create(TextureRows{&texels});
  } else {
    if (!std::isfinite(thickness) ||
        (std::ceil(thickness) + 2.0) * (texels.width() + 2.0) > kMaxPatternTexels)
      return;
    shared.pattern.create(ResampledRows{&texels, thickness});
  }

  typename Routine::PixelFormat pixels(*target.buffer, GetAggColour(r));
  typename Routine::BaseRenderer base(pixels);
  SetClipBox(base, r, target);
  if (base.xmin() > base.xmax() || base.ymin() > base.ymax()) return;
  // Lines are cut where they leave the clip box, before any pixel clip: their pattern stays put.
  const double cutLeft = base.xmin(), cutTop = base.ymin(), cutRight = base.xmax() + 1.0,
               cutBottom = base.ymax() + 1.0;
  LimitToPixelClip(base, r, target);
  if (base.xmin() > base.xmax() || base.ymin() > base.ymax()) return;

  typename Routine::Renderer renderer(base, shared.pattern);
  renderer.scale_x(std::max(double(r.m_PatternLengthScale), kMinLengthScale));
  // The pattern repeats every pattern width (1/256 pixels), so the start is kept within one
  // period: the renderer counts it in 32 bits and reads the pattern only at positions >= 0.
  const double period = renderer.pattern_width();
  double start = std::fmod(std::trunc(double(r.m_PatternStart) * kSubpixel), period);
  if (!std::isfinite(start)) start = 0.0;
  if (start < 0.0) start += period;
  renderer.start_x(start / kSubpixel);
  // Lines are cut, pattern position kept, where they leave the clip box by more than their
  // half thickness (at most 64 pixels in AGG).
  const double edge = std::min(thickness / 2.0, 64.0) + 4.0;
  renderer.clip_box(cutLeft - edge, cutTop - edge, cutRight + edge, cutBottom + edge);

  routine.AttachRasterizer(renderer);

  if (target.offsetX != 0 || target.offsetY != 0)
    transform *= agg::trans_affine_translation(-target.offsetX, -target.offsetY);
  agg::conv_transform<agg::path_storage> drawn(routine.path, transform);
  const PathBox box = MeasurePath(drawn);
  const double right = double(target.buffer->width()) + kOutlineCutMargin;
  const double bottom = double(target.buffer->height()) + kOutlineCutMargin;
  if (box.Leaves(-kOutlineCutMargin, -kOutlineCutMargin, right, bottom)) {
    agg::conv_clip_polyline<agg::conv_transform<agg::path_storage>> cut(drawn);
    cut.clip_box(-kOutlineCutMargin, -kOutlineCutMargin, right, bottom);
    routine.rasterizer->add_path(cut, 0);
  } else {
    routine.rasterizer->add_path(drawn, 0);
  }
}

}  // namespace

bool PrepareShapeTexture(CFrame* texture) {
  const int32_t width = texture->GetWidth(), height = texture->GetHeight();
  if (width <= 0 || height <= 0 || texture->GetPixels() == nullptr) return false;
  if (texture->GetBitsPerPixel() == 32 && (texture->GetFormat() & kFormatCompressedMask) == 0) return true;
  const int32_t offsetX = texture->GetOffsetX(), offsetY = texture->GetOffsetY();
  CFrame converted;
  if (!converted.Create(width, height, 32)) return false;
  converted.BlitAt(texture, -offsetX, -offsetY, GetNormalBlitType());
  texture->CreateLike(&converted);
  texture->SetOffset(offsetX, offsetY);
  return texture->GetBitsPerPixel() == 32 && texture->GetPixels() != nullptr;
}

bool CShape2DTexturedShapeRenderer::Draw(CFrameInterface* frame) {
  if (m_pTexture == nullptr || m_pShape == nullptr || m_pShape->GetPointCount() == 0 || frame == nullptr)
    return false;
  CProfileZoneScope zone(s_ShapeZone);
  if (!PrepareShapeTexture(m_pTexture)) return false;
  const CAggRenderingBuffer* texels = GetTextureBuffer(m_pTexture);
  if (texels == nullptr) return false;

  const ShapeTarget target = GetShapeTarget(frame);
  WithTextureBlendMode(m_Flags, GetAggColour(*this), [&]<class Blend>() {
    if (m_Flags & kFlagReflect) {
      FillTextured<Blend, agg::wrap_mode_reflect_auto_pow2>(*this, target, *texels);
    } else {
      FillTextured<Blend, agg::wrap_mode_repeat_auto_pow2>(*this, target, *texels);
    }
  });
  return true;
}

bool CShape2DTexturedOutlineRenderer::Draw(CFrameInterface* frame) {
  if (m_pTexture == nullptr || !(m_ThicknessScale > 0.0f) || !(m_PatternLengthScale > 0.0f) ||
      m_pShape == nullptr || m_pShape->GetPointCount() == 0 || frame == nullptr)
    return false;
  CProfileZoneScope zone(s_OutlineZone);
  if (!PrepareShapeTexture(m_pTexture)) return false;
  const CAggRenderingBuffer* texels = GetTextureBuffer(m_pTexture);
  if (texels == nullptr) return false;

  const ShapeTarget target = GetShapeTarget(frame);
  WithTextureBlendMode(m_Flags, GetAggColour(*this),
                       [&]<class Blend>() { OutlineTextured<Blend>(*this, target, *texels); });
  return true;
}
