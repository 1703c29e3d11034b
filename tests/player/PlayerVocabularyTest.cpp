// The player-data statements and expressions: their fallbacks, texts and which of them
// write "Player.dat".
#include "player/PlayerVocabulary.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "object/ClassList.h"
#include "object/ObjectPointerProperty.h"
#include "player/LevelInProgress.h"
#include "player/PlayerRecords.h"
#include "script/ExpressionValue.h"
#include "script/GenericExpressions.h"

using namespace playertest;

namespace {

// The node is a bare heap object that a test stores in an operand field. A test that replaces an
// operand deletes the old node first.
CExpression* Number(float value) {
  auto* number = new CExpressionNumber;
  number->m_fValue = value;
  return number;
}

CExpression* Text(const char* text) {
  auto* constant = new CExpressionText;
  constant->m_Constant = text;
  return constant;
}

CExpressionValue Evaluate(CExpression& expression) {
  CExpressionValue value;
  CExpression::EvaluateForProp(&expression, value, nullptr, 0.0f);
  return value;
}

void RunStatement(CStatement& statement) { CStatement::ExecuteForProp(&statement, nullptr, 0.0f); }

// Twenty-five entries score 1000 down to 976, so entry i has rank i + 1. The cases cover the
// suffixes that do not follow the last digit: indices 10 to 12 give "11th" to "13th", while 20
// gives "21st" again.
TEST(PlayerVocabulary, HighScoreRanksAsText) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("nobody yet"));
  for (int i = 0; i < 25; ++i) set->AddHighScore(DString(("p" + std::to_string(i)).c_str()), 1000 - i);
  CPlayerProfile* profile = set->GetCurrentProfile();
  CExpressionHighScoreRankOfLastGame rank;
  struct Case {
    int index;
    const char* text;
  };
  const Case cases[] = {{0, "1st"},   {1, "2nd"},   {2, "3rd"},   {3, "4th"}, {10, "11th"},
                        {11, "12th"}, {12, "13th"}, {20, "21st"}, {-1, "-"}};
  for (const Case& c : cases) {
    // The profile is made to look like the owner of one entry: index 10 becomes "p10" with 990
    // points. The stranger has the top score of 1000 but no entry under that name, so a matching
    // score alone must not give a rank.
    profile->m_Name = c.index < 0 ? "stranger" : ("p" + std::to_string(c.index)).c_str();
    profile->m_LastGameScore = c.index < 0 ? 1000u : static_cast<uint32_t>(1000 - c.index);
    EXPECT_EQ(Evaluate(rank).GetText(), DString(c.text)) << c.index;
  }
  // The profile is still the stranger of the last case. As raw data, "no rank" is the number -1
  // and not the text "-".
  rank.m_bReturnRawData = 1;
  EXPECT_EQ(Evaluate(rank).GetInt(), -1);

  CExpressionHighScoreName name;
  CExpressionHighScorePoints points;
  // Without an index operand both expressions fall back to their texts for nobody. Index 1 then
  // counts from zero and finds the second entry, "p1" with 1000 - 1 = 999 points.
  EXPECT_EQ(Evaluate(name).GetText(), DString("{Nobody}"));
  EXPECT_EQ(Evaluate(points).GetText(), DString("-"));
  name.m_pIndex = Number(1);
  points.m_pIndex = Number(1);
  EXPECT_EQ(Evaluate(name).GetText(), DString("p1"));
  EXPECT_EQ(Evaluate(points).GetText(), DString("999"));
}

TEST(PlayerVocabulary, PlayersLocksAndStatistics) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();

  // Without a player: locked, no statistics, the name of nobody.
  CExpressionIsLevelLocked locked;
  locked.m_LevelSet = 2;
  locked.m_LevelInSet = 4;
  EXPECT_EQ(Evaluate(locked).GetInt(), 1);
  CExpressionNoPlayerIsSelected none;
  EXPECT_EQ(Evaluate(none).GetInt(), 0);  // player 0 of none is "selected"
  CExpressionGetPlayerName name;
  EXPECT_EQ(Evaluate(name).GetText(), DString("{Nobody}"));

  CStatementAddPlayer add;
  // An empty name must neither add a player nor write the file, which is why the file's absence is
  // checked as well as the count.
  add.m_pPlayerName = Text("");
  RunStatement(add);
  EXPECT_EQ(set->GetPlayerCount(), 0u);
  EXPECT_FALSE(folder.Folder().Exists("Player.dat"));
  delete add.m_pPlayerName;
  add.m_pPlayerName = Text("Ada");
  RunStatement(add);
  ASSERT_EQ(set->GetPlayerCount(), 1u);
  CPlayerProfile* profile = set->GetCurrentProfile();

  // The answer is still "locked" now that there is a player, but this time a record for set 2,
  // level 4 must be there afterwards. The pointer is looked up after the evaluation for that
  // reason.
  EXPECT_EQ(Evaluate(locked).GetInt(), 1);
  CPlayerLevelStats* record = profile->FindLevelStats(2, 4);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->IsLocked());

  CExpressionIsHighestUnlockedUnbeatenLevelInSet highest;
  highest.m_LevelSet = 1;
  highest.m_LevelInSet = 3;
  // Level 3 is unlocked and not beaten, which makes it the highest such level of set 1. The level
  // after it must have a record once the question has been answered.
  profile->GetLevelStats(1, 3)->Unlock();
  EXPECT_EQ(Evaluate(highest).GetInt(), 1);
  EXPECT_NE(profile->FindLevelStats(1, 4), nullptr);

  CStatementUnlockLevel unlock;
  unlock.m_LevelSet = 1;
  unlock.m_LevelInSet = 10;  // the layouts number ten
  // The marker text shows whether a statement wrote the file. It must survive level 10, which is
  // past the last layout index of 9, and be gone once level 4 is unlocked.
  folder.Folder().Write("Player.dat", "unchanged");
  RunStatement(unlock);
  EXPECT_EQ(folder.Folder().Read("Player.dat"), "unchanged");
  // The override wins over m_LevelInSet, which still holds the refused 10.
  unlock.m_pLevelOverride = Number(4);
  RunStatement(unlock);
  EXPECT_TRUE(profile->FindLevelStats(1, 4)->IsNotLocked());
  EXPECT_NE(folder.Folder().Read("Player.dat"), "unchanged");
  DString description;
  unlock.GetDescription(description, nullptr);
  DString inner;
  // The description is built from the override's own text, so the expected string is put together
  // the same way and does not depend on how a number describes itself.
  unlock.m_pLevelOverride->GetDescription(inner, nullptr);
  DString expected("Unlock Level ");
  expected += inner;
  EXPECT_EQ(description, expected);

  CExpressionGetLevelStatistics statistic;
  statistic.m_Statistic = STAT_BEST_WIN_PERCENT;
  for (int level = 0; level < 3; ++level) {
    delete statistic.m_pLevelInSet;
    statistic.m_pLevelInSet = Number(static_cast<float>(level));
    // A best win percentage with no win behind it reads "N/A" and not zero.
    EXPECT_EQ(Evaluate(statistic).GetText(), DString("N/A")) << level;
  }
  statistic.m_Statistic = STAT_SUCCESSES;
  profile->SetIntegerVariable("level set", 1);
  profile->GetLevelStats(1, 2)->m_Successes = 1234;
  // Counted before the evaluation to show that reading a statistic adds no record, unlike the lock
  // question above.
  const uint32_t records = profile->m_LevelStats.m_Count;
  delete statistic.m_pLevelInSet;
  statistic.m_pLevelInSet = Number(2);
  DString thousands;
  thousands.FormatThousands(1234);
  EXPECT_EQ(Evaluate(statistic).GetText(), thousands);  // the player's "level set" chose the set
  EXPECT_EQ(profile->m_LevelStats.m_Count, records);

  // Scores: only "Score" can be set; points add.
  CStatementSetCurrentStatistic setStatistic;
  setStatistic.m_pNewValue = Number(77);
  setStatistic.m_Statistic = 2;  // NumChainLightnings
  // A known score of 5 shows that setting statistic 2 changes nothing; statistic 0 is the score,
  // and takes the 77.
  CLevelInProgress::SetCurrentLevelScore(5);
  RunStatement(setStatistic);
  EXPECT_EQ(CLevelInProgress::GetCurrentLevelScore(), 5);
  setStatistic.m_Statistic = 0;
  RunStatement(setStatistic);
  EXPECT_EQ(CLevelInProgress::GetCurrentLevelScore(), 77);
  CStatementGivePoints give;
  // Points are added to what is there: 77 + 23 = 100, read back below through an expression left
  // at its default statistic.
  give.m_pNumberToGive = Number(23);
  RunStatement(give);
  CExpressionGetCurrentStatistic current;
  EXPECT_EQ(Evaluate(current).GetInt(), 100);

  CExpressionGetIntegerVariable variable;
  // The variable was set as "level set", so finding it under capitals shows that names are matched
  // without regard to case.
  variable.m_VariableName = "LEVEL SET";
  variable.m_bRetrieveAsString = 1;
  EXPECT_EQ(Evaluate(variable).GetText(), DString("1"));
}

TEST(PlayerVocabulary, AFinishedGameEntersTheHighScoresAndARenameKeepsTheProgress) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  CStatementSaveDataForEndOfGame end;
  CLevelInProgress::SetCurrentLevelScore(700);
  RunStatement(end);
  EXPECT_EQ(set->GetHighScoreCount(), 0u) << "no player, no entry";

  set->AddPlayer(DString("Ada"));
  set->GetCurrentProfile()->GetLevelStats(1, 0)->Unlock();
  // The lower score goes in first, so the 1200 must move ahead of the 700 to be entry 0. Both
  // entries stay, although they share a name.
  for (int32_t score : {700, 1200}) {
    CLevelInProgress::SetCurrentLevelScore(score);
    RunStatement(end);
  }
  ASSERT_EQ(set->GetHighScoreCount(), 2u);
  EXPECT_EQ(set->GetHighScore(0)->m_Score, 1200u);
  EXPECT_EQ(set->GetHighScore(0)->m_Name, DString("Ada"));
  CExpressionHighScoreRankOfLastGame rank;
  EXPECT_EQ(Evaluate(rank).GetText(), DString("1st")) << "the last game is the better one";

  CStatementRenameCurrentPlayer rename;
  rename.m_pPlayerName = Text("");
  // The file is removed so that its presence after the statement can only mean a new write.
  RemoveFile("Player.dat", kOpenUnchangedName);
  RunStatement(rename);
  EXPECT_EQ(set->GetCurrentProfile()->m_Name, DString("Ada"));
  EXPECT_FALSE(folder.Folder().Exists("Player.dat")) << "an empty name changes nothing";
  delete rename.m_pPlayerName;
  rename.m_pPlayerName = Text("Ada Lovelace");
  RunStatement(rename);
  EXPECT_EQ(set->GetCurrentProfile()->m_Name, DString("Ada Lovelace"));
  // The rename has to change the profile in place: the level unlocked under the old name is still
  // unlocked under the new one.
  EXPECT_TRUE(set->GetCurrentProfile()->GetLevelStats(1, 0)->IsNotLocked());
  EXPECT_NE(folder.Folder().Read("Player.dat").find("Ada Lovelace"), std::string::npos);
}

// A game that scored nothing (a level completed at once by the designers' command) is no best
// for its level and takes no place in the high scores, even where an older file lists a 0
// under the player's name.
TEST(PlayerVocabulary, AGameWithoutPointsIsNoBestAndHasNoPlace) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("Ada"));
  set->AddHighScore(DString("Ada"), 5);
  // The 0 is turned away on entry, which leaves one entry. A 0 in the table therefore has to come
  // from an edited file, as below.
  set->AddHighScore(DString("Ada"), 0);
  ASSERT_EQ(set->GetHighScoreCount(), 1u);
  ASSERT_TRUE(set->Save());
  // Closing saves the file, so the edit must come after it or it would be overwritten. It also
  // frees the set, and the pointer is not used again until LoadSet returns a new one.
  folder.CloseSet();
  std::string file = folder.Folder().Read("Player.dat");
  const size_t score = file.find("Score=5");
  ASSERT_NE(score, std::string::npos) << file;
  // Both texts are seven characters long, so the rest of the file keeps its place.
  file.replace(score, 7, "Score=0");
  folder.Folder().Write("Player.dat", file);
  set = folder.LoadSet();
  ASSERT_EQ(set->GetHighScoreCount(), 1u);
  ASSERT_EQ(set->GetHighScore(0)->m_Score, 0u);

  CLevelInProgress::SetCurrentLevelScore(0);
  CStatementSaveDataForEndOfGame end;
  RunStatement(end);
  EXPECT_EQ(set->GetHighScoreCount(), 1u) << "a game without points entered the table";
  CExpressionHighScoreRankOfLastGame rank;
  // The old entry matches this game in both name and score, Ada with 0, so a plain look-up would
  // find it and give "1st".
  EXPECT_EQ(Evaluate(rank).GetText(), DString("-")) << "the old 0 entry was taken for this game";

  CExpressionIsCurrentScoreTheHighScoreForLevel best;
  best.m_pLevelSetIndex = Number(1);
  best.m_pLevelInSet = Number(0);
  EXPECT_FALSE(Evaluate(best).IsTrue()) << "0 points against no best yet";
  // Equalling the best is enough: 300 against a stored 300 counts as the high score.
  set->GetCurrentProfile()->GetLevelStats(1, 0)->m_BestWinScore = 300;
  CLevelInProgress::SetCurrentLevelScore(300);
  EXPECT_TRUE(Evaluate(best).IsTrue());
  CLevelInProgress::SetCurrentLevelScore(0);
}

// Runs each concrete class of the "Player Data" categories once, FTP apart, and takes the presence
// of "Player.dat" afterwards as proof that it wrote. A class that starts or stops writing has to
// be added to or removed from the list of writers.
TEST(PlayerVocabulary, OnlySevenStatementsWriteThePlayerFile) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  const std::vector<std::string> writers = {
      "CStatementAddPlayer",          "CStatementDeletePlayer",
      "CStatementSaveProfiles",       "CStatementUnlockLevel",
      "CStatementSaveSuspendedGame",  "CStatementDeleteCurrentPlayersSuspendedGame",
      "CStatementRenameCurrentPlayer"};
  CClassList* classes = GetClassList();
  ClassInfo* statementClass = CStatement::SGetClassInfo();
  ClassInfo* expressionClass = CExpression::SGetClassInfo();
  int statements = 0, expressions = 0;
  for (int32_t i = 0; i < classes->GetCount(); ++i) {
    ClassInfo* info = classes->GetClassAt(i);
    if (!info || info->IsAbstract()) continue;
    DString category;
    category = info->GetCategory();
    // The first 11 characters are exactly "Player Data", so subcategories are included too; the
    // FTP one is then left out by its full name.
    if (category.CompareNToText("Player Data", 11) != 0 ||
        category.CompareNoCaseToText("Player Data/FTP") == 0)
      continue;
    // The statements run on one shared set, and one of them deletes a player. Each round therefore
    // makes sure that there is a current player with a suspended game, so that the deleting
    // statements have something to delete.
    if (set->GetPlayerCount() == 0) set->AddPlayer(DString("Keeper"));
    set->SetCurrentPlayer(0);
    set->GetCurrentProfile()->SaveSuspendedGame();
    // Removed after the preparation, so that a write made while setting up is not blamed on the
    // class under test.
    RemoveFile("Player.dat", kOpenUnchangedName);
    CObject* object = info->CreateObject(0, -1);
    ASSERT_NE(object, nullptr) << info->GetName();
    object->ResetAllPropertiesToDefault();
    for (uint32_t p = 0; p < info->GetPropertyCount(); ++p) {
      auto* slot = dynamic_cast<CObjectPointerProperty*>(info->GetProperty(p));
      // Slots that take a general expression get a constant 0, so that no class is skipped over
      // for want of an operand. Slots that require another class keep their default.
      if (slot && slot->GetRequiredClass() == expressionClass) slot->SetPointer(object, Number(0));
    }
    if (info->IsDerivedFrom(statementClass)) {
      ++statements;
      RunStatement(*static_cast<CStatement*>(object));
    } else if (info->IsDerivedFrom(expressionClass)) {
      ++expressions;
      Evaluate(*static_cast<CExpression*>(object));
    }
    const bool wrote = folder.Folder().Exists("Player.dat");
    const bool writer = std::find(writers.begin(), writers.end(), info->GetName()) != writers.end();
    EXPECT_EQ(wrote, writer) << info->GetName();
    delete object;
  }
  // The totals guard the loop itself: a filter that matched nothing would otherwise pass. Adding a
  // class to these categories means raising the number here.
  EXPECT_EQ(statements, 15);
  EXPECT_EQ(expressions, 24);
}

}  // namespace
