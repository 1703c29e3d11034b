// The level editor's picking over 500 props: the prop under each of 1,000 points against
// cairo's cairo_in_fill on the same 26-pixel discs, and a rubber band over them against a
// Boost.Geometry R-tree query of the same boxes. Compare in one run.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cairo.h>

#include "blit/Clip.h"
#include "editor/SelectedProps.h"
#include "object/PairProperty.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/Prop.h"

namespace {

constexpr int kProps = 500;
constexpr int kPoints = 1000;

// Scatters the props in a fixed way, so both sides of a pair get the same places on every run. x
// stays within 24 to 775 and y within 24 to 575; prop 1 lands at (423, 425).
CIntPair PropPlace(int i) { return CIntPair{24 + (i * 7919) % 752, 24 + (i * 104729) % 552}; }
CIntPair Probe(int i) { return CIntPair{(i * 613) % 800, (i * 331) % 600}; }

struct Scene {
  Scene() {
    layout = std::make_unique<CPlayfieldLayout>();
    auto* layer = new CPlayfieldLayer;
    layer->SetSelectedInEditor(true);
    layout->AddLayer(layer);
    for (int i = 0; i < kProps; ++i) {
      auto* prop = new CProp;
      prop->SetInitialPositionInt(PropPlace(i));
      layer->AppendProp(prop);
    }
    // The selection gets the layout once its layer and props are in place.
    selection.SetLayout(layout.get());
  }
  // Runs before any member is destroyed, so the selection is emptied while the layout it was given
  // still exists.
  ~Scene() { selection.Clear(); }
  std::unique_ptr<CPlayfieldLayout> layout;
  CSelectedProps selection;
};

void BM_FindPropUnderPoint(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < kPoints; ++i) found += scene.selection.FindPropUnderPoint(Probe(i), false) != nullptr;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindPropUnderPoint);

void BM_ReferenceCairoInFill(benchmark::State& state) {
  // One pixel is enough: nothing is drawn, and cairo_in_fill ignores the surface's size.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  std::vector<cairo_path_t*> paths;
  for (int i = 0; i < kProps; ++i) {
    const CIntPair p = PropPlace(i);
    cairo_new_path(cr);
    cairo_arc(cr, p.x, p.y, 26.0, 0.0, 6.283185307);
    // The arcs are built once and copied, so the timed loop only replays them. Each copy must be
    // released with cairo_path_destroy.
    paths.push_back(cairo_copy_path(cr));
  }
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < kPoints; ++i) {
      const CIntPair q = Probe(i);
      // Goes from the last prop to the first and stops at the first hit. A point that hits nothing
      // costs all 500 tests.
      for (int k = kProps - 1; k >= 0; --k) {
        cairo_new_path(cr);
        cairo_append_path(cr, paths[size_t(k)]);
        if (cairo_in_fill(cr, q.x, q.y)) {
          ++found;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
  for (cairo_path_t* path : paths) cairo_path_destroy(path);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_ReferenceCairoInFill);

void BM_RubberBand(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.selection.SelectInBand(CIntPair{100, 100}, CIntPair{500, 400}, false);
    benchmark::DoNotOptimize(scene.selection.GetCount());
  }
}
BENCHMARK(BM_RubberBand);

void BM_ReferenceRtreeQuery(benchmark::State& state) {
  namespace bg = boost::geometry;
  using Point = bg::model::point<int, 2, bg::cs::cartesian>;
  using Box = bg::model::box<Point>;
  using Value = std::pair<Box, int>;
  bg::index::rtree<Value, bg::index::quadratic<16>> tree;
  for (int i = 0; i < kProps; ++i) {
    const CIntPair p = PropPlace(i);
    // A box reaches 20 pixels to each side of its prop. Prop 1 at (423, 425) spans y from 405 to
    // 445, so it misses a band that ends at 400.
    tree.insert(Value(Box(Point(p.x - 20, p.y - 20), Point(p.x + 20, p.y + 20)), i));
  }
  std::vector<Value> hits;
  for (auto _ : state) {
    // The inserter appends, so without this the hits of all passes would pile up. Clearing keeps
    // the memory for reuse.
    hits.clear();
    tree.query(bg::index::intersects(Box(Point(100, 100), Point(500, 400))), std::back_inserter(hits));
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_ReferenceRtreeQuery);

}  // namespace
