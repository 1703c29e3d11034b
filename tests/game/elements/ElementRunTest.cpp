// A scripted run of the elements on a real board: the obelisk at its maximum throws a magic
// shape that the level prop places, the trash can crushes a dropped shape, and the trap over
// a full belt fires and ends the level.
#include <vector>

#include <gtest/gtest.h>

#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardTestSupport.h"
#include "game/ClickArea.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeSearch.h"
#include "game/TestBelt.h"
#include "game/TestPlayerData.h"
#include "game/elements/MouseParty.h"
#include "game/elements/Obelisk.h"
#include "game/elements/Trap.h"
#include "game/elements/TrashCan.h"
#include "platform/InputMessages.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "vector/Polygon2D.h"

using namespace boardtest;

namespace {

// The same grid index goes to OpenCell and to the play set, so the cells opened on the board
// belong to the grid that the level plays.
constexpr uint32_t kRhombuses = 6;
// One sixty-fourth is exact in binary, so 64 steps add up to exactly one second with no drift.
// Loop bounds such as 64 * 11 can be read as seconds times steps.
constexpr float kStep = 1.0f / 64.0f;

// Builds a level, its style sheet and a one-shape play set by hand and puts the level prop on a
// playfield layer, over the board that BoardFixture supplies. Each test adds its own element to
// that layer and drives it with Update and mouse messages, then reads the result from the player's
// level data. The setup order matters, because later objects refer to earlier ones by list index.
class ElementRun : public BoardFixture {
 protected:
  void SetUp() override {
    // The player data's level in progress makes itself the board on first use: first.
    MouseParty::GetShapeOnMouse(-1);
    BoardFixture::SetUp();
    m_Lone = ShapeStyle("Single Rhombus");
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    m_pLevelSheet = new CPropTazelLevelStyleSheet;
    m_pLevelSheet->SetRecentlyEditedGlyph(0);
    // The sheet becomes level 0 of the run's set; the trap test later looks up the player's
    // statistics under set 0, level 0.
    set->InsertLevel(0, m_pLevelSheet);
    GetLevelSetList().AddWithObject(set, DString("Run"));
    auto* playSet = new CPropTazelShapePlaySet;
    playSet->m_GridForSet = int32_t(kRhombuses);
    auto* group = new CPropTazelShapePriorityGroup;
    // The group holds a single shape, which is why the obelisk test can expect exactly one inset
    // and know which shape is thrown.
    group->AddShape(m_Lone);
    playSet->AddPriorityGroup(group);
    // AddWithObject returns the index of the new entry, and the level sheet refers to its play set
    // by that index.
    m_pLevelSheet->m_ShapeSetToPlay =
        uint32_t(GetShapePlaySetList().AddWithObject(playSet, DString("Run Lone")));
    // The lone rhombus shows on the obelisk with a picture of its own.
    GetSequenceList().AddWithObject(new CSequence, DString("!None"));
    // The shape style sheet is changed in place in a shared list, so its old centre sequence is
    // kept here and put back in TearDown. Otherwise it would go on holding an index into a
    // sequence list that has been emptied.
    m_SavedCentre = GetShapeStyleSheetList().GetAt(m_Lone)->m_CenterSequence;
    GetShapeStyleSheetList().GetAt(m_Lone)->m_CenterSequence =
        GetSequenceList().AddWithObject(new COneFrame, DString("Lone Centre"));

    auto* layout = new CPlayfieldLayout;
    m_pLayer = new CPlayfieldLayer;
    layout->AddLayer(m_pLayer);
    GetPlayfieldStack().Push(layout);
    m_pLevel = new CPropTazelLevel;
    m_pLevel->SetName(DString("play level"));
    m_pLevel->SetPlayMode(true);
    m_pLayer->AddProp(m_pLevel);
    AddClickAreaEverywhere(m_pLayer);
    m_Run.Hold(KEY_PROP_LEVEL, m_pLevel);
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    // Opens the three cells w = 0, 1 and 2 at position (3, 3) of glyph 0. These are the places
    // where a single rhombus can land; without them the inset would not be lit.
    for (uint32_t w = 0; w < 3; ++w) OpenCell(0, kRhombuses, 3, 3, w);
  }
  // The mouse and the shared style sheet let go first, then the playfield with its props is
  // cleared, and after that the lists which those props refer to by index.
  void TearDown() override {
    MouseParty::SetShapeOnMouse(nullptr, -1);
    GetShapeStyleSheetList().GetAt(m_Lone)->m_CenterSequence = m_SavedCentre;
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    GetSequenceList().RemoveAll();
    BoardFixture::TearDown();
  }

  // A sequence with a real picture: one opaque red frame of 16 by 16 pixels. An index other than 0
  // gives null, in step with the frame count of 1.
  class COneFrame : public CSequence {
   public:
    COneFrame() {
      m_Frame.Create(16, 16, 32);
      m_Frame.FillAll(CColor::CColorRGBA(255, 0, 0, 255));
    }
    uint32_t GetFrameCount() override { return 1; }
    CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
    CFrame m_Frame;
  };

  CBoardManager m_Run;
  gametest::TestPlayerData m_Player;
  int32_t m_Lone = 0;
  int32_t m_SavedCentre = 0;
  CPropTazelLevelStyleSheet* m_pLevelSheet = nullptr;
  CPlayfieldLayer* m_pLayer = nullptr;
  CPropTazelLevel* m_pLevel = nullptr;
};

TEST_F(ElementRun, TheObeliskThrowsAMagicShapeOntoTheBoard) {
  auto* obelisk = new CPropTazelObelisk;
  m_pLayer->AddProp(obelisk);
  m_Run.Hold(KEY_PROP_OBELISK, obelisk);
  obelisk->Reset();
  obelisk->SetFallPause(true);
  obelisk->AddSuccess(100.0f);
  // 704 steps of 1/64 second make 11 seconds, enough for the tower to rise to its maximum after
  // the success added above.
  for (int i = 0; i < 64 * 11; ++i) obelisk->Update(kStep);
  ASSERT_EQ(m_Player.m_Level.m_Obelisk.m_State, CObeliskProgress::STATE_AT_MAXIMUM);
  EXPECT_EQ(m_Player.m_Level.m_LevelStats.m_ObelisksRaised, 1u);
  CMouseUpMessage up(1, CMessagePoint{0, 0});
  obelisk->HandleMessage(&up);
  ASSERT_EQ(obelisk->GetInsetCount(), 1u);
  ASSERT_TRUE(obelisk->GetInset(0)->m_bLit) << "the rhombus fits on the open cells";
  const FPoint tower = obelisk->GetTowerPosition();
  // The press is aimed at the inset itself: its offset is added to the tower's position, and the
  // sum is cut to whole pixels because messages carry integer points.
  CMouseDownMessage press(1, CMessagePoint{static_cast<int32_t>(tower.x + obelisk->GetInset(0)->m_fX),
                                           static_cast<int32_t>(tower.y + obelisk->GetInset(0)->m_fY)});
  obelisk->HandleMessage(&press);
  ASSERT_TRUE(obelisk->GetInset(0)->m_bThrown);
  // A throw takes time. 70 steps are about 1.1 seconds, after which the shape must lie on the
  // board and no longer be on its way.
  for (int i = 0; i < 70; ++i) obelisk->Update(kStep);
  EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 1u);
  EXPECT_EQ(m_Player.m_Level.m_Obelisk.m_RemainingMagicShapes, 9u);
  EXPECT_GE(m_Player.Count(&CPerShapeStats::m_Obelisked), 1u);
}

TEST_F(ElementRun, TheTrashCanCrushesADroppedShape) {
  auto* can = new CPropTazelTrashCan;
  can->SetPosition(FPoint{400.0f, 500.0f});
  // The corners are laid out around the origin, 60 units wide and high, and the drop below is made
  // exactly at the can's position.
  const FPoint corners[] = {{-30.0f, -30.0f}, {30.0f, -30.0f}, {30.0f, 30.0f}, {-30.0f, 30.0f}};
  Polygon2D square;
  square.AppendPoints(corners, 4);
  square.Close();
  can->SetPolygon(&square);
  can->m_pLeftTemplate = new CPropTazelMallet;
  can->m_pRightTemplate = new CPropTazelMallet;
  can->m_bStartReady = 1;
  m_pLayer->AddProp(can);
  can->Reset();
  // Even with the ready start requested, the can is given about 1.1 seconds of updates before its
  // state is checked; the drop below needs it ready.
  for (int i = 0; i < 70; ++i) can->Update(kStep);
  ASSERT_EQ(can->GetState(), CTrashCanProgress::STATE_READY);
  auto* shape = new CPropTazelShape;
  shape->SetStyleSheetIndex(m_Lone);
  // The shape starts on the mouse. The drop must move it from there to the can's target, so both
  // ends are checked: the mouse is empty and the target is this same object.
  MouseParty::SetShapeOnMouse(shape, -1);
  CMouseDownMessage drop(1, CMessagePoint{400, 500});
  can->HandleMessage(&drop);
  EXPECT_EQ(MouseParty::GetShapeOnMouse(-1), nullptr);
  EXPECT_EQ(m_Player.m_Level.m_TrashCan.GetShapeTarget(), shape);
  // 90 steps are about 1.4 seconds. By then the shape has been crushed and counted, and the can is
  // already rebounding.
  for (int i = 0; i < 90; ++i) can->Update(kStep);
  EXPECT_EQ(can->GetState(), CTrashCanProgress::STATE_REBOUNDING);
  EXPECT_EQ(m_Player.m_Level.m_TrashCan.GetShapeTarget(), nullptr);
  EXPECT_EQ(m_Player.m_Level.FindOrAddShapeStats(m_Lone)->m_Crushed, 1u);
}

TEST_F(ElementRun, TheTrapOverAFullBeltFiresAndEndsTheLevel) {
  auto* belt = new gametest::CTestBelt;
  belt->SetName(DString("Belt"));
  m_pLayer->AddProp(belt);
  belt->Fill(1.0f);
  auto* trap = new CPropTazelTrap;
  // The trap is tied to its belt by name, so this text must equal the name given to the belt
  // above.
  trap->m_ConveyorName = DString("Belt");
  m_pLayer->AddProp(trap);
  m_Run.Hold(KEY_PROP_TRAP, trap);
  // The level enables the trap while its board is still.
  m_pLevel->Update(kStep);
  EXPECT_TRUE(trap->IsEnabled());
  // 1024 steps make 16 seconds with the belt full throughout, which is long enough for the trap to
  // fire.
  for (int i = 0; i < 64 * 16; ++i) trap->Update(kStep);
  EXPECT_TRUE(trap->HasFireBegun());
  EXPECT_TRUE(GetGameManager().GetTrap()->HasFireBegun());
  // The whole list of results is compared, so the test also fails if the level were ended twice or
  // the updates after the firing reported another result.
  EXPECT_EQ(m_Player.Results(), std::vector<int32_t>{LEVEL_RESULT_LOST_ON_TIME});
  const CPlayerLevelStats* stats = m_Player.Profile().FindLevelStats(0, 0);
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->m_TimeFailures, 1u);
}

}  // namespace
