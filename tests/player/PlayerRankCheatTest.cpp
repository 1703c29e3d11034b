#include <gtest/gtest.h>

#include "game/GameServices.h"
#include "game/elements/TazelRank.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerTestSupport.h"

namespace {

using playertest::PlayerFolder;

TEST(PlayerRankCheat, RankMovesWrapOverTheRankList) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("ranked"));
  CPlayerProfile* profile = set->GetCurrentProfile();
  ASSERT_NE(profile, nullptr);
  CRankStyleSheetList& ranks = GetRankStyleSheetList();
  ranks.DeleteAllEntries();
  for (const char* name : {"Rank0", "Rank1", "Rank2"})
    ranks.AddWithObject(new CTazelRankStyleSheet, DString(name));

  CPlayerDataService& players = GetPlayerDataService();
  ASSERT_TRUE(players.HasCurrentPlayer());
  players.ChangeRank(1);
  EXPECT_EQ(profile->GetIntegerVariable("rank"), 1);
  players.ChangeRank(1);
  players.ChangeRank(1);
  EXPECT_EQ(profile->GetIntegerVariable("rank"), 0);
  players.ChangeRank(-1);
  EXPECT_EQ(profile->GetIntegerVariable("rank"), 2);
  ranks.DeleteAllEntries();
}

}  // namespace

namespace {

// "cheatUnlockAll" opens every record of every player, not only the current one's.
TEST(PlayerUnlockCheat, EveryPlayersRecordsAreUnlocked) {
  playertest::PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("first"));
  set->AddPlayer(DString("second"));
  ASSERT_EQ(set->GetPlayerCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) set->GetProfile(i)->CreateLevelStats(3, 7)->Lock();
  GetPlayerDataService().UnlockAllLevels();
  for (uint32_t i = 0; i < 2; ++i) {
    CPlayerLevelStats* stats = set->GetProfile(i)->FindLevelStats(3, 7);
    ASSERT_NE(stats, nullptr);
    EXPECT_FALSE(stats->IsLocked()) << set->GetProfile(i)->m_Name.GetText();
  }
}

}  // namespace
