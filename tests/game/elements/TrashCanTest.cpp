// The trash can and its mallets: catching a dropped shape, the crunch, the recharge, what
// refuses a shape, disabling, the jiggle and a resumed can.
#include "game/elements/TrashCan.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/FileOpen.h"
#include "game/BoardState.h"
#include "game/Shape.h"
#include "game/TestPlayerData.h"
#include "game/elements/MouseParty.h"
#include "platform/InputMessages.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "support/TestSupport.h"
#include "vector/Polygon2D.h"

namespace {

constexpr float kStep = 1.0f / 64.0f;

CPropTazelMallet* Mallet(uint32_t side) {
  auto* mallet = new CPropTazelMallet;
  mallet->m_Side = side;
  return mallet;
}

// Puts one can with two mallet templates on a playfield, next to a board with a single glyph. The
// can's progress lives in the player's level and not in the prop, so tests read and write it
// through m_Player.m_Level.m_TrashCan.
class TrashCanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The player data's level in progress makes itself the board on first use; first, so the
    // test's board stays.
    MouseParty::GetShapeOnMouse(-1);
    SetLevelInProgressBoard(&m_Board);
    m_Board.SetUpGlyphs(1);
    // The glyph's status is the switch the tests use: in play the can works, in a transition it
    // refuses shapes and stops charging.
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    layout->AddLayer(layer);
    GetPlayfieldStack().Push(layout);
    m_pCan = new CPropTazelTrashCan;
    m_pCan->SetPosition(FPoint{200.0f, 100.0f});
    Polygon2D square;
    // Corners relative to the can's position, which places the 40 by 40 square around (200, 100),
    // where Drop clicks.
    const FPoint corners[] = {{-20.0f, -20.0f}, {20.0f, -20.0f}, {20.0f, 20.0f}, {-20.0f, 20.0f}};
    square.AppendPoints(corners, 4);
    square.Close();
    m_pCan->SetPolygon(&square);
    m_pCan->m_pLeftTemplate = Mallet(CPropTazelMallet::SIDE_LEFT);
    m_pCan->m_pRightTemplate = Mallet(CPropTazelMallet::SIDE_RIGHT);
    layer->AddProp(m_pCan);
  }
  void TearDown() override {
    // The mouse must let go of the shape before it is deleted. m_pCarried is null when the can
    // took the shape, and deleting null does nothing. The board is a member, so it is unset before
    // the fixture goes.
    MouseParty::SetShapeOnMouse(nullptr, -1);
    delete m_pCarried;
    GetPlayfieldStack().Clear();
    SetLevelInProgressBoard(nullptr);
  }
  // Runs until the state is reached; answers the seconds taken (-1 when not within the limit).
  float RunUntil(int32_t state, float limit = 30.0f) {
    // The state is looked at before each step, so a state already reached answers 0. A transition
    // made by the very last step is caught by the check after the loop.
    for (float t = 0.0f; t < limit; t += kStep) {
      if (m_pCan->GetState() == state) return t;
      m_pCan->Update(kStep);
    }
    return m_pCan->GetState() == state ? limit : -1.0f;
  }
  void Run(float seconds) {
    for (float t = 0.0f; t < seconds - kStep * 0.5f; t += kStep) m_pCan->Update(kStep);
  }
  void MakeReady() {
    m_pCan->m_bStartReady = 1;
    m_pCan->Reset();
    // A little longer than the second in which the mallets open.
    Run(1.1f);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(m_pCan->GetState(), CTrashCanProgress::STATE_READY);
  }
  // A shape on the system mouse, dropped on the can's centre.
  void Drop() {
    // A shape that was refused is dropped again the next time; a new one is made only after the
    // can has taken the last.
    if (!m_pCarried) m_pCarried = new CPropTazelShape;
    MouseParty::SetShapeOnMouse(m_pCarried, -1);
    CMouseDownMessage down(1, CMessagePoint{200, 100});
    m_pCan->HandleMessage(&down);
    // An empty mouse means the shape now belongs to the can. Forgetting it here keeps TearDown
    // from deleting it a second time.
    if (MouseParty::GetShapeOnMouse(-1) == nullptr) m_pCarried = nullptr;  // the can has it
  }

  gametest::TestPlayerData m_Player;
  CLevelInProgressBoard m_Board;
  CPropTazelTrashCan* m_pCan = nullptr;
  CPropTazelShape* m_pCarried = nullptr;
};

TEST_F(TrashCanTest, ADropOnAReadyCanIsCrunchedAfterThePauseAndTheCrunch) {
  MakeReady();
  EXPECT_EQ(m_pCan->GetMallet(0)->GetDistance(), 160.0f);
  Drop();
  ASSERT_NE(m_Player.m_Level.m_TrashCan.GetShapeTarget(), nullptr);
  // Counted at the drop, well before the shape is crunched.
  EXPECT_EQ(m_Player.Count(&CPerShapeStats::m_Crushed), 1u);
  FPoint at;
  m_Player.m_Level.m_TrashCan.GetShapeTarget()->GetPosition(at);
  // The can draws the caught shape to its own centre.
  EXPECT_EQ(at.x, 200.0f);
  const float crunched = RunUntil(CTrashCanProgress::STATE_REBOUNDING);
  // Pause and crunch together take 1.2 seconds. The allowance of four steps, 0.0625 seconds,
  // covers states that change one update late.
  EXPECT_NEAR(crunched, 1.2f, 4 * kStep);
  EXPECT_EQ(m_Player.m_Level.m_TrashCan.GetShapeTarget(), nullptr);
  EXPECT_TRUE(m_pCan->GetMallet(0)->IsJiggling());
  // Rebound and jiggle, then a full charge.
  EXPECT_NEAR(RunUntil(CTrashCanProgress::STATE_CHARGING), 0.75f, 4 * kStep);
  EXPECT_NEAR(RunUntil(CTrashCanProgress::STATE_READY), 15.0f, 4 * kStep);
}

TEST_F(TrashCanTest, ShapesAreRefusedWhileFullInATransitionOrDisabled) {
  struct Case {
    const char* what;
    bool caught;
    bool transition;
    bool disabled;
  };
  for (const Case& c : {Case{"second shape", true, false, false}, Case{"transition", false, true, false},
                        Case{"disabled", false, false, true}}) {
    MakeReady();
    // Fills the can, so the Drop below brings a second shape.
    if (c.caught) Drop();
    m_Board.GetGlyphStatus(0)->m_Status = c.transition ? GLYPH_TRANSITION : GLYPH_EDIT_PLAY;
    if (c.disabled) m_pCan->SetEnabled(false);
    // Read after the first drop, so the comparison below sees only what the refused one did.
    const uint32_t crushed = m_Player.Count(&CPerShapeStats::m_Crushed);
    Drop();
    EXPECT_NE(m_pCarried, nullptr) << c.what;
    EXPECT_EQ(MouseParty::GetShapeOnMouse(-1), m_pCarried) << c.what;
    EXPECT_EQ(m_Player.Count(&CPerShapeStats::m_Crushed), crushed) << c.what;
    // The fixture is shared by all three cases, so board and can are put back for the next.
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    m_pCan->SetEnabled(true);
  }
}

TEST_F(TrashCanTest, ATransitionWhileChargingFreezesTheMalletsThenTheChargeGoesOn) {
  m_pCan->Reset();
  Run(5.0f);
  ASSERT_EQ(m_pCan->GetState(), CTrashCanProgress::STATE_CHARGING);
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_TRANSITION;
  m_pCan->Update(kStep);
  EXPECT_EQ(m_pCan->GetState(), CTrashCanProgress::STATE_IDLE);
  // Read after the step that went idle, because until then the charge could still move it.
  const float frozen = m_Player.m_Level.m_TrashCan.m_fRetractionDistance;
  Run(2.0f);
  EXPECT_EQ(m_Player.m_Level.m_TrashCan.m_fRetractionDistance, frozen);
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
  m_pCan->Update(kStep);
  EXPECT_EQ(m_pCan->GetState(), CTrashCanProgress::STATE_CHARGING);
  Run(1.0f);
  EXPECT_GT(m_Player.m_Level.m_TrashCan.m_fRetractionDistance, frozen);
}

TEST_F(TrashCanTest, ReEnabledTheCanIsReadyAfterItsMalletsOpenInASecond) {
  MakeReady();
  m_pCan->SetEnabled(false);
  EXPECT_EQ(m_pCan->GetState(), CTrashCanProgress::STATE_DISABLED);
  Run(1.2f);
  EXPECT_EQ(m_Player.m_Level.m_TrashCan.m_fRetractionDistance, 0.0f);
  m_pCan->SetEnabled(true);
  m_pCan->Update(kStep);
  // Ready comes with the first update, while the mallets are still closed; they open afterwards.
  EXPECT_EQ(m_pCan->GetState(), CTrashCanProgress::STATE_READY);
  // With the step above this makes 59 steps, about 0.92 seconds, so the mallets are just short of
  // 160. The 10 steps below bring it to 1.08 seconds and they stand fully open.
  Run(0.9f);
  EXPECT_LT(m_Player.m_Level.m_TrashCan.m_fRetractionDistance, 160.0f);
  Run(0.15f);
  EXPECT_EQ(m_Player.m_Level.m_TrashCan.m_fRetractionDistance, 160.0f);
}

TEST_F(TrashCanTest, AJiggleSpreadsOnePixelForItsTimeThenSettlesAtAHalf) {
  m_pCan->Reset();
  // The mallets are made from the templates, so there must be an update before one can be asked
  // for.
  m_pCan->Update(kStep);
  CPropTazelMallet* mallet = m_pCan->GetMallet(1);
  ASSERT_NE(mallet, nullptr);
  mallet->StartJiggle();
  float t = 0.0f;
  // The mallet is stepped directly, without the can. The limit of 2 seconds ends the loop should
  // the jiggle never stop.
  for (; mallet->IsJiggling() && t < 2.0f; t += kStep) {
    mallet->Update(kStep);
    const FPoint offset = mallet->GetJiggleOffset();
    // Comparing with its floor shows that x is a whole number, so it can only be -1, 0 or 1.
    EXPECT_TRUE(offset.x >= -1.0f && offset.x <= 1.0f && offset.x == std::floor(offset.x));
    EXPECT_TRUE(offset.y >= -1.0f && offset.y <= 1.0f);
  }
  EXPECT_NEAR(t, 0.75f, 2 * kStep);
  for (int i = 0; i < 4; ++i) mallet->Update(kStep);
  EXPECT_EQ(mallet->GetJiggleOffset().x, 0.5f);
  EXPECT_EQ(mallet->GetJiggleOffset().y, 0.5f);
}

TEST_F(TrashCanTest, AResumedCanMakesItsMalletsAtTheStoredDistance) {
  // Writing the stored progress stands in for a game taken up again. Reset is left out because it
  // would start the can over.
  m_Player.m_Level.m_TrashCan.m_State = CTrashCanProgress::STATE_CHARGING;
  m_Player.m_Level.m_TrashCan.m_fRetractionDistance = 80.0f;
  m_Player.m_Level.m_TrashCan.m_fRetractionTarget = 80.0f;
  m_pCan->Update(kStep);
  ASSERT_NE(m_pCan->GetMallet(0), nullptr);
  EXPECT_EQ(m_pCan->GetMallet(0)->GetDistance(), 80.0f);
  FPoint left, right;
  m_pCan->GetMallet(0)->GetPosition(left);
  m_pCan->GetMallet(1)->GetPosition(right);
  // Each mallet stands 80 from the middle, one on either side, so they are 160 apart.
  EXPECT_NEAR(right.x - left.x, 160.0f, 1.0f);
}

TEST_F(TrashCanTest, TimesOfZeroCompleteAtOnce) {
  // Durations of zero are a risk wherever elapsed time is divided by them, hence the check below
  // that the distance is finite.
  m_pCan->m_fReleaseTime = m_pCan->m_fPauseTime = m_pCan->m_fCrunchTime = m_pCan->m_fReboundTime = 0.0f;
  MakeReady();
  Drop();
  // RunUntil answers -1 when the state is not reached in time, so 0 or more means that pause and
  // crunch were over within 0.1 seconds.
  EXPECT_GE(RunUntil(CTrashCanProgress::STATE_REBOUNDING, 0.1f), 0.0f);
  m_pCan->Update(kStep);
  EXPECT_TRUE(std::isfinite(m_pCan->GetMallet(0)->GetDistance()));
  EXPECT_EQ(m_Player.m_Level.m_TrashCan.m_fRetractionDistance, 35.0f);
}

TEST(TrashCanPosition, WithoutAVisibleCanItIsTheScreenCentre) {
  // No fixture here, so no can is on the playfield and the fallback position is answered.
  const FPoint at = GetTrashCanPosition();
  EXPECT_EQ(at.x, 400.0f);
  EXPECT_EQ(at.y, 300.0f);
}

// The right mallet's side survives a save and a load, by its name in the file.
TEST(TrashCanData, TheMalletsSidesAreStored) {
  testsupport::TempDataFolder folder;
  const DString path(folder.File("Can.txt").c_str());
  {
    CPropTazelTrashCan can;
    // Its side is left at the default, which the load below shows to be the left one.
    can.m_pLeftTemplate = new CPropTazelMallet;
    can.m_pRightTemplate = new CPropTazelMallet;
    can.m_pRightTemplate->m_Side = CPropTazelMallet::SIDE_RIGHT;
    ASSERT_TRUE(can.SaveToFile(path, kOpenUnchangedName));
  }
  EXPECT_NE(folder.Read("Can.txt").find("Comes From Side Of Screen=From Right Side Of Screen"),
            std::string::npos)
      << folder.Read("Can.txt");
  CPropTazelTrashCan loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path, kOpenUnchangedName));
  ASSERT_TRUE(loaded.m_pLeftTemplate && loaded.m_pRightTemplate);
  EXPECT_EQ(loaded.m_pLeftTemplate->m_Side, CPropTazelMallet::SIDE_LEFT);
  EXPECT_EQ(loaded.m_pRightTemplate->m_Side, CPropTazelMallet::SIDE_RIGHT);
}

}  // namespace
