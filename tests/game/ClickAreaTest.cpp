#include "game/ClickArea.h"

#include <map>

#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "platform/InputMessages.h"
#include "playfield/PlayfieldLayer.h"

using namespace boardtest;

namespace {

constexpr uint32_t kRhombuses = 6;

class CAreaMice : public CClickAreaMiceView {
 public:
  CPropTazelShape* GetShapeOnMouse(int32_t) override { return m_pCarried; }
  void SetShapeOnMouse(int32_t, CPropTazelShape* shape) override { m_pCarried = shape; }
  void SetPowerBuildShape(int32_t, CPropTazelShape* shape) override { m_pPowerBuild = shape; }
  void EndPowerBuild(int32_t) override { ++m_PowerBuildsEnded; }
  bool IsFalconAttachedToMouse(int32_t) override { return m_bFalcon; }
  void SetFalconAttachedToMouse(int32_t, bool attached) override { m_bFalcon = attached; }
  void SetDragStart(int32_t, const FPoint& point) override { m_DragStart = point; }
  FPoint GetDragOffset(int32_t, const FPoint& point) override {
    return FPoint{point.x - m_DragStart.x, point.y - m_DragStart.y};
  }
  bool IsDragging(int32_t) override { return m_bDragging; }
  void SetDragging(int32_t, bool dragging) override { m_bDragging = dragging; }
  bool IsPressedInArea(int32_t) override { return m_bPressed; }
  void SetPressedInArea(int32_t, bool pressed) override { m_bPressed = pressed; }
  bool IsPieceTargeted(CPropTazelShape* piece) override { return m_Targeted.count(piece) != 0; }
  void LaunchFalconAt(CPropTazelShape* piece, uint32_t) override { m_Targeted[piece] = true; }
  void ShowMenuCursor() override { ++m_MenuCursors; }
  bool IsBoardDragOn() override { return m_bBoardDrag; }
  CPropTazelShape* m_pCarried = nullptr;
  CPropTazelShape* m_pPowerBuild = nullptr;
  int m_PowerBuildsEnded = 0;
  bool m_bFalcon = false, m_bDragging = false, m_bPressed = false, m_bBoardDrag = true;
  FPoint m_DragStart{0, 0};
  std::map<CPropTazelShape*, bool> m_Targeted;
  int m_MenuCursors = 0;
};

class CTrap : public CProp, public CTazelTrapView {
 public:
  void SetEnabled(bool) override {}
  bool HasFireBegun() const override { return m_bFiring; }
  bool m_bFiring = false;
};

class CManager : public CBoardManager {
 public:
  CManager() { Hold(KEY_PROP_TRAP, &m_Trap); }
  CTrap m_Trap;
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
    SetClickAreaMiceView(&m_Mice);
  }
  void TearDown() override {
    SetClickAreaMiceView(nullptr);
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    BoardFixture::TearDown();
  }
  void Down(float x, float y) {
    CMouseDownMessage down(1, CMessagePoint{int32_t(x), int32_t(y)}, 0);
    m_pArea->HandleMessage(&down);
  }
  void Move(int32_t x, int32_t y, int32_t fromX, int32_t fromY) {
    CMouseMovedMessage moved(1, CMessagePoint{x, y}, CMessagePoint{fromX, fromY});
    m_pArea->HandleMessage(&moved);
  }
  CManager m_Services;
  CAreaMice m_Mice;
  CPropTazelClickOnGlyphArea* m_pArea = nullptr;
  CPropTazelLevel* m_pLevel = nullptr;
};

TEST_F(ClickArea, TheOutlineFollowsTheVisibleArea) {
  Polygon2D& outline = GetClickOnGlyphAreaPolygon();
  EXPECT_TRUE(outline.ContainsPoint(5.0f, 5.0f));
  EXPECT_FALSE(outline.ContainsPoint(-5.0f, 5.0f)) << "moved by the prop's position";
  EXPECT_TRUE(outline.ContainsPoint(399.0f, 399.0f));
  m_pArea->GetPolygonRef().Clear();
  const FPoint one[] = {{3, 4}};
  m_pArea->GetPolygonRef().AppendPoints(one, 1);
  Polygon2D& single = GetClickOnGlyphAreaPolygon();
  ASSERT_EQ(single.GetCount(), 1u);
  EXPECT_FLOAT_EQ(single.GetPoint(0).x, 3.0f) << "one point is copied, not moved";
  GetPlayfieldStack().Clear();
  EXPECT_EQ(GetClickOnGlyphAreaPolygon().GetCount(), 1u) << "without an area: the last outline";
}

TEST_F(ClickArea, ADragStartsPastThreePixels) {
  Down(100, 100);
  EXPECT_TRUE(m_Mice.m_bPressed);
  Move(103, 100, 100, 100);
  EXPECT_FALSE(m_Mice.m_bDragging) << "3, 0 is a squared length of 9";
  Move(103, 101, 103, 100);
  EXPECT_TRUE(m_Mice.m_bDragging) << "3, 1 is 10";
  EXPECT_EQ(m_Board.m_VerticalScroll, 1) << "the move that starts the drag scrolls too";
  Move(103, 111, 103, 101);
  EXPECT_EQ(m_Board.m_VerticalScroll, 11);
  m_Mice.m_bBoardDrag = false;
  Move(103, 121, 103, 111);
  EXPECT_EQ(m_Board.m_VerticalScroll, 11) << "board drag off";
  CMouseUpMessage up(1, CMessagePoint{103, 121}, 0);
  m_pArea->HandleMessage(&up);
  EXPECT_FALSE(m_Mice.m_bPressed);
  EXPECT_FALSE(m_Mice.m_bDragging);
  EXPECT_EQ(m_Mice.m_PowerBuildsEnded, 1);
  Down(500, 100);
  EXPECT_FALSE(m_Mice.m_bPressed) << "outside the area";
}

TEST_F(ClickArea, ACarriedShapeIsPlacedOnlyWhileATrapStandsStill) {
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  std::unique_ptr<CPropTazelShape> shape(CPropTazelShape::CreateFromPrimitive(cell));
  FPoint at;
  shape->GetPosition(at);
  m_Mice.m_pCarried = shape.get();
  m_Services.m_Trap.m_bFiring = true;
  Down(at.x, at.y);
  EXPECT_EQ(m_Mice.m_pCarried, shape.get()) << "the trap fires";
  EXPECT_TRUE(m_Mice.m_bPressed) << "handled as a press in the area";
  m_Services.m_Trap.m_bFiring = false;
  Down(at.x, at.y);
  ASSERT_EQ(m_Mice.m_pCarried, nullptr);
  EXPECT_EQ(m_Mice.m_pPowerBuild, shape.get());
  EXPECT_EQ(m_Board.GetPlacedShape(0, 0), shape.release());
}

TEST_F(ClickArea, AFalconGoesAtTheFirstFreePieceAndIsDroppedAnyway) {
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0, 3);
  CPropTazelShape* first = CPropTazelShape::CreateFromPrimitive(cell);
  ASSERT_TRUE(m_pLevel->PlaceFittedShape(first, false));
  FPoint at;
  first->GetPosition(at);
  m_Mice.m_bFalcon = true;
  Down(at.x, at.y);
  EXPECT_TRUE(m_Mice.m_Targeted.count(first));
  EXPECT_FALSE(m_Mice.m_bFalcon);
  EXPECT_EQ(m_Mice.m_MenuCursors, 1);
  m_Mice.m_bFalcon = true;
  Down(at.x, at.y);
  EXPECT_FALSE(m_Mice.m_bFalcon) << "no free piece: dropped anyway";
  EXPECT_EQ(m_Mice.m_MenuCursors, 1);
  m_Mice.m_bFalcon = true;
  CMouseDoubleClickedMessage twice(2, CMessagePoint{int32_t(at.x), int32_t(at.y)}, 0, 0);
  m_pArea->HandleMessage(&twice);
  EXPECT_FALSE(m_Mice.m_bFalcon) << "a double click drops the falcon";
}

}  // namespace
