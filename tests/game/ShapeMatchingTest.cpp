/*
 * Checks how shapes match open cells, fold out into neighbouring cells and break up, on a board
 * with one glyph in play. A test opens cells first, then lays shapes on them with two helpers that
 * play a depth off the cell, close it when it says so, and only then register the shape. The stamp
 * passed along tells a fold-out which neighbours belong to its own placement.
 */
#include <gtest/gtest.h>

#include "BoardTestSupport.h"

using namespace boardtest;

namespace {

// Rhombus cells around (3, 3) of the "Rhombuses" tiling, an odd row.
class ShapeMatching : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
  }
  // The Rhombus style sheet is shared between tests, so order 2 is put back here; the order 1 set
  // by the first test would otherwise change later matching.
  void TearDown() override {
    GetPrimitiveStyleSheetList().GetAt(PrimitiveStyle("Rhombus"))->m_SymmetryOrder = 2;
    BoardFixture::TearDown();
  }
  // A shape of the given tiles of cell (3, 3), its origin at the board's, placed on the
  // glyph's cells there with one depth played off each.
  CPropTazelShape* Place(std::initializer_list<uint32_t> tiles, int32_t stamp) {
    auto* sheet = new CPropTazelShapeStyleSheet;
    // The fixture holds the sheet until after TearDown, because the shape still uses the override
    // once this helper has returned.
    m_Sheets.emplace_back(sheet);
    std::vector<CTazelPrimitive*> cells;
    for (uint32_t w : tiles) {
      sheet->AddPrimitive(CreateBoardPrimitive(6, 3, 3, w, PRIMITIVE_TRANSITION));
      CTazelPrimitive* cell = m_Board.FindOpenPrimitive(0, 3, 3, w);
      // A cell with no depth left is in the closed list. The caller must have opened the cell
      // before, as a null would be dereferenced below.
      if (!cell) cell = m_Board.FindClosedPrimitive(0, 3, 3, w);
      cells.push_back(cell);
    }
    sheet->m_fObeliskSuccessFoldOut = 0.5f;
    auto* shape = new CPropTazelShape;
    shape->SetStyleSheetOverride(sheet);
    shape->SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
    shape->BuildPrimitives(cells.data(), uint32_t(cells.size()));
    shape->SetGlyphIndex(0);
    shape->SetPlacementStamp(stamp);
    for (CTazelPrimitive* cell : cells)
      if (cell->PlayOneDepth(shape)) m_Board.ClosePrimitive(0, cell);
    m_Board.AddPlacedShape(0, shape);
    return shape;
  }
  // One-primitive shape on a cell, as a placement makes it.
  CPropTazelShape* PlaceSingle(CTazelPrimitive* cell, int32_t stamp) {
    CPropTazelShape* shape = CPropTazelShape::CreateFromPrimitive(cell);
    shape->SetGlyphIndex(0);
    shape->SetPlacementStamp(stamp);
    if (cell->PlayOneDepth(shape)) m_Board.ClosePrimitive(0, cell);
    m_Board.AddPlacedShape(0, shape);
    return shape;
  }
  std::vector<std::unique_ptr<CPropTazelShapeStyleSheet>> m_Sheets;
};

// Order 2 makes a turn of 360 / 2 = 180 degrees equal to none, so the turned shape matches. With
// order 1 it does not, and the second call must also empty the list filled by the first.
TEST_F(ShapeMatching, TurnedHalfWayRoundAKindOfOrderTwoStillMatches) {
  CTazelPrimitive* cell = OpenCell(0, 6, 1, 1, 0);
  std::unique_ptr<CPropTazelShape> shape(CPropTazelShape::CreateFromPrimitive(cell));
  FPoint at;
  shape->GetPosition(at);
  shape->SetAngleAndPosition(180.0f, at);
  std::vector<CTazelPrimitive*> matched;
  FPoint snap{0, 0};
  shape->MatchToOpenPrimitives(m_Board.m_GlyphOpen.GetAt(0)->m_Primitives, matched, snap);
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_EQ(matched[0], cell);
  EXPECT_NEAR(snap.x, at.x, 1e-3f);
  GetPrimitiveStyleSheetList().GetAt(PrimitiveStyle("Rhombus"))->m_SymmetryOrder = 1;
  shape->MatchToOpenPrimitives(m_Board.m_GlyphOpen.GetAt(0)->m_Primitives, matched, snap);
  EXPECT_TRUE(matched.empty());
}

// The cells have 1 and 2 depths left. Only the first primitive's cell is listed, and one entry for
// two primitives means the shape does not fit.
TEST_F(ShapeMatching, CellsOfTwoRemainingDepthsGiveAPartialList) {
  OpenCell(0, 6, 3, 3, 0, 1);
  OpenCell(0, 6, 3, 3, 1, 2);
  CPropTazelShapeStyleSheet sheet;
  sheet.AddPrimitive(CreateBoardPrimitive(6, 3, 3, 0, PRIMITIVE_TRANSITION));
  sheet.AddPrimitive(CreateBoardPrimitive(6, 3, 3, 1, PRIMITIVE_TRANSITION));
  CPropTazelShape shape;
  shape.SetStyleSheetOverride(&sheet);
  shape.SetAngleAndPosition(0.0f, FPoint{5.0f, 0.0f});
  shape.SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
  std::vector<CTazelPrimitive*> matched;
  FPoint snap;
  shape.MatchToOpenPrimitives(m_Board.m_GlyphOpen.GetAt(0)->m_Primitives, matched, snap);
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_TRUE(matched[0]->IsAt(3, 3, 0));
}

// Size 5 ends at the last of the three entries and size 0 at the first, so a size beyond the table
// still picks a valid entry.
TEST_F(ShapeMatching, TheEffectGrowsWithTheShape) {
  for (uint32_t size = 0; size < 3; ++size) m_pData->m_FoldOutEffect[size] = int32_t(11 + size);
  EXPECT_EQ(CPropTazelShape::FoldOutEffectFor(5), 13);
  EXPECT_EQ(CPropTazelShape::FoldOutEffectFor(2), 12);
  EXPECT_EQ(CPropTazelShape::FoldOutEffectFor(1), 11);
  EXPECT_EQ(CPropTazelShape::FoldOutEffectFor(0), 11);
}

// Seven cells are open and Place closes two, which leaves five to fill. The board then holds 1 + 5
// shapes, and the credit is 5 times the sheet's 0.5, or 2.5.
TEST_F(ShapeMatching, FoldOutFillsEachOpenNeighbourOnceAndCreditsTheObelisk) {
  for (uint32_t w = 0; w < 3; ++w) OpenCell(0, 6, 3, 3, w);
  OpenCell(0, 6, 4, 4, 1);
  OpenCell(0, 6, 3, 4, 2);
  OpenCell(0, 6, 2, 3, 2);
  OpenCell(0, 6, 3, 2, 0);
  CPropTazelShape* shape = Place({0, 1}, 1);
  // (3, 3, 2) borders both primitives; the two primitives' own cells are left alone.
  EXPECT_EQ(shape->FoldOut(), 5);
  EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 6u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 0u);
  EXPECT_FLOAT_EQ(m_Manager.ObeliskSuccess(), 2.5f);
  for (uint32_t i = 1; i < m_Board.GetNumPlacedShapes(0); ++i)
    EXPECT_EQ(m_Board.GetPlacedShape(0, i)->GetPrimitiveCount(), 1u);
}

// The shapes with stamp 1 stay, while the neighbour with stamp 2 is taken off and its cell opens
// again with its depth restored. The result of -1 stands for one shape removed, where a positive
// result counts cells filled.
TEST_F(ShapeMatching, FoldOutClearsOtherPlacementsButKeepsItsOwn) {
  CTazelPrimitive* centre = OpenCell(0, 6, 3, 3, 0);
  CTazelPrimitive* other = OpenCell(0, 6, 3, 3, 1);
  CTazelPrimitive* same = OpenCell(0, 6, 3, 3, 2);
  CPropTazelShape* theirs = PlaceSingle(other, 2);
  CPropTazelShape* ours = PlaceSingle(same, 1);
  CPropTazelShape* shape = PlaceSingle(centre, 1);
  (void)theirs;
  // Read after the three placements, so that the difference covers the fold-out alone.
  const uint32_t changes = m_Manager.m_LevelProp.GetBoardChangeCount();
  EXPECT_EQ(shape->FoldOut(), -1);
  EXPECT_EQ(m_Manager.m_LevelProp.GetBoardChangeCount(), changes + 1) << "the level took it off its board";
  EXPECT_EQ(m_Board.FindOpenPrimitive(0, 3, 3, 1), other);
  EXPECT_EQ(other->GetPlayableDepth(), 1);
  EXPECT_EQ(m_Board.FindGlyphOfPlacedShape(ours), 0);
  EXPECT_EQ(m_Board.FindGlyphOfPlacedShape(shape), 0);
  EXPECT_EQ(m_Manager.ObeliskSuccess(), 0.0f);
  EXPECT_FLOAT_EQ(shape->GetSoundDelay(), 0.2f);
}

TEST_F(ShapeMatching, AShapeNotOnTheBoardFoldsOutNothing) {
  OpenCell(0, 6, 3, 3, 1);
  CPropTazelShape loose;
  EXPECT_EQ(loose.FoldOut(), 0);
  EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 0u);
}

TEST_F(ShapeMatching, BreakingLeavesOnePrimitiveShapesOnTheCells) {
  OpenCell(0, 6, 3, 3, 0);
  OpenCell(0, 6, 3, 3, 1);
  CPropTazelShape* shape = Place({0, 1}, 1);
  shape->BreakIntoPrimitives(3);
  EXPECT_TRUE(shape->IsMarkedForDeletion());
  // The broken shape is only marked and still holds place 0, so the count is 1 + 2 and the pieces
  // start at place 1.
  ASSERT_EQ(m_Board.GetNumPlacedShapes(0), 3u);
  EXPECT_TRUE(m_Board.GetPlacedShape(0, 1)->GetPrimitive(0)->IsAt(3, 3, 0));
  EXPECT_TRUE(m_Board.GetPlacedShape(0, 2)->GetPrimitive(0)->IsAt(3, 3, 1));
  EXPECT_EQ(m_Board.GetPlacedShape(0, 1)->GetPrimitiveCount(), 1u);
  // A one-primitive shape does not break.
  m_Board.GetPlacedShape(0, 1)->BreakIntoPrimitives(3);
  EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 3u);
}

}  // namespace
