// The shape editor tool drawing a shape of 100 cubic curves with their handles and points into
// a 640 x 480 frame, against cairo stroking the same curves and handle lines. Compare in one run.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "ui/Shape2DEditorTool.h"

namespace {

// Both benchmarks draw one closed chain of curves whose end points come from X and Y. The tool
// reads it through Source and draws through a clipped proxy onto a frame, while the cairo side
// rebuilds its paths from X and Y in each iteration. Each side wipes its picture inside the timed
// loop, so the wipe is part of both times.
constexpr int kCurves = 100;

struct Source : CShape2DSource {
  CShape2D shape{1, 10};
  const CShape2D& GetShape() override { return shape; }
  void SetShape(const CShape2D& s, int32_t) override { shape.CopyFrom(s); }
};

class Tool : public CShape2DEditorTool {
 public:
  using CShape2DEditorTool::CShape2DEditorTool;
  // One shape unit is one pixel here, so the grid positions need no conversion.
  void ScreenToShape(CShapePoint& out, CJPoint p) override { out = CShapePoint{float(p.x), float(p.y)}; }
};

// Ten points to a row for i from 0 to 99: point 25 is at (320, 108).
float X(int i) { return 20.0f + float(i % 10) * 60.0f; }
float Y(int i) { return 20.0f + float(i / 10) * 44.0f; }

void BM_ShapeToolDraw(benchmark::State& state) {
  Source source;
  source.shape.MoveTo(X(0), Y(0));
  for (int i = 1; i <= kCurves; ++i)
    source.shape.Curve4To(X(i - 1) + 20, Y(i - 1) - 15, X(i % kCurves) - 20, Y(i % kCurves) + 15,
                          X(i % kCurves), Y(i % kCurves));
  // Declared after source and so destroyed before it, which keeps the pointer to source valid for
  // the tool's whole life.
  Tool tool(nullptr);
  tool.GetEditableShape().SetSource(&source);
  CFrame frame;
  frame.Create(640, 480, 32);
  COffsetClippedProxyFrame proxy;
  proxy.SetSourceFrame(&frame);
  proxy.SetOffset(0, 0);
  proxy.SetClipRect(CRect{0, 0, 640, 480});
  for (auto _ : state) {
    frame.ClearAll();
    tool.Draw(&proxy);
    benchmark::DoNotOptimize(frame.GetPixelValue(20, 20));
  }
}
BENCHMARK(BM_ShapeToolDraw);

void BM_ReferenceCairoStroke(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 480);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 1.0);
  for (auto _ : state) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0, 1, 0, 1);
    for (int i = 1; i <= kCurves; ++i) {
      // Curve 100 wraps round to point 0 and closes the chain, as the shape above does.
      const int e = i % kCurves;
      cairo_move_to(cr, X(i - 1), Y(i - 1));
      cairo_curve_to(cr, X(i - 1) + 20, Y(i - 1) - 15, X(e) - 20, Y(e) + 15, X(e), Y(e));
      cairo_stroke(cr);
      // cairo_stroke clears the path, so the handle lines start a new one.
      cairo_move_to(cr, X(i - 1), Y(i - 1));
      cairo_line_to(cr, X(i - 1) + 20, Y(i - 1) - 15);
      cairo_move_to(cr, X(e) - 20, Y(e) + 15);
      cairo_line_to(cr, X(e), Y(e));
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_ReferenceCairoStroke);

}  // namespace
