/*
 * Checks how a figure made of several shapes is recognised among the shapes placed on the board,
 * and how the display prop reacts when it is. The fixture builds one figure of a kite and a
 * rhombus and can place the same pair on the board, moved and turned as a whole. Some tests hand
 * the matching function an origin and an angle directly; others let the display search for them in
 * Update, which needs a level on screen. The metashape list is shared between the tests, so
 * figures are looked up by name before one is added.
 */
#include "game/MetaShape.h"

#include <cmath>

#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "core/Application.h"
#include "game/LevelStyleSheet.h"
#include "playfield/PlayfieldLayer.h"

using namespace boardtest;

namespace {

// Counts its runs, so the completion's statement is seen to run once.
class CCountingStatement : public CStatement {
 public:
  void Execute(ScriptExecutionContext& context) override {
    ++s_Runs;
    Finish(context);
  }
  // Static, so the count can be read without a pointer to the statement handed to the display; a
  // test zeroes it first.
  static int s_Runs;
};
int CCountingStatement::s_Runs = 0;

// The offset is relative to the figure's origin and, like the angle in degrees, given for the
// unturned figure.
CTazelMetaShapeElement* Element(int32_t type, float angle, float x, float y) {
  auto* element = new CTazelMetaShapeElement;
  element->m_ShapeType = type;
  element->m_fShapeAngle = angle;
  element->m_ShapeOffset = CFloatPair{x, y};
  return element;
}

class MetaShapes : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    m_A = ShapeStyle("Single Kite");     // symmetry order 1
    m_B = ShapeStyle("Single Rhombus");  // symmetry order 2
    ASSERT_GT(m_A, 0);
    ASSERT_GT(m_B, 0);
    m_Figure.AddElement(Element(m_A, 0.0f, 0.0f, 0.0f));
    m_Figure.AddElement(Element(m_B, 90.0f, 20.0f, 0.0f));
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    ShowPlayLevel(true);
  }
  void TearDown() override {
    ShowPlayLevel(false);
    BoardFixture::TearDown();
  }
  // The level prop named "play level" on screen, or no level prop at all.
  void ShowPlayLevel(bool on) {
    GetPlayfieldStack().Clear();
    if (!on) return;
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    auto* level = new CPropTazelLevel;
    level->SetName(DString("play level"));
    level->SetPlayMode(true);
    layer->AddProp(level);
    layout->AddLayer(layer);
    GetPlayfieldStack().Push(layout);
  }
  CPropTazelShape* Place(int32_t type, float x, float y, float angle) {
    auto* shape = new CPropTazelShape;
    shape->SetStyleSheetIndex(type);
    shape->SetAngleAndPosition(angle, FPoint{x, y});
    m_Board.AddPlacedShape(0, shape);
    return shape;
  }
  // The figure at (100, 100) turned by 30 degrees, B nudged by (dx, dy) and dAngle.
  void PlaceFigure(float dx = 0.0f, float dy = 0.0f, float dAngle = 0.0f) {
    float s = 0.0f;
    float c = 1.0f;
    TableSinCos(30.0f * 0.017453292f, &s, &c);
    Place(m_A, 100.0f, 100.0f, 30.0f);
    // The offset (20, 0) turns with the figure to (20c, -20s), y being counted downwards: at 30
    // degrees B lands near (117.3, 90), turned by 90 + 30 = 120.
    Place(m_B, 100.0f + 20.0f * c + dx, 100.0f - 20.0f * s + dy, 120.0f + dAngle);
  }
  // A metashape in the list, with this fixture's figure.
  int32_t ListedFigure(const char* name) {
    CMetaShapeList& list = GetMetaShapeList();
    // The list outlives a test, so a figure added earlier under this name is reused instead of
    // added twice.
    int32_t found = list.Find(name);
    if (found >= 0) return found;
    auto* figure = new CTazelMetaShapeStyleSheet;
    figure->AddElement(Element(m_A, 0.0f, 0.0f, 0.0f));
    figure->AddElement(Element(m_B, 90.0f, 20.0f, 0.0f));
    list.AddWithObject(figure, DString(name));
    return list.Find(name);
  }

  int32_t m_A = 0;
  int32_t m_B = 0;
  CTazelMetaShapeStyleSheet m_Figure;
};

TEST_F(MetaShapes, TheTwoElementFigureMatchesWithinFourPixelsAndOneDegree) {
  struct Case {
    const char* what;
    float dx, dy, dAngle;
    bool matches;
  };
  // Both limits are exclusive: 3.9 pixels and 0.9 degrees match, 4 and 1.0 do not. The shift is
  // applied to B alone, A stays exact.
  const Case cases[] = {
      {"exact", 0.0f, 0.0f, 0.0f, true},           {"3.9 px off", 3.9f, 0.0f, 0.0f, true},
      {"4 px off", 4.0f, 0.0f, 0.0f, false},       {"0.9 degrees off", 0.0f, 0.0f, 0.9f, true},
      {"1.0 degree off", 0.0f, 0.0f, 1.0f, false}, {"-0.9 degrees off", 0.0f, 0.0f, -0.9f, true},
  };
  for (const Case& c : cases) {
    // Without this the exact B of the first case would stay on the board and let the later misses
    // match.
    m_Board.ClearPlacedLists();
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    PlaceFigure(c.dx, c.dy, c.dAngle);
    EXPECT_EQ(IsMetaShapeCompletedAt(&m_Figure, 0, 0, FPoint{100.0f, 100.0f}, 30.0f), c.matches) << c.what;
  }
  // Past the last element there is nothing left to match.
  EXPECT_TRUE(IsMetaShapeCompletedAt(&m_Figure, 2, 0, FPoint{0.0f, 0.0f}, 0.0f));
}

TEST_F(MetaShapes, SymmetryLetsAHalfTurnMatchAndOnePlacedShapeServesTwoElements) {
  CTazelMetaShapeStyleSheet twice;
  twice.AddElement(Element(m_B, 0.0f, 0.0f, 0.0f));
  twice.AddElement(Element(m_B, 0.0f, 0.0f, 0.0f));
  // Symmetry order 2 repeats the shape after 360 / 2 = 180 degrees, so this one rhombus fits an
  // element at 0. Both elements find it, as a match does not use a placed shape up.
  Place(m_B, 50.0f, 60.0f, 180.0f);
  EXPECT_TRUE(IsMetaShapeCompletedAt(&twice, 0, 0, FPoint{50.0f, 60.0f}, 0.0f));
  CTazelMetaShapeStyleSheet kite;
  kite.AddElement(Element(m_A, 0.0f, 0.0f, 0.0f));
  Place(m_A, 50.0f, 60.0f, 180.0f);
  // Order 1 repeats only after 360 degrees, so the kite's half turn stays a mismatch.
  EXPECT_FALSE(IsMetaShapeCompletedAt(&kite, 0, 0, FPoint{50.0f, 60.0f}, 0.0f));
}

TEST_F(MetaShapes, GridTypeComesFromThePlaySetDealingTheFirstKind) {
  CTazelMetaShapeStyleSheet empty;
  EXPECT_EQ(empty.GetGridType(), -1);
  int32_t expected = -1;
  CShapePlaySetList& sets = GetShapePlaySetList();
  // The first set in list order that deals the kite decides. The inner loop runs on after a hit,
  // but within one set it writes the same grid again.
  for (int32_t i = 0; i < sets.GetCount() && expected < 0; ++i)
    for (uint32_t j = 0; j < sets.GetAt(i)->GetTotalShapeCount(); ++j)
      if (sets.GetAt(i)->GetShape(j) == m_A) expected = sets.GetAt(i)->m_GridForSet;
  ASSERT_GE(expected, 0);
  EXPECT_EQ(m_Figure.GetGridType(), expected);
  CTazelMetaShapeStyleSheet unknown;
  unknown.AddElement(Element(0, 0.0f, 0.0f, 0.0f));  // "!None" is in no play set
  EXPECT_EQ(unknown.GetGridType(), -1);
}

TEST_F(MetaShapes, NullElementsGoAfterReading) {
  CTazelMetaShapeStyleSheet figure;
  // Nulls stand before and after the real element, so the removal has to work at both ends of the
  // list.
  figure.AddElement(nullptr);
  figure.AddElement(Element(m_A, 0.0f, 0.0f, 0.0f));
  figure.AddElement(nullptr);
  figure.AfterRead(nullptr);
  ASSERT_EQ(figure.GetElementCount(), 1u);
  EXPECT_EQ(figure.GetElement(0)->m_ShapeType, m_A);
}

TEST_F(MetaShapes, TheDisplayCompletesOnceAndSpawnsAtTheFigure) {
  CPropTazelMetaShapeDisplay display;
  display.m_OptionalMetaShape = ListedFigure("Test Figure");
  CCountingStatement::s_Runs = 0;
  display.m_pCompletionStatement = new CCountingStatement;
  display.Draw();  // builds the display's shapes
  ASSERT_EQ(display.GetBuiltShapeCount(), 2u);
  display.Update(0.01f);
  EXPECT_FALSE(display.IsCompleted());

  PlaceFigure();
  display.Update(0.01f);
  EXPECT_TRUE(display.IsCompleted());
  EXPECT_EQ(display.GetCompletionGlyph(), 0u);
  EXPECT_NEAR(display.GetCompletionPoint().x, 100.0f, 1e-3f);
  EXPECT_NEAR(display.GetCompletionPoint().y, 100.0f, 1e-3f);
  EXPECT_NEAR(display.GetCompletionAngle(), 30.0f, 1e-3f);
  display.Update(0.01f);
  EXPECT_EQ(CCountingStatement::s_Runs, 1);

  // The figure still lies on the board, so a search would set the flag again; that it stays clear
  // shows none took place.
  display.ClearCompleted();
  ShowPlayLevel(false);  // no level on screen: nothing is searched
  display.Update(0.01f);
  EXPECT_FALSE(display.IsCompleted());
}

TEST_F(MetaShapes, AFigureWithoutElementsNeverCompletes) {
  // The matching function says yes as soon as no element is left, which for an empty figure is at
  // once. The display therefore has to rule such a figure out itself.
  CPropTazelMetaShapeDisplay display;
  CMetaShapeList& list = GetMetaShapeList();
  if (list.Find("Empty Figure") < 0)
    list.AddWithObject(new CTazelMetaShapeStyleSheet, DString("Empty Figure"));
  display.m_OptionalMetaShape = list.Find("Empty Figure");
  PlaceFigure();
  display.Update(0.01f);
  EXPECT_FALSE(display.IsCompleted());
  EXPECT_EQ(list.GetAt(display.m_OptionalMetaShape)->GetGridType(), -1);
}

TEST_F(MetaShapes, ANewCurrentMetaShapeOfTheLevelClearsTheFlag) {
  const int32_t first = ListedFigure("Test Figure");
  const int32_t second = ListedFigure("Test Figure 2");
  m_Manager.PlayGrid(m_Figure.GetGridType());
  CPropTazelLevelStyleSheet& level = *GetCurrentLevelStyleSheet();
  level.AddMetaShape(static_cast<uint32_t>(first));
  CPropTazelMetaShapeDisplay display;
  EXPECT_EQ(display.GetDisplayedMetaShapeIndex(), first);
  PlaceFigure();
  display.Update(0.01f);
  ASSERT_TRUE(display.IsCompleted());
  // Both figures have the same elements, so the flag falls because the figure was exchanged and
  // not because the shapes stop matching. No update runs in between.
  level.SetMetaShapeForGrid(0, static_cast<uint32_t>(second));
  EXPECT_EQ(display.GetDisplayedMetaShape(), GetMetaShapeList().GetAt(second));
  EXPECT_FALSE(display.IsCompleted());
  // With the level gone the display keeps the figure it last took.
  ShowPlayLevel(false);
  EXPECT_EQ(display.GetDisplayedMetaShapeIndex(), second);
  display.Reset();
  EXPECT_EQ(display.GetBuiltFor(), -1);
}

TEST_F(MetaShapes, HiddenWhenCompletedTheDisplayStillUpdatesItsShapes) {
  CDirtyRectFrame frame;
  frame.Create(64, 64, 32);
  SetCurrentDirtyRectFrame(&frame);
  CPropTazelMetaShapeDisplay display;
  display.m_OptionalMetaShape = ListedFigure("Test Figure");
  display.m_bDrawWhenCompleted = 0;
  display.Draw();
  ASSERT_EQ(display.GetBuiltShapeCount(), 2u);
  EXPECT_TRUE(display.IsUpToDate());
  PlaceFigure();
  display.Update(0.5f);
  ASSERT_TRUE(display.IsCompleted());
  // The editor window open forces a rebuild at the next draw.
  SetLevelEditorWindowOpen(true);
  EXPECT_FALSE(display.IsUpToDate());
  SetLevelEditorWindowOpen(false);
  display.Draw();
  EXPECT_EQ(display.GetBuiltShapeCount(), 2u);
}

TEST_F(MetaShapes, TheStatementWithoutAVisibleDisplayDoesNothing) {
  CStatementSetDoDrawWhenCompleted statement;
  statement.m_bDrawWhenCompleted = 0;
  ScriptExecutionContext context;
  statement.Execute(context);
  // Done even with nothing to act on; otherwise a script would wait at this statement.
  EXPECT_TRUE(statement.IsDone());
}

}  // namespace
