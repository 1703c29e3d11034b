// Profiles, level statistics, high scores and the queries across players.
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "game/manager/GameManager.h"

using namespace playertest;

namespace {

// Uses out-of-range indices and deletions before, after and at the current player to fix how the
// index follows the list.
TEST(PlayerProfileSet, SelectingDeletingAndNamingPlayers) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  // Each added player becomes the current one, so four additions end at index 3.
  for (const char* name : {"A", "B", "C", "D"}) set->AddPlayer(DString(name));
  EXPECT_EQ(set->GetCurrentPlayerIndex(), 3u);
  EXPECT_EQ(set->GetPlayerName(9), DString("{Nobody}"));
  set->SetCurrentPlayer(7);
  EXPECT_EQ(set->GetCurrentPlayerIndex(), CPlayerProfileSet::kNoPlayer);
  EXPECT_EQ(set->GetCurrentProfile(), nullptr);

  // Deleting below the current player keeps the same person current.
  set->SetCurrentPlayer(2);
  // With C current at index 2, removing A leaves B, C, D and the index has to drop to 1 to stay on
  // C. Removing D afterwards changes nothing for C, and removing C itself selects nobody, although
  // B is still there.
  set->DeletePlayer(0);
  EXPECT_EQ(set->GetCurrentPlayerIndex(), 1u);
  EXPECT_EQ(set->GetCurrentProfile()->m_Name, DString("C"));
  set->DeletePlayer(2);  // after the current one
  EXPECT_EQ(set->GetCurrentProfile()->m_Name, DString("C"));
  set->DeletePlayer(1);  // the current one
  EXPECT_EQ(set->GetCurrentPlayerIndex(), CPlayerProfileSet::kNoPlayer);
  EXPECT_EQ(set->GetPlayerCount(), 1u);
  // Nobody being current is a stored state as well, written as the largest 32-bit number.
  EXPECT_NE(folder.Folder().Read("Player.dat").find("Current Player=4294967295"), std::string::npos);
}

TEST(PlayerProfileSet, TheBoardSeesTheCurrentProfileAndTheLevelInProgress) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  EXPECT_EQ(GetCurrentPlayerProfile(), nullptr);
  EXPECT_EQ(GetLevelInProgressBoard(), &folder.Level());
  set->AddPlayer(DString("Ada"));
  set->AddPlayer(DString("Bob"));
  EXPECT_EQ(GetCurrentPlayerProfile(), set->GetProfile(1));
  set->SetCurrentPlayer(0);
  CPlayerProfile* view = GetCurrentPlayerProfile();
  // The view is the very object in the set, not a copy, so the variable written through it below
  // is read back from the set, under a name in different case.
  ASSERT_EQ(view, set->GetProfile(0));
  view->SetIntegerVariable("level index", 3);
  EXPECT_EQ(set->GetProfile(0)->GetIntegerVariable("LEVEL INDEX"), 3);
  EXPECT_TRUE(view->GetLevelStats(1, 2)->IsLocked());
  // The game manager keeps the chosen level set in the current player's variables, so the setter
  // has to show up in profile 0.
  GetGameManager().SetLevelSetIndex(2);
  EXPECT_EQ(set->GetProfile(0)->GetIntegerVariable("level set"), 2);
  set->SetCurrentPlayer(7);
  EXPECT_EQ(GetCurrentPlayerProfile(), nullptr);
}

TEST(PlayerProfileSet, HighScoresKeepTheBestHundredOlderFirstAmongEquals) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  // One more than the list holds: the score 1 falls out, leaving 101 at index 0 down to 2 at index
  // 99.
  for (uint32_t score = 1; score <= 101; ++score) set->AddHighScore(DString("p"), score);
  ASSERT_EQ(set->GetHighScoreCount(), 100u);
  EXPECT_EQ(set->GetHighScore(0)->m_Score, 101u);
  EXPECT_EQ(set->GetHighScore(99)->m_Score, 2u);
  set->AddHighScore(DString("later"), 50);
  // Before the insertion the score at index i is 101 - i, so the old 50 stands at 51. The newcomer
  // with the same score goes behind it to 52, and the 2 at the end drops out.
  EXPECT_EQ(set->GetHighScore(51)->m_Score, 50u);
  EXPECT_EQ(set->GetHighScore(51)->m_Name, DString("p"));
  EXPECT_EQ(set->GetHighScore(52)->m_Name, DString("later"));
  EXPECT_EQ(set->GetHighScoreCount(), 100u);
  EXPECT_EQ(set->GetHighScore(100), nullptr);
}

TEST(PlayerProfile, VariablesAndLockRecords) {
  CPlayerProfile profile;
  profile.ResetAllPropertiesToDefault();
  profile.SetIntegerVariable("Level Set", 3);
  // Names are compared without regard to case, so this overwrites the 3 and the count stays at 1.
  // An unknown name reads as 0.
  profile.SetIntegerVariable("level set", 4);
  EXPECT_EQ(profile.GetIntegerVariable("LEVEL SET"), 4);
  EXPECT_EQ(profile.m_ProfileVariables.m_Count, 1u);
  EXPECT_EQ(profile.GetIntegerVariable("missing"), 0);

  // FindLevelStats only looks, whereas GetLevelStats creates a locked record on first request and
  // returns the same one afterwards. Queries that must not enlarge the profile have to use the
  // former.
  EXPECT_EQ(profile.FindLevelStats(2, 4), nullptr);
  EXPECT_EQ(profile.GetLevelStatistic(STAT_SUCCESSES, 2, 4), 0.0f);
  EXPECT_EQ(profile.m_LevelStats.m_Count, 0u);  // a statistic query makes no record
  CPlayerLevelStats* stats = profile.GetLevelStats(2, 4);
  EXPECT_TRUE(stats->IsLocked());
  EXPECT_EQ(profile.GetLevelStats(2, 4), stats);
  EXPECT_EQ(profile.m_LevelStats.m_Count, 1u);

  CPlayerLevelStats undefined;
  undefined.ResetAllPropertiesToDefault();
  // A record reset to its defaults is neither locked nor unlocked by its state, but it counts as
  // not locked.
  EXPECT_EQ(undefined.m_Locked, CPlayerLevelStats::LOCK_UNDEFINED);
  EXPECT_FALSE(undefined.IsLocked());
  EXPECT_TRUE(undefined.IsNotLocked());
  undefined.Unlock();
  EXPECT_TRUE(undefined.IsNotLocked());
}

// Writes the figures directly into the record of level 1, 2, the level the test below queries.
// GetLevelStats creates that record if the player has none yet.
void GiveStats(CPlayerProfile* profile, float bestTime, uint32_t bestScore, uint32_t successes) {
  CPlayerLevelStats* stats = profile->GetLevelStats(1, 2);
  stats->m_fBestWinTime = bestTime;
  stats->m_BestWinScore = bestScore;
  stats->m_Successes = successes;
}

// A time of 0 means no win, so 9.0 beats 12.5 and 0 is passed over. Among equal scores 20 beats
// 30, but a holder whose time is 0 keeps the place. Successes are summed to 2 + 3 = 5, while the
// player named is the one with the larger share, index 1.
TEST(PlayerProfileSet, BestStatisticsAcrossPlayers) {
  struct Case {
    const char* name;
    float times[3];
    uint32_t scores[3];
    uint32_t successes[3];
    int32_t players;
    int32_t kind;
    float best;
    int32_t bestPlayer;
  };
  // clang-format off
  const Case cases[] = {
      {"smallest positive time",   {0, 12.5f, 9.0f}, {0, 0, 0},     {0, 0, 0}, 3, STAT_BEST_WIN_TIME, 9.0f, 2},
      {"no time at all",           {0, 0, 0},        {0, 0, 0},     {0, 0, 0}, 3, STAT_BEST_WIN_TIME, 0.0f, -1},
      {"equal scores, less time",  {30, 20, 0},      {500, 500, 0}, {0, 0, 0}, 2, STAT_BEST_SCORE, 500.0f, 1},
      {"equal scores, time 0 held",{0, 20, 0},       {500, 500, 0}, {0, 0, 0}, 2, STAT_BEST_SCORE, 500.0f, 0},
      {"successes add up",         {0, 0, 0},        {0, 0, 0},     {2, 3, 0}, 2, STAT_SUCCESSES, 5.0f, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    PlayerFolder folder;
    CPlayerProfileSet* set = folder.LoadSet();
    for (int32_t i = 0; i < c.players; ++i) {
      set->AddPlayer(DString("p"));
      GiveStats(set->GetProfile(i), c.times[i], c.scores[i], c.successes[i]);
    }
    EXPECT_EQ(set->GetBestLevelStatistic(c.kind, 1, 2), c.best) << c.name;
    EXPECT_EQ(set->GetPlayerIndexForBestLevelStatistic(c.kind, 1, 2), c.bestPlayer) << c.name;
  }

  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  for (int i = 0; i < 3; ++i) set->AddPlayer(DString("p"));
  // All totals are equal here, so the ranking follows the list order. Ranks count from 0, which
  // makes 3 the first one past the three players.
  EXPECT_EQ(set->GetPlayerIndexRankedByTotal(0, 1), 1);
  EXPECT_EQ(set->GetPlayerIndexRankedByTotal(0, 3), -1);
}

// A finished level (won, lost on time, quit) is kept as a completed attempt of the level in
// progress and counted on the level's record, and both come back after a restart.
TEST(PlayerProfile, FinishedLevelsAreKeptAsAttemptsAndCountedOnTheirRecord) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("Ada"));
  CPlayerProfile* ada = set->GetCurrentProfile();
  ada->SetIntegerVariable("level set", 0);
  ada->SetIntegerVariable("level index", 2);
  // The play time is taken over from the level in progress into each attempt, which is why every
  // attempt loaded below shows 30.
  folder.Level().m_LevelStats.m_fPlayTime = 30.0f;
  // The three named results have the values 0, 1 and 2, as the loop after the restart relies on.
  // The 3 and the -1 lie outside that range and must leave neither an attempt nor a count.
  for (int32_t result :
       std::initializer_list<int32_t>{LEVEL_RESULT_WON, LEVEL_RESULT_LOST_ON_TIME, LEVEL_RESULT_QUIT, 3, -1})
    ada->RecordLevelResult(result);
  folder.CloseSet();

  // The pointer is fetched anew because closing the set ended the run that the old profile
  // belonged to.
  ada = folder.LoadSet()->GetProfile(0);
  ASSERT_NE(ada, nullptr);
  ASSERT_EQ(ada->m_LevelAttempts.m_Count, 3u) << "results outside the table are not kept";
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ada->m_LevelAttempts.GetAt(i)->m_Result, static_cast<int32_t>(i));
    EXPECT_FLOAT_EQ(ada->m_LevelAttempts.GetAt(i)->m_Data.m_fPlayTime, 30.0f);
  }
  const CPlayerLevelStats* stats = ada->FindLevelStats(0, 2);
  ASSERT_NE(stats, nullptr);
  // Every kept result counts as an attempt, including the win and the quit, but only the loss on
  // time counts as a time failure.
  EXPECT_EQ(stats->m_Attempts, 3u);
  EXPECT_EQ(stats->m_TimeFailures, 1u);
  EXPECT_EQ(stats->m_Successes, 0u) << "the win's own record keeps the successes";
}

TEST(PlayerRecords, StatisticTexts) {
  EXPECT_EQ(FormatLevelStatistic(STAT_BEST_WIN_PERCENT, 0.0f), DString("N/A"));
  // The percentage is cut off, not rounded: 45.6 becomes 45. The score below is rounded instead,
  // from 1234.6 to 1235.
  EXPECT_EQ(FormatLevelStatistic(STAT_BEST_WIN_PERCENT, 0.456f), DString("45%"));
  EXPECT_EQ(FormatLevelStatistic(STAT_SUCCESSES, 1234.0f), FormatTotal(1, 1234.0f));
  DString thousands;
  thousands.FormatThousands(1235);
  EXPECT_EQ(FormatLevelStatistic(STAT_BEST_SCORE, 1234.6f), thousands);
  DString duration;
  duration.FormatDuration(75.0f);
  EXPECT_EQ(FormatLevelStatistic(STAT_PLAY_TIME, 75.0f), duration);
  EXPECT_EQ(FormatRecentLevelResult(0, 75.0f), duration);
}

}  // namespace
