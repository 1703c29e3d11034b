/*
 * Draws one image into a frame under a pivot, scale, rotation, mirror and tint, and records the
 * rectangle it covered in m_DrawnBounds. CFrame::BlitX refuses unusable input, converts the source
 * to plain 32 bits, may swap in a mip level, then sends unscaled whole-pixel draws to FastPath and
 * the rest to TransformedPath. TransformedPath builds one affine matrix, holds its results to
 * kCoordinateLimit and feeds an AGG rasteriser whose spans end in the blender picked by
 * ChooseSpanGenerator. The AGG objects live in one AggWork kept between draws. GetPixelAt runs the
 * same geometry backwards for hit tests.
 */
#include "frame/BlitX.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_image_accessors.h>
#include <agg_image_filters.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include "blit/BlitDispatch.h"
#include "blit/NormalBlitType.h"
#include "core/MathTables.h"
#include "core/Profiling.h"
#include "frame/BlitXBilinear.h"
#include "frame/BlitXBlend.h"
#include "frame/Frame.h"
#include "frame/FrameProperties.h"

uint32_t BlitXPixelsDrawn = 0;
uint8_t BlitXSmoothSwitchLayer = 0;
uint8_t BlitXSmoothSwitchProps = 1;

bool IsSmoothBlitOn() { return BlitXSmoothSwitchLayer != 0 || BlitXSmoothSwitchProps != 0; }

namespace {

// The zones nest: the first covers a whole CFrame::BlitX, one of the next two the path taken, the
// last the matrix and corner work inside TransformedPath.
CProfileZone g_BlitXZone("CFrame_BlitX");
CProfileZone g_BlitXFastZone("CFrame_BlitX_Fast");
CProfileZone g_BlitXAggZone("CFrame_BlitX_AGG");
CProfileZone g_BlitXAggSetupZone("CFrame_BlitX_AGG_Setup");

BlitXPathCounts g_PathCounts;

// Coordinates AGG turns into 24.8 fixed point; anything beyond this is refused rather than
// allowed to overflow inside the rasteriser or the interpolator.
constexpr double kCoordinateLimit = double(1 << 20);

// The two blit types of the fast path, built on first use and destroyed at exit.
CBlitType* ModulatingBlitType() {
  static CBlitType32To32A s_Type;
  return &s_Type;
}
CBlitType* AdditiveBlitType() {
  static CBlitType32To32B s_Type;
  return &s_Type;
}

// The shared AGG working objects, built on first use and kept.
struct AggWork {
  // The path and the rasteriser still hold the last draw's outline, which is why TransformedPath
  // calls remove_all and reset before adding its own.
  agg::path_storage path;
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_u8 scanline;
  agg::span_allocator<agg::rgba8> spans;
  std::unique_ptr<agg::image_filter_lut> filter;

  agg::image_filter_lut& Filter() {
    // Computed on the first high-quality draw and owned here, so draws with the other filters
    // never pay for the table.
    if (!filter) filter = std::make_unique<agg::image_filter_lut>(agg::image_filter_blackman(4.0), true);
    return *filter;
  }
};

// One instance serves every transformed draw, so two draws must not run at the same time.
AggWork& Work() {
  static AggWork s_Work;
  return s_Work;
}

// Gate for code that addresses pixels directly in 4-byte units: a null frame, a compressed format,
// another depth, missing pixels or row table, or an empty size all give false.
bool IsPlain32(CFrameInterface* frame) {
  return frame != nullptr && frame->GetBitsPerPixel() == 32 &&
         (frame->GetFormat() & kFormatCompressedMask) == 0 && frame->GetPixels() != nullptr &&
         frame->GetRowTable() != nullptr && frame->GetWidth() > 0 && frame->GetHeight() > 0;
}

bool IsFinite(float v) { return std::isfinite(v); }

// Floor rather than a cast, so that a box grows outwards below zero too: -0.25 becomes -1, where a
// cast would give 0.
int32_t FloorToInt32(double v) { return int32_t(std::floor(v)); }
int32_t CeilToInt32(double v) { return int32_t(std::ceil(v)); }

// A 32-bit frame as AGG's renderers see it; spans go to the installed blender of one mode.
class CBlitXPixelFormat {
 public:
  typedef agg::rgba8 color_type;
  typedef agg::int8u value_type;
  typedef agg::const_row_info<agg::int8u> row_data;

  // Copies the tint but keeps the frame's own pixel and row-table pointers, so the frame must not
  // be recreated while this object is in use.
  CBlitXPixelFormat(CFrameInterface* frame, BlitXSpanBlender blender, const uint8_t tint[4])
      : m_pPixels(frame->GetPixels()),
        m_pRows(frame->GetRowTable()),
        m_Width(unsigned(frame->GetWidth())),
        m_Height(unsigned(frame->GetHeight())),
        m_Blender(blender) {
    for (int i = 0; i < 4; ++i) m_Tint[i] = tint[i];
  }

  unsigned width() const { return m_Width; }
  unsigned height() const { return m_Height; }

  // Row-table entries count pixels, so entry plus x is multiplied by 4 bytes. No bounds are tested
  // here: renderer_base has already cut the span to its clip box.
  void blend_color_hspan(int x, int y, unsigned length, const color_type* colours, const agg::int8u* covers,
                         agg::int8u cover) {
    m_Blender(m_pPixels + (size_t(m_pRows[y]) + size_t(x)) * 4, colours, covers, cover, length, m_Tint);
  }

 private:
  uint8_t* m_pPixels;
  const uint32_t* m_pRows;
  unsigned m_Width;
  unsigned m_Height;
  BlitXSpanBlender m_Blender;
  uint8_t m_Tint[4];
};

enum class Filter { kNearest, kBilinear, kBlackman };

struct Choice {
  Filter filter;
  BlitXBlendMode mode;
};

// High quality wins over the smoothing switches unless the draw is additive; an additive draw
// falls through to bilinear or nearest.
Choice ChooseSpanGenerator(uint32_t flags, uint32_t colour) {
  const bool additive = (flags & CBlitXParams::kFlagAdditive) != 0;
  const bool alphaDest = (flags & CBlitXParams::kFlagAlphaDest) != 0;
  if ((flags & CBlitXParams::kFlagHighQuality) && !additive)
    return {Filter::kBlackman, alphaDest ? kBlitXBlendAlphaDest : kBlitXBlendPlain};
  if (IsSmoothBlitOn()) {
    if (alphaDest && additive) return {Filter::kBilinear, kBlitXBlendAdditiveAlphaDest};
    if (alphaDest) return {Filter::kBilinear, kBlitXBlendAlphaDest};
    if (additive) return {Filter::kBilinear, kBlitXBlendAdditive};
    // The comparison takes in alpha as well: 0xFFFFFFFF is plain, while half-transparent white,
    // 0x80FFFFFF, goes to the tinted mode.
    if (colour == 0xFFFFFFFFu) return {Filter::kBilinear, kBlitXBlendPlain};
    return {Filter::kBilinear, kBlitXBlendTinted};
  }
  if (additive) return {Filter::kNearest, kBlitXBlendAdditive};
  if (colour == 0xFFFFFFFFu) return {Filter::kNearest, kBlitXBlendPlain};
  return {Filter::kNearest, kBlitXBlendTinted};
}

template <class SpanGenerator>
void RenderWith(AggWork& work, agg::renderer_base<CBlitXPixelFormat>& base, SpanGenerator& generator) {
  agg::render_scanlines_aa(work.rasterizer, work.scanline, base, work.spans, generator);
}

void SetDrawn(CBlitXParams& p, const CRect& rect) { p.m_DrawnBounds = rect; }
void ClearDrawn(CBlitXParams& p) { p.m_DrawnBounds = CRect{0, 0, 0, 0}; }

// Copies the source as a plain rectangle. The clip rectangle trims source and destination
// together, flags and colour pick the blit type, and the drawn rectangle is worked out last, even
// when m_Visible is off and nothing is copied.
bool FastPath(CFrameInterface* d, CBlitXParams& p, CFrame* s) {
  CProfileZoneScope zone(g_BlitXFastZone);
  ++g_PathCounts.fast;
  ++TransformedBlitCount;
  BlitXPixelsDrawn += uint32_t(s->GetWidth()) * uint32_t(s->GetHeight());
  // Rectangles are 32-bit: a position that far out can reach no frame.
  if (std::fabs(double(p.m_X) - p.m_PivotX) > kCoordinateLimit ||
      std::fabs(double(p.m_Y) - p.m_PivotY) > kCoordinateLimit) {
    ClearDrawn(p);
    return false;
  }
  // The position is whole here but the pivot need not be: x 10 with pivot 2.5 gives 7.5, and
  // lround takes halves away from zero, so the image lands at 8.
  const int32_t left = int32_t(std::lround(p.m_X - p.m_PivotX));
  const int32_t top = int32_t(std::lround(p.m_Y - p.m_PivotY));
  CRect sourceRect;
  s->GetBounds(sourceRect);
  CRect destRect{sourceRect.left + left, sourceRect.top + top, sourceRect.right + left,
                 sourceRect.bottom + top};
  bool result = false;
  bool blitRan = false;
  bool empty = false;
  if (p.m_Clipped) empty = !ClipBlitRects(p.m_ClipRect, sourceRect, destRect);
  if (p.m_Visible && !empty) {
    // A pixel clip cuts what is copied, not what counts as drawn.
    CRect from = sourceRect, to = destRect;
    const bool copies = !p.m_PixelClipped || ClipBlitRects(p.m_PixelClipRect, from, to);
    const CColor& c = p.m_Colour;
    // A pixel clip that leaves nothing to copy still counts as success.
    if (!copies) {
      result = true;
    } else if (p.m_Flags & CBlitXParams::kFlagAdditive) {
      result = d->Blit(s, from, to, AdditiveBlitType());
    } else if (c.GetRed() == 255 && c.GetGreen() == 255 && c.GetBlue() == 255) {
      CBlitType* mask = GetTransparentMaskBlitType();
      mask->SetAlpha(float(c.GetAlpha()) / 255.0f);
      result = d->Blit(s, from, to, mask);
      // Put back to 1 because ConvertFrameTo32InPlace takes its blit type from the same getter and
      // sets no alpha of its own.
      mask->SetAlpha(1.0f);
    } else {
      result = d->Blit(s, from, to, ModulatingBlitType());
    }
    blitRan = true;
  }
  CRect drawn = destRect;
  if (blitRan) {
    CRect bounds;
    d->GetBounds(bounds);
    if (!ClipRectToRect(bounds, drawn)) empty = true;
    drawn = CRect{drawn.left - d->GetOffsetX(), drawn.top - d->GetOffsetY(), drawn.right - d->GetOffsetX(),
                  drawn.bottom - d->GetOffsetY()};
  }
  if (empty || drawn.left >= drawn.right || drawn.top >= drawn.bottom) {
    ClearDrawn(p);
  } else {
    SetDrawn(p, drawn);
  }
  return result;
}

// ratio: the old scale over the new one per axis when a mip level is drawn, else 1.
bool TransformedPath(CFrameInterface* d, CBlitXParams& p, CFrame* s, double scaleX, double scaleY,
                     bool mipLevel, double ratioX, double ratioY) {
  // The drawn rectangle is set before m_Visible is tested, so a caller can switch drawing off and
  // still measure the draw, as CDirtyRectFrame::DrawRenderable does.
  CProfileZoneScope zone(g_BlitXAggZone);
  const double w = s->GetWidth(), h = s->GetHeight();
  // The squared diagonal of the scaled image. A 30 by 40 image at scale 1 gives 2500: with its
  // position 51 pixels left of the frame (2601) it is dropped, at 50 it goes on.
  const double r2 = (w * scaleX) * (w * scaleX) + (h * scaleY) * (h * scaleY);
  auto outside = [&](double delta, double extent) {
    if (delta < 0) return delta * delta > r2;
    return delta - extent > 0 && (delta - extent) * (delta - extent) > r2;
  };
  if (outside(double(p.m_X) - d->GetOffsetX(), d->GetWidth()) ||
      outside(double(p.m_Y) - d->GetOffsetY(), d->GetHeight())) {
    ClearDrawn(p);
    return true;
  }
  const double area = h * std::fabs(scaleY) * w * std::fabs(scaleX);
  // The cap keeps the rounded area inside 32 bits: 4e9 is below 4294967296.
  BlitXPixelsDrawn += area < 4e9 ? uint32_t(std::llround(area)) : 0xFFFFFFFFu;
  // Mirroring is a negative scale. The pivot has been moved to the origin by the time the scale
  // applies, so the image flips about its pivot.
  if (p.m_Flags & CBlitXParams::kFlagMirrorX) scaleX = -scaleX;
  if (p.m_Flags & CBlitXParams::kFlagMirrorY) scaleY = -scaleY;

  double pivotX = double(p.m_PivotX) - s->GetOffsetX(), pivotY = double(p.m_PivotY) - s->GetOffsetY();
  if (mipLevel) {
    // The level keeps its own offset (halved, then cut to its content), so the pivot is moved
    // into the level's frame coordinates and then by the level's offset.
    pivotX = double(p.m_PivotX) * ratioX - s->GetOffsetX();
    pivotY = double(p.m_PivotY) * ratioY - s->GetOffsetY();
  }
  const double angle = double(float(p.m_Angle * 0.017453292f));

  agg::trans_affine m;
  double corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  {
    CProfileZoneScope setup(g_BlitXAggSetupZone);
    // Each step applies after the ones before it: pivot to the origin, scale, rotate, move to the
    // position. Scaling after the rotation would skew the image whenever the two scales differ.
    if (pivotX != 0 || pivotY != 0) m *= agg::trans_affine_translation(-pivotX, -pivotY);
    if (scaleX != 1 || scaleY != 1) m *= agg::trans_affine_scaling(scaleX, scaleY);
    if (angle != 0) m *= agg::trans_affine_rotation(angle);
    if (p.m_X != 0 || p.m_Y != 0) m *= agg::trans_affine_translation(p.m_X, p.m_Y);
    double lx = 0, ly = 0, hx = 0, hy = 0;
    for (int i = 0; i < 4; ++i) {
      // A corner that is not finite, or lies beyond 1048576 either way, ends the draw before it is
      // converted to an integer.
      m.transform(&corners[i][0], &corners[i][1]);
      const double x = corners[i][0], y = corners[i][1];
      if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kCoordinateLimit ||
          std::fabs(y) > kCoordinateLimit) {
        ClearDrawn(p);
        return false;
      }
      lx = i == 0 ? x : std::min(lx, x);
      ly = i == 0 ? y : std::min(ly, y);
      hx = i == 0 ? x : std::max(hx, x);
      hy = i == 0 ? y : std::max(hy, y);
    }
    // Partly covered edge pixels count as drawn: 3.2 to 7.1 becomes 3 to 8.
    SetDrawn(p, CRect{FloorToInt32(lx), FloorToInt32(ly), CeilToInt32(hx), CeilToInt32(hy)});
  }
  if (!p.m_Visible) return true;

  // Only a plain 32-bit destination takes 32-bit spans.
  if (!IsPlain32(d)) return false;
  const Choice choice = ChooseSpanGenerator(p.m_Flags, p.m_Colour.GetARGB());
  BlitXSpanBlender blender = GetBlitXSpanBlender(choice.mode);
  if (blender == nullptr) return false;

  const int32_t ox = d->GetOffsetX(), oy = d->GetOffsetY();
  if (ox != 0 || oy != 0) {
    // Matrix and corners are in frame coordinates up to here. Taking off the destination's offset
    // turns both into pixel coordinates, which the outline, the clip box and the interpolator must
    // share.
    m *= agg::trans_affine_translation(-ox, -oy);
    for (auto& corner : corners) {
      corner[0] -= ox;
      corner[1] -= oy;
    }
  }
  CRect clip{0, 0, d->GetWidth(), d->GetHeight()};
  if (p.m_Clipped) {
    const CRect moved{p.m_ClipRect.left - ox, p.m_ClipRect.top - oy, p.m_ClipRect.right - ox,
                      p.m_ClipRect.bottom - oy};
    CRect cut;
    cut.left = std::max(clip.left, moved.left);
    cut.top = std::max(clip.top, moved.top);
    cut.right = std::min(clip.right, moved.right);
    cut.bottom = std::min(clip.bottom, moved.bottom);
    clip = cut;
  }
  if (clip.left < clip.right && clip.top < clip.bottom) {
    // A degenerate or extreme matrix never reaches the interpolator: its inverse must be finite
    // and map the clip box to coordinates the fixed-point arithmetic can hold.
    const double det = m.determinant();
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
      ClearDrawn(p);
      return false;
    }
    // The interpolator goes from destination to source, hence the inverse. Testing the four
    // corners is enough, because an affine map over a rectangle reaches its extremes at the
    // corners.
    agg::trans_affine inverse = m;
    inverse.invert();
    const double box[4][2] = {{double(clip.left), double(clip.top)},
                              {double(clip.right), double(clip.top)},
                              {double(clip.left), double(clip.bottom)},
                              {double(clip.right), double(clip.bottom)}};
    for (const auto& corner : box) {
      double x = corner[0], y = corner[1];
      inverse.transform(&x, &y);
      if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kCoordinateLimit ||
          std::fabs(y) > kCoordinateLimit) {
        ClearDrawn(p);
        return false;
      }
    }

    ++g_PathCounts.rasterised;
    ++TransformedBlitCount;
    AggWork& work = Work();
    work.path.remove_all();
    work.path.move_to(corners[0][0], corners[0][1]);
    work.path.line_to(corners[1][0], corners[1][1]);
    // Corner 3 comes before corner 2 to walk round the outline; in array order the edges would
    // cross into a bow-tie.
    work.path.line_to(corners[3][0], corners[3][1]);
    work.path.line_to(corners[2][0], corners[2][1]);
    work.path.close_polygon();
    work.rasterizer.reset();
    work.rasterizer.clip_box(clip.left, clip.top, clip.right, clip.bottom);
    work.rasterizer.add_path(work.path);

    const CColor& c = p.m_Colour;
    const uint8_t tint[4] = {c.GetBlue(), c.GetGreen(), c.GetRed(), c.GetAlpha()};
    CBlitXPixelFormat pixels(d, blender, tint);
    agg::renderer_base<CBlitXPixelFormat> base(pixels);
    // The spans are the rasteriser's over the clip box; a pixel clip only holds back pixels.
    CRect write = clip;
    if (p.m_PixelClipped) {
      const CRect moved{p.m_PixelClipRect.left - ox, p.m_PixelClipRect.top - oy, p.m_PixelClipRect.right - ox,
                        p.m_PixelClipRect.bottom - oy};
      write = CRect{std::max(clip.left, moved.left), std::max(clip.top, moved.top),
                    std::min(clip.right, moved.right), std::min(clip.bottom, moved.bottom)};
    }
    if (write.left < write.right && write.top < write.bottom) {
      // renderer_base takes inclusive corners, while the rectangles here exclude their right and
      // bottom edges, hence the minus 1.
      base.clip_box(write.left, write.top, write.right - 1, write.bottom - 1);
    } else {
      base.clip_box(-2, -2, -1, -1);  // outside every frame: nothing passes
    }

    agg::rendering_buffer sourceBuffer(s->GetPixels(), unsigned(s->GetWidth()), unsigned(s->GetHeight()),
                                       s->GetPitch() * 4);
    agg::pixfmt_bgra32 sourcePixels(sourceBuffer);
    // The quadrilateral already cuts the image's outline (anti-aliased); samples the filters
    // take just outside it repeat the edge rather than mixing in a transparent border twice.
    typedef agg::image_accessor_clone<agg::pixfmt_bgra32> Source;
    Source source(sourcePixels);
    typedef agg::span_interpolator_linear<agg::trans_affine> Interpolator;
    Interpolator interpolator(inverse);
    switch (choice.filter) {
      case Filter::kBlackman: {
        agg::span_image_filter_rgba<Source, Interpolator> generator(source, interpolator, work.Filter());
        RenderWith(work, base, generator);
        break;
      }
      case Filter::kBilinear: {
        CBlitXBilinear generator(sourceBuffer, interpolator);
        RenderWith(work, base, generator);
        break;
      }
      case Filter::kNearest: {
        agg::span_image_filter_rgba_nn<Source, Interpolator> generator(source, interpolator);
        RenderWith(work, base, generator);
        break;
      }
    }
  }

  // The rectangle set earlier bounds the whole turned image. Both it and the clip are in frame
  // coordinates, so they can be intersected without the destination's offset.
  if (p.m_Clipped) {
    const CRect& a = p.m_DrawnBounds;
    const CRect& b = p.m_ClipRect;
    const CRect out{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    if (out.left < out.right && out.top < out.bottom) {
      SetDrawn(p, out);
    } else {
      ClearDrawn(p);
    }
  }
  return true;
}

}  // namespace

uint32_t TransformedBlitCount = 0;

BlitXPathCounts GetBlitXPathCounts() { return g_PathCounts; }

// Blits the frame into a 32-bit scratch frame, then rebuilds the frame from it. The failure
// returns before CreateLike leave the frame as it was, and one that is already plain 32-bit costs
// just the check.
bool ConvertFrameTo32InPlace(CFrame* frame) {
  if (frame == nullptr) return false;
  if (IsPlain32(frame)) return true;
  const int32_t width = frame->GetWidth(), height = frame->GetHeight();
  if (width <= 0 || height <= 0 || frame->GetPixels() == nullptr) return false;
  // "Normal" converts every plain depth; the run-length forms it lacks may have a
  // "Transparent Mask" kernel. Without either the frame would come out blank: leave it.
  CBlitType* type = GetNormalBlitType();
  CFrame scratch;
  if (!scratch.Create(width, height, 32)) return false;
  if (type->SelectKernel(frame, &scratch) == nullptr) type = GetTransparentMaskBlitType();
  if (type->SelectKernel(frame, &scratch) == nullptr) return false;
  const int32_t ox = frame->GetOffsetX(), oy = frame->GetOffsetY();
  // Placing the frame at minus its own offset cancels that offset while the scratch is filled;
  // SetOffset gives it back afterwards.
  if (!scratch.BlitAt(frame, -ox, -oy, type)) return false;
  frame->CreateLike(&scratch);
  frame->SetOffset(ox, oy);
  return IsPlain32(frame);
}

CBlitXParams::CBlitXParams() { ConstructOwnProperties(); }

CBlitXParams::CBlitXParams(CFrame* source, float x, float y, float angle, float scaleX, float scaleY,
                           const CColor& colour, uint32_t flags, float pivotX, float pivotY,
                           uint8_t drawEnabled)
    : m_pSource(source),
      m_Angle(angle),
      m_ScaleX(scaleX),
      m_ScaleY(scaleY),
      m_PivotX(pivotX),
      m_PivotY(pivotY) {
  ConstructOwnProperties();
  // These fields are inherited, so they cannot stand in the initialiser list above.
  m_X = x;
  m_Y = y;
  m_Colour = colour;
  m_Flags = flags;
  m_Visible = drawEnabled;
}

CBlitXParams::~CBlitXParams() { DestructOwnProperties(); }

IMPLEMENT_CLASS(CBlitXParams, 1.0f, nullptr);

bool CBlitXParams::Draw(CFrameInterface* frame) { return CFrame::BlitX(frame, this); }

// Undoes the transform step by step: position, rotation by the negated angle, mirror, scale,
// pivot. With scale 2, pivot 3 and no rotation, a point 10 right of the position reads source x 10
// / 2 + 3 = 8. When it gives up early, colour is not written.
bool CBlitXParams::GetPixelAt(float x, float y, CColor* colour) {
  if (m_pSource == nullptr || m_ScaleX == 0.0f || m_ScaleY == 0.0f) return false;
  float qx = x - m_X, qy = y - m_Y;
  float sine = 0.0f, cosine = 1.0f;
  TableSinCos(-m_Angle * 0.017453292f, &sine, &cosine);
  float rx = qx * cosine - qy * sine;
  float ry = qx * sine + qy * cosine;
  if (m_Flags & kFlagMirrorX) rx = -rx;
  if (m_Flags & kFlagMirrorY) ry = -ry;
  rx = rx / m_ScaleX + m_PivotX;
  ry = ry / m_ScaleY + m_PivotY;
  // Dividing by a tiny scale can throw a coordinate far out; the limit keeps the conversion to
  // int32_t in range.
  if (!IsFinite(rx) || !IsFinite(ry) || std::fabs(rx) > 1e9f || std::fabs(ry) > 1e9f) return false;
  CColor pixel;
  m_pSource->GetPixel(int32_t(std::floor(rx + 0.5f)), int32_t(std::floor(ry + 0.5f)), pixel);
  if (colour != nullptr) *colour = pixel;
  return pixel.GetAlpha() != 0;
}

// The order of the checks matters: a draw too faint to see returns true before the source is
// converted, since conversion changes the source for good. Past the null params test, each early
// exit also clears the drawn rectangle, so no stale one is left to be marked.
bool CFrame::BlitX(CFrameInterface* d, CBlitXParams* params) {
  CProfileZoneScope zone(g_BlitXZone);
  if (params == nullptr) return false;
  CBlitXParams& p = *params;
  CFrame* s = p.m_pSource;
  if (s == nullptr || d == nullptr) {
    ClearDrawn(p);
    return false;
  }
  const uint32_t a = p.m_Colour.GetAlpha();
  CMaxAlphaFrameProperty* maxAlpha = GetMaxAlphaProperty(s);
  const uint32_t m = maxAlpha ? maxAlpha->GetMaxAlpha() : 255;
  // Dropping the low byte makes 1279 the highest product skipped: with a maximum alpha of 255,
  // colour alpha 5 gives 1275 and is skipped, alpha 6 gives 1530 and is drawn.
  if (((a * m) & ~0xFFu) <= 1024) {
    ClearDrawn(p);
    return true;
  }
  if (static_cast<CFrameInterface*>(s) == d || p.m_ScaleX == 0.0f || p.m_ScaleY == 0.0f) {
    ClearDrawn(p);
    return false;
  }
  // Nothing of a draw with undefined numbers can be placed.
  if (!IsFinite(p.m_X) || !IsFinite(p.m_Y) || !IsFinite(p.m_Angle) || !IsFinite(p.m_ScaleX) ||
      !IsFinite(p.m_ScaleY) || !IsFinite(p.m_PivotX) || !IsFinite(p.m_PivotY)) {
    ClearDrawn(p);
    return false;
  }
  if (!ConvertFrameTo32InPlace(s)) {
    ClearDrawn(p);
    return false;
  }
  // Set before either path runs: FastPath passes no colour to its blits, apart from the alpha it
  // gives the mask type.
  BlitTint = p.m_Colour.GetARGB();

  const bool scaled = p.m_ScaleX != 1.0f || p.m_ScaleY != 1.0f;
  // A turn of up to half a degree does not by itself cost a draw the fast path.
  const bool rotated = std::fabs(p.m_Angle) > 0.5f;
  CFrame* drawn = s;
  float scaleX = p.m_ScaleX, scaleY = p.m_ScaleY;
  bool mipLevel = false;
  if (scaled) {
    if (CMipMapFrameProperty* mip = GetMipMapProperty(s)) {
      // SelectMipLevel gets copies to change, so when the level is refused the source and the
      // requested scales still stand.
      float sx = scaleX, sy = scaleY;
      CFrame* level = mip->SelectMipLevel(sx, sy);
      // A level built before its base was converted is converted the same way.
      if (level != nullptr && level != s && sx != 0.0f && sy != 0.0f && ConvertFrameTo32InPlace(level)) {
        drawn = level;
        scaleX = sx;
        scaleY = sy;
        mipLevel = true;
      }
    }
  }
  // A fractional position needs the rasteriser, which can place an image between pixels; FastPath
  // would round the fraction away.
  const bool whole = p.m_X == std::floor(p.m_X) && p.m_Y == std::floor(p.m_Y);
  if (!scaled && !rotated && !(p.m_Flags & (CBlitXParams::kFlagMirrorX | CBlitXParams::kFlagMirrorY)) &&
      whole && !(p.m_Flags & CBlitXParams::kFlagAlphaDest))
    return FastPath(d, p, s);
  const double ratioX = mipLevel ? double(p.m_ScaleX) / double(scaleX) : 1.0;
  const double ratioY = mipLevel ? double(p.m_ScaleY) / double(scaleY) : 1.0;
  return TransformedPath(d, p, drawn, scaleX, scaleY, mipLevel, ratioX, ratioY);
}
