// What the solid shape renderers share: the frame they write through, the pixel box of a
// placed path (their drawn bounds) and the clip box of AGG's base renderer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include <agg_basics.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_outline_aa.h>
#include <agg_renderer_base.h>

#include "blit/FrameInterface.h"
#include "vector/AggRenderingBuffer.h"

namespace shaperender {

// Drawn bounds stay well inside 32 bits whatever the path holds.
constexpr double kCoordinateLimit = 1073741824.0;

inline int32_t ToCoordinate(double v) {
  if (v < -kCoordinateLimit) return int32_t(-kCoordinateLimit);
  if (v > kCoordinateLimit) return int32_t(kCoordinateLimit);
  return int32_t(v);
}

struct PathBox {
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  bool any = false;    // at least one finite vertex
  bool finite = true;  // every vertex finite

  // floor of the minima and ceil of the maxima, moved outwards by grow; empty for no vertex.
  CRect PixelBox(double grow) const {
    if (!any) return CRect{0, 0, 0, 0};
    return CRect{ToCoordinate(std::floor(minX) - grow), ToCoordinate(std::floor(minY) - grow),
                 ToCoordinate(std::ceil(maxX) + grow), ToCoordinate(std::ceil(maxY) + grow)};
  }
  // Whether the box reaches outside (left, top)-(right, bottom).
  bool Leaves(double left, double top, double right, double bottom) const {
    return minX < left || minY < top || maxX > right || maxY > bottom;
  }
};

// Every vertex of the source, curve vertices included.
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

struct ShapeTarget {
  CAggRenderingBuffer* buffer;
  int32_t offsetX;
  int32_t offsetY;
};

// The frame's rendering buffer when its pixels are four bytes each; any other frame is drawn
// as one without pixels, since the shape pixel format writes four bytes a pixel.
inline ShapeTarget GetShapeTarget(CFrameInterface* frame) {
  static CAggRenderingBuffer s_Empty;
  CAggRenderingBuffer* buffer = &s_Empty;
  if (frame->GetBitsPerPixel() == 32 && (frame->GetFormat() & kFormatCompressedMask) == 0) {
    if (CAggRenderingBufferFrameProperty* property = GetAggRenderingBuffer(frame))
      buffer = property->GetRenderingBuffer();
  }
  return ShapeTarget{buffer, frame->GetOffsetX(), frame->GetOffsetY()};
}

// The base renderer clips to the buffer; with the renderable's clip switch on, also to its
// clip rectangle moved into buffer coordinates, right and bottom made inclusive.
template <class BaseRenderer>
void SetClipBox(BaseRenderer& base, const CRenderableObject& renderable, const ShapeTarget& target) {
  if (!renderable.m_Clipped) return;
  const int64_t left = int64_t(renderable.m_ClipRect.left) - target.offsetX;
  const int64_t top = int64_t(renderable.m_ClipRect.top) - target.offsetY;
  const int64_t right = int64_t(renderable.m_ClipRect.right) - target.offsetX - 1;
  const int64_t bottom = int64_t(renderable.m_ClipRect.bottom) - target.offsetY - 1;
  if (right < left || bottom < top) {
    base.clip_box(-2, -2, -1, -1);  // lies outside every buffer: nothing passes
  } else {
    base.clip_box(ToCoordinate(double(left)), ToCoordinate(double(top)), ToCoordinate(double(right)),
                  ToCoordinate(double(bottom)));
  }
}

// Cuts the base renderer's clip box further to the renderable's pixel clip, when it has one.
// The rasteriser's clip box is taken before this: the spans stay those of an unlimited draw.
template <class BaseRenderer>
void LimitToPixelClip(BaseRenderer& base, const CRenderableObject& renderable, const ShapeTarget& target) {
  if (!renderable.m_PixelClipped || base.xmin() > base.xmax() || base.ymin() > base.ymax()) return;
  const int64_t left =
      std::max<int64_t>(base.xmin(), int64_t(renderable.m_PixelClipRect.left) - target.offsetX);
  const int64_t top =
      std::max<int64_t>(base.ymin(), int64_t(renderable.m_PixelClipRect.top) - target.offsetY);
  const int64_t right =
      std::min<int64_t>(base.xmax(), int64_t(renderable.m_PixelClipRect.right) - target.offsetX - 1);
  const int64_t bottom =
      std::min<int64_t>(base.ymax(), int64_t(renderable.m_PixelClipRect.bottom) - target.offsetY - 1);
  if (right < left || bottom < top) {
    base.clip_box(-2, -2, -1, -1);  // lies outside every buffer: nothing passes
  } else {
    base.clip_box(int(left), int(top), int(right), int(bottom));
  }
}

// The path storage and outline rasteriser of one outline routine (a pixel format and an AGG
// outline renderer over it), kept between draws so that nothing is allocated per draw.
template <class PixelFormatT, template <class...> class RendererT, class... RendererArgs>
struct OutlineRoutine {
  using PixelFormat = PixelFormatT;
  using BaseRenderer = agg::renderer_base<PixelFormat>;
  using Renderer = RendererT<BaseRenderer, RendererArgs...>;
  using Rasterizer = agg::rasterizer_outline_aa<Renderer>;

  agg::path_storage path;
  std::unique_ptr<Rasterizer> rasterizer;

  static OutlineRoutine& Get() {
    static OutlineRoutine s_Routine;
    return s_Routine;
  }

  // The rasteriser, built with the first renderer and attached to later ones: accurate joins,
  // no round caps.
  Rasterizer& AttachRasterizer(Renderer& renderer) {
    if (!rasterizer) {
      rasterizer = std::make_unique<Rasterizer>(renderer);
    } else {
      rasterizer->attach(renderer);
    }
    rasterizer->line_join(agg::outline_miter_accurate_join);
    rasterizer->round_cap(false);
    return *rasterizer;
  }
};

}  // namespace shaperender
