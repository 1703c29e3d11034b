// The game manager and the real elements: a fresh start resets the obelisk and the trash can, a
// resume keeps what the level in progress holds of them and only clears their transient state.
#include <gtest/gtest.h>

#include "game/BoardServices.h"
#include "game/MetaShape.h"
#include "game/elements/Obelisk.h"
#include "game/elements/ShapeHintEye.h"
#include "game/elements/Trap.h"
#include "game/elements/TrashCan.h"
#include "game/manager/GameManager.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

namespace {

// The fixture puts a real obelisk, trash can, hint eye and metashape display on one visible layout
// and lets the manager find them there. The manager, the playfield stack and the level instance
// are shared by the whole program, so TearDown takes back what SetUp put into them.
class ElementResume : public ::testing::Test {
 protected:
  void SetUp() override {
    CLevelInProgress::SetInstanceForTest(&m_Level);
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    layout->AddLayer(layer);
    m_pObelisk = new CPropTazelObelisk;
    m_pCan = new CPropTazelTrashCan;
    m_pCan->m_pLeftTemplate = new CPropTazelMallet;
    m_pCan->m_pRightTemplate = new CPropTazelMallet;
    m_pCan->m_pRightTemplate->m_Side = CPropTazelMallet::SIDE_RIGHT;
    m_pEye = new CPropTazelShapeHintEye;
    layer->AddProp(m_pObelisk);
    layer->AddProp(m_pCan);
    layer->AddProp(m_pEye);
    m_pDisplay = new CPropTazelMetaShapeDisplay;
    layer->AddProp(m_pDisplay);
    GetPlayfieldStack().Push(layout);
    CGameManager& manager = GetGameManager();
    // The manager outlives the tests, so its table may still hold props of an earlier layout.
    // Clearing it first means that every entry left after FindKeyProps comes from this layout.
    for (CProp*& prop : manager.m_pKeyProps) prop = nullptr;
    manager.FindKeyProps();
  }
  void TearDown() override {
    CGameManager& manager = GetGameManager();
    // The table is emptied before the stack is cleared, so that it holds no pointers to props that
    // go away with their layout.
    for (CProp*& prop : manager.m_pKeyProps) prop = nullptr;
    // A flag left set would turn the next test's fresh start into a resume.
    manager.m_bResumePending = 0;
    GetPlayfieldStack().Clear();
    // m_Level is a member and dies with the fixture, so the shared pointer to it must go first.
    CLevelInProgress::SetInstanceForTest(nullptr);
  }
  // What a suspended game brings back.
  void PlayedState() {
    // The values in m_Level are what a resume has to keep. The pauses, the jiggle and the built
    // display set further down belong to the props themselves.
    m_Level.m_Obelisk.m_fSuccessLevel = 60.0f;
    m_Level.m_Obelisk.m_fVisualSuccessPercent = 55.0f;
    m_Level.m_Obelisk.m_RemainingMagicShapes = 7;
    m_Level.m_Obelisk.m_State = CObeliskProgress::STATE_AT_MAXIMUM;
    m_Level.m_TrashCan.m_State = CTrashCanProgress::STATE_CHARGING;
    m_Level.m_TrashCan.m_fRetractionDistance = 90.0f;
    m_Level.m_TrashCan.m_fRetractionTarget = 160.0f;
    m_Level.m_ShapeHintEyeState = CPropTazelShapeHintEye::STATE_FULL;
    m_Level.m_fTimeRemaining = 12.0f;
    m_pObelisk->SetPauses(true);
    // No time passes in this update, so the retraction distance stays at 90 instead of moving on
    // towards 160. The resume test reads that 90 back from the mallet.
    m_pCan->Update(0.0f);
    m_pCan->GetMallet(0)->StartJiggle();
    m_pDisplay->BuildShapes();
  }

  CLevelInProgress m_Level;
  CPropTazelObelisk* m_pObelisk = nullptr;
  CPropTazelTrashCan* m_pCan = nullptr;
  CPropTazelShapeHintEye* m_pEye = nullptr;
  CPropTazelMetaShapeDisplay* m_pDisplay = nullptr;
};

TEST_F(ElementResume, AResumeKeepsTheHeightTheShapesTheCanAndTheHintTiming) {
  PlayedState();
  CGameManager& manager = GetGameManager();
  // This flag is the only difference in set-up between this test and the fresh start below; both
  // then make the same ResetLevelObjects call.
  manager.SetResumePending(true);
  manager.ResetLevelObjects();
  EXPECT_EQ(m_pObelisk->Progress().m_fVisualSuccessPercent, 55.0f);
  EXPECT_EQ(m_pObelisk->Progress().m_RemainingMagicShapes, 7u);
  EXPECT_FALSE(m_pObelisk->IsFallPaused());
  EXPECT_FALSE(m_pObelisk->IsGrowPaused());
  EXPECT_EQ(m_pCan->GetState(), CTrashCanProgress::STATE_CHARGING);
  EXPECT_EQ(m_pCan->GetMallet(0)->GetDistance(), 90.0f);
  EXPECT_FALSE(m_pCan->GetMallet(0)->IsJiggling());
  EXPECT_EQ(m_pEye->GetState(), CPropTazelShapeHintEye::STATE_FULL);
  EXPECT_EQ(m_pEye->GetTimeRemaining(), 12.0f);
  EXPECT_EQ(m_pDisplay->GetBuiltFor(), 0);
}

TEST_F(ElementResume, AFreshStartResetsTheObeliskTheCanAndTheMetashapeDisplay) {
  PlayedState();
  ASSERT_EQ(m_pDisplay->GetBuiltFor(), 0);
  GetGameManager().ResetLevelObjects();
  EXPECT_EQ(m_pObelisk->Progress().m_fVisualSuccessPercent, 0.0f);
  EXPECT_EQ(m_pObelisk->Progress().m_RemainingMagicShapes, 0u);
  EXPECT_EQ(m_pObelisk->Progress().m_State, CObeliskProgress::STATE_RISING);
  EXPECT_EQ(m_pObelisk->Progress().m_fSecondsUntilAutoDecrease, 9e9f);
  EXPECT_EQ(m_pCan->GetState(), CTrashCanProgress::STATE_IDLE);
  // Read from m_Level and not from the mallet, which shows that the reset reaches the stored
  // progress.
  EXPECT_EQ(m_Level.m_TrashCan.m_fRetractionDistance, 0.0f);
  EXPECT_FALSE(m_pCan->GetMallet(0)->IsJiggling());
  EXPECT_EQ(m_pDisplay->GetBuiltFor(), -1) << "its picture is built again";
}

TEST_F(ElementResume, TheBoardReachesTheVisibleTrapAndTheEyesNumbers) {
  auto* trap = new CPropTazelTrap;
  GetPlayfieldStack().GetTopLayout()->GetLayer(0)->AddProp(trap);
  // The table holds what the last search found, and the fixture searched before the trap was
  // added, so the search has to run again.
  GetGameManager().FindKeyProps();
  CGameManager* board = &GetGameManager();
  EXPECT_EQ(board->GetTrap(), trap);
  EXPECT_FALSE(board->IsTrapActive());
  EXPECT_EQ(GetGameTrap(), trap);
  m_pEye->Update(0.0f);
  ASSERT_EQ(FindVisibleShapeHintEye(), m_pEye) << "a carried shape reads this eye's numbers";
  EXPECT_GT(m_pEye->GetMaxDistance(), 0.0f);
  ASSERT_EQ(FindVisibleTrashCan(), m_pCan);
  const FPoint drop = GetTrashCanPosition();
  FPoint at;
  m_pCan->GetPosition(at);
  EXPECT_EQ(drop.x, at.x);
  EXPECT_EQ(GetGameTrashCan(), m_pCan);
}

}  // namespace
