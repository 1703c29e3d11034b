/*
 * Checks how the game picks the level to play next, opens levels, raises the rank and clears the
 * scripted cursor. The fixture builds six level sets, a common data object with a counting
 * announcement and a test player whose saves are turned on. A test then opens levels with
 * OpenUpTo, runs a statement and reads the outcome from the game manager, the player's variables
 * and records, and the player file. The progression code remembers the sets and the common data
 * between calls, so the fixture makes it forget them whenever it builds or destroys them.
 */
#include "game/elements/GameStateStatements.h"

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/BoardServices.h"
#include "game/BoardTestSupport.h"
#include "game/GameManagerState.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/TazelData.h"
#include "game/TestPlayerData.h"
#include "game/elements/MouseParty.h"
#include "game/elements/TazelRank.h"
#include "object/ResourceList.h"
#include "support/TestSupport.h"

namespace {

// Stands in for the announcement script, so a test can tell that it ran and how often.
class CCountingStatement : public CStatement {
 public:
  void Execute(ScriptExecutionContext&) override { ++m_Runs; }
  int m_Runs = 0;
};

enum { ANUBIS, BONUS1, BONUS2, ISIS, RA, TUT };  // the list's name order
// Indexed by the enum above. The last level index is the count less one, so 4 for Tutankhamun, and
// the second-to-last is 3.
const int32_t kLevels[6] = {10, 3, 3, 10, 10, 5};

class Progression : public ::testing::Test {
 protected:
  // The remembered lookups are dropped after the new objects are in their lists, so the first use
  // in a test finds these objects and not those of the test before.
  void SetUp() override {
    GetLevelSetList().DeleteAllEntries();
    const char* const names[6] = {"Anubis", "Bonus1", "Bonus2", "Isis", "Ra", "Tutankhamun"};
    for (int s = 0; s < 6; ++s) {
      auto* set = new CPropTazelLevelSet;
      set->SetName(DString(names[s]));
      for (int i = 0; i < kLevels[s]; ++i)
        set->InsertLevel(static_cast<uint32_t>(i), new CPropTazelLevelStyleSheet);
      GetLevelSetList().AddWithObject(set, DString(names[s]));
    }
    // The enum values serve as list indices throughout, so a list in another order would make the
    // tests below check the wrong sets.
    ASSERT_EQ(GetLevelSetList().Find("Tutankhamun"), TUT);
    m_pData = new CTazelData;
    m_pData->m_pUnlockedLastTutLevel = m_pTut = new CCountingStatement;
    CResourceList<CObject>::GetObjectList().AddWithObject(m_pData, DString("CommonTazelData"));
    ForgetCommonTazelDataForTest();
    ForgetProgressionLevelSetsForTest();
    m_Player.TurnSavesOn();
  }
  // Forgetting comes after the deletion because the remembered common data would otherwise refer
  // to a destroyed object. The level sets are still in their list when they are forgotten, and go
  // right after.
  void TearDown() override {
    CResourceList<CObject>::GetObjectList().DeleteAllEntries();
    ForgetCommonTazelDataForTest();
    ForgetProgressionLevelSetsForTest();
    GetLevelSetList().DeleteAllEntries();
    GetRankStyleSheetList().DeleteAllEntries();
  }
  void Run(CStatement& statement) { CStatement::ExecuteForProp(&statement, nullptr, 0.0f); }
  // Opens indices 0 to 9 of the three ten-level sets, which completes the story part.
  void OpenStory() {
    for (int s : {ANUBIS, ISIS, RA}) m_Player.OpenUpTo(s, 9, 10);
  }
  void Select() {
    CStatementSelectLevelForPlay select;
    Run(select);
  }
  // Declared before the player data, so the folder exists when that is built and is still there
  // when it is destroyed.
  testsupport::TempDataFolder m_Folder;  // where the player data writes
  gametest::TestPlayerData m_Player;
  gametest::GameManagerState m_Manager;
  CTazelData* m_pData = nullptr;
  CCountingStatement* m_pTut = nullptr;
};

TEST_F(Progression, StorySetsArePlayedInBins) {
  struct Case {
    int32_t anubis, isis, ra, set, level;
  };
  // The results fit bins of 3 levels, with the first set in the lowest bin winning. For 5, 2, 1
  // the bins are 1, 0, 0, so Isis is next at its level 2. For 8, 7, 6 all are in bin 2 and the tie
  // goes to Anubis.
  const Case cases[] = {{2, 2, 1, ANUBIS, 2}, {5, 2, 1, ISIS, 2}, {5, 5, 1, RA, 1}, {8, 7, 6, ANUBIS, 8}};
  for (const Case& c : cases) {
    m_Player.OpenUpTo(ANUBIS, c.anubis, 10);
    m_Player.OpenUpTo(ISIS, c.isis, 10);
    m_Player.OpenUpTo(RA, c.ra, 10);
    Select();
    EXPECT_EQ(GetGameManager().GetLevelSetIndex(), c.set) << c.anubis << c.isis << c.ra;
    EXPECT_EQ(m_Player.Variable("level set"), c.set);
    EXPECT_EQ(m_Player.Variable("level index"), c.level) << c.anubis << c.isis << c.ra;
  }
  // No bins at all: a bin size of 0 counts as 1 rather than dividing by zero.
  m_Player.OpenUpTo(ANUBIS, 4, 10);
  // OpenUpTo also closes what lies past its index, so Anubis really drops from 8 to 4. Levels 4,
  // 1, 0 fall in bins 1, 0, 0 and give Isis; with a bin size of 1 the bins are 4, 1, 0 and Ra is
  // lowest.
  m_Player.OpenUpTo(ISIS, 1, 10);
  m_Player.OpenUpTo(RA, 0, 10);
  Select();
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), ISIS);
  m_pData->m_NumLevelsPerBin = 0;
  Select();
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), RA);
  EXPECT_EQ(m_Player.Variable("level index"), 0);
}

TEST_F(Progression, AfterTheStoryComeTutankhamunAndTheBonusSets) {
  OpenStory();
  m_Player.OpenUpTo(TUT, 2, 5);
  Select();
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), TUT);
  EXPECT_EQ(m_Player.Variable("level index"), 2);

  // Unlocking while Tutankhamun is closed opens its level 0 as well.
  m_Player.OpenUpTo(TUT, -1, 5);
  GetGameManager().SetLevelSetIndex(RA);
  m_Player.SetVariable("level index", 3);
  // Removing the file first makes the later check prove that this run saved, and not an earlier
  // one.
  gametest::TestPlayerData::RemovePlayerFile();
  CStatementUnlockNextLevel unlock;
  Run(unlock);
  EXPECT_FALSE(m_Player.IsLocked(TUT, 0));
  EXPECT_FALSE(m_Player.IsLocked(RA, 4));
  EXPECT_TRUE(gametest::TestPlayerData::PlayerFileWritten());
  // Opening the first Tutankhamun level is no reason for the announcement, which belongs to the
  // last one.
  EXPECT_EQ(m_pTut->m_Runs, 0);

  // The second-to-last Tutankhamun level opens the last, then "Bonus1", with its announcement.
  m_Player.OpenUpTo(TUT, 3, 5);
  GetGameManager().SetLevelSetIndex(TUT);
  m_Player.SetVariable("level index", 3);
  gametest::TestPlayerData::RemovePlayerFile();
  Run(unlock);
  EXPECT_FALSE(m_Player.IsLocked(TUT, 4));
  EXPECT_FALSE(m_Player.IsLocked(BONUS1, 0));
  EXPECT_EQ(m_pTut->m_Runs, 1);
  EXPECT_TRUE(gametest::TestPlayerData::PlayerFileWritten());

  // Everything open: the second-to-last level of "Bonus2".
  m_Player.OpenUpTo(BONUS1, 2, 3);
  m_Player.OpenUpTo(BONUS2, 2, 3);
  // Bonus2 has 3 levels, so its second-to-last is index 1, although index 2 is open too.
  Select();
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), BONUS2);
  EXPECT_EQ(m_Player.Variable("level index"), 1);
}

TEST_F(Progression, LastPlayableLevelsCreateTheRecordsTheyRead) {
  // A new player already has level 0 as the last playable one, without any unlocking.
  EXPECT_EQ(GetLastPlayableLevelIndex(ANUBIS), 0);
  m_Player.Profile().GetLevelStats(ISIS, 0)->Unlock();
  m_Player.Profile().GetLevelStats(ISIS, 1)->Unlock();
  EXPECT_EQ(GetLastPlayableLevelIndex(ISIS), 1);
  // The search goes up from level 0 and stops at the first locked record. Asking for level 2
  // created its record, and level 3 was never asked for.
  EXPECT_TRUE(m_Player.HasRecord(ISIS, 2));
  EXPECT_FALSE(m_Player.HasRecord(ISIS, 3));
  EXPECT_EQ(GetLastLevelIndex(TUT), 4);
  EXPECT_FALSE(IsLastLevelUnlocked(TUT));
  m_Player.SetPlayer(false);
  // Without a player the index is -1, which must not be taken for level 0.
  EXPECT_EQ(GetLastPlayableLevelIndex(ISIS), -1);
  EXPECT_FALSE(IsLastLevelUnlocked(ISIS));
  gametest::TestPlayerData::RemovePlayerFile();
  UnlockLevelForCurrentPlayer(ISIS, 5);
  EXPECT_FALSE(gametest::TestPlayerData::PlayerFileWritten()) << "nobody to save for";
}

TEST_F(Progression, RanksRiseOnlyInStorySetsAndStopAtTheTop) {
  for (const char* name : {"Rank0", "Rank1", "Rank2"})
    GetRankStyleSheetList().AddWithObject(new CTazelRankStyleSheet, DString(name));
  // The board in progress is global, so the old one is kept and put back at the end; otherwise the
  // global would go on pointing into this fixture's player after the test.
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  SetLevelInProgressBoard(&m_Player.m_Level);
  CStatementIncreaseRankIfNextLevelIsLocked raise;
  GetGameManager().SetLevelSetIndex(ISIS);
  m_Player.SetVariable("level index", 0);
  // A win without a point (the designers' complete-at-once command) raises nothing and
  // announces nothing, though the next level is still locked.
  m_Player.SetVariable("new rank", 1);
  Run(raise);
  EXPECT_EQ(m_Player.Variable("rank"), 0);
  EXPECT_EQ(m_Player.Variable("new rank"), 0);
  m_Player.m_Level.m_CurrentLevelScore = 250;
  Run(raise);
  EXPECT_EQ(m_Player.Variable("rank"), 1);
  EXPECT_EQ(m_Player.Variable("new rank"), 1);
  // Rank 2 is the last of the three sheets. The next level is still locked and the score still
  // counts, so the top of the list is what stops the rise.
  m_Player.SetVariable("rank", 2);
  Run(raise);
  EXPECT_EQ(m_Player.Variable("rank"), 2);
  EXPECT_EQ(m_Player.Variable("new rank"), 0);

  GetGameManager().SetLevelSetIndex(BONUS1);
  m_Player.SetVariable("rank", 0);
  // An odd value shows that a bonus set leaves the flag untouched, where a story set would write 0
  // or 1.
  m_Player.SetVariable("new rank", 7);
  Run(raise);
  EXPECT_EQ(m_Player.Variable("rank"), 0);
  EXPECT_EQ(m_Player.Variable("new rank"), 7);
  SetLevelInProgressBoard(board);
}

TEST_F(Progression, CursorIndexZeroRemovesTheScriptedCursor) {
  // The address is only a non-null marker and points to no sequence, so nothing may draw or read
  // it before the statement clears it.
  MouseParty::SetCurrentCursor(reinterpret_cast<CSequence*>(&m_Player));
  CStatementSetMouseCursor cursor;
  Run(cursor);
  EXPECT_EQ(MouseParty::GetCurrentCursor(), nullptr);
}

}  // namespace
