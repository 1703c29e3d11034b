// Worms, chain lightning and the metashape display, each beside what a user would otherwise
// reach for, in the same run:
//   WormDraw             10 worms of length 5, a 16-px body texture    cairo stroking the same Bezier
//                                                                       paths with a surface pattern
//   WormFrame            2, 6, 12 and 20 worms in a play-screen frame   (per worm: the same from 2 to 20)
//   ChainLightningStrike a strike over a 300-cell glyph (map and A*)   Boost Graph's astar_search on the
//                                                                       same graph and costs
//   MetaShapeSearch      the display's completion search, 60 shapes    the same matches through a
//                                                                       std::unordered_map by position
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "BenchBoard.h"
#include "blit/NormalBlitType.h"
#include "core/MathTables.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardLists.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/GridTypes.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/MetaShape.h"
#include "game/Shape.h"
#include "game/ShapeStyleSheet.h"
#include "game/elements/ChainLightning.h"
#include "game/elements/Worm.h"
#include "platform/ScreenFrame.h"
#include "vector/Shape2D.h"
#include "vector/TexturedRenderer.h"

namespace {

// An upper limit: the walk ends earlier if it runs out of places.
constexpr uint32_t kCells = 300;

// One glyph of 300 connected cells of the first tiling, a walk outwards from one cell.
struct SBoard {
  // Walks the grid's template cells breadth first, creates an open board cell for each place
  // reached, then adds a level set holding one level.
  SBoard() {
    benchboard::EnsureCommonTuning();
    InstallBoardContent();
    CTazelGridType* grid = GetGridType(0);
    m_pBoard = GetLevelInProgressBoard();
    m_pBoard->SetUpGlyphs(1);
    m_pBoard->GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    // The list is both the queue of places still to visit and the record of those already seen.
    std::vector<const CTazelPrimitive*> walk{grid->GetTemplatePrimitive(8, 8, 0)};
    // Goes by index because the body appends to the list, which would invalidate iterators.
    for (size_t i = 0; i < walk.size() && m_Cells.size() < kCells; ++i) {
      const CTazelPrimitive* place = walk[i];
      for (uint32_t k = 0; k < place->GetNeighbourCount(); ++k) {
        const CTazelPrimitive* next = place->GetNeighbour(k);
        bool seen = false;
        // A linear scan over everything queued so far. It is affordable because the board is built
        // once, outside the timed loops.
        for (const CTazelPrimitive* w : walk) seen |= w == next;
        if (next && !seen) walk.push_back(next);
      }
      CTazelPrimitive* cell = CreateBoardPrimitive(0, place->GetGridU(), place->GetGridV(), place->GetGridW(),
                                                   PRIMITIVE_START_SCROLL);
      // The neighbours are already queued at this point, so a place that gives no cell does not
      // stop the walk from going on beyond it.
      if (!cell) continue;
      cell->SetPlayableDepth(1);
      cell->RebuildOutline();
      m_pBoard->AddOpenPrimitive(0, cell);
      m_Cells.push_back(cell);
    }
    // The worms move only over a current level.
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    auto* level = new CPropTazelLevelStyleSheet;
    // Glyph 0 is the one that holds all the cells.
    level->SetRecentlyEditedGlyph(0);
    set->InsertLevel(0, level);
    GetLevelSetList().AddWithObject(set, DString("Bench"));
    // A shortfall is only reported. The worms take their starting cells modulo the real count, so
    // a shorter list still works as long as it is not empty.
    if (m_Cells.size() < kCells) std::fprintf(stderr, "only %zu cells\n", m_Cells.size());
  }
  CLevelInProgressBoard* m_pBoard = nullptr;
  std::vector<CTazelPrimitive*> m_Cells;  // walk order: neighbours come soon after each other
};

// Built on the first call. The benchmarks reach it before their timed loops, directly or through
// Worms(), Crowd() or Strike(), so its cost is not measured.
SBoard& Board() {
  static SBoard* s_Board = new SBoard;  // lives for the run
  return *s_Board;
}

// Worms

struct SWorms {
  // Registers plain coloured pictures and a style sheet that refers to them by list index, then
  // lays ten worms over the open cells of the shared board.
  SWorms() {
    SBoard& board = Board();
    CSequenceList& sequences = GetSequenceList();
    sequences.AddWithObject(new benchboard::CPicture(4, 4, ColorWhite), DString("!None"));
    sequences.AddWithObject(new benchboard::CPicture(12, 12, CColor::CColorRGBA(200, 40, 40, 255)),
                            DString("Bench Head"));
    sequences.AddWithObject(new benchboard::CPicture(12, 12, CColor::CColorRGBA(40, 200, 40, 255)),
                            DString("Bench Tail"));
    // The body picture has the size and nearly the colour of the texture that the cairo run
    // strokes with.
    sequences.AddWithObject(new benchboard::CPicture(16, 16, CColor::CColorRGBA(40, 40, 200, 255)),
                            DString("Bench Body"));
    auto* sheet = new CTazelWormStyleSheet;
    sheet->m_HeadSequence = sequences.Find(DString("Bench Head"));
    sheet->m_TailSequence = sequences.Find(DString("Bench Tail"));
    sheet->m_BodyTexture = sequences.Find(DString("Bench Body"));
    GetWormStyleSheetList().AddWithObject(sheet, DString("Bench Worm"));
    const int32_t style = GetWormStyleSheetList().Find("Bench Worm");
    // Each worm a chain of six neighbouring cells.
    for (uint32_t w = 0; w < 10; ++w) {
      auto* worm = new CTazelWorm;
      // Starts are 25 cells apart in walk order: worm 0 at cell 0, worm 9 at cell 225. The modulo
      // matters only when the board came out shorter.
      CTazelPrimitive* cell = board.m_Cells[(w * 25) % board.m_Cells.size()];
      // Six waypoints make five links, which fits the length of 5 set below. The chain ends early
      // when the last cell has no free neighbour, because cell is then null.
      for (uint32_t i = 0; i < 6 && cell; ++i) {
        auto* waypoint = new CTazelWormWaypoint;
        waypoint->SetCell(0, cell);
        worm->InsertWaypoint(waypoint);
        // Neighbours are read from the template cell at the same grid position. They are templates
        // too, so FindOpenPrimitive has to turn each into the board's own cell.
        const CTazelPrimitive* place = GetGridType(0)->GetTemplatePrimitive(
            int32_t(cell->GetGridU()), int32_t(cell->GetGridV()), cell->GetGridW());
        CTazelPrimitive* next = nullptr;
        for (uint32_t k = 0; place && k < place->GetNeighbourCount() && !next; ++k) {
          const CTazelPrimitive* n = place->GetNeighbour(k);
          if (!n) continue;
          CTazelPrimitive* open =
              board.m_pBoard->FindOpenPrimitive(0, n->GetGridU(), n->GetGridV(), n->GetGridW());
          // Cells already in this worm are passed over, so the chain cannot double back on itself.
          // The first neighbour that qualifies ends the loop.
          if (open && !worm->IsPrimitiveInBody(open)) next = open;
        }
        cell = next;
      }
      worm->m_StyleSheet = style;
      // Current and desired length are equal, so the worm starts out at the length it wants.
      worm->m_fCurrentLength = 5.0f;
      worm->m_fDesiredLength = 5.0f;
      // Set by hand once the whole chain stands, because the benchmarks draw the worms without
      // ever calling an update.
      for (uint32_t i = 0; i < worm->GetWaypointCount(); ++i)
        worm->GetWaypoint(i)->m_fDrawnAngle = worm->GetBodyAngle(i);
      m_Worms.push_back(worm);
    }
    m_Target.Create(800, 600, 32);
    // Draw takes no target, so the frame has to be made the current one beforehand.
    SetCurrentDirtyRectFrame(&m_Target);
  }
  std::vector<CTazelWorm*> m_Worms;
  CDirtyRectFrame m_Target;
};

SWorms& Worms() {
  static SWorms* s_Worms = new SWorms;
  return *s_Worms;
}

void BM_WormDraw(benchmark::State& state) {
  SWorms& worms = Worms();
  for (auto _ : state)
    for (CTazelWorm* worm : worms.m_Worms) worm->Draw();
  // The 10 is the number of worms that SWorms builds, and the two must change together.
  state.SetItemsProcessed(int64_t(state.iterations()) * 10);
}
BENCHMARK(BM_WormDraw);

// The paths are copied and trimmed before the timed loop, so what is measured is handing them to
// cairo and stroking them.
void BM_CairoWormStroke(benchmark::State& state) {
  SWorms& worms = Worms();
  std::vector<CShape2D> paths;
  for (CTazelWorm* worm : worms.m_Worms) {
    CShape2D path(1, 10);
    worm->BuildBodyPath(path);
    // The argument counts in waypoints. Six waypoints, no offset and a length of 5 give 5 - 0 - 5
    // = 0, the very start of the path; a length of 3 would give 2.
    path.TrimStart(float(worm->GetWaypointCount() - 1) - worm->m_fCurrentOffset - worm->m_fCurrentLength);
    path.TrimEndByLength(9.0f);
    paths.push_back(path);
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
  cairo_surface_t* texture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* paint = cairo_create(texture);
  // About the colour of the body picture: 40 / 255 is roughly 0.16 and 200 / 255 roughly 0.8.
  cairo_set_source_rgba(paint, 0.16, 0.16, 0.8, 1.0);
  cairo_paint(paint);
  cairo_destroy(paint);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(texture);
  // A surface pattern does not repeat by default, so without this only strokes over the 16 x 16
  // corner of the surface would get any colour.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  // As wide as the texture's side.
  cairo_set_line_width(cr, 16.0);
  for (auto _ : state) {
    for (const CShape2D& path : paths) {
      cairo_new_path(cr);
      for (uint32_t c = 0; c < path.GetCommandCount(); ++c) {
        CShape2DSegment s;
        // A command that yields no segment is left out of the path.
        if (!path.GetSegment(c, s)) continue;
        // Every kind other than a move goes to cairo as a cubic curve with both control points.
        if (s.m_Kind == kShapeMoveTo)
          cairo_move_to(cr, s.m_End.x, s.m_End.y);
        else
          cairo_curve_to(cr, s.m_Control1.x, s.m_Control1.y, s.m_Control2.x, s.m_Control2.y, s.m_End.x,
                         s.m_End.y);
      }
      cairo_set_source(cr, pattern);
      cairo_stroke(cr);
    }
    // Flushing inside the loop keeps any pending drawing within the timed pass.
    cairo_surface_flush(surface);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10);
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
  cairo_surface_destroy(texture);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoWormStroke);

// A frame of N worms on the play screen as the game draws it: each worm marks its area before
// its update (a few pixels off, as if it had moved) and after, the marked cells are restored from the
// background, the playfield draws into what is marked (mode 2), and the dirty runs are presented onto an 800
// x 600 frame. The cost per worm should stay the same from 2 to 20 worms.
struct SWormCrowd {
  // Must be at least the largest count that BM_WormFrame is registered with, because the frame
  // loop and Area index m_Worms without a bounds check.
  static constexpr uint32_t kMost = 20;
  // Builds its own worms the same way as SWorms, then the background, the target that is drawn on
  // and the screen it is presented to.
  SWormCrowd() {
    SWorms& first = Worms();  // the sequences and the style
    SBoard& board = Board();
    for (uint32_t w = 0; w < kMost; ++w) {
      auto* worm = new CTazelWorm;
      // Starts run 7, 22, 37 up to 292. On a full board none of them is a multiple of 25, so no
      // worm here starts on the same cell as one from SWorms.
      CTazelPrimitive* cell = board.m_Cells[(w * 15 + 7) % board.m_Cells.size()];
      for (uint32_t i = 0; i < 6 && cell; ++i) {
        auto* waypoint = new CTazelWormWaypoint;
        waypoint->SetCell(0, cell);
        worm->InsertWaypoint(waypoint);
        const CTazelPrimitive* place = GetGridType(0)->GetTemplatePrimitive(
            int32_t(cell->GetGridU()), int32_t(cell->GetGridV()), cell->GetGridW());
        CTazelPrimitive* next = nullptr;
        for (uint32_t k = 0; place && k < place->GetNeighbourCount() && !next; ++k) {
          const CTazelPrimitive* n = place->GetNeighbour(k);
          if (!n) continue;
          CTazelPrimitive* open =
              board.m_pBoard->FindOpenPrimitive(0, n->GetGridU(), n->GetGridV(), n->GetGridW());
          // Only this worm's own body is checked, so different worms may share cells and overlap.
          if (open && !worm->IsPrimitiveInBody(open)) next = open;
        }
        cell = next;
      }
      // The style is an index into the global list, so the worms of both sets can share it.
      worm->m_StyleSheet = first.m_Worms[0]->m_StyleSheet;
      worm->m_fCurrentLength = 5.0f;
      worm->m_fDesiredLength = 5.0f;
      for (uint32_t i = 0; i < worm->GetWaypointCount(); ++i)
        worm->GetWaypoint(i)->m_fDrawnAngle = worm->GetBodyAngle(i);
      m_Worms.push_back(worm);
    }
    m_Background.Create(800, 600, 32);
    m_Background.FillAll(CColor::CColorRGBA(30, 60, 90, 255));
    m_Screen.Create(800, 600, 32);
    m_Target.Create(800, 600, 32);
    m_Target.SetHistoryCount(1);
    // The target is given the address of a member, which stays valid because Crowd() allocates the
    // struct once and never deletes it.
    m_Target.SetBackground(&m_Background);
  }
  // The worm's marked area (its cells' box grown by 16 pixels), moved by (dx, dy).
  CRect Area(uint32_t worm, int32_t dx, int32_t dy) const {
    CTazelWorm* w = m_Worms[worm];
    // The box starts inside out, so the first waypoint replaces all four sides. Each worm has at
    // least one, since its first cell is taken from the board's list.
    int32_t left = 10000, top = 10000, right = -10000, bottom = -10000;
    for (uint32_t i = 0; i < w->GetWaypointCount(); ++i) {
      const FPoint at = w->GetWaypoint(i)->GetPosition();
      left = std::min(left, int32_t(std::lround(at.x)));
      top = std::min(top, int32_t(std::lround(at.y)));
      right = std::max(right, int32_t(std::lround(at.x)));
      bottom = std::max(bottom, int32_t(std::lround(at.y)));
    }
    // For example, waypoints between x = 100 and x = 180 with dx = -3 give a box from 81 to 193.
    return CRect{left - 16 + dx, top - 16 + dy, right + 16 + dx, bottom + 16 + dy};
  }
  std::vector<CTazelWorm*> m_Worms;
  CFrame m_Background, m_Screen;
  CDirtyRectFrame m_Target;
};

SWormCrowd& Crowd() {
  static SWormCrowd* s_Crowd = new SWormCrowd;
  return *s_Crowd;
}

void BM_WormFrame(benchmark::State& state) {
  SWormCrowd& crowd = Crowd();
  const uint32_t count = uint32_t(state.range(0));
  CDirtyRectFrame& target = crowd.m_Target;
  // InvalidateArea and Draw are given no frame, so the one marked below must also be the current
  // one.
  SetCurrentDirtyRectFrame(&target);
  uint32_t frame = 0;
  for (auto _ : state) {
    // Where each worm was before its update (a few pixels off, as a moving worm leaves its
    // area) and where it is now.
    for (uint32_t i = 0; i < count; ++i) {
      // The shift runs from -3 to 3 across and from -2 to 2 down, and differs between worms. In
      // frame 4, worm 2 gets 10 % 7 - 3 = 0 and 14 % 5 - 2 = 2. The casts come before the
      // subtraction because the unsigned values would wrap below zero.
      const CRect was = crowd.Area(i, int32_t((frame + 3 * i) % 7) - 3, int32_t((frame + 5 * i) % 5) - 2);
      target.MarkDirty(5, &was);
      crowd.m_Worms[i]->InvalidateArea();
    }
    ++frame;
    // Comes after all the marks and before the first worm is drawn, otherwise the background would
    // be painted over worms already in place.
    target.RedrawBackground();
    target.SetBlitMode(2);
    target.SetDirtyFlags(0);
    for (uint32_t i = 0; i < count; ++i) crowd.m_Worms[i]->Draw();
    // Mode and flags are changed back once the worms are drawn, so the next pass does not mark and
    // restore its areas under the worms' settings.
    target.SetBlitMode(1);
    target.SetDirtyFlags(3);
    target.ClearDirtyGrid();
    target.Present(&crowd.m_Screen, GetNormalBlitType());
    target.AdvanceHistory();
  }
  // BM_WormDraw draws on whatever frame is current without setting one, so its own target is put
  // back here.
  SetCurrentDirtyRectFrame(&Worms().m_Target);
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Seconds per worm drawn.
  state.counters["per worm"] = benchmark::Counter(double(state.iterations()) * count,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WormFrame)->ArgName("worms")->Arg(2)->Arg(6)->Arg(12)->Arg(20)->Unit(benchmark::kMicrosecond);

// Chain lightning: every cell filled already, so a strike searches and fills nothing, and the
// board stays the same from one strike to the next.

struct SStrike {
  // Closes the cells of the shared board for good. Worms() and Crowd() look for open cells while
  // they build their chains, so they have to be built before this, as they are when the benchmarks
  // run in the order they are registered.
  SStrike() {
    SBoard& board = Board();
    // The walk goes outwards, so no other cell of the list is more steps from the first than the
    // last one is.
    m_pFrom = board.m_Cells.front();
    m_pTo = board.m_Cells.back();
    // Goes through the struct's own list, which closing a cell on the board does not alter.
    for (CTazelPrimitive* cell : board.m_Cells) {
      cell->SetPlayableDepth(0);
      board.m_pBoard->ClosePrimitive(0, cell);
    }
    // The order matters: marker 0 is the start of the strike and marker 1 its end.
    for (CTazelPrimitive* cell : {m_pFrom, m_pTo}) {
      CPropTazelShape* shape = CPropTazelShape::CreateFromPrimitive(cell);
      shape->SetGlyphIndex(0);
      shape->PickChainLightningPrimitive();
      m_Markers.push_back(shape);
    }
  }
  CTazelPrimitive* m_pFrom = nullptr;
  CTazelPrimitive* m_pTo = nullptr;
  std::vector<CPropTazelShape*> m_Markers;
};

SStrike& Strike() {
  static SStrike* s_Strike = new SStrike;
  return *s_Strike;
}

void BM_ChainLightningStrike(benchmark::State& state) {
  SStrike& strike = Strike();
  // Declared outside the loop because the last pass's value is reported after it.
  uint32_t steps = 0;
  for (auto _ : state) {
    uint32_t filled = 0;
    uint8_t found = 0;
    // Constructing the prop carries out the strike and fills in the three results. Its destruction
    // at the end of the pass is timed as well.
    CPropTazelChainLightning prop(strike.m_Markers[0], strike.m_Markers[1], Board().m_pBoard, nullptr, 0,
                                  filled, steps, found);
    benchmark::DoNotOptimize(found);
  }
  state.counters["path steps"] = double(steps);
}
BENCHMARK(BM_ChainLightningStrike);

void BM_BoostAStar(benchmark::State& state) {
  SStrike& strike = Strike();
  const CLevelInProgressBoard* board = Board().m_pBoard;
  // Read once, since the strikes leave the set of closed cells as it is.
  const uint32_t count = board->GetNumClosedPrimitives(0);
  std::vector<FPoint> points;
  size_t start = 0, goal = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const CTazelPrimitive* cell = board->GetClosedPrimitive(0, i);
    // The size before the push is the number this cell is about to get, in points and in the graph
    // alike.
    if (cell == strike.m_pFrom) start = points.size();
    if (cell == strike.m_pTo) goal = points.size();
    points.push_back(cell->GetPositionRef());
  }
  // Leads from a cell back to its vertex number, which the neighbour lookup below needs.
  std::unordered_map<const CTazelPrimitive*, uint32_t> index;
  for (uint32_t i = 0; i < count; ++i) index[board->GetClosedPrimitive(0, i)] = i;
  CChainLightningPathCost cost;
  benchboard::CAStarOnPoints search(std::move(points));
  for (auto _ : state) {
    // The graph is built each time, as the strike builds its map.
    PublishChainLightningClosedCells(board, 0);
    benchboard::AStarGraph graph(count);
    for (uint32_t i = 0; i < count; ++i) {
      const CTazelPrimitive* cell = board->GetClosedPrimitive(0, i);
      const CTazelPrimitive* place = GetGridType(0)->GetTemplatePrimitive(
          int32_t(cell->GetGridU()), int32_t(cell->GetGridV()), cell->GetGridW());
      for (uint32_t k = 0; place && k < place->GetNeighbourCount(); ++k) {
        // Turns the template neighbour into the board's closed cell; a place without one gets no
        // edge.
        const CTazelPrimitive* next = FindPrimitiveAtCell(place->GetNeighbour(k), board, 0);
        if (!next) continue;
        const auto j = index.find(next);
        // Neighbours meet twice, once from each side, and only the meeting from the lower number
        // adds the edge. Cells 4 and 9 are joined when i is 4 and skipped when i is 9.
        if (j == index.end() || j->second <= i) continue;
        const FPoint a = cell->GetPositionRef(), b = next->GetPositionRef();
        // The weight is the strike's own cost factor for the pair times the distance between the
        // two cells.
        boost::add_edge(i, j->second, cost.GetCost(a, b) * benchboard::CAStarOnPoints::Distance(a, b), graph);
      }
    }
    const size_t before = search.Search(graph, start, goal);
    // Ends what the publishing call at the top of the pass began, once the last cell has been
    // looked up.
    WithdrawChainLightningClosedCells();
    benchmark::DoNotOptimize(before);
  }
}
BENCHMARK(BM_BoostAStar);

// Metashapes: 60 placed shapes of the figure's two kinds, none of them completing it, so the
// search tries every one.

struct SFigure {
  // Defines a figure of two elements and a separate board of 60 shapes, and points the display at
  // the figure by its list index.
  SFigure() {
    // Repeated here because this benchmark can run alone, without Board() ever being built.
    benchboard::EnsureCommonTuning();
    InstallBoardContent();
    m_A = GetShapeStyleSheetList().Find("Single Kite");
    m_B = GetShapeStyleSheetList().Find("Single Rhombus");
    auto* figure = new CTazelMetaShapeStyleSheet;
    for (int32_t type : {m_A, m_B}) {
      auto* element = new CTazelMetaShapeElement;
      element->m_ShapeType = type;
      // The figure is complete when a rhombus lies 20 px from a kite, along the kite's own x axis,
      // and is turned 90 degrees further.
      element->m_fShapeAngle = type == m_A ? 0.0f : 90.0f;
      element->m_ShapeOffset = CFloatPair{type == m_A ? 0.0f : 20.0f, 0.0f};
      figure->AddElement(element);
    }
    GetMetaShapeList().AddWithObject(figure, DString("Bench Figure"));
    m_pFigure = figure;
    m_Display.m_OptionalMetaShape = GetMetaShapeList().Find("Bench Figure");
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    for (uint32_t i = 0; i < 60; ++i) {
      auto* shape = new CPropTazelShape;
      // Even numbers get the first kind and odd ones the second, 30 of each.
      shape->SetStyleSheetIndex(i % 2 ? m_B : m_A);
      // Ten columns 45 px apart and six rows 60 px apart. Shape 23 stands at (175, 160) with an
      // angle of 161. As the closest shapes are 45 px apart, none can lie at the 20 px the figure
      // asks for.
      shape->SetAngleAndPosition(float(i * 7 % 360),
                                 FPoint{40.0f + float(i % 10) * 45.0f, 40.0f + float(i / 10) * 60.0f});
      m_Board.AddPlacedShape(0, shape);
    }
    SetLevelInProgressBoard(&m_Board);
  }
  int32_t m_A = 0, m_B = 0;
  CTazelMetaShapeStyleSheet* m_pFigure = nullptr;
  CLevelInProgressBoard m_Board;
  CPropTazelMetaShapeDisplay m_Display;
};

SFigure& Figure() {
  static SFigure* s_Figure = new SFigure;
  return *s_Figure;
}

void BM_MetaShapeSearch(benchmark::State& state) {
  SFigure& figure = Figure();
  // Set on every call, not just when the figure is built: the library may call this function
  // several times to settle on an iteration count, and each call ends by setting the board to
  // null.
  SetLevelInProgressBoard(&figure.m_Board);
  // Only a level in play completes figures.
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  auto* level = new CPropTazelLevel;
  level->SetName(DString("play level"));
  layer->AddProp(level);
  layout->AddLayer(layer);
  GetPlayfieldStack().Push(layout);
  for (auto _ : state) benchmark::DoNotOptimize(figure.m_Display.FindCompletion());
  // Each call pushes a new layout, so without this they would pile up on the stack.
  GetPlayfieldStack().Clear();
  SetLevelInProgressBoard(nullptr);
}
BENCHMARK(BM_MetaShapeSearch);

// The same matches: each shape of the first kind proposes where the second must lie, and a map
// of the placed shapes by their position rounded to 8-px buckets answers whether one lies there.
void BM_UnorderedMapSearch(benchmark::State& state) {
  SFigure& figure = Figure();
  const CLevelInProgressBoard& board = figure.m_Board;
  const CTazelMetaShapeElement* second = figure.m_pFigure->GetElement(1);
  // Puts x in the upper half and y in the lower. The unsigned cast keeps a negative y out of the
  // upper half: without it, y = -1 would flip every bit of x.
  auto key = [](int32_t x, int32_t y) { return (int64_t(x) << 32) ^ uint32_t(y); };
  uint32_t found = 0;
  for (auto _ : state) {
    // Filled anew in each pass, so building the map counts towards the time.
    std::unordered_map<int64_t, std::vector<CPropTazelShape*>> byPosition;
    for (uint32_t i = 0; i < board.GetNumPlacedShapes(0); ++i) {
      CPropTazelShape* shape = board.GetPlacedShape(0, i);
      FPoint at;
      shape->GetPosition(at);
      byPosition[key(int32_t(std::lround(at.x / 8.0f)), int32_t(std::lround(at.y / 8.0f)))].push_back(shape);
    }
    for (uint32_t i = 0; i < board.GetNumPlacedShapes(0); ++i) {
      CPropTazelShape* shape = board.GetPlacedShape(0, i);
      if (shape->GetStyleSheetIndex() != figure.m_A) continue;
      FPoint at;
      shape->GetPosition(at);
      float s = 0.0f, c = 1.0f;
      // Turns degrees into radians, the factor being pi / 180.
      TableSinCos(shape->GetAngle() * 0.017453292f, &s, &c);
      // Turns the offset by the shape's angle and adds it to its position. At 90 degrees the
      // offset (20, 0) leads to the point 20 px above the shape, at (x, y - 20).
      const float x = at.x + second->m_ShapeOffset.x * c + second->m_ShapeOffset.y * s;
      const float y = at.y + second->m_ShapeOffset.y * c - second->m_ShapeOffset.x * s;
      const int32_t bx = int32_t(std::lround(x / 8.0f)), by = int32_t(std::lround(y / 8.0f));
      // A match lies less than 4 px away, half a bucket, so rounding can put it at most one bucket
      // off in each direction.
      for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) {
          auto it = byPosition.find(key(bx + dx, by + dy));
          if (it == byPosition.end()) continue;
          for (CPropTazelShape* other : it->second) {
            FPoint there;
            other->GetPosition(there);
            // How far the turn between the two shapes is from 90 degrees, the short way round.
            // With angles 0 and 270 the difference is -360, and (360 + 180) % 360 - 180 gives 0.
            const float d = std::fabs(
                std::fmod(std::fabs(other->GetAngle() - shape->GetAngle() - 90.0f) + 180.0f, 360.0f) -
                180.0f);
            if (other->GetStyleSheetIndex() == figure.m_B &&
                (there.x - x) * (there.x - x) + (there.y - y) * (there.y - y) < 16.0f && d < 1.0f)
              ++found;
          }
        }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_UnorderedMapSearch);

}  // namespace
