// Filling a circle of radius 200 into a 640x480 32-bit frame: the fill renderer (shared
// rasteriser, frame buffer property, the shape pixel format with its skip and replace
// shortcuts) against plain AGG with its own BGRA pixel format over the same pixels, both
// opaque and translucent. Rates are covered pixels per second; compare the pairs in one run.
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <benchmark/benchmark.h>

#include "frame/Frame.h"
#include "vector/FillRenderer.h"
#include "vector/Shape2D.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr float kRadius = 200.0f;
constexpr double kArea = 3.14159265 * kRadius * kRadius;

CShape2D MakeCircle() {
  const float cx = kWidth / 2.0f, cy = kHeight / 2.0f, r = kRadius, k = 0.5522847f * kRadius;
  CShape2D shape(1, 10);
  shape.MoveTo(cx + r, cy);
  shape.Curve4To(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
  shape.Curve4To(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
  shape.Curve4To(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
  shape.Curve4To(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
  return shape;
}

void FillRenderer(benchmark::State& state, uint8_t alpha) {
  CFrame frame;
  frame.Create(kWidth, kHeight, 32);
  CShape2D circle = MakeCircle();
  CShape2DFillRenderer fill;
  fill.m_pShape = &circle;
  fill.m_Colour = CColor::CColorRGBA(200, 100, 50, alpha);
  for (auto _ : state) {
    fill.Draw(&frame);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(double(state.iterations()) * kArea));
}

void PlainAgg(benchmark::State& state, uint8_t alpha) {
  CFrame frame;
  frame.Create(kWidth, kHeight, 32);
  CShape2D circle = MakeCircle();
  agg::rendering_buffer buffer(frame.GetPixels(), kWidth, kHeight, kWidth * 4);
  agg::pixfmt_bgra32 pixels(buffer);
  agg::renderer_base<agg::pixfmt_bgra32> base(pixels);
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_u8 scanline;
  agg::path_storage path;
  for (auto _ : state) {
    path.remove_all();
    circle.AddToPath(path);
    rasterizer.reset();
    rasterizer.add_path(path, 0);
    agg::render_scanlines_aa_solid(rasterizer, scanline, base, agg::rgba8(200, 100, 50, alpha));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(double(state.iterations()) * kArea));
}

void BM_FillRendererOpaque(benchmark::State& state) { FillRenderer(state, 255); }
void BM_PlainAggOpaque(benchmark::State& state) { PlainAgg(state, 255); }
void BM_FillRendererTranslucent(benchmark::State& state) { FillRenderer(state, 128); }
void BM_PlainAggTranslucent(benchmark::State& state) { PlainAgg(state, 128); }

}  // namespace

BENCHMARK(BM_FillRendererOpaque);
BENCHMARK(BM_PlainAggOpaque);
BENCHMARK(BM_FillRendererTranslucent);
BENCHMARK(BM_PlainAggTranslucent);
