/*
 * Checks the template cells of the seven grid types: their number, places, lookup and neighbour
 * links, then cells that are created or loaded. A cell is addressed by grid, column, row and tile.
 * The helpers at the top turn a cell into an outline in board coordinates and measure areas, so
 * that the overlap test can compare cells in pairs and also ask whether the tiles fill their
 * lattice cell. Template entries and neighbours may both be null, so the sweeps over whole grids
 * skip nulls before using a cell.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "BoardTestSupport.h"

using namespace boardtest;

namespace {

class GridTypes : public BoardFixture {};

using Outline = std::vector<FPoint>;

// A template cell's outline on the board, without the repeated first point, turned counter-
// clockwise in a y-up sense so that clipping keeps the inside.
Outline BoardOutline(CTazelPrimitive* cell) {
  const Polygon2D& polygon = cell->GetOutline();
  const FPoint& at = cell->GetPositionRef();
  Outline points;
  // Writing i + 1 < count leaves out the repeated last point and also copes with an empty polygon,
  // where count - 1 would wrap round in unsigned arithmetic.
  for (uint32_t i = 0; i + 1 < polygon.GetCount(); ++i)
    points.push_back({polygon.GetPoint(i).x + at.x, polygon.GetPoint(i).y + at.y});
  return points;
}

// Shoelace sum: each edge adds a cross product and the modulo closes the outline. The square
// (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1; in reverse order it gives -1, which is how the
// winding is read off.
double SignedArea(const Outline& p) {
  double sum = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    const FPoint& a = p[i];
    const FPoint& b = p[(i + 1) % p.size()];
    sum += double(a.x) * b.y - double(b.x) * a.y;
  }
  return sum / 2.0;
}

// The area two convex outlines share (Sutherland-Hodgman).
double SharedArea(const Outline& subject, Outline clip) {
  // The side test below takes the left of each edge as inside, which holds only for a positive
  // area, so the clip is turned here if needed. It is passed by value, so the caller's outline
  // stays as it was.
  if (SignedArea(clip) < 0.0) std::reverse(clip.begin(), clip.end());
  std::vector<std::pair<double, double>> out;
  for (const FPoint& p : subject) out.emplace_back(p.x, p.y);
  for (size_t i = 0; i < clip.size() && !out.empty(); ++i) {
    const double ax = clip[i].x, ay = clip[i].y;
    const double bx = clip[(i + 1) % clip.size()].x, by = clip[(i + 1) % clip.size()].y;
    const auto side = [&](const std::pair<double, double>& p) {
      return (bx - ax) * (p.second - ay) - (by - ay) * (p.first - ax);
    };
    std::vector<std::pair<double, double>> in;
    in.swap(out);
    for (size_t j = 0; j < in.size(); ++j) {
      const auto& p = in[j];
      const auto& q = in[(j + 1) % in.size()];
      const double sp = side(p), sq = side(q);
      if ((sp >= 0.0) != (sq >= 0.0)) {
        // The signs differ here, so sp - sq cannot be zero. With sp 3 and sq -1, t is 0.75: the
        // crossing lies three quarters of the way from p to q.
        const double t = sp / (sp - sq);
        out.emplace_back(p.first + t * (q.first - p.first), p.second + t * (q.second - p.second));
      }
      // Only q is added; p gets its turn as the end of the edge before it.
      if (sq >= 0.0) out.push_back(q);
    }
  }
  if (out.size() < 3) return 0.0;
  Outline shared;
  for (const auto& p : out) shared.push_back({float(p.first), float(p.second)});
  return std::fabs(SignedArea(shared));
}

TEST_F(GridTypes, TemplatesHoldEveryEntryAndKitesRefuseTheCellsOffTheBoard) {
  // clang-format off
  const struct { uint32_t columns, rows, tiles; } sizes[GRID_TYPE_COUNT] = {
      {10, 11, 6}, {8, 14, 6}, {7, 12, 7}, {9, 16, 4}, {11, 12, 6}, {7, 21, 6}, {11, 12, 3}};
  // clang-format on
  for (int32_t t = 0; t < int32_t(GRID_TYPE_COUNT); ++t) {
    CTazelGridType* grid = GetGridType(t);
    ASSERT_NE(grid, nullptr);
    // Grid 0 has 10 * 11 * 6 = 660 entries, counting its 110 nulls: a refused cell keeps its slot,
    // so the index formula stays valid.
    EXPECT_EQ(grid->GetTemplateCount(), sizes[t].columns * sizes[t].rows * sizes[t].tiles) << t;
    uint32_t nulls = 0;
    for (uint32_t i = 0; i < grid->GetTemplateCount(); ++i) nulls += grid->GetTemplateAt(i) == nullptr;
    EXPECT_EQ(nulls, t == 0 ? 110u : 0u) << t;
  }
  EXPECT_EQ(GetGridType(-1), nullptr);
  EXPECT_EQ(GetGridType(7), nullptr);
}

TEST_F(GridTypes, TileBuildersPlaceCellsAsTheTilingsSay) {
  CTazelGridType* kites = GetGridType(0);
  EXPECT_EQ(kites->GetTemplatePrimitive(0, 0, 0), nullptr);
  EXPECT_EQ(CreateBoardPrimitive(0, 0, 0, 0, PRIMITIVE_START_SCROLL), nullptr);
  CTazelPrimitive* kite = kites->GetTemplatePrimitive(0, 1, 0);
  ASSERT_NE(kite, nullptr);
  EXPECT_NEAR(kite->GetPositionRef().x, 28.0f, 1e-3f);
  EXPECT_NEAR(kite->GetPositionRef().y, 27.72f, 1e-3f);
  EXPECT_FLOAT_EQ(kite->GetAngle(), 180.0f);
  EXPECT_EQ(kite->GetPrimitiveType(), PRIMITIVE_EDIT_PLAY);

  CTazelPrimitive* cairo = GetGridType(3)->GetTemplatePrimitive(2, 3, 1);
  ASSERT_NE(cairo, nullptr);
  EXPECT_NEAR(cairo->GetPositionRef().x, 178.92f, 1e-3f);
  EXPECT_NEAR(cairo->GetPositionRef().y, 94.92f, 1e-3f);
  EXPECT_FLOAT_EQ(cairo->GetAngle(), 270.0f);
  EXPECT_EQ(cairo->GetStyleSheetIndex(), PrimitiveStyle("Pentagon"));

  // Angles are not brought below 360: this tile reports 420, not 60.
  EXPECT_FLOAT_EQ(GetGridType(5)->GetTemplatePrimitive(1, 1, 4)->GetAngle(), 420.0f);
  // Polypons' odd rows move by half a column.
  EXPECT_NEAR(GetGridType(4)->GetTemplatePrimitive(0, 1, 4)->GetPositionRef().x, 24.22f, 1e-3f);
}

TEST_F(GridTypes, TemplateLookupIsBoundedAndIndexedByColumnRowTile) {
  CTazelGridType* grid = GetGridType(3);
  EXPECT_EQ(grid->GetTemplatePrimitive(int32_t(grid->GetColumnCount()), 0, 0), nullptr);
  EXPECT_EQ(grid->GetTemplatePrimitive(0, -1, 0), nullptr);
  EXPECT_EQ(grid->GetTemplatePrimitive(0, 0, grid->GetTilesPerCell()), nullptr);
  // Column counts most, then row, then tile: with 16 rows and 4 tiles in this grid the index is
  // 286.
  EXPECT_EQ(grid->GetTemplatePrimitive(4, 7, 2), grid->GetTemplateAt((4 * 16 + 7) * 4 + 2));
  CTazelPrimitive* cell = grid->GetTemplatePrimitive(4, 7, 2);
  EXPECT_EQ(cell->GetGridType(), 3u);
  EXPECT_TRUE(cell->IsAt(4, 7, 2));
  const FPoint at = cell->GetPositionRef();
  // Cutting off the fractions shifts the point by less than one unit on each axis, so the lookup
  // must still hit the same cell.
  EXPECT_EQ(grid->FindTemplatePrimitiveAt(CIntPair{int32_t(at.x), int32_t(at.y)}), cell);
}

TEST_F(GridTypes, KiteLinksInAnOddRowShiftTheRowsAboveAndBelow) {
  CTazelGridType* kites = GetGridType(0);
  CTazelPrimitive* cell = kites->GetTemplatePrimitive(4, 5, 0);
  ASSERT_EQ(cell->GetNeighbourCount(), 4u);
  EXPECT_EQ(cell->GetNeighbour(0), kites->GetTemplatePrimitive(4, 5, 1));
  EXPECT_EQ(cell->GetNeighbour(1), kites->GetTemplatePrimitive(4, 5, 5));
  // From odd row 5 the links into row 4 go to columns 5 and 4, the next column and the cell's own.
  EXPECT_EQ(cell->GetNeighbour(2), kites->GetTemplatePrimitive(5, 4, 4));
  EXPECT_EQ(cell->GetNeighbour(3), kites->GetTemplatePrimitive(4, 4, 2));
  // At the edge the missing neighbours stay in the list as nulls.
  CTazelPrimitive* corner = GetGridType(6)->GetTemplatePrimitive(0, 0, 1);
  ASSERT_EQ(corner->GetNeighbourCount(), 4u);
  EXPECT_EQ(corner->GetNeighbour(2), nullptr);
  EXPECT_EQ(corner->GetNeighbour(3), nullptr);
}

TEST_F(GridTypes, LinksAreSymmetricOverEveryCellOfEveryGrid) {
  for (int32_t t = 0; t < int32_t(GRID_TYPE_COUNT); ++t) {
    CTazelGridType* grid = GetGridType(t);
    for (uint32_t i = 0; i < grid->GetTemplateCount(); ++i) {
      CTazelPrimitive* cell = grid->GetTemplateAt(i);
      if (!cell) continue;
      for (uint32_t k = 0; k < cell->GetNeighbourCount(); ++k) {
        CTazelPrimitive* other = cell->GetNeighbour(k);
        if (!other) continue;
        bool back = false;
        for (uint32_t j = 0; j < other->GetNeighbourCount(); ++j)
          back = back || other->GetNeighbour(j) == cell;
        EXPECT_TRUE(back) << "grid " << t << " cell " << cell->GetGridU() << "," << cell->GetGridV() << ","
                          << cell->GetGridW() << " neighbour " << k;
        // Linked cells touch: they lie closer than two cell widths.
        const float dx = other->GetPositionRef().x - cell->GetPositionRef().x;
        const float dy = other->GetPositionRef().y - cell->GetPositionRef().y;
        EXPECT_LT(dx * dx + dy * dy, 56.0f * 56.0f) << "grid " << t;
      }
    }
  }
}

TEST_F(GridTypes, NoCellOfAnyGridOverlapsAnotherAndTheCellsFillTheirTiling) {
  // The lattice cell of each grid: column spacing by row spacing.
  const float spacing[GRID_TYPE_COUNT][2] = {{56.0f, 48.44f},  {76.16f, 38.36f}, {84.0f, 42.0f},
                                             {63.28f, 31.64f}, {48.44f, 42.0f},  {84.0f, 24.36f},
                                             {48.44f, 42.0f}};
  for (int32_t t = 0; t < int32_t(GRID_TYPE_COUNT); ++t) {
    CTazelGridType* grid = GetGridType(t);
    std::vector<CTazelPrimitive*> cells;
    std::vector<Outline> outlines;
    for (uint32_t i = 0; i < grid->GetTemplateCount(); ++i)
      if (CTazelPrimitive* cell = grid->GetTemplateAt(i)) {
        cells.push_back(cell);
        outlines.push_back(BoardOutline(cell));
        // An outline of fewer than three points has no area and would pass the overlap check
        // unseen, so the test stops here.
        ASSERT_GE(outlines.back().size(), 3u) << "grid " << t;
      }
    double worst = 0.0;
    CTazelPrimitive *worstA = nullptr, *worstB = nullptr;
    for (size_t a = 0; a < cells.size(); ++a)
      for (size_t b = a + 1; b < cells.size(); ++b) {
        const FPoint& pa = cells[a]->GetPositionRef();
        const FPoint& pb = cells[b]->GetPositionRef();
        // This keeps the loop over all pairs affordable: cells more than 80 units apart on either
        // axis are taken as too far apart to overlap.
        if (std::fabs(pa.x - pb.x) > 80.0f || std::fabs(pa.y - pb.y) > 80.0f) continue;
        const double shared = SharedArea(outlines[a], outlines[b]);
        if (shared > worst) {
          worst = shared;
          worstA = cells[a];
          worstB = cells[b];
        }
      }
    // worstA and worstB may still be null, but the message is built only when the check fails, and
    // then worst has been raised and both are set.
    EXPECT_LT(worst, 0.01) << "grid " << t << ": cells " << worstA->GetGridU() << "," << worstA->GetGridV()
                           << "," << worstA->GetGridW() << " and " << worstB->GetGridU() << ","
                           << worstB->GetGridV() << "," << worstB->GetGridW() << " overlap";
    // The tiles of one cell cover it but for hairlines.
    double covered = 0.0;
    // The sum of the tile areas equals the covered area only as long as tiles do not overlap,
    // which the check above tests. For grid 3 the sum must exceed 0.95 * 63.28 * 31.64, about
    // 1902.
    for (uint32_t w = 0; w < grid->GetTilesPerCell(); ++w)
      covered += std::fabs(SignedArea(BoardOutline(grid->GetTemplatePrimitive(2, 2, w))));
    EXPECT_GT(covered, 0.95 * spacing[t][0] * spacing[t][1]) << "grid " << t << " leaves holes";
  }
}

TEST_F(GridTypes, CreateBoardPrimitiveGivesDepthOneAtTheBuildersPlace) {
  // The arguments run grid, column, row, tile, type, so this is the same place as the grid 3
  // template at (2, 3, 1).
  CTazelPrimitive* cell = CreateBoardPrimitive(3, 2, 3, 1, PRIMITIVE_START_SCROLL);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetPlayableDepth(), 1);
  EXPECT_EQ(cell->GetPrimitiveType(), PRIMITIVE_START_SCROLL);
  EXPECT_EQ(cell->GetGridType(), 3u);
  EXPECT_TRUE(cell->IsAt(2, 3, 1));
  EXPECT_NEAR(cell->GetPositionRef().x, 178.92f, 1e-3f);
  EXPECT_EQ(cell->GetNeighbourCount(), 0u);
  // A created cell has no links and belongs to the caller, unlike the templates, which no test
  // deletes.
  delete cell;
  EXPECT_EQ(CreateBoardPrimitive(7, 0, 0, 0, 4), nullptr);
  EXPECT_EQ(CreateBoardPrimitive(6, 0, 0, 3, 4), nullptr);
}

TEST_F(GridTypes, LoadedCellsOutsideTheirTilingAreSkippedWithALogLine) {
  CTazelPrimitive cell;
  cell.ResetAllPropertiesToDefault();
  // clang-format off
  const struct { uint32_t grid, u, v, w; int32_t depth; bool valid; } cases[] = {
      {0, 1, 1, 0, 1, true}, {7, 0, 0, 0, 1, false}, {6, 0, 0, 3, 1, false},
      {3, 9, 0, 0, 1, false}, {3, 0, 16, 0, 1, false}, {3, 0, 0, 0, 11, false}, {3, 0, 0, 0, -1, false}};
  // clang-format on
  for (const auto& c : cases) {
    // One cell serves for all rows, so each round sets both place and depth. Grid 3 has 9 columns
    // and 16 rows, which makes column 9 and row 16 the first ones out of range; depths 11 and -1
    // are refused too.
    cell.SetGridPosition(c.grid, c.u, c.v, c.w);
    cell.SetPlayableDepth(c.depth);
    EXPECT_EQ(IsLoadedCellValid(cell, "Test"), c.valid)
        << c.grid << " " << c.u << " " << c.v << " " << c.depth;
  }
  EXPECT_TRUE(m_Folder.Exists("Data Build Log.txt"));
  EXPECT_NE(m_Folder.Read("Data Build Log.txt").find("grid type past 6"), std::string::npos);
}

TEST_F(GridTypes, TemplatesWithoutTheEditorsLevelPropLieAtTheOrigin) {
  EXPECT_FLOAT_EQ(GetGridType(0)->GetOrigin().x, 0.0f);
  EXPECT_FLOAT_EQ(GetGridType(0)->GetOrigin().y, 0.0f);
  // Without a level prop the editor's view draws nothing.
  CDirtyRectFrame frame;
  frame.Create(64, 64, 32);
  SetCurrentDirtyRectFrame(&frame);
  m_Manager.SetLevelProp(false);
  GetGridType(0)->DrawTemplate();
  CColor pixel;
  // Kite (0, 1, 0) is placed at (28, 27.72), so with the origin at zero this pixel is where a
  // drawn template would show. Alpha 0 means nothing was drawn there.
  ASSERT_TRUE(frame.GetPixel(28, 28, pixel));
  EXPECT_EQ(pixel.GetAlpha(), 0);
}

}  // namespace
