/*
 * Checks a speed change, a list of timed stages whose multipliers slow down or speed up the game's
 * time step. Start enters the first stage, Update moves through the stages and blends each towards
 * the next, and after the last one the change becomes inactive and has no effect. A statement
 * copies its own speed change into the global current one, and ScaleTimeStep advances that and
 * scales the step. The last two tests write objects as text and read them back.
 */
#include "playfield/SpeedChange.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "object/ObjectSaveLoad.h"
#include "object/ObjectTextOf.h"
#include "script/PropServices.h"
#include "script/SystemStatements.h"

namespace {

// Builds one stage to be handed to AddCheckPoint. With a trigger name, entering the stage sets
// that trigger, which lets a test see that the stage was reached.
CSpeedChangeCheckPoint* Stage(float seconds, float general, float exempt = 1.0f,
                              const char* trigger = nullptr) {
  auto* stage = new CSpeedChangeCheckPoint;
  stage->m_fTime = seconds;
  stage->m_fGeneralMultiplier = general;
  stage->m_fExemptMultiplier = exempt;
  if (trigger) {
    auto* set = new CStatementSetTriggerNamed;
    set->m_TriggerName = DString(trigger);
    stage->m_pOnStageEnter = set;
  }
  return stage;
}

using objecttest::TextOf;

class SpeedChangeFixture : public ::testing::Test {
 protected:
  // Triggers and the current speed change are global, so both are cleared; a change without stages
  // has no effect on time.
  void TearDown() override {
    ClearAllTriggers();
    CSpeedChange none;
    SetCurrentSpeedChange(none);
  }
};

}  // namespace

TEST_F(SpeedChangeFixture, StagesBlendTowardsTheNextAndEnd) {
  CSpeedChange change;
  change.AddCheckPoint(Stage(2.0f, 0.5f));
  change.AddCheckPoint(Stage(2.0f, 0.25f));
  EXPECT_FALSE(change.IsActive());
  EXPECT_EQ(change.GetGeneralMultiplier(), 1.0f);
  change.Start();
  // Stage 0 asks for 0.5, but nothing is slowed until the first update.
  EXPECT_EQ(change.GetGeneralMultiplier(), 1.0f);  // stage 0 at time 0
  struct Step {
    int32_t stage;
    float general;
  };
  // Half-second steps: 1 s in, exactly at the end (kept), past it, then 1 s into the second.
  const Step steps[] = {{0, 0.4375f}, {0, 0.375f}, {0, 0.3125f}, {0, 0.25f}, {1, 0.25f},
                        {1, 0.4375f}, {1, 0.625f}, {1, 0.8125f}, {1, 1.0f},  {-1, 1.0f}};
  // After 0.5 s of 2 s the blend is a quarter of the way from 0.5 to 0.25, which is 0.4375. The
  // fifth step passes the end of stage 0 and enters stage 1 at time 0; the excess is dropped, or
  // the value would be 0.4375 and not 0.25. The last stage blends towards 1.0.
  for (const Step& step : steps) {
    change.Update(0.5f);
    EXPECT_EQ(change.GetCurrent(), step.stage) << change.GetTime();
    EXPECT_FLOAT_EQ(change.GetGeneralMultiplier(), step.general) << change.GetTime();
  }
  EXPECT_EQ(change.GetExemptMultiplier(), 1.0f);
}

TEST_F(SpeedChangeFixture, ExemptMultiplierAndStagesWithoutLength) {
  CSpeedChange change;
  change.AddCheckPoint(Stage(1.0f, 0.8f));
  change.AddCheckPoint(Stage(1.0f, 0.5f, 1.0f));
  change.AddCheckPoint(Stage(0.0f, 0.3f, 0.6f));
  change.AddCheckPoint(Stage(1.0f, 0.9f));
  change.Start();
  change.GotoCheckPoint(1);
  // The exempt multiplier is divided by the general one, 1.0 / 0.5 = 2, because it is applied to a
  // step that is already scaled. For the next stage 0.6 / 0.3 gives 2 again.
  EXPECT_FLOAT_EQ(change.GetExemptMultiplier(), 2.0f);  // normal speed on top of a halved step
  change.GotoCheckPoint(2);
  EXPECT_FLOAT_EQ(change.GetGeneralMultiplier(), 0.3f);  // its own values, not a division by 0
  EXPECT_FLOAT_EQ(change.GetExemptMultiplier(), 2.0f);
  // Any time at all is past the end of a stage of 0 s, so even this small step leads on to stage
  // 3.
  change.Update(1e-4f);
  EXPECT_EQ(change.GetCurrent(), 3);
  // An index past the four stages ends the change.
  change.GotoCheckPoint(9);
  EXPECT_FALSE(change.IsActive());

  CSpeedChange empty;
  empty.Start();
  EXPECT_FALSE(empty.IsActive());
  EXPECT_EQ(ScaleTimeStep(empty, 0.25f), 0.25f);
}

TEST_F(SpeedChangeFixture, SettingOneRestartsItAndRunsStageStatements) {
  CStatementSetCurrentSpeedChange statement;
  // Both stages use 0.5, so the blend between them stays at 0.5 and the scaled steps are easy to
  // predict.
  statement.m_SpeedChange.AddCheckPoint(Stage(1.0f, 0.5f, 1.0f, "first"));
  statement.m_SpeedChange.AddCheckPoint(Stage(1.0f, 0.5f, 1.0f, "second"));
  ScriptExecutionContext context;
  context.m_bContinue = 1;
  statement.Execute(context);
  EXPECT_TRUE(statement.IsDone());
  CSpeedChange& current = GetCurrentSpeedChange();
  EXPECT_TRUE(current.IsActive());
  EXPECT_TRUE(IsTriggerSet(DString("first")));
  EXPECT_EQ(GetGameRootState().m_bSpeedChangeActive, 1);

  // The game root's step: advanced unscaled, then scaled; the state below follows.
  EXPECT_FLOAT_EQ(ScaleTimeStep(current, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(GetGameRootState().m_fGeneralMultiplier, 0.5f);
  // The unscaled steps add up to 1.1 s, past the first stage's 1 s, so the second stage is
  // entered. Scaled steps would add up to 0.55 s and not get there.
  EXPECT_FLOAT_EQ(ScaleTimeStep(current, 0.6f), 0.3f);
  EXPECT_TRUE(IsTriggerSet(DString("second")));

  // Setting it again while it runs starts over at the first stage and its statement.
  ClearAllTriggers();
  statement.Execute(context);
  EXPECT_EQ(current.GetCurrent(), 0);
  EXPECT_EQ(current.GetTime(), 0.0f);
  EXPECT_TRUE(IsTriggerSet(DString("first")));
  EXPECT_EQ(statement.m_SpeedChange.GetCheckPointCount(), 2u);
  // The stages themselves are copied, not just the pointers, so the statement keeps its own and
  // can be executed again.
  EXPECT_NE(current.GetCheckPoint(0), statement.m_SpeedChange.GetCheckPoint(0));
}

TEST_F(SpeedChangeFixture, MovingObjectsExemptIsAlwaysWritten) {
  CSpeedChange change;
  EXPECT_TRUE(change.IsMovingObjectsExempt());
  // Value 1 is also the default, and it must appear in the text just as 0 does.
  for (uint8_t value : {uint8_t(0), uint8_t(1)}) {
    change.m_bMovingObjectsExempt = value;
    const std::string text = TextOf(&change);
    ASSERT_NE(text.find("Moving Objects Exempt"), std::string::npos) << text;
    CObject* loaded = CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<CSpeedChange*>(loaded)->m_bMovingObjectsExempt, value);
    delete loaded;
  }
}

TEST_F(SpeedChangeFixture, TheStatementKeepsItsSpeedChangeInItsFile) {
  CStatementSetCurrentSpeedChange statement;
  statement.m_SpeedChange.AddCheckPoint(Stage(1.5f, 0.25f, 2.0f, "go"));
  statement.m_SpeedChange.AddCheckPoint(Stage(3.0f, 0.75f));
  statement.m_SpeedChange.m_bMovingObjectsExempt = 0;
  const std::string text = TextOf(&statement);
  CObject* loaded = CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_NE(loaded, nullptr);
  // Refers into the loaded statement, so that must be deleted last.
  CSpeedChange& read = static_cast<CStatementSetCurrentSpeedChange*>(loaded)->m_SpeedChange;
  ASSERT_EQ(read.GetCheckPointCount(), 2u);
  // The times and multipliers used here are exact in binary, so they can be compared without a
  // tolerance after the trip through text.
  EXPECT_EQ(read.GetCheckPoint(0)->m_fTime, 1.5f);
  EXPECT_EQ(read.GetCheckPoint(0)->m_fExemptMultiplier, 2.0f);
  EXPECT_EQ(read.GetCheckPoint(1)->m_fGeneralMultiplier, 0.75f);
  // The statement nested inside a stage must come back with its own class, two levels below the
  // object that was saved.
  ASSERT_NE(dynamic_cast<CStatementSetTriggerNamed*>(read.GetCheckPoint(0)->m_pOnStageEnter), nullptr);
  EXPECT_FALSE(read.IsMovingObjectsExempt());
  delete loaded;
}
