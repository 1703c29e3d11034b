// The game-state vocabulary that reaches into the level in play: the level prop, the belt, the
// board's cells and the metashape index.
#include <memory>

#include <gtest/gtest.h>

#include "game/BoardTestSupport.h"
#include "game/Conveyor.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/TestPlayerData.h"
#include "game/elements/GameStateExpressions.h"
#include "game/elements/GameStateStatements.h"
#include "game/elements/MouseParty.h"
#include "script/ExpressionTestSupport.h"
#include "script/ExpressionValue.h"
#include "script/GenericExpressions.h"

using namespace boardtest;

namespace {

constexpr uint32_t kRhombuses = 6;

// The level prop and the belt as the manager's key props, one of them left out when a test
// says so.
class CManager : public CBoardManager {
 public:
  void ShowLevel(bool on) { Hold(KEY_PROP_LEVEL, on ? m_pLevel : nullptr); }
  void ShowConveyor(bool on) { Hold(KEY_PROP_CONVEYOR, on ? m_pConveyor : nullptr); }
  CPropTazelLevel* m_pLevel = nullptr;
  CPropTazelShapeConveyor* m_pConveyor = nullptr;
};

using scripttest::Number;

// The value's text, or "none" when the expression left the value alone.
std::string Evaluate(CExpression& expression) {
  ScriptExecutionContext context;
  CExpressionValue value;
  value.SetString("none");
  expression.Evaluate(context, value);
  return value.GetText().GetText();
}

void Exec(CStatement& statement) { CStatement::ExecuteForProp(&statement, nullptr, 0.0f); }

// A level of three glyphs playing "Rhombuses", a level prop and a belt the manager knows.
class GameStatePlay : public BoardFixture {
 protected:
  void SetUp() override {
    // The player data's level in progress makes itself the board on first use (a restart
    // resets it): first, so the test's board and player stay.
    MouseParty::GetShapeOnMouse(-1);
    BoardFixture::SetUp();
    GetLevelSetList().DeleteAllEntries();
    auto* set = new CPropTazelLevelSet;
    m_Level = new CPropTazelLevelStyleSheet;
    m_Level->SetRecentlyEditedGlyph(2);
    m_Level->m_ShapeSetToPlay = uint32_t(GetShapePlaySetList().Find("Rhombuses"));
    set->InsertLevel(0, m_Level);
    set->InsertLevel(1, new CPropTazelLevelStyleSheet);
    GetLevelSetList().AddWithObject(set, DString("Anubis"));
    m_Services.m_pLevel = &m_Prop;
    m_Services.m_pConveyor = &m_Belt;
    m_Services.ShowLevel(true);
    m_Services.ShowConveyor(true);
    m_Prop.SetPlayMode(true);
    m_Board.SetUpGlyphs(2);
    for (uint32_t glyph = 0; glyph < 2; ++glyph) m_Board.GetGlyphStatus(glyph)->m_Status = GLYPH_EDIT_PLAY;
    const FPoint path[] = {{0.0f, 0.0f}, {0.0f, 500.0f}};
    m_Belt.GetPolygonRef().Clear();
    m_Belt.GetPolygonRef().AppendPoints(path, 2);
  }
  void TearDown() override {
    m_Board.ClearConveyor();
    m_Board.ClearPlacedLists();
    GetLevelSetList().DeleteAllEntries();
    BoardFixture::TearDown();
  }
  CPropTazelShape* Shape(const char* style) {
    auto* shape = new CPropTazelShape;
    shape->SetStyleSheetIndex(ShapeStyle(style));
    shape->SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
    shape->BuildPrimitives();
    return shape;
  }
  CManager m_Services;
  gametest::TestPlayers m_Player;
  CPropTazelLevelStyleSheet* m_Level = nullptr;
  // Runs the statement and counts a restart of the level: the manager's restart resets the
  // belt, which forgets when it last made a shape.
  void ExecCounting(CStatement& statement) {
    m_Board.m_fSecondsSinceGeneration = 12345.0f;
    Exec(statement);
    if (m_Board.m_fSecondsSinceGeneration != 12345.0f) ++m_Starts;
  }
  int m_Starts = 0;
  CPropTazelLevel m_Prop;
  CPropTazelShapeConveyor m_Belt;
};

TEST_F(GameStatePlay, LevelReadsNeedTheLevelProp) {
  CExpressionGetNumberOfGlyphs glyphs;
  CExpressionGetCurrentLevelGridIndex grid;
  CExpressionGetNumberOfMetaShapesOnLevel metaShapes;
  CExpressionGetCurrentMetaShapeOnLevel currentMetaShape;
  EXPECT_EQ(Evaluate(glyphs), "3");
  EXPECT_EQ(Evaluate(grid), "6");
  EXPECT_EQ(Evaluate(metaShapes), "0");
  EXPECT_EQ(Evaluate(currentMetaShape), "0");

  m_Services.ShowLevel(false);
  EXPECT_EQ(Evaluate(glyphs), "none");
  EXPECT_EQ(Evaluate(grid), "-1");
  EXPECT_EQ(Evaluate(metaShapes), "0");
  EXPECT_EQ(Evaluate(currentMetaShape), "0");

  // A level prop but no current level: the glyph count gives no value either.
  m_Services.ShowLevel(true);
  GetLevelSetList().DeleteAllEntries();
  EXPECT_EQ(Evaluate(glyphs), "none");
}

TEST_F(GameStatePlay, AvailableShapesCountTheBeltAndTheMice) {
  m_Belt.AddItem(Shape("Single Rhombus"));
  m_Belt.AddItem(Shape("Single Rhombus"));
  MouseParty::SetShapeOnMouse(Shape("Single Rhombus"), -1);
  ASSERT_EQ(m_Board.GetNumConveyorItems(), 2u);

  CExpressionGetNumAvailableShapes available;
  EXPECT_EQ(Evaluate(available), "3") << "index 0 counts every style sheet";
  available.m_Reference = ShapeStyle("Single Rhombus");
  EXPECT_EQ(Evaluate(available), "3");
  m_Belt.AddItem(Shape("Single Rhombus B"));
  EXPECT_EQ(Evaluate(available), "3");
  available.m_Reference = 0;
  EXPECT_EQ(Evaluate(available), "4");

  CExpressionGetNumPlacesToFitShape places;
  places.m_Reference = GetShapeStyleSheetList().GetCount();
  EXPECT_EQ(Evaluate(places), "0") << "past the style sheets";

  m_Services.ShowConveyor(false);
  EXPECT_EQ(Evaluate(available), "0");
  places.m_Reference = ShapeStyle("Single Rhombus");
  EXPECT_EQ(Evaluate(places), "0");
}

TEST_F(GameStatePlay, FillingTheClosestCellPlacesAOneCellShapeWithoutScore) {
  CTazelPrimitive* far = OpenCell(0, kRhombuses, 1, 1, 0);
  CTazelPrimitive* deep = OpenCell(1, kRhombuses, 3, 3, 0, 2);
  const FPoint at = deep->GetPositionRef();
  CStatementFillInPrimitiveClosestTo fill;
  EXPECT_EQ(fill.m_ScreenPosition.x, 400);
  EXPECT_EQ(fill.m_ScreenPosition.y, 300);
  fill.m_ScreenPosition = CIntPair{int32_t(at.x), int32_t(at.y)};

  // Two depths: the first fill leaves the cell open, the second closes it.
  Exec(fill);
  EXPECT_EQ(m_Board.GetNumPlacedShapes(1), 1u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(1), 1u);
  Exec(fill);
  EXPECT_EQ(m_Board.GetNumPlacedShapes(1), 2u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(1), 0u);
  EXPECT_EQ(m_Board.GetNumClosedPrimitives(1), 1u);
  CPropTazelShape* placed = m_Board.GetPlacedShape(1, 1);
  EXPECT_EQ(placed->GetPrimitiveCount(), 1u);
  EXPECT_EQ(placed->GetGlyphIndex(), 1);
  EXPECT_EQ(m_Board.m_CurrentLevelScore, 0);

  // The far cell is the only open one left; without a level prop nothing is filled.
  m_Services.ShowLevel(false);
  Exec(fill);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 1u);
  m_Services.ShowLevel(true);
  Exec(fill);
  EXPECT_EQ(m_Board.GetNumClosedPrimitives(0), 1u);
  EXPECT_EQ(m_Board.FindClosedPrimitive(0, 1, 1, 0), far);
  Exec(fill);  // nothing open: nothing happens
  EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 1u);
}

TEST_F(GameStatePlay, EditingStatementsRestartTheLevel) {
  CStatementSetCurrentEditingLevel level;
  ExecCounting(level);
  EXPECT_EQ(m_Player.Variable("level index"), -1) << "no expression: -1";
  level.m_pIndex = Number(1.0f);
  ExecCounting(level);
  EXPECT_EQ(m_Player.Variable("level index"), 1);
  EXPECT_EQ(m_Starts, 2);

  // The glyph statement edits the current level, now level 1 with no glyphs.
  CPropTazelLevelStyleSheet* edited = GetCurrentLevelStyleSheet();
  ASSERT_NE(edited, m_Level);
  CStatementSetCurrentEditingGlyph glyph;
  ExecCounting(glyph);
  glyph.m_pIndex = Number(-1.0f);
  ExecCounting(glyph);
  EXPECT_EQ(m_Starts, 2) << "no expression or -1: nothing";
  static_cast<CExpressionNumber*>(glyph.m_pIndex)->m_fValue = 4.0f;
  ExecCounting(glyph);
  EXPECT_EQ(edited->GetNumGlyphs(), 5u);
  EXPECT_EQ(edited->GetRecentlyEditedGlyph(), 4u);
  EXPECT_EQ(m_Starts, 3);
  // Other negative numbers are past the glyph limit: the level keeps its glyphs.
  static_cast<CExpressionNumber*>(glyph.m_pIndex)->m_fValue = -2.0f;
  ExecCounting(glyph);
  EXPECT_EQ(edited->GetNumGlyphs(), 5u);
  EXPECT_EQ(m_Starts, 3);

  GetLevelSetList().DeleteAllEntries();
  m_Level = nullptr;
  ExecCounting(level);
  static_cast<CExpressionNumber*>(glyph.m_pIndex)->m_fValue = 1.0f;
  ExecCounting(glyph);
  EXPECT_EQ(m_Starts, 3) << "no current level set";
}

TEST_F(GameStatePlay, PowerUpsGoOnTheBeltAsCopies) {
  CStatementForceSpawnPowerup force;
  Exec(force);
  EXPECT_TRUE(m_Belt.IsPowerUpRequested());
  m_Belt.Reset();
  EXPECT_FALSE(m_Belt.IsPowerUpRequested());

  CStatementAddPowerupToConveyor add;
  Exec(add);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 0u) << "no power-up";
  add.m_pPowerUp = new CPropTazelPowerUp;
  m_Board.m_fSecondsSinceGeneration = 5.0f;
  Exec(add);
  Exec(add);
  ASSERT_EQ(m_Board.GetNumConveyorItems(), 2u);
  EXPECT_NE(m_Board.GetConveyorItem(0)->GetProp(), add.m_pPowerUp);
  EXPECT_NE(m_Board.GetConveyorItem(0)->GetProp(), m_Board.GetConveyorItem(1)->GetProp());
  EXPECT_EQ(m_Board.GetConveyorItem(1)->GetDistance(), 0.0f);
  EXPECT_EQ(m_Board.m_fSecondsSinceGeneration, 0.0f);

  m_Services.ShowConveyor(false);
  Exec(add);
  Exec(force);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 2u);
  EXPECT_FALSE(m_Belt.IsPowerUpRequested());
}

TEST_F(GameStatePlay, MetaShapeIndexNeedsAValueAndTheLevelProp) {
  CStatementSetCurrentMetaShapeOnLevel set;
  m_Board.m_WhichMetashapeIsCurrent = 3;
  Exec(set);
  set.m_pIndex = Number(-1.0f);
  Exec(set);
  EXPECT_EQ(m_Board.m_WhichMetashapeIsCurrent, 3);
  // The level has no metashapes for the grid: the index becomes 0.
  static_cast<CExpressionNumber*>(set.m_pIndex)->m_fValue = 2.0f;
  m_Services.ShowLevel(false);
  Exec(set);
  EXPECT_EQ(m_Board.m_WhichMetashapeIsCurrent, 3);
  m_Services.ShowLevel(true);
  Exec(set);
  EXPECT_EQ(m_Board.m_WhichMetashapeIsCurrent, 0);
}

TEST_F(GameStatePlay, CompletedLevelsFalconAndShownMetaShape) {
  CExpressionGetNumCompletedLevels completed;
  // A level counts once won or scored, in any set; one only met does not.
  for (int32_t level = 0; level < 3; ++level) m_Player.Profile().GetLevelStats(0, level)->m_Successes = 1;
  m_Player.Profile().GetLevelStats(3, 0)->m_BestWinScore = 10;
  m_Player.Profile().GetLevelStats(3, 1);
  EXPECT_EQ(Evaluate(completed), "4");
  m_Player.SetPlayer(false);
  EXPECT_EQ(Evaluate(completed), "0");

  CExpressionIsFalconAttachedToMouse falcon;
  MouseParty::SetFalconAttachedToMouse(true, -1);
  EXPECT_EQ(Evaluate(falcon), "1");
  MouseParty::SetFalconAttachedToMouse(false, -1);
  EXPECT_EQ(Evaluate(falcon), "0");

  CExpressionIsCurrentMetaShapeCompleted shown;
  EXPECT_EQ(Evaluate(shown), "0") << "no display shown";
}

}  // namespace
