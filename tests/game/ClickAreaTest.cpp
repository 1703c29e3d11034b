/*
 * Feeds hand-made mouse messages to the glyph click area and checks its outline, the start of a
 * drag, the placing of a carried shape and the dropping of the falcon. SetUp builds a one-glyph
 * board in play, a one-level set, and a layout holding the area and the level prop. The tests then
 * send presses and moves straight to the area and read the outcome from MouseParty and the board.
 * MouseParty, the mouse, the playfield stack and the sequence and level-set lists are shared by
 * the whole program, so what a test leaves there must be cleared again.
 */
#include "game/ClickArea.h"

#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/TestBelt.h"
#include "game/elements/MouseParty.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "playfield/PlayfieldLayer.h"

using namespace boardtest;

namespace {

constexpr uint32_t kRhombuses = 6;

class CManager : public CBoardManager {
 public:
  // The body runs after m_Trap is constructed, so the manager is given the address of a finished
  // object that lives as long as itself.
  CManager() { Hold(KEY_PROP_TRAP, &m_Trap); }
  CPropTazelTrap m_Trap;
};

// An area of 0..400 x 0..400 at (10, 10) over a level of one glyph.
class ClickArea : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    auto* level = new CPropTazelLevelStyleSheet;
    level->SetRecentlyEditedGlyph(0);
    set->InsertLevel(0, level);
    GetLevelSetList().AddWithObject(set, DString("Test"));
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    m_pArea = new CPropTazelClickOnGlyphArea;
    m_pArea->GetPolygonRef().Clear();
    // These points are local to the prop: with its position (10, 10) added, -10 becomes 0 and 390
    // becomes 400.
    const FPoint outline[] = {{-10, -10}, {390, -10}, {390, 390}, {-10, 390}};
    m_pArea->GetPolygonRef().AppendPoints(outline, 4);
    m_pArea->GetPolygonRef().Close();
    m_pArea->SetPosition(FPoint{10.0f, 10.0f});
    m_pLevel = new CPropTazelLevel;
    m_pLevel->SetPlayMode(true);
    layer->AddProp(m_pArea);
    layer->AddProp(m_pLevel);
    layout->AddLayer(layer);
    GetPlayfieldStack().Push(layout);
    m_Services.Hold(KEY_PROP_LEVEL, m_pLevel);
    m_Services.PlayGrid(int32_t(kRhombuses));
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    MouseParty::Reset();
    GetMouse()->SetPosition(100, 100);
    // An update of no time lets the party pick up the mouse position just set, so the test starts
    // from (100, 100).
    MouseParty::Update(0.0f);
  }
  void TearDown() override {
    // The party goes first, while the shapes it may still point to exist; the base fixture comes
    // last because it was set up first.
    MouseParty::Reset();
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    BoardFixture::TearDown();
  }
  // Goes past the stack's own dispatch and moves neither the engine mouse nor the party. Fractions
  // of the coordinates are cut off.
  void Down(float x, float y) {
    CMouseDownMessage down(1, CMessagePoint{int32_t(x), int32_t(y)}, 0);
    m_pArea->HandleMessage(&down);
  }
  // The party follows the engine mouse first, as in a frame.
  void Move(int32_t x, int32_t y, int32_t fromX, int32_t fromY) {
    GetMouse()->SetPosition(x, y);
    MouseParty::Update(0.0f);
    CMouseMovedMessage moved(1, CMessagePoint{x, y}, CMessagePoint{fromX, fromY});
    m_pArea->HandleMessage(&moved);
  }
  CManager m_Services;
  CPropTazelClickOnGlyphArea* m_pArea = nullptr;
  CPropTazelLevel* m_pLevel = nullptr;
};

TEST_F(ClickArea, TheOutlineFollowsTheVisibleArea) {
  Polygon2D& outline = GetClickOnGlyphAreaPolygon();
  EXPECT_TRUE(outline.ContainsPoint(5.0f, 5.0f));
  // This point is inside the local outline, which begins at -10, but outside the moved one, which
  // begins at 0. In the same way (399, 399) is past the local edge of 390.
  EXPECT_FALSE(outline.ContainsPoint(-5.0f, 5.0f)) << "moved by the prop's position";
  EXPECT_TRUE(outline.ContainsPoint(399.0f, 399.0f));
  m_pArea->GetPolygonRef().Clear();
  const FPoint one[] = {{3, 4}};
  m_pArea->GetPolygonRef().AppendPoints(one, 1);
  Polygon2D& single = GetClickOnGlyphAreaPolygon();
  ASSERT_EQ(single.GetCount(), 1u);
  // With the position added, x would be 13.
  EXPECT_FLOAT_EQ(single.GetPoint(0).x, 3.0f) << "one point is copied, not moved";
  GetPlayfieldStack().Clear();
  EXPECT_EQ(GetClickOnGlyphAreaPolygon().GetCount(), 1u) << "without an area: the last outline";
}

TEST_F(ClickArea, ADragStartsPastThreePixels) {
  Down(100, 100);
  EXPECT_TRUE(MouseParty::IsPressedInArea(-1));
  Move(103, 100, 100, 100);
  EXPECT_FALSE(MouseParty::IsDragging(-1)) << "3, 0 is a squared length of 9";
  // This step is one pixel long, so the threshold is measured from the press at (100, 100) and not
  // from the last move.
  Move(103, 101, 103, 100);
  EXPECT_TRUE(MouseParty::IsDragging(-1)) << "3, 1 is 10";
  Move(103, 111, 103, 101);
  EXPECT_EQ(m_Board.m_VerticalScroll, 0) << "board drag is off without the typed command";
  CMouseUpMessage up(1, CMessagePoint{103, 111}, 0);
  m_pArea->HandleMessage(&up);
  EXPECT_FALSE(MouseParty::IsPressedInArea(-1));
  EXPECT_FALSE(MouseParty::IsDragging(-1));
  Down(500, 100);
  EXPECT_FALSE(MouseParty::IsPressedInArea(-1)) << "outside the area";
}

TEST_F(ClickArea, ACarriedShapeIsPlacedOnlyWhileATrapStandsStill) {
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  CPropTazelShape* shape = CPropTazelShape::CreateFromPrimitive(cell);
  FPoint at;
  shape->GetPosition(at);
  MouseParty::SetShapeOnMouse(shape, -1);
  m_InProgress.AddPlayTime(1.0f);  // a placement counts after some play
  auto* belt = new gametest::CTestBelt;
  belt->SetName(DString("Belt"));
  GetPlayfieldStack().GetTopLayout()->GetLayer(0)->AddProp(belt);
  gametest::BeginTrapFire(m_Services.m_Trap, *belt);
  ASSERT_TRUE(m_Services.m_Trap.HasFireBegun());
  Down(at.x, at.y);
  EXPECT_EQ(MouseParty::GetShapeOnMouse(-1), shape) << "the trap fires";
  EXPECT_TRUE(MouseParty::IsPressedInArea(-1)) << "handled as a press in the area";
  m_Services.m_Trap.Reset();  // the level starts again
  Down(at.x, at.y);
  ASSERT_EQ(MouseParty::GetShapeOnMouse(-1), nullptr);
  // Between press and release the shape is known in two places: the board holds it as placed, and
  // the party holds it as its power-build shape until the mouse-up.
  EXPECT_EQ(MouseParty::GetPowerBuildShape(-1), shape);
  EXPECT_EQ(m_Board.GetPlacedShape(0, 0), shape) << "the board's now";
  // Released at once: the placement stands and is recorded.
  CMouseUpMessage up(1, CMessagePoint{int32_t(at.x), int32_t(at.y)}, 0);
  m_pArea->HandleMessage(&up);
  EXPECT_EQ(MouseParty::GetPowerBuildShape(-1), nullptr);
  EXPECT_EQ(m_InProgress.FindOrAddShapeStats(shape->GetStyleSheetIndex())->m_Placed, 1u);
}

// Without a visible falcon generator nothing takes off, but the falcon leaves the mouse.
TEST_F(ClickArea, AFalconClickOnAPieceDropsTheFalcon) {
  GetSequenceList().DeleteAllEntries();  // what a game before left there
  CSequence* menu = new CSequence;
  GetSequenceList().AddWithObject(menu, DString("Menu Cursor"));
  MouseParty::Reset();  // its names are looked up again
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0, 3);
  CPropTazelShape* first = CPropTazelShape::CreateFromPrimitive(cell);
  ASSERT_TRUE(m_pLevel->PlaceFittedShape(first, false));
  FPoint at;
  first->GetPosition(at);
  MouseParty::SetFalconAttachedToMouse(true, -1);
  // With no cursor set, the menu cursor found after the click must have been put there by the
  // click.
  MouseParty::SetCurrentCursor(nullptr);
  Down(at.x, at.y);
  EXPECT_FALSE(MouseParty::IsFalconAttachedToMouse(-1));
  EXPECT_EQ(MouseParty::GetCurrentCursor(), menu);
  MouseParty::SetFalconAttachedToMouse(true, -1);
  CMouseDoubleClickedMessage twice(2, CMessagePoint{int32_t(at.x), int32_t(at.y)}, 0, 0);
  m_pArea->HandleMessage(&twice);
  EXPECT_FALSE(MouseParty::IsFalconAttachedToMouse(-1)) << "a double click drops the falcon";
  // The party lets go of the cursor before the list deletes the sequence it points to.
  MouseParty::SetCurrentCursor(nullptr);
  GetSequenceList().DeleteAllEntries();
}

}  // namespace
