// The shape-hint eye: the power-up's timing, the published hint numbers, the eye frame and
// the clock of ticks.
#include "game/elements/ShapeHintEye.h"

#include <cmath>

#include <gtest/gtest.h>

#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardState.h"
#include "game/TestPlayerData.h"
#include "game/elements/GamePlayMode.h"

namespace {

// A power of two is exact in a float, so adding up steps gives no rounding error and times such as
// 0.25 can be compared for equality.
constexpr float kStep = 1.0f / 64.0f;

// Replaces the two outside inputs of the eye, a busy board and a forced hint level, with fields
// that a test sets directly.
class CTestEye : public CPropTazelShapeHintEye {
 public:
  bool IsBoardBusy() override { return m_bBusy; }
  float GetForcedHintLevel() override { return m_fForced; }
  bool m_bBusy = false;
  float m_fForced = 0.0f;
};

class CFrames : public CSequence {
 public:
  explicit CFrames(uint32_t count) : m_Count(count) {}
  uint32_t GetFrameCount() override { return m_Count; }
  uint32_t m_Count;
};

class ShapeHintEyeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLevelInProgressBoard(&m_Board);
    GetSequenceList().AddWithObject(new CSequence, DString("!None"));
    m_Eye.m_EyeSequence = GetSequenceList().AddWithObject(new CFrames(10), DString("Eye"));
  }
  void TearDown() override {
    GetSequenceList().RemoveAll();
    // The board is a member of the fixture, so the global pointer to it is cleared before it is
    // destroyed.
    SetLevelInProgressBoard(nullptr);
  }
  void Run(float seconds) {
    // The margin of half a step fixes the number of updates: 0.5 seconds gives 32, with t going
    // from 0 to 31/64.
    for (float t = 0.0f; t < seconds - kStep * 0.5f; t += kStep) m_Eye.Update(kStep);
  }
  CTazelGamePlayMode& Mode() { return *GetCurrentGamePlayMode(); }

  CLevelInProgressBoard m_Board;
  gametest::TestPlayerData m_Player;  // keeps the eye's times
  CTestEye m_Eye;
};

TEST_F(ShapeHintEyeTest, GiveHintStartsExtendsOrRestartsByState) {
  m_Eye.Update(kStep);
  EXPECT_EQ(m_Eye.GetMaxDistance(), Mode().m_fMaxDistanceDefault);
  // The arguments are the seconds of ramp, full strength and decay. The run of 0.5 below therefore
  // passes the 0.25 ramp and ends in the full state.
  m_Eye.GiveHint(0.25f, 20.0f, 3.0f);
  EXPECT_EQ(m_Eye.GetState(), CPropTazelShapeHintEye::STATE_RAMP_UP);
  Run(0.5f);
  EXPECT_EQ(m_Eye.GetState(), CPropTazelShapeHintEye::STATE_FULL);
  EXPECT_EQ(m_Eye.GetMaxDistance(), Mode().m_fMaxDistanceWithPowerUp);
  Run(5.0f);
  m_Eye.GiveHint(0.25f, 20.0f, 3.0f);  // full: the period starts again
  EXPECT_EQ(m_Eye.GetTimeRemaining(), 20.0f);
  // The restarted 20 seconds run out and about 1 of the 3 seconds of decay passes, leaving about
  // 2. The new ramp then has 2 / 3 of 0.25 left, about 0.17 seconds, so the strength does not
  // jump.
  Run(21.0f);
  ASSERT_EQ(m_Eye.GetState(), CPropTazelShapeHintEye::STATE_DECAY);
  const float left = m_Eye.GetTimeRemaining();
  m_Eye.GiveHint(0.25f, 20.0f, 3.0f);  // decay: back to the ramp, from the decay's share
  EXPECT_EQ(m_Eye.GetState(), CPropTazelShapeHintEye::STATE_RAMP_UP);
  EXPECT_FLOAT_EQ(m_Eye.GetTimeRemaining(), left / 3.0f * 0.25f);
  Run(30.0f);
  EXPECT_EQ(m_Eye.GetState(), CPropTazelShapeHintEye::STATE_NO_POWER_UP);
  EXPECT_EQ(m_Eye.GetMaxTrashDistance(), Mode().m_fMaxTrashHintDistanceDefault);
}

TEST_F(ShapeHintEyeTest, LitTicksCountTheWholeSecondsLeftRoundedUp) {
  ASSERT_EQ(Mode().m_fTimeToRemainFull, 20.0f);
  // A ramp of 0 seconds is over after one update.
  m_Eye.GiveHint(0.0f, 20.0f, 3.0f);
  m_Eye.Update(kStep);
  ASSERT_EQ(m_Eye.GetState(), CPropTazelShapeHintEye::STATE_FULL);
  // The expected count uses the time actually left, because the loop can stop a little below the
  // target: 12.5 is met exactly and lights 13 ticks, while 0.3 stops at 19/64 and lights 1.
  for (float left : {20.0f, 12.5f, 7.0f, 0.3f}) {
    while (m_Eye.GetTimeRemaining() > left) m_Eye.Update(kStep);
    EXPECT_EQ(m_Eye.CountLitTicks(), static_cast<uint32_t>(std::ceil(m_Eye.GetTimeRemaining()))) << left;
  }
}

TEST_F(ShapeHintEyeTest, AForcedLevelOfOnePublishesThePowerUpNumbers) {
  m_Eye.m_fForced = 1.0f;
  m_Eye.Update(kStep);
  EXPECT_EQ(m_Eye.GetMaxDistance(), Mode().m_fMaxDistanceWithPowerUp);
  EXPECT_EQ(m_Eye.GetDistancePerAngle(), Mode().m_fDistancePerAngleDifferenceWithPowerUp);
  EXPECT_EQ(m_Eye.GetMaxTrashDistance(), Mode().m_fMaxTrashHintDistanceWithPowerUp);
  // Full strength shows the last of the ten frames, with no hint given.
  EXPECT_EQ(m_Eye.GetEyeFrame(), 9);
}

TEST_F(ShapeHintEyeTest, TheEyeStartsAtTheMinimumFrameOrAtZeroPastTheLast) {
  m_Eye.Update(kStep);
  EXPECT_EQ(m_Eye.GetEyeFrame(), 4);
  // With three frames the last is 2, so the minimum frame 4 does not exist and the eye falls back
  // to 0.
  static_cast<CFrames*>(GetSequenceList().GetAt(m_Eye.m_EyeSequence))->m_Count = 3;
  EXPECT_EQ(m_Eye.GetEyeFrame(), 0);
}

TEST_F(ShapeHintEyeTest, ABusyBoardStopsTheTimersAndEqualDistancesShowNothing) {
  m_Eye.GiveHint(0.25f, 20.0f, 3.0f);
  m_Eye.m_bBusy = true;
  // One second would finish the 0.25 ramp four times over if the timers ran.
  Run(1.0f);
  EXPECT_EQ(m_Eye.GetState(), CPropTazelShapeHintEye::STATE_RAMP_UP);
  EXPECT_EQ(m_Eye.GetTimeRemaining(), 0.25f);
  m_Board.m_fShapeHintPulseRatio = 1.0f;
  // The play mode outlives this test, so the changed distance is put back at the end. The check in
  // between is an EXPECT, which does not return early and skip that.
  const float saved = Mode().m_fMaxDistanceWithPowerUp;
  Mode().m_fMaxDistanceWithPowerUp = Mode().m_fMaxDistanceDefault;
  EXPECT_EQ(m_Eye.GetEyeFrame(), 4);  // strength 0, no division by the empty span
  Mode().m_fMaxDistanceWithPowerUp = saved;
}

}  // namespace
