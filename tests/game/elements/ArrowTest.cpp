// The trap arrow over the game manager's trap: waiting, peeking in, jiggling, shooting and
// sticking.
#include "game/elements/Arrow.h"

#include <cmath>

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/GameManagerState.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/TestBelt.h"
#include "game/elements/GamePlayMode.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

namespace {

// A solid 20 x 4 frame.
class CBar : public CSequence {
 public:
  CBar() {
    m_Frame.Create(20, 4, 32);
    m_Frame.FillAll(CColor::CColorRGBA(255, 0, 0, 255));
  }
  uint32_t GetFrameCount() override { return 1; }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  CFrame m_Frame;
};

constexpr float kStep = 0.0625f;  // exact in binary: timers add up to their limits

class Arrow : public ::testing::Test {
 protected:
  void SetUp() override {
    GetPlayModeList().DeleteAllEntries();
    // The trap hangs over a real belt, whose items move only with a level in play.
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    set->InsertLevel(0, new CPropTazelLevelStyleSheet);
    GetGameManager().m_LevelSetIndex = GetLevelSetList().AddWithObject(set, DString("Arrow Level"));
    GetGameManager().SetKeyProp(KEY_PROP_LEVEL, &m_Level);
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    layout->AddLayer(layer);
    GetPlayfieldStack().Push(layout);
    m_pBelt = new gametest::CTestBelt;
    m_pBelt->SetName(DString("Belt"));
    layer->AddProp(m_pBelt);
    m_Trap.m_ConveyorName = DString("Belt");
    m_Trap.m_fPlatformDownRate = 1e6f;  // the platform follows the belt at once
    m_Trap.SetEnabled(true);
    GetGameManager().SetKeyProp(KEY_PROP_TRAP, &m_Trap);
    m_Arrow.ResetAllPropertiesToDefault();
    m_Arrow.SetInitialPositionInt(CIntPair{100, 50});
    m_Arrow.SetPosition(FPoint{100.0f, 50.0f});
    m_Arrow.m_fMinStickDistance = m_Arrow.m_fMaxStickDistance = 300.0f;
  }
  void TearDown() override {
    GetLevelInProgressBoard()->ClearConveyor();
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    SetCurrentDirtyRectFrame(nullptr);
    GetSequenceList().RemoveAll();
    GetPlayModeList().DeleteAllEntries();
  }
  float X() {
    FPoint at;
    m_Arrow.GetPosition(at);
    return at.x;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) m_Arrow.Update(kStep);
  }
  // The trap over a full belt, counting down for the given seconds; 0 is the trap at rest
  // with the belt empty, as a level starts.
  void Countdown(float seconds) {
    m_Trap.Reset();
    m_pBelt->Fill(seconds > 0.0f ? 1.0f : 0.0f);
    if (seconds > 0.0f) m_Trap.Update(seconds);
    ASSERT_EQ(m_Trap.GetCountdown(), seconds);
  }
  // The trap's fire begins with its next update.
  void Fire() {
    m_Trap.m_fBeginFireDelay = 0.0f;
    m_Trap.Update(kStep);
    ASSERT_TRUE(m_Trap.HasFireBegun());
  }
  // The belt, and with it the platform, at a share of full.
  void PlatformAt(float level) {
    m_pBelt->Fill(level);
    m_Trap.Update(kStep);
    ASSERT_FLOAT_EQ(m_Trap.GetPlatformLevel(), level);
  }
  // Counting down: engaged and peeked fully in after a second.
  void EngageFully() {
    Countdown(1.0f);
    Step();
    ASSERT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_ENGAGED);
    Step(16);
  }
  // Draws on a black screen; whether any red pixel shows at the point.
  bool DrawnAt(int32_t x, int32_t y) {
    m_Screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
    m_Arrow.Draw();
    CColor colour;
    m_Screen.GetPixel(x, y, colour);
    return colour.GetRed() == 255;
  }
  void UseScreen() {
    GetSequenceList().AddWithObject(new CSequence, DString("!None"));
    GetSequenceList().AddWithObject(new CBar, DString("Bar"));
    m_Arrow.m_IdleSequence = m_Arrow.m_DrawnSequence = GetSequenceList().Find(DString("Bar"));
    m_Screen.Create(400, 200, 32);
    SetCurrentDirtyRectFrame(&m_Screen);
  }
  gametest::GameManagerState m_Manager;
  CPropTazelLevel m_Level;
  CPropTazelTrap m_Trap;
  gametest::CTestBelt* m_pBelt = nullptr;  // the layer's
  CPropTazelArrow m_Arrow;
  CDirtyRectFrame m_Screen;
};

TEST_F(Arrow, APlayModeWithoutTrapArrowsNeitherMovesNorDraws) {
  UseScreen();
  auto* mode = new CTazelGamePlayMode;
  GetPlayModeList().AddWithObject(mode, DString("Calm"));
  m_Arrow.SetPosition(FPoint{120.0f, 50.0f});
  Countdown(1.0f);
  mode->m_bShowTrapArrows = 0;
  Step(30);
  EXPECT_EQ(X(), 120.0f);
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_WAITING);
  EXPECT_EQ(m_Arrow.GetStickDistance(), 0.0f);
  EXPECT_FALSE(DrawnAt(125, 51));
  mode->m_bShowTrapArrows = 1;
  EXPECT_TRUE(DrawnAt(125, 51));
}

TEST_F(Arrow, EngagesAtTheCountdownAndPeeksInFromItsSide) {
  UseScreen();
  Countdown(0.24f);
  Step(5);
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_WAITING);
  EXPECT_EQ(m_Arrow.GetDrawAngle(), 0.0f);
  Countdown(0.25f);
  Step();
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_ENGAGED);
  Step(16);
  EXPECT_EQ(X(), 115.0f) << "from the left it peeks to larger x";

  // From the right it is turned round and peeks to smaller x.
  CPropTazelArrow right;
  right.ResetAllPropertiesToDefault();
  right.m_Side = CPropTazelArrow::FROM_RIGHT;
  right.m_DrawnSequence = m_Arrow.m_DrawnSequence;
  right.SetInitialPositionInt(CIntPair{300, 50});
  right.SetPosition(FPoint{250.0f, 50.0f});
  right.Update(kStep);
  EXPECT_EQ(right.GetDrawAngle(), 180.0f);
  for (int i = 0; i < 16; ++i) right.Update(kStep);
  FPoint at;
  right.GetPosition(at);
  EXPECT_NEAR(at.x, 285.0f, 1e-3f);
  m_Screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  right.Draw();
  CColor colour;
  m_Screen.GetPixel(275, 48, colour);
  EXPECT_EQ(colour.GetRed(), 255) << "the bar lies to the left of the arrow's point";
  m_Screen.GetPixel(295, 51, colour);
  EXPECT_EQ(colour.GetRed(), 0);

  // The countdown back at 0: it peeks out again and waits.
  Countdown(0.0f);
  Step();
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_WAITING);
  Step(8);
  EXPECT_EQ(X(), 107.5f);
  Step(9);
  EXPECT_EQ(X(), 100.0f);
}

// The trap counts down only with its platform fully down: the pause between jiggles,
// shorter the fuller the belt, is then none at all.
TEST_F(Arrow, JigglesAllTheTimeOverTheFullBeltOfTheCountdown) {
  EngageFully();
  ASSERT_EQ(m_Trap.GetPlatformLevel(), 1.0f);
  const float rest = X();
  int firstJiggle = -1, jiggleFrames = 0;
  for (int frame = 0; frame < 200; ++frame) {
    Step();
    if (m_Arrow.IsJiggling()) {
      ++jiggleFrames;
      if (firstJiggle < 0) firstJiggle = frame;
      EXPECT_LE(std::abs(X() - rest), 1.0f);
    }
  }
  EXPECT_EQ(firstJiggle, 0) << "no pause before the first";
  EXPECT_GE(jiggleFrames, 170) << "all the time but for one frame between jiggles";
}

TEST_F(Arrow, ShootsTheStickDistanceEachTime) {
  EngageFully();
  const float in = X();
  Fire();
  Step();
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_SHOOTING);
  EXPECT_EQ(X(), in) << "with no delay it flies from the next update";
  Step();
  EXPECT_EQ(X(), in + 50.0f);
  EXPECT_EQ(m_Arrow.GetDistanceFlown(), 50.0f);
  Step(4);
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_SHOOTING);
  Step();
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_STUCK);
  EXPECT_EQ(m_Arrow.GetDistanceFlown(), 300.0f);

  // Stuck until the platform is back at the top (the level starts again); then a second shot
  // flies as far again.
  PlatformAt(0.5f);
  Step(10);
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_STUCK);
  Countdown(0.0f);
  Step();
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_WAITING);
  EXPECT_EQ(m_Arrow.GetDistanceFlown(), 0.0f);
  Step();
  EXPECT_EQ(X(), 100.0f);
  EngageFully();
  Fire();
  Step(7);
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_STUCK);
  EXPECT_EQ(m_Arrow.GetDistanceFlown(), 300.0f);
  EXPECT_EQ(X(), 115.0f + 300.0f);
}

TEST_F(Arrow, ADelayedShotWaitsAndAPeekingArrowShootsOnceIn) {
  m_Arrow.m_fDelayShot = 0.2f;
  Countdown(1.0f);
  Fire();
  Step();
  ASSERT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_ENGAGED);
  Step(15);
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_ENGAGED) << "still peeking in";
  Step();
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_ENGAGED) << "fully in on this update";
  Step();
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_SHOOTING);
  const float in = X();
  Step(4);
  EXPECT_EQ(X(), in) << "the delay";
  Step();
  EXPECT_EQ(X(), in + 50.0f);
}

TEST_F(Arrow, WithoutATrapItWaitsInItsIdleLook) {
  UseScreen();
  GetGameManager().SetKeyProp(KEY_PROP_TRAP, nullptr);
  Step(50);
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_WAITING);
  EXPECT_EQ(X(), 100.0f);
  EXPECT_TRUE(DrawnAt(105, 51));

  // A trap that goes away while the arrow is engaged reads as one at rest: it peeks out.
  GetGameManager().SetKeyProp(KEY_PROP_TRAP, &m_Trap);
  EngageFully();
  GetGameManager().SetKeyProp(KEY_PROP_TRAP, nullptr);
  Step(25);
  EXPECT_EQ(m_Arrow.GetState(), CPropTazelArrow::STATE_WAITING);
  EXPECT_EQ(X(), 100.0f);
}

}  // namespace
