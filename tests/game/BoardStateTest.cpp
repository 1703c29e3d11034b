/*
 * Checks the state of the board in progress: the open and closed cells of each glyph, the shapes
 * placed on them, the search for the closest cell and the record of a won level. The fixture makes
 * two playable glyphs and puts the second 477 down, where it is out of play until the board
 * scrolls. Cells enter through OpenCell or BuildGlyphCells, and the lookups then find them by
 * glyph and grid place.
 */
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "TestPlayerData.h"

using namespace boardtest;

namespace {

class BoardState : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // The glyphs must exist before their status can be set, and the base set-up must have made
    // this board the current one.
    m_Board.SetUpGlyphs(2);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    m_Board.GetGlyphStatus(1)->m_Status = GLYPH_EDIT_PLAY;
    m_Board.GetGlyphStatus(1)->m_Position = {0, 477};
  }
};

TEST_F(BoardState, CountsAndLookupsAreBoundedByTheGlyphs) {
  OpenCell(0, 6, 1, 1, 0);
  EXPECT_EQ(m_Board.GetNumGlyphs(), 2u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 1u);
  // Glyph 2 is the first past the end; a glyph or index out of range gives 0 or null.
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(2), 0u);
  EXPECT_EQ(m_Board.GetOpenPrimitive(0, 1), nullptr);
  EXPECT_EQ(m_Board.GetOpenPrimitive(5, 0), nullptr);
  EXPECT_NE(m_Board.FindOpenPrimitive(0, 1, 1, 0), nullptr);
  EXPECT_EQ(m_Board.FindClosedPrimitive(0, 1, 1, 0), nullptr);
}

TEST_F(BoardState, AGlyphIsInPlayOnlyWhilePlayableAndAboveTheLine) {
  EXPECT_TRUE(m_Board.IsGlyphInPlay(0));
  EXPECT_FALSE(m_Board.IsGlyphInPlay(1));  // 477 below the top
  // The scroll is added to the glyph's position: 477 - 1 = 476 is still out of play, while 477 - 2
  // = 475 is in, so the height must be less than 476.
  m_Board.m_VerticalScroll = -1;
  EXPECT_FALSE(m_Board.IsGlyphInPlay(1));  // 476
  m_Board.m_VerticalScroll = -2;
  EXPECT_TRUE(m_Board.IsGlyphInPlay(1));
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_TRANSITION;
  EXPECT_FALSE(m_Board.IsGlyphInPlay(0));
  EXPECT_FALSE(m_Board.IsGlyphInPlay(2));
}

TEST_F(BoardState, ClosingAndReopeningMovesACellToTheEndOfTheOtherList) {
  CTazelPrimitive* first = OpenCell(0, 6, 1, 1, 0);
  CTazelPrimitive* second = OpenCell(0, 6, 1, 1, 1);
  m_Board.ClosePrimitive(0, first);
  // Taking out the first cell moves the second up to index 0. Reopening appends, so the first
  // comes back at index 1, behind it.
  EXPECT_EQ(m_Board.GetOpenPrimitive(0, 0), second);
  EXPECT_EQ(m_Board.FindClosedPrimitive(0, 1, 1, 0), first);
  m_Board.ClosePrimitive(1, second);  // not in glyph 1: nothing
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 1u);
  m_Board.ReopenPrimitive(0, first);
  EXPECT_EQ(m_Board.GetOpenPrimitive(0, 1), first);
  EXPECT_EQ(m_Board.GetNumClosedPrimitives(0), 0u);
}

TEST_F(BoardState, TheClosestOpenCellKeepsTheFirstOfEqualDistances) {
  CTazelPrimitive* a = OpenCell(0, 6, 1, 1, 0);
  m_Board.m_VerticalScroll = -477;
  m_Board.GetGlyphStatus(1)->m_Position = {0, 0};
  // The same grid place as the first cell, so both stand at one point and tie at any distance; the
  // lower glyph wins until it is no longer playable.
  CTazelPrimitive* b = OpenCell(1, 6, 1, 1, 0);
  // Neither a glyph index nor the -1 of a failed search, so the values checked below must have
  // been written by the call.
  int32_t glyph = -7;
  const FPoint at = a->GetPositionRef();
  EXPECT_EQ(m_Board.FindClosestOpenPrimitive(CIntPair{int32_t(at.x), int32_t(at.y)}, &glyph), a);
  EXPECT_EQ(glyph, 0);
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_COMPLETE;
  EXPECT_EQ(m_Board.FindClosestOpenPrimitive(CIntPair{0, 0}, &glyph), b);
  EXPECT_EQ(glyph, 1);
  m_Board.GetGlyphStatus(1)->m_Status = GLYPH_COMPLETE;
  EXPECT_EQ(m_Board.FindClosestOpenPrimitive(CIntPair{0, 0}, &glyph), nullptr);
  EXPECT_EQ(glyph, -1);
}

TEST_F(BoardState, GlyphCellsComeFromTheDefinitionAtTheGlyphsPlace) {
  CTazelPrimitive good;
  good.ResetAllPropertiesToDefault();
  good.SetGridPosition(3, 2, 3, 1);
  good.SetPlayableDepth(2);
  CTazelPrimitive bad;
  bad.ResetAllPropertiesToDefault();
  bad.SetGridPosition(9, 0, 0, 0);
  CTazelPrimitive* definition[] = {&good, &bad, nullptr};
  // Of the three entries the one with grid type 9 and the null one give no cell. The offset of
  // 100, 10 is part of the position: 278.92 is 178.92 + 100 and 104.92 is 94.92 + 10.
  m_Board.BuildGlyphCells(0, definition, 3, CIntPair{100, 10}, PRIMITIVE_START_SCROLL);
  ASSERT_EQ(m_Board.GetNumOpenPrimitives(0), 1u);
  CTazelPrimitive* cell = m_Board.GetOpenPrimitive(0, 0);
  EXPECT_EQ(cell->GetPlayableDepth(), 2);
  EXPECT_NEAR(cell->GetPositionRef().x, 278.92f, 1e-3f);
  EXPECT_NEAR(cell->GetPositionRef().y, 104.92f, 1e-3f);
  EXPECT_FALSE(cell->IsOutlineDirty());
}

TEST_F(BoardState, MetashapeIndexIsKeptBelowTheLevelsCount) {
  struct CThreeMetashapes : CLevelInProgressBoard {
    uint32_t GetNumMetaShapesForCurrentGrid() override { return 3; }
  } board;
  board.SetCurrentMetaShapeIndex(9);
  EXPECT_EQ(board.m_WhichMetashapeIsCurrent, 2);
  // Writes the field directly, past the setter, to show that the getter limits the index too: with
  // three metashapes, 5 reads as 2.
  board.m_WhichMetashapeIsCurrent = 5;
  EXPECT_EQ(board.GetCurrentMetaShapeIndex(), 2);
  m_Board.SetCurrentMetaShapeIndex(4);
  EXPECT_EQ(m_Board.GetCurrentMetaShapeIndex(), 0);
}

TEST_F(BoardState, PlacedShapesMoveWithTheirCells) {
  CTazelPrimitive* cell = OpenCell(1, 6, 1, 1, 0);
  CPropTazelShape* shape = CPropTazelShape::CreateFromPrimitive(cell);
  m_Board.AddPlacedShape(1, shape);
  EXPECT_EQ(m_Board.FindGlyphOfPlacedShape(shape), 1);
  // Copied before the move, which changes the position in place.
  const FPoint before = shape->GetPrimitive(0)->GetPositionRef();
  m_Board.MovePlacedShapes(CIntPair{0, -477});
  EXPECT_FLOAT_EQ(shape->GetPrimitive(0)->GetPositionRef().y, before.y - 477.0f);
  // Detaching hands the shape back to the test, which deletes it; a second try finds nothing and
  // returns false.
  EXPECT_TRUE(m_Board.DetachPlacedShape(1, shape));
  EXPECT_FALSE(m_Board.DetachPlacedShape(1, shape));
  delete shape;
}

}  // namespace

TEST_F(BoardState, AWonLevelIsRecordedOnceAndWrittenAtOnce) {
  gametest::TestPlayerData players;
  players.TurnSavesOn();
  m_Board.RecordLevelWon();
  // The second call belongs to the same attempt, so it adds neither a success nor a result.
  m_Board.RecordLevelWon();
  EXPECT_EQ(players.Profile().GetLevelStats(0, 0)->m_Successes, 1u);
  EXPECT_EQ(players.Results(), std::vector<int32_t>{LEVEL_RESULT_WON});
  EXPECT_TRUE(gametest::TestPlayerData::PlayerFileWritten()) << "a quit after the win would lose it";
}

// A win is a success whatever it scored, but only a win with points sets the level's bests:
// one completed at once in two seconds would otherwise hold the best time for good.
TEST_F(BoardState, OnlyAWinWithPointsSetsTheLevelsBests) {
  gametest::TestPlayerData players;
  CPlayerLevelStats* stats = players.Profile().GetLevelStats(0, 0);
  struct Attempt {
    int32_t score;
    float seconds;
    uint32_t bestScore;
    float bestTime;
  };
  // The expected bests build up over the attempts. The last one scores 200 in 30 seconds: it keeps
  // the best score of 300 but lowers the best time from 40, as the two are held apart.
  for (const Attempt& a : {Attempt{0, 2.0f, 0, 0.0f}, Attempt{300, 40.0f, 300, 40.0f},
                           Attempt{0, 1.0f, 300, 40.0f}, Attempt{200, 30.0f, 300, 30.0f}}) {
    // Makes each pass a new attempt; without it the wins after the first would not be recorded.
    m_Board.ClearAttemptFlags();
    m_Board.m_CurrentLevelScore = a.score;
    m_Board.m_fPlayTime = a.seconds;
    m_Board.RecordLevelWon();
    EXPECT_EQ(stats->m_BestWinScore, a.bestScore) << a.score;
    EXPECT_FLOAT_EQ(stats->m_fBestWinTime, a.bestTime) << a.score;
  }
  // All four wins count, the two without points included.
  EXPECT_EQ(stats->m_Successes, 4u);
}
