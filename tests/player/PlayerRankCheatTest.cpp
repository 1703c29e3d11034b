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
