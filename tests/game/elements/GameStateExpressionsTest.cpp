/*
 * Checks the script expressions that report game state as text: rank titles, glyph, level and
 * level set names, counts, reveal text and a marker file. Each test fills the global level set or
 * rank list, sets variables of a test player, evaluates an expression and compares the resulting
 * text. Much of the checking concerns fallbacks, because a missing player, an empty list and an
 * index out of range give different answers from one expression to the next. The lists are global
 * and outlive a test, so the fixture empties them on both sides of each one.
 */
#include "game/elements/GameStateExpressions.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardTestSupport.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/TestPlayerData.h"
#include "game/elements/TazelRank.h"
#include "script/ExpressionTestSupport.h"
#include "script/ExpressionValue.h"
#include "script/GenericExpressions.h"
#include "support/TestSupport.h"

namespace {

using scripttest::Number;

// Starts from a fresh value for each call, so no result leaks from one case to the next. Numbers
// are compared as text too, which is why counts and flags appear below as "6" or "1".
std::string Evaluate(CExpression& expression) {
  ScriptExecutionContext context;
  CExpressionValue value;
  expression.Evaluate(context, value);
  return value.GetText().GetText();
}

// Appends a set whose levels are named after it, such as "Anubis 0" and "Anubis 1". Sets are
// indexed in the order they are added, so the order of AddSet calls decides which index a test
// must use. The returned pointer is good until the list's entries are deleted.
CPropTazelLevelSet* AddSet(const char* name, int levels) {
  auto* set = new CPropTazelLevelSet;
  set->SetName(DString(name));
  for (int i = 0; i < levels; ++i) {
    auto* level = new CPropTazelLevelStyleSheet;
    level->m_Name.Format("%s %d", name, i);
    set->InsertLevel(static_cast<uint32_t>(i), level);
  }
  GetLevelSetList().AddWithObject(set, DString(name));
  return set;
}

class GameState : public ::testing::Test {
 protected:
  void SetUp() override {
    GetLevelSetList().DeleteAllEntries();
    GetRankStyleSheetList().DeleteAllEntries();
  }
  void TearDown() override {
    GetLevelSetList().DeleteAllEntries();
    GetRankStyleSheetList().DeleteAllEntries();
  }
  gametest::GameManagerState m_Manager;
  gametest::TestPlayers m_Player;
};

TEST_F(GameState, RankTitlesFollowTheGender) {
  auto* first = new CTazelRankStyleSheet;
  first->m_MaleTitle.m_Localized = "Man of the Mannered";
  // Two markers on purpose: the expected title drops the first and keeps the second as plain text.
  first->m_FemaleTitle.m_Localized = "Queen%s[female] and%s[female]";
  first->m_MaleDescription.m_Localized = "his";
  first->m_FemaleDescription.m_Localized = "hers";
  auto* second = new CTazelRankStyleSheet;
  second->m_MaleTitle.m_Localized = "Scribe";
  GetRankStyleSheetList().AddWithObject(first, DString("Rank0"));
  GetRankStyleSheetList().AddWithObject(second, DString("Rank1"));

  CExpressionPlayerRankTitle title;
  CExpressionPlayerRankDescription description;
  struct Case {
    int32_t gender, rank;
    const char* title;
    const char* description;
  };
  // Gender 2 starts from the male title and puts "Pickle" for each "Man", even inside a word, so
  // "Mannered" becomes "Picklenered". A title without "Man", such as "Scribe", gets " Pickle"
  // appended instead. The description for gender 2 is the male one.
  const Case cases[] = {
      {0, 0, "Man of the Mannered", "his"},       {1, 0, "Queen and%s[female]", "hers"},
      {2, 0, "Pickle of the Picklenered", "his"}, {2, 1, "Scribe Pickle", ""},
      {0, 7, "Man of the Mannered", "his"},  // past the end: the first rank
  };
  for (const Case& c : cases) {
    m_Player.SetVariable("gender", c.gender);
    m_Player.SetVariable("rank", c.rank);
    EXPECT_EQ(Evaluate(title), std::string(c.title)) << c.gender << " " << c.rank;
    EXPECT_EQ(Evaluate(description), std::string(c.description)) << c.gender << " " << c.rank;
  }
  m_Player.SetVariable("rank", 0);
  // An index expression overrides the player's own rank: the variable says 0, yet the title is
  // that of rank 1.
  title.m_pIndex = Number(1.0f);
  EXPECT_EQ(Evaluate(title), std::string("Scribe"));

  m_Player.SetPlayer(false);
  EXPECT_EQ(Evaluate(title), std::string("error"));
  EXPECT_EQ(Evaluate(description), std::string("error"));
  m_Player.SetPlayer(true);
  // With the player back, the empty rank list alone must still lead to "error".
  GetRankStyleSheetList().DeleteAllEntries();
  EXPECT_EQ(Evaluate(title), std::string("error"));
}

TEST_F(GameState, GlyphNamesAndTheirErrors) {
  m_Player.SetVariable("level index", 1);
  CPropTazelLevelSet* set = AddSet("Anubis", 2);
  CPropTazelLevelStyleSheet* level = set->GetLevel(1);
  // Making glyph 1 the edited one gives the level glyphs 0 and 1, so index 2 below is the first
  // one out of range.
  ASSERT_TRUE(level->SetRecentlyEditedGlyph(1));
  level->GetGlyph(0)->SetName(DString("Ankh"));
  level->GetGlyph(1)->SetName(DString(""));
  CExpressionGetGlyphName name;
  EXPECT_EQ(Evaluate(name), std::string("error: no puzzle index"));
  struct Case {
    float index;
    const char* text;
  };
  const Case cases[] = {{-1, "error: no puzzle index"},
                        {-2, "error: bad puzzle index"},
                        {2, "error: bad puzzle index"},
                        {0, "Ankh"},
                        {1, "<No Puzzle Name>"}};
  for (const Case& c : cases) {
    // The Number of the case before is released here, since the assignment below overwrites the
    // pointer to it.
    delete name.m_pIndex;
    name.m_pIndex = Number(c.index);
    EXPECT_EQ(Evaluate(name), std::string(c.text)) << c.index;
  }
  CExpressionGetLevelName levelName;
  EXPECT_EQ(Evaluate(levelName), std::string("Anubis 1"));
  CExpressionGetLevelSetName setName;
  EXPECT_EQ(Evaluate(setName), std::string("Anubis"));
  // The index expression still holds 1 from the last case, but without a level the answer is the
  // "no puzzle index" text, not the "bad puzzle index" one.
  GetLevelSetList().DeleteAllEntries();
  EXPECT_EQ(Evaluate(name), std::string("error: no puzzle index"));
  EXPECT_EQ(Evaluate(setName), std::string("error"));
  EXPECT_EQ(Evaluate(levelName), std::string("error"));
}

TEST_F(GameState, TheLastTwoLevelsOfASetCountAsLast) {
  AddSet("Anubis", 10);
  CExpressionIsCurrentLevelLastInSet last;
  struct Case {
    int32_t index;
    const char* last;
  };
  // With 10 levels the answer turns to "1" at index 8, which is 10 - 2.
  const Case cases[] = {{7, "0"}, {8, "1"}, {9, "1"}, {0, "0"}};
  for (const Case& c : cases) {
    m_Player.SetVariable("level index", c.index);
    EXPECT_EQ(Evaluate(last), std::string(c.last)) << c.index;
  }
  // Level index 0 has just given "0", so the "1" here comes from the missing player. With the sets
  // gone as well, the answer is "0" again.
  m_Player.SetPlayer(false);
  EXPECT_EQ(Evaluate(last), std::string("1"));
  GetLevelSetList().DeleteAllEntries();
  EXPECT_EQ(Evaluate(last), std::string("0"));
}

TEST_F(GameState, RevealTextNeedsTheNextLevelOpen) {
  // Takes index 0, which the reveal expression treats as no set, so that "Isis" lands on index 1.
  AddSet("Tutorial", 1);
  CPropTazelLevelSet* set = AddSet("Isis", 3);
  CPropTazelLevelStyleSheet* level = set->GetLevel(0);
  ASSERT_TRUE(level->SetRecentlyEditedGlyph(2));
  const char* const texts[] = {"Sun", "hidden", "Moon"};
  for (int32_t i = 0; i < 3; ++i) {
    level->GetGlyph(i)->SetRevealText(DString(texts[i]));
    // Glyph 1 gets a text but no primitive, and its "hidden" must not show up: the result is "Sun
    // Moon", the other two joined by one space.
    if (i != 1) level->GetGlyph(i)->AddPrimitive(new CTazelPrimitive);
  }
  CExpressionGetRevealTextForLevelIfRevealed reveal;
  reveal.m_LevelSet = 1;

  // Never played: a new, locked record stays behind and nothing is revealed.
  EXPECT_EQ(Evaluate(reveal), std::string(""));
  ASSERT_TRUE(m_Player.HasRecord(1, 1));
  m_Player.Profile().GetLevelStats(1, 1)->Unlock();
  EXPECT_EQ(Evaluate(reveal), std::string("Sun Moon"));

  // The set's last level never reveals.
  reveal.m_pLevelIndex = Number(2.0f);
  // Opens the record one past the set's last index, 2, so a locked record can't be the cause of
  // the empty text.
  m_Player.Profile().GetLevelStats(1, 3)->Unlock();
  EXPECT_EQ(Evaluate(reveal), std::string(""));

  // Index 0 gives no value at all.
  reveal.m_LevelSet = 0;
  ScriptExecutionContext context;
  CExpressionValue value;
  // A preset text tells an expression that leaves the value alone from one that sets an empty
  // string.
  value.SetString("kept");
  reveal.Evaluate(context, value);
  EXPECT_EQ(value.GetText(), DString("kept"));
}

TEST_F(GameState, LevelSetNamesCountsAndIndices) {
  const char* const names[] = {"Anubis", "Isis", "Ra", "Tutankhamun", "Bonus1", "Bonus2"};
  // Set i gets i + 1 levels, so a count names its set: 5 levels can only be index 4, "Bonus1".
  for (int i = 0; i < 6; ++i) AddSet(names[i], i + 1);
  CExpressionGetSpecificLevelSetNameFromIndex byIndex;
  EXPECT_EQ(Evaluate(byIndex), std::string("Anubis"));
  byIndex.m_pIndex = Number(99.0f);
  EXPECT_EQ(Evaluate(byIndex), std::string("Anubis"));
  static_cast<CExpressionNumber*>(byIndex.m_pIndex)->m_fValue = 2.0f;
  EXPECT_EQ(Evaluate(byIndex), std::string("Ra"));

  CExpressionGetNumberOfLevelSets sets;
  EXPECT_EQ(Evaluate(sets), std::string("6"));
  CExpressionGetNumberOfLevelsInSpecificLevelSet levels;
  levels.m_Reference = 4;
  EXPECT_EQ(Evaluate(levels), std::string("5"));
  // An index past the end falls back to the first set, whose count is 1.
  levels.m_Reference = 40;
  EXPECT_EQ(Evaluate(levels), std::string("1"));
  GetGameManager().m_LevelSetIndex = 3;
  CExpressionGetNumberOfLevels current;
  EXPECT_EQ(Evaluate(current), std::string("4"));
  CExpressionIsCurrentLevelSet isCurrent;
  isCurrent.m_Reference = 3;
  EXPECT_EQ(Evaluate(isCurrent), std::string("1"));
  isCurrent.m_Reference = 2;
  EXPECT_EQ(Evaluate(isCurrent), std::string("0"));

  GetLevelSetList().DeleteAllEntries();
  // Without sets this name is empty, unlike the "error" of the current set's name.
  EXPECT_EQ(Evaluate(byIndex), std::string(""));
  EXPECT_EQ(Evaluate(levels), std::string("0"));
  EXPECT_EQ(Evaluate(current), std::string("0"));
}

TEST_F(GameState, TheMarkerFileKeepsItsFirstAnswer) {
  testsupport::TempDataFolder folder;
  // The answer is remembered beyond a single expression object, so one left by an earlier test has
  // to go first.
  ForgetEnableUnsupportedLevelEditorFileForTest();
  CExpressionDoesEnableUnsupportedLevelEditorTextFileExist exists;
  EXPECT_EQ(Evaluate(exists), std::string("0"));
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next evaluation. The answer stays "0" until it is forgotten.
  std::ofstream("Enable Unsupported Level Editor.txt") << "on";
  EXPECT_EQ(Evaluate(exists), std::string("0"));
  ForgetEnableUnsupportedLevelEditorFileForTest();
  EXPECT_EQ(Evaluate(exists), std::string("1"));
  // Keeps the remembered "1" from reaching later tests, whose folder has no such file.
  ForgetEnableUnsupportedLevelEditorFileForTest();
}

}  // namespace
