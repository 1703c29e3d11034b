/*
 * Checks which play mode a player is in and what values that mode supplies. Modes live in a global
 * list and the player's profile stores only an index into it, so looking up the current mode joins
 * the two and has to cope with an empty list, an index past the end and no player. The tests reach
 * the same state through plain functions, a script expression and a script statement. The fixture
 * empties the list around each test, and the Player helper swaps the global profile set.
 */
#include "game/elements/GamePlayMode.h"

#include <memory>

#include <gtest/gtest.h>

#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/FloatProperty.h"
#include "object/Property.h"
#include "player/PlayerProfile.h"
#include "player/PlayerProfileSet.h"
#include "script/ExpressionValue.h"
#include "support/TestSupport.h"

namespace {

// A profile set of one player, the run's while present; an empty set stands for no player.
class Player {
 public:
  // The player is added before the set is installed, so code that asks for the current profile
  // finds one at once.
  Player() {
    m_Players.AddPlayer(DString("player"));
    SetPresent(true);
  }
  // The installed set is a member of this object, so the global pointer must be cleared before the
  // members are destroyed.
  ~Player() { CPlayerProfileSet::SetInstanceForTest(nullptr); }
  // No player is shown by installing an empty set, not a null one, so the code under test still
  // has a set to ask.
  void SetPresent(bool present) { CPlayerProfileSet::SetInstanceForTest(present ? &m_Players : &m_Nobody); }
  // Reads the full set directly, whichever set is installed. A test can thus see whether a call
  // made without a player has touched the stored index.
  int32_t Index() { return m_Players.GetCurrentProfile()->GetCurrentPlayMode(); }
  void SetIndex(int32_t index) { m_Players.GetCurrentProfile()->SetCurrentPlayMode(index); }

 private:
  // Declared before the sets, so the temporary folder exists when they are made and is removed
  // after them.
  testsupport::TempDataFolder m_Folder;
  CPlayerProfileSet m_Players;
  CPlayerProfileSet m_Nobody;
};

class PlayModes : public ::testing::Test {
 protected:
  // The list is global. It is emptied before each test, so that the first mode added has index 0,
  // and afterwards, so that no mode is left for other tests.
  void SetUp() override { GetPlayModeList().DeleteAllEntries(); }
  void TearDown() override { GetPlayModeList().DeleteAllEntries(); }
  // The fastest normal value serves as a mark by which a test recognises the mode; the others keep
  // their defaults. The list keeps the object, so callers do not delete it.
  CTazelGamePlayMode* Add(const char* name, float fastest) {
    auto* mode = new CTazelGamePlayMode;
    mode->m_fNormal[0] = fastest;
    GetPlayModeList().AddWithObject(mode, DString(name));
    return mode;
  }
  // Asks through the script expression, which is how level scripts see the mode, and turns its
  // integer answer into a bool.
  bool IsMode(int32_t mode) {
    CExpressionIsGamePlayMode expression;
    expression.m_Mode = mode;
    ScriptExecutionContext context;
    CExpressionValue value;
    expression.Evaluate(context, value);
    return value.GetInt() != 0;
  }

  Player m_Player;
};

TEST_F(PlayModes, ANewModeHasEveryDefault) {
  CTazelGamePlayMode mode;
  const float normal[5] = {1.9f, 2.35f, 2.85f, 3.35f, 5.0f};
  const float accelerated[5] = {0.95f, 1.2f, 1.42f, 1.65f, 2.5f};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(mode.m_fNormal[i], normal[i]);
    EXPECT_FLOAT_EQ(mode.m_fAccelerated[i], accelerated[i]);
  }
  EXPECT_FLOAT_EQ(mode.m_fMaxDistanceWithPowerUp, 90.0f);
  EXPECT_FLOAT_EQ(mode.m_fDistancePerAngleDifferenceWithPowerUp, 0.5f);
  EXPECT_FLOAT_EQ(mode.m_fMaxTrashHintDistanceWithPowerUp, 250.0f);
  EXPECT_FLOAT_EQ(mode.m_fMaxDistanceDefault, 45.0f);
  EXPECT_FLOAT_EQ(mode.m_fDistancePerAngleDifferenceDefault, 0.25f);
  EXPECT_FLOAT_EQ(mode.m_fMaxTrashHintDistanceDefault, 125.0f);
  EXPECT_EQ(mode.m_MinimumEyeFrameIndex, 4u);
  EXPECT_FLOAT_EQ(mode.m_fTimeToRemainFull, 20.0f);
  EXPECT_FLOAT_EQ(mode.m_fStopGeneratingIfFull, 100.0f);
  EXPECT_FLOAT_EQ(mode.m_fChanceToGivePlayableNotPresent, 50.0f);
  EXPECT_FLOAT_EQ(mode.m_fChanceToGiveRandomShape, 25.0f);
  EXPECT_EQ(mode.m_bRandomShapeMustBePlayable, 1);
  EXPECT_EQ(mode.m_TicketsForShapeMagic, 2u);
  EXPECT_EQ(mode.m_bShowTrapArrows, 1);
  EXPECT_EQ(mode.m_pDefaultPowerUpSpawner, nullptr);
  // Stored order: the generation values first, the spawner last.
  ClassInfo* info = CTazelGamePlayMode::SGetClassInfo();
  // The inherited properties come first, so the index equal to their count is the first property
  // this class adds itself.
  CProperty* first = info->GetProperty(info->GetInheritedPropertyCount());
  EXPECT_STREQ(first->GetCategory().GetText(), "Shape Generation");
  EXPECT_STREQ(first->GetName().GetText(), "Normal Fastest");
  EXPECT_STREQ(info->GetProperty(info->GetPropertyCount() - 1)->GetName().GetText(),
               "Default Power Up Power Up Spawner");
}

TEST_F(PlayModes, NeverStopGeneratingStoresItsValuePastTheLimits) {
  CTazelGamePlayMode mode;
  CProperty* full = CTazelGamePlayMode::SGetClassInfo()->FindProperty("Stop Generating If Full");
  ASSERT_NE(full, nullptr);
  // The property accepts this phrase in place of a number and stores 9e9, a percentage that no
  // belt can reach.
  full->ValueFromText(&mode, DString("Never Stop Generating"), nullptr);
  EXPECT_FLOAT_EQ(mode.m_fStopGeneratingIfFull, 9e9f);
}

TEST_F(PlayModes, APlayerPastTheEndPlaysTheFirstModeButIsNotModeZero) {
  CTazelGamePlayMode* first = Add("Normal", 1.0f);
  Add("Easy", 2.0f);
  // Two modes have the indices 0 and 1, so 2 is the first index past the end.
  m_Player.SetIndex(2);
  EXPECT_EQ(GetCurrentGamePlayMode(), first);
  // The two ways of asking differ here: the lookup falls back to the first mode, while the
  // expression compares the stored index itself, so 2 is true and 0 is false.
  EXPECT_FALSE(IsMode(0));
  EXPECT_TRUE(IsMode(2));
  m_Player.SetIndex(1);
  EXPECT_FLOAT_EQ(GetCurrentGamePlayMode()->m_fNormal[0], 2.0f);
}

TEST_F(PlayModes, WithoutAPlayerTheFirstModeAndIndexZero) {
  CTazelGamePlayMode* first = Add("Normal", 1.0f);
  Add("Easy", 2.0f);
  m_Player.SetPresent(false);
  // Index 1 is stored in the profile that is not installed. If the lookups still reached it they
  // would answer with "Easy".
  m_Player.SetIndex(1);
  EXPECT_EQ(GetCurrentGamePlayMode(), first);
  EXPECT_EQ(GetCurrentGamePlayModeIndex(), 0u);
  EXPECT_TRUE(IsMode(0));
  SetCurrentGamePlayModeIndex(1);
  EXPECT_EQ(m_Player.Index(), 1);
  // The stored index was already 1, so setting 1 could not show whether the call had an effect.
  // From 0 the same call would be seen, and the index must stay 0.
  m_Player.SetIndex(0);
  SetCurrentGamePlayModeIndex(1);
  EXPECT_EQ(m_Player.Index(), 0);
}

TEST_F(PlayModes, AnEmptyListAnswersWithTheDefaults) {
  // An empty list gives a mode with the default values and never null, whether or not there is a
  // player, so callers need no check of their own.
  for (bool player : {true, false}) {
    m_Player.SetPresent(player);
    CTazelGamePlayMode* mode = GetCurrentGamePlayMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_FLOAT_EQ(mode->m_fNormal[2], 2.85f);
  }
}

TEST_F(PlayModes, TheStatementSetsThePlayersModeAndGoesStraightOn) {
  Add("Normal", 1.0f);
  Add("Easy", 2.0f);
  // Made by class name, as a loaded script would do it, which also shows that the statement is
  // registered.
  std::unique_ptr<CObject> object(
      GetClassList()->CreateObjectByName("CStatementSetGamePlayMode", -1, -1, false));
  auto* statement = dynamic_cast<CStatementSetGamePlayMode*>(object.get());
  ASSERT_NE(statement, nullptr);
  statement->m_Mode = 1;
  ScriptExecutionContext context;
  statement->Execute(context);
  EXPECT_EQ(m_Player.Index(), 1);
  // The statement finishes within a single call and lets the script run on to its next statement
  // without a change of state.
  EXPECT_TRUE(statement->IsDone());
  EXPECT_EQ(context.m_bContinue, 1);
  EXPECT_EQ(context.m_bChangeState, 0);
  EXPECT_TRUE(IsMode(1));
}

}  // namespace
