#include <gtest/gtest.h>

#include "BoardTestSupport.h"

using namespace boardtest;

namespace {

class GridTypes : public BoardFixture {};

TEST_F(GridTypes, TemplatesHoldEveryEntryAndKitesRefuseTheCellsOffTheBoard) {
  // clang-format off
  const struct { uint32_t columns, rows, tiles; } sizes[GRID_TYPE_COUNT] = {
      {10, 11, 6}, {8, 14, 6}, {7, 12, 7}, {9, 16, 4}, {11, 12, 6}, {7, 21, 6}, {11, 12, 3}};
  // clang-format on
  for (int32_t t = 0; t < int32_t(GRID_TYPE_COUNT); ++t) {
    CTazelGridType* grid = GetGridType(t);
    ASSERT_NE(grid, nullptr);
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

  EXPECT_FLOAT_EQ(GetGridType(5)->GetTemplatePrimitive(1, 1, 4)->GetAngle(), 420.0f);
  // Polypons' odd rows move by half a column.
  EXPECT_NEAR(GetGridType(4)->GetTemplatePrimitive(0, 1, 4)->GetPositionRef().x, 24.22f, 1e-3f);
}

TEST_F(GridTypes, TemplateLookupIsBoundedAndIndexedByColumnRowTile) {
  CTazelGridType* grid = GetGridType(3);
  EXPECT_EQ(grid->GetTemplatePrimitive(int32_t(grid->GetColumnCount()), 0, 0), nullptr);
  EXPECT_EQ(grid->GetTemplatePrimitive(0, -1, 0), nullptr);
  EXPECT_EQ(grid->GetTemplatePrimitive(0, 0, grid->GetTilesPerCell()), nullptr);
  EXPECT_EQ(grid->GetTemplatePrimitive(4, 7, 2), grid->GetTemplateAt((4 * 16 + 7) * 4 + 2));
  CTazelPrimitive* cell = grid->GetTemplatePrimitive(4, 7, 2);
  EXPECT_EQ(cell->GetGridType(), 3u);
  EXPECT_TRUE(cell->IsAt(4, 7, 2));
  const FPoint at = cell->GetPositionRef();
  EXPECT_EQ(grid->FindTemplatePrimitiveAt(CIntPair{int32_t(at.x), int32_t(at.y)}), cell);
}

TEST_F(GridTypes, KiteLinksInAnOddRowShiftTheRowsAboveAndBelow) {
  CTazelGridType* kites = GetGridType(0);
  CTazelPrimitive* cell = kites->GetTemplatePrimitive(4, 5, 0);
  ASSERT_EQ(cell->GetNeighbourCount(), 4u);
  EXPECT_EQ(cell->GetNeighbour(0), kites->GetTemplatePrimitive(4, 5, 1));
  EXPECT_EQ(cell->GetNeighbour(1), kites->GetTemplatePrimitive(4, 5, 5));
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

TEST_F(GridTypes, CreateBoardPrimitiveGivesDepthOneAtTheBuildersPlace) {
  CTazelPrimitive* cell = CreateBoardPrimitive(3, 2, 3, 1, PRIMITIVE_START_SCROLL);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetPlayableDepth(), 1);
  EXPECT_EQ(cell->GetPrimitiveType(), PRIMITIVE_START_SCROLL);
  EXPECT_EQ(cell->GetGridType(), 3u);
  EXPECT_TRUE(cell->IsAt(2, 3, 1));
  EXPECT_NEAR(cell->GetPositionRef().x, 178.92f, 1e-3f);
  EXPECT_EQ(cell->GetNeighbourCount(), 0u);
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
  m_Manager.m_bLevelProp = false;
  GetGridType(0)->DrawTemplate();
  CColor pixel;
  ASSERT_TRUE(frame.GetPixel(28, 28, pixel));
  EXPECT_EQ(pixel.GetAlpha(), 0);
}

}  // namespace
