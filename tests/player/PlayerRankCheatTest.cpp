#include <gtest/gtest.h>

#include "game/LevelSet.h"
#include "game/elements/TazelRank.h"
#include "game/manager/GameManager.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerTestSupport.h"

namespace {

using playertest::PlayerFolder;

TEST(PlayerRankCheat, RankMovesWrapOverTheRankList) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  ChangeCurrentPlayerRank(1);  // nobody to move
  set->AddPlayer(DString("ranked"));
  CPlayerProfile* profile = set->GetCurrentProfile();
  ASSERT_NE(profile, nullptr);
  CRankStyleSheetList& ranks = GetRankStyleSheetList();
  ranks.DeleteAllEntries();
  ChangeCurrentPlayerRank(1);  // no ranks to wrap over
  EXPECT_EQ(profile->GetIntegerVariable("rank"), 0);
  for (const char* name : {"Rank0", "Rank1", "Rank2"})
    ranks.AddWithObject(new CTazelRankStyleSheet, DString(name));

  ChangeCurrentPlayerRank(1);
  EXPECT_EQ(profile->GetIntegerVariable("rank"), 1);
  ChangeCurrentPlayerRank(1);
  ChangeCurrentPlayerRank(1);
  EXPECT_EQ(profile->GetIntegerVariable("rank"), 0);
  ChangeCurrentPlayerRank(-1);
  EXPECT_EQ(profile->GetIntegerVariable("rank"), 2);
  ranks.DeleteAllEntries();
}

// "cheatUnlockAll" opens every record of every player, not only the current one's, and a
// record for every level of the sets there are.
TEST(PlayerUnlockCheat, EveryPlayersRecordsAreUnlocked) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("first"));
  set->AddPlayer(DString("second"));
  ASSERT_EQ(set->GetPlayerCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) set->GetProfile(i)->CreateLevelStats(7, 7)->Lock();
  set->UnlockAllLevels();
  for (uint32_t i = 0; i < 2; ++i) {
    CPlayerProfile* profile = set->GetProfile(i);
    CPlayerLevelStats* stats = profile->FindLevelStats(7, 7);
    ASSERT_NE(stats, nullptr);
    EXPECT_FALSE(stats->IsLocked()) << profile->m_Name.GetText();
    CPlayerLevelStats* listed = profile->FindLevelStats(3, 3);  // the last of "Set Three"
    ASSERT_NE(listed, nullptr) << profile->m_Name.GetText();
    EXPECT_FALSE(listed->IsLocked());
  }
}

// At exit, a game in play or paused goes into the current player's own slot, once; nothing
// else is suspended.
TEST(PlayerSuspendAtExit, OnlyAGameInPlayOrPausedIsSuspended) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  CGameManager& manager = GetGameManager();
  const int32_t previousMode = manager.m_Mode;
  manager.SetLevelSetIndex(1);
  manager.m_Mode = CGameManager::MODE_PLAY;
  SuspendGameInPlay();  // no player
  set->AddPlayer(DString("Ada"));
  CPlayerProfile* profile = set->GetCurrentProfile();

  struct Case {
    int32_t mode;
    bool suspended;
  };
  for (const Case c :
       {Case{CGameManager::MODE_IDLE, false}, Case{CGameManager::MODE_LEVEL_EDIT_GLYPHS, false},
        Case{CGameManager::MODE_PAUSE, true}, Case{CGameManager::MODE_PLAY, true}}) {
    profile->DeleteSuspendedGame(false);
    manager.m_Mode = c.mode;
    SuspendGameInPlay();
    EXPECT_EQ(profile->HasSuspendedGame(false), c.suspended) << c.mode;
  }
  // One kept already is not replaced.
  CSuspendedGame* kept = profile->GetSuspendedGame(false);
  SuspendGameInPlay();
  EXPECT_EQ(profile->GetSuspendedGame(false), kept);
  manager.m_Mode = previousMode;
  manager.SetLevelSetIndex(0);
}

}  // namespace
