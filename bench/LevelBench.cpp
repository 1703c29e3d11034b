// The level prop's board and the largest-shape search, each beside what a user would otherwise
// reach for, in the same run:
// clang-format off
//   SteadyBoardFrame   the late update and draw of an unchanged     SDL_BlitSurface of the same area
//                      500 x 477 board
//   RedrawBoardCache   a 300-cell "Kites" glyph redrawn whole into  AGG renderer_scanline_aa_solid
//                      the cache                                    filling the same outlines
//   FindClosest        300 cells, a 5-primitive shape               the same search (candidates, click
//                                                                   area, fit tests) over the cells a
//                                                                   nanoflann radius query keeps
//   DetermineWeights   12 kinds in 3 priority groups at every open  a bare loop of the same fit tests,
//                      cell                                         each kind stopping at its first fit
// clang-format on
// Both sides of a pair report what they found ("found", "fits"): the numbers must agree.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <SDL.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include "BenchBoard.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardLists.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeSearch.h"
#include "game/ShapeStyleSheet.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

namespace {

using benchboard::kKites;
constexpr uint32_t kCells = benchboard::kKiteCells;
using SBoard = benchboard::SKitesLevel;

// The first caller pays for building the level, and every later call gets the same one. The
// pointer is never deleted, so no destructor runs at exit. State changed by one benchmark, such as
// the shape set to play, is still there for the next.
SBoard& Board() {
  static SBoard* s_Board = new SBoard;  // lives for the run
  return *s_Board;
}

void BM_SteadyBoardFrame(benchmark::State& state) {
  SBoard& board = Board();
  for (auto _ : state) {
    // The late update comes before the draw, and nothing in the loop changes the board between
    // passes, so the time is that of a frame with no new work.
    board.m_pProp->LateUpdate(1.0f / 60.0f);
    board.m_pProp->Draw();
  }
  // One pass counts as 500 * 477 * 4 = 954,000 bytes. BM_SDL_BlitSurface uses the same figure, so
  // the two byte rates can be compared directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * 500 * 477 * 4);
}
BENCHMARK(BM_SteadyBoardFrame);

void BM_SDL_BlitSurface(benchmark::State& state) {
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 500, 477, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
  // SDL gives a surface with an alpha channel the blend mode by default. Turning it off makes the
  // blit a plain copy rather than a per-pixel blend.
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  for (auto _ : state) {
    // SDL_BlitSurface writes the clipped rectangle back through this pointer, so it is set afresh
    // for every pass.
    SDL_Rect at{0, 0, 500, 477};
    SDL_BlitSurface(source, nullptr, dest, &at);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 500 * 477 * 4);
  SDL_FreeSurface(source);
  SDL_FreeSurface(dest);
}
BENCHMARK(BM_SDL_BlitSurface);

void BM_RedrawBoardCache(benchmark::State& state) {
  SBoard& board = Board();
  CDirtyRectFrame* cache = board.m_pProp->GetBoardCache();
  for (auto _ : state) {
    // The mark is renewed inside the loop, so each redraw starts from a marked cache and doesn't
    // depend on what the pass before left behind.
    cache->MarkDirty(CDirtyRectFrame::DIRTY_MAIN, nullptr);
    board.m_pProp->RedrawBoardCache();
  }
  // The rate is in cells, not redraws: one pass counts as kCells items, as in
  // BM_AGG_FillCellOutlines.
  state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
}
BENCHMARK(BM_RedrawBoardCache);

void BM_AGG_FillCellOutlines(benchmark::State& state) {
  // Called for its effect: the level must exist before the open cells are read from the board in
  // progress. The reference itself isn't used.
  SBoard& board = Board();
  CLevelInProgressBoard* cells = GetLevelInProgressBoard();
  std::vector<uint8_t> pixels(500 * 954 * 4);
  // The rendering buffer only points into the vector, which must outlive it and keep its size. A
  // row takes 500 * 4 = 2,000 bytes.
  agg::rendering_buffer buffer(pixels.data(), 500, 954, 500 * 4);
  agg::pixfmt_bgra32 format(buffer);
  agg::renderer_base<agg::pixfmt_bgra32> base(format);
  agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_bgra32>> solid(base);
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_u8 scanline;
  (void)board;
  for (auto _ : state) {
    base.clear(agg::rgba8(30, 60, 90, 255));
    // The loop fills however many open cells the board reports, while the rate below assumes
    // kCells, so the two must agree for the rate to hold.
    for (uint32_t i = 0; i < cells->GetNumOpenPrimitives(0); ++i) {
      CTazelPrimitive* cell = cells->GetOpenPrimitive(0, i);
      const Polygon2D& outline = cell->GetOutline();
      const FPoint& at = cell->GetPositionRef();
      // Without the reset, each outline would be added to those already in the rasterizer, and the
      // earlier cells would be filled again with every new one.
      rasterizer.reset();
      for (uint32_t p = 0; p < outline.GetCount(); ++p) {
        const FPoint& q = outline.GetPoint(p);
        // Outline points are relative to the cell, so its position is added to each. The first
        // point opens the contour. No line back to it is needed, as AGG closes an open polygon
        // itself when it rasterizes.
        if (p == 0)
          rasterizer.move_to_d(at.x + q.x, at.y + q.y);
        else
          rasterizer.line_to_d(at.x + q.x, at.y + q.y);
      }
      solid.color(agg::rgba8(200, 120, 40, 255));
      agg::render_scanlines(rasterizer, scanline, solid);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
}
BENCHMARK(BM_AGG_FillCellOutlines);

// A shape of five kite cells around a cell in the middle of the glyph, held 20 pixels off.
CPropTazelShape* MakeFivePrimitiveShape() {
  // The sheet is built and registered on the first call and reused afterwards. The shape is new on
  // each call and belongs to the caller.
  static CPropTazelShapeStyleSheet* s_Sheet = [] {
    auto* sheet = new CPropTazelShapeStyleSheet;
    CLevelInProgressBoard* cells = GetLevelInProgressBoard();
    CTazelPrimitive* centre = cells->GetOpenPrimitive(0, cells->GetNumOpenPrimitives(0) / 2);
    // The board cell is looked up again in the grid's template by its three grid coordinates, and
    // the neighbours are then taken from that template cell.
    CTazelPrimitive* place = GetGridType(int32_t(kKites))
                                 ->GetTemplatePrimitive(int32_t(centre->GetGridU()),
                                                        int32_t(centre->GetGridV()), centre->GetGridW());
    sheet->AddPrimitive(CreateBoardPrimitive(kKites, place->GetGridU(), place->GetGridV(), place->GetGridW(),
                                             PRIMITIVE_TRANSITION));
    // The centre is already in the sheet, so at most four neighbours join it. Null neighbours are
    // skipped, and a cell with too few of them gives a smaller shape.
    for (uint32_t k = 0; k < place->GetNeighbourCount() && sheet->GetPrimitiveCount() < 5; ++k)
      if (CTazelPrimitive* next = place->GetNeighbour(k))
        sheet->AddPrimitive(CreateBoardPrimitive(kKites, next->GetGridU(), next->GetGridV(), next->GetGridW(),
                                                 PRIMITIVE_TRANSITION));
    sheet->AddMatchingAngle(0.0f);
    GetShapeStyleSheetList().AddWithObject(sheet, DString("Bench Five"));
    return sheet;
  }();
  auto* shape = new CPropTazelShape;
  shape->SetStyleSheetOverride(s_Sheet);
  // Building at zero first shows where primitive 0 lies for an unmoved shape. The shape then goes
  // to that place plus (20, 5), about 20.6 pixels away, and is built again for its new position.
  shape->SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
  shape->BuildPrimitives();
  FPoint at = shape->GetPrimitive(0)->GetPositionRef();
  shape->SetAngleAndPosition(0.0f, FPoint{at.x + 20.0f, at.y + 5.0f});
  shape->BuildPrimitives();
  return shape;
}

void BM_FindClosest(benchmark::State& state) {
  // The level has to be built before the shape, because MakeFivePrimitiveShape picks its centre
  // from the open cells.
  Board();
  std::unique_ptr<CPropTazelShape> shape(MakeFivePrimitiveShape());
  LargestPossibleShapeMagic search;
  FPoint at;
  float angle = 0.0f, cost = 0.0f;
  bool found = false;
  for (auto _ : state) {
    found = search.FindClosest(shape.get(), at, 1.0f, angle, 99999.0f, cost);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_FindClosest);

// The point source nanoflann reads through these three methods. The tree keeps a reference to it
// and reports hits as indices into points, so the points must not change or move once the index is
// built.
struct SCellCloud {
  std::vector<FPoint> points;
  size_t kdtree_get_point_count() const { return points.size(); }
  float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? points[i].x : points[i].y; }
  template <class B>
  bool kdtree_get_bbox(B&) const {
    // Returning false tells nanoflann to work out the bounding box from the points itself.
    return false;
  }
};
using CellTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, SCellCloud>, SCellCloud, 2>;

// The same candidates, turns and costs, over only the cells within reach of the held shape.
void BM_FindClosest_NanoflannPrefiltered(benchmark::State& state) {
  Board();
  std::unique_ptr<CPropTazelShape> shape(MakeFivePrimitiveShape());
  CLevelInProgressBoard* cells = GetLevelInProgressBoard();
  SCellCloud cloud;
  // Point i is open cell i. The search below relies on this when it turns a hit's index back into
  // a cell.
  for (uint32_t i = 0; i < cells->GetNumOpenPrimitives(0); ++i)
    cloud.points.push_back(cells->GetOpenPrimitive(0, i)->GetPositionRef());
  CellTree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  tree.buildIndex();
  FPoint origin;
  shape->GetPosition(origin);
  const float reach = 120.0f;  // the shape's span plus the hint distance
  std::vector<std::pair<uint32_t, float>> near;
  bool found = false;
  for (auto _ : state) {
    near.clear();
    const float query[2] = {origin.x, origin.y};
    // The L2 adaptor measures squared distances, so the radius is passed squared: 120 pixels
    // become 14,400.
    tree.radiusSearch(query, reach * reach, near, nanoflann::SearchParams());
    float best = 99999.0f;
    found = false;
    for (const auto& hit : near) {
      CTazelPrimitive* o = cells->GetOpenPrimitive(0, hit.first);
      // A cell with symmetry order n looks the same after 360 / n degrees, so n turns are tried:
      // order 3 steps by 120 degrees. Without a style sheet there is one turn.
      const uint32_t order = o->GetStyleSheet() ? o->GetStyleSheet()->GetSymmetryOrder() : 1;
      for (uint32_t p = 0; p < shape->GetPrimitiveCount(); ++p) {
        CTazelPrimitive* t = shape->GetPrimitive(p);
        if (t->GetStyleSheetIndex() != o->GetStyleSheetIndex()) continue;
        const FPoint d{t->GetPositionRef().x - origin.x, t->GetPositionRef().y - origin.y};
        // The turn that brings the held primitive to the cell's own angle. The loop then steps
        // through the equivalent turns.
        float delta = o->GetAngle() - t->GetAngle();
        for (uint32_t k = 0; k < order; ++k, delta -= 360.0f / float(order)) {
          float sine, cosine;
          TableSinCos(delta * 0.017453292f, &sine, &cosine);
          // Where the shape's origin must go for this primitive to land exactly on the cell: the
          // cell's position less the turned offset. With d = (10, 0), a turn of 90 degrees and a
          // cell at (100, 50), the origin goes to (100, 40).
          const FPoint x{o->GetPositionRef().x - (cosine * d.x - sine * d.y),
                         o->GetPositionRef().y - (sine * d.x + cosine * d.y)};
          const float dist = std::hypot(x.x - origin.x, x.y - origin.y);
          // Folds the turn into -180 to 180, so the cost counts the shorter way round. fmod keeps
          // the sign, hence the second step: -270 gives -90 - 180 = -270, and adding 360 makes it
          // 90.
          float diff = std::fmod(delta + 180.0f, 360.0f) - 180.0f;
          if (diff < -180.0f) diff += 360.0f;
          const float c = std::fabs(diff) + dist;
          // Cost is degrees plus pixels, so 30 degrees and 20 pixels make 50. Distance alone can
          // never exceed the cost, which lets the first test drop a candidate early. The fit test
          // runs last, for candidates that would beat the best so far.
          if (dist < best && IsPointInClickArea(x) && c < best &&
              CPropTazelLevel_SimpleTestShape(shape.get(), x, diff)) {
            best = c;
            found = true;
          }
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_FindClosest_NanoflannPrefiltered);

// Twelve kinds of one to four kite cells in three groups of four.
int32_t WeighingPlaySet() {
  // Built once. Both weighing benchmarks ask for the set through this index, so they work on the
  // same twelve kinds.
  static int32_t s_Set = [] {
    auto* set = new CPropTazelShapePlaySet;
    set->m_GridForSet = int32_t(kKites);
    CTazelGridType* grid = GetGridType(int32_t(kKites));
    for (uint32_t g = 0; g < 3; ++g) {
      auto* group = new CPropTazelShapePriorityGroup;
      for (uint32_t k = 0; k < 4; ++k) {
        auto* sheet = new CPropTazelShapeStyleSheet;
        CTazelPrimitive* place = nullptr;
        // Each kind starts 7 entries after the one before, from 40 for the first to 117 for the
        // last, and moves on past empty entries. The template must hold a primitive at or after
        // each start, because place is used without a check.
        for (uint32_t j = 40 + 7 * (g * 4 + k); !place && j < grid->GetTemplateCount(); ++j)
          place = grid->GetTemplateAt(j);
        sheet->AddPrimitive(CreateBoardPrimitive(kKites, place->GetGridU(), place->GetGridV(),
                                                 place->GetGridW(), PRIMITIVE_TRANSITION));
        // The limit of 4 - k makes the kinds in a group shrink from four cells to one. For k = 3
        // the first primitive already fills the sheet and the loop adds nothing.
        for (uint32_t n = 0; n < place->GetNeighbourCount() && sheet->GetPrimitiveCount() < 4 - k; ++n)
          if (CTazelPrimitive* next = place->GetNeighbour(n))
            sheet->AddPrimitive(CreateBoardPrimitive(kKites, next->GetGridU(), next->GetGridV(),
                                                     next->GetGridW(), PRIMITIVE_TRANSITION));
        const FPoint& origin = sheet->GetPrimitive(0)->GetPositionRef();
        sheet->m_OffsetToOrigin = {origin.x / 28.0f, origin.y / 28.0f};
        sheet->AddMatchingAngle(0.0f);
        // All twelve sheets are added under one name, so the group keeps the index the list
        // returns rather than looking a sheet up by name.
        group->AddShape(GetShapeStyleSheetList().AddWithObject(sheet, DString("Bench Kind")));
      }
      set->AddPriorityGroup(group);
    }
    return GetShapePlaySetList().AddWithObject(set, DString("Bench Weighing"));
  }();
  return s_Set;
}

void BM_DetermineWeights(benchmark::State& state) {
  SBoard& board = Board();
  // The set is chosen on the shared level before the first Refresh, and stays chosen after this
  // benchmark ends.
  board.m_pLevel->m_ShapeSetToPlay = uint32_t(WeighingPlaySet());
  LargestPossibleShapeMagic search;
  CLevelInProgressBoard* cells = GetLevelInProgressBoard();
  for (auto _ : state) {
    // The scroll alternates between 0 and -1, so no two passes in a row see the same value.
    cells->m_VerticalScroll = cells->m_VerticalScroll == 0 ? -1 : 0;  // a new key each pass
    search.Refresh();
  }
  // The board is shared, so the scroll is put back for the benchmarks that follow.
  cells->m_VerticalScroll = 0;
  state.counters["weighings"] = double(search.GetDetermineWeightsCount());
  // Each kind once per open cell it fits at: the same count as the bare loop's.
  double fits = 0;
  for (const auto& pair : search.GetFitCounts()) fits += pair.second;
  state.counters["fits"] = fits;
}
BENCHMARK(BM_DetermineWeights);

// The weighing's fit tests in a bare loop: for every open cell inside the click area and every
// kind, the kind's primitives put on the cell at each turn of the cell's symmetry until the
// first fit, as the weighing stops there.
void BM_BareFitTestLoop(benchmark::State& state) {
  SBoard& board = Board();
  board.m_pLevel->m_ShapeSetToPlay = uint32_t(WeighingPlaySet());
  CPropTazelShapePlaySet* set = GetShapePlaySetList().GetAt(WeighingPlaySet());
  std::vector<std::unique_ptr<CPropTazelShape>> kinds;
  // Each kind is made once, outside the timed loop, at angle 0 and position (0, 0). The fit tests
  // work out the turn and the place and leave these shapes where they are.
  for (uint32_t i = 0; i < set->GetTotalShapeCount(); ++i) {
    auto shape = std::make_unique<CPropTazelShape>();
    shape->SetStyleSheetIndex(set->GetShape(i));
    shape->SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
    shape->BuildPrimitives();
    kinds.push_back(std::move(shape));
  }
  CLevelInProgressBoard* cells = GetLevelInProgressBoard();
  uint32_t fits = 0;
  for (auto _ : state) {
    // Counted afresh on each pass, so the reported number is that of one pass and doesn't grow
    // with the iterations.
    fits = 0;
    for (uint32_t i = 0; i < cells->GetNumOpenPrimitives(0); ++i) {
      CTazelPrimitive* o = cells->GetOpenPrimitive(0, i);
      if (!IsPointInClickArea(o->GetPositionRef())) continue;
      const uint32_t order = o->GetStyleSheet() ? o->GetStyleSheet()->GetSymmetryOrder() : 1;
      for (auto& shape : kinds) {
        // Both inner loops stop when this is set, so a kind adds at most one to the count for a
        // cell, however many of its primitives or turns would fit.
        bool fit = false;
        for (uint32_t p = 0; p < shape->GetPrimitiveCount() && !fit; ++p) {
          CTazelPrimitive* t = shape->GetPrimitive(p);
          if (t->GetStyleSheetIndex() != o->GetStyleSheetIndex()) continue;
          FPoint origin;
          shape->GetPosition(origin);
          float delta = o->GetAngle() - t->GetAngle();
          for (uint32_t k = 0; k < order && !fit; ++k, delta -= 360.0f / float(order)) {
            float sine, cosine;
            TableSinCos(delta * 0.017453292f, &sine, &cosine);
            const float dx = t->GetPositionRef().x - origin.x, dy = t->GetPositionRef().y - origin.y;
            const FPoint x{o->GetPositionRef().x - (cosine * dx - sine * dy),
                           o->GetPositionRef().y - (sine * dx + cosine * dy)};
            // No cost is needed here, so the turn goes to the fit test as it is, without the
            // folding into -180 to 180 done in the closest-shape search.
            fit = IsPointInClickArea(x) && CPropTazelLevel_SimpleTestShape(shape.get(), x, delta);
          }
        }
        fits += fit;
      }
    }
    benchmark::DoNotOptimize(fits);
  }
  state.counters["fits"] = double(fits);
}
BENCHMARK(BM_BareFitTestLoop);

}  // namespace
