// How an attempt at a level ends and the next begins, on the shipped content through the
// window's queue: a level lost to a full belt while a shape is held, or while the button is
// held down on a shape just placed, shows the loss screen without the shape or the power
// build, and its "Try again" then starts afresh; a level screen left by a layout jump that did
// not stop play starts afresh on "Play", and one restarted in place builds its metashape
// picture again. A level completed at once by the designer's typed
// command shows its phrase and the time played, and, having scored nothing, announces no best,
// no high-score place and no rank; a win outside the story sets announces no rank left from an
// earlier story win.
#include <string>

#include <gtest/gtest.h>

#include "PlayDriver.h"
#include "game/GameRoot.h"
#include "game/LevelSet.h"
#include "game/LevelText.h"
#include "game/MetaShape.h"
#include "game/elements/MouseParty.h"
#include "game/elements/TazelRank.h"
#include "game/elements/Trap.h"
#include "game/manager/GameManager.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropText.h"

namespace {

class LevelAttemptTest : public PlayDriver {
 protected:
  static uint32_t BeltItems() { return GetLevelInProgressBoard()->GetNumConveyorItems(); }
  void ExpectFreshAttempt() {
    ASSERT_EQ(TopName(), "PlayGame");
    EXPECT_EQ(GetGameManager().GetMode(), CGameManager::MODE_PLAY);
    EXPECT_LE(BeltItems(), 2u) << "the belt came back full";
    CPropTazelTrap* trap = GetGameTrap();
    ASSERT_NE(trap, nullptr);
    EXPECT_FALSE(trap->HasFireBegun());
    EXPECT_TRUE(PickUpBeltShape()) << "no shape can be picked up";
  }
  // The level restarted in place (as the level scripts and the editors restart it): the
  // metashape display forgets its figure and builds its picture again. Its shapes from before
  // are marked with a glyph index no new one has.
  void ExpectARestartToRebuildTheMetaShapePicture() {
    auto* display = static_cast<CPropTazelMetaShapeDisplay*>(
        GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelMetaShapeDisplay::SGetClassInfo()));
    ASSERT_NE(display, nullptr);
    CTazelMetaShapeStyleSheet* shown = display->GetDisplayedMetaShape();
    if (!shown || shown->GetElementCount() == 0) {
      // The level shows none: the display is given a figure of the content set.
      display->m_OptionalMetaShape = GetMetaShapeList().Find("Kites Pair", -1);
      ASSERT_GT(display->m_OptionalMetaShape, 0);
    }
    Step(2);
    ASSERT_GT(display->GetBuiltShapeCount(), 0u) << "the display shows no figure";
    for (uint32_t i = 0; i < display->GetBuiltShapeCount(); ++i) display->GetBuiltShape(i)->SetGlyphIndex(99);
    GetGameManager().StartCurrentLevel();
    EXPECT_EQ(display->GetBuiltFor(), -1);
    Step(2);
    ASSERT_GT(display->GetBuiltShapeCount(), 0u);
    for (uint32_t i = 0; i < display->GetBuiltShapeCount(); ++i)
      EXPECT_NE(display->GetBuiltShape(i)->GetGlyphIndex(), 99u)
          << "shape " << i << " is the one from before";
  }
  void LoseWhileHoldingAShape();
  void LeaveByALayoutJump();
  void CompleteByTheTypedCommand();
  void CompleteAStoryLevelWithoutPoints();
  void CompleteABonusLevelAfterARank();
  void TypeLevelComplete() {
    for (char c : std::string("cheatLevelComplete")) {
      Post(port::WM_CHAR, static_cast<uint8_t>(c));
      Step();
    }
  }
  static CPropText* ShownText(const char* name) {
    return dynamic_cast<CPropText*>(GetPlayfieldStack().FindVisiblePropByName(DString(name)));
  }
};

void LevelAttemptTest::LoseWhileHoldingAShape() {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  CPropTazelTrap* trap = GetGameTrap();
  ASSERT_NE(trap, nullptr);
  // A shape held, away from the belt and the board, while the belt fills up.
  ASSERT_TRUE(PickUpBeltShape());
  MoveTo(720, 560);
  ASSERT_TRUE(WaitUntil(60 * 300, [&] { return trap->HasFireBegun(); })) << "the trap never fired";
  ASSERT_NE(Carried(), nullptr);
  WaitUntil(60 * 10, [] { return TopName() != "PlayGame"; });
  ASSERT_EQ(TopName(), "LevelLost");
  EXPECT_EQ(GetGameManager().GetMode(), CGameManager::MODE_IDLE);
  Step(2);
  EXPECT_EQ(Carried(), nullptr) << "the shape stayed on the mouse over the loss screen";
  EXPECT_EQ(MouseParty::GetShapeOnMouse(-1), nullptr);

  PressPlay();  // "Try again", where "Play" is on the menu
  ExpectFreshAttempt();

  // Lost again with the button held down on a shape just placed: the power build ends with
  // the attempt, and the next attempt plays on without it.
  ASSERT_TRUE(AimCarried());
  Press();
  ASSERT_NE(MouseParty::GetPowerBuildShape(-1), nullptr);
  WaitUntil(60 * 300, [] { return TopName() != "PlayGame"; });
  ASSERT_EQ(TopName(), "LevelLost");
  Release();
  EXPECT_EQ(MouseParty::GetPowerBuildShape(-1), nullptr);
  PressPlay();
  ExpectFreshAttempt();
  Step(60);
  delete game;
}

void LevelAttemptTest::LeaveByALayoutJump() {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  ExpectARestartToRebuildTheMetaShapePicture();
  // Let the belt fill a while: the next attempt must not inherit it.
  Wait(60 * 15);
  ASSERT_GE(BeltItems(), 3u);
  ASSERT_TRUE(PickUpBeltShape());
  // A script's jump to the menu, the game manager left in play.
  CStatementGotoPlayfieldLayout jump;
  jump.m_Playfield = GetPlayfieldLayoutList().Find("MenuMain", -1);
  ScriptExecutionContext context;
  jump.Execute(context);
  Step(3);
  ASSERT_EQ(TopName(), "MenuMain");
  EXPECT_EQ(GetGameManager().GetMode(), CGameManager::MODE_IDLE);
  EXPECT_EQ(Carried(), nullptr);
  EXPECT_EQ(GetGameManager().GetKeyProp(KEY_PROP_LEVEL), nullptr) << "the manager kept the left level's prop";

  PressPlay();
  ExpectFreshAttempt();
  delete game;
}

void LevelAttemptTest::CompleteByTheTypedCommand() {
  // The designers' commands are there only where the level editor is enabled.
  m_Folder.Write("Enable Unsupported Level Editor.txt", "");
  ResetLevelEditorEnabledForTest();
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  auto* text = static_cast<CPropTazelLevelText*>(
      GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelLevelText::SGetClassInfo()));
  ASSERT_NE(text, nullptr);
  // A while played first: the win's time is the time played, cheat or no cheat.
  Wait(60 * 3);
  TypeLevelComplete();
  WaitUntil(60 * 20, [] { return TopName() == "LevelComplete"; });
  ASSERT_EQ(TopName(), "LevelComplete");
  ASSERT_GT(text->GetWordCount(), 0u);
  for (uint32_t i = 0; i < text->GetWordCount(); ++i) EXPECT_TRUE(text->IsWordRevealed(i)) << i;
  Step(2);
  auto* recent = dynamic_cast<CPropText*>(GetPlayfieldStack().FindVisiblePropByName(DString("Recent")));
  ASSERT_NE(recent, nullptr);
  const std::string shown = recent->GetShownText().GetText();
  EXPECT_EQ(shown.rfind("Won in ", 0), 0u) << shown;
  EXPECT_EQ(shown.rfind("Won in 0:00", 0), std::string::npos) << "the time played is lost: " << shown;
  delete game;
}

// The first level of a story set completed at once, before a shape is placed: the win counts
// and opens the next level, but a game of no points is no best for the level, takes no place
// in the high scores and earns no rank, so the level-complete screen announces none of them.
void LevelAttemptTest::CompleteAStoryLevelWithoutPoints() {
  m_Folder.Write("Enable Unsupported Level Editor.txt", "");
  ResetLevelEditorEnabledForTest();
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  ChooseLevelSet("Anubis");
  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  CPlayerProfile* profile = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
  ASSERT_NE(profile, nullptr);
  const int32_t anubis = GetLevelSetList().Find("Anubis");
  ASSERT_GE(anubis, 0);
  ASSERT_TRUE(profile->GetLevelStats(anubis, 1)->IsLocked());
  ASSERT_GT(GetRankStyleSheetList().GetCount(), 1u);
  const int32_t rank = profile->GetIntegerVariable("rank");
  Wait(60 * 2);
  TypeLevelComplete();
  WaitUntil(60 * 20, [] { return TopName() == "LevelComplete"; });
  ASSERT_EQ(TopName(), "LevelComplete");
  Step(2);
  EXPECT_EQ(CLevelInProgress::GetCurrentLevelScore(), 0);
  CPlayerLevelStats* stats = profile->GetLevelStats(anubis, 0);
  EXPECT_EQ(stats->m_Successes, 1u);
  EXPECT_EQ(stats->m_BestWinScore, 0u);
  EXPECT_FLOAT_EQ(stats->m_fBestWinTime, 0.0f) << "a win of no points holds the best time";
  EXPECT_TRUE(profile->GetLevelStats(anubis, 1)->IsNotLocked()) << "the win still opens the next level";
  EXPECT_EQ(profile->GetIntegerVariable("rank"), rank);
  EXPECT_EQ(profile->GetIntegerVariable("new rank"), 0);
  EXPECT_EQ(CPlayerProfileSet::GetInstance()->GetHighScoreCount(), 0u);
  for (const char* name : {"Level Best", "New Rank"}) {
    CPropText* text = ShownText(name);
    ASSERT_NE(text, nullptr) << name;
    EXPECT_FALSE(text->IsVisible()) << name << " is announced";
  }
  CPropText* place = ShownText("High Score Place");
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(std::string(place->GetShownText().GetText()), "High score place: -");
  delete game;
}

// A rank announced by an earlier story win is not announced again by a win in another set,
// where ranks do not rise.
void LevelAttemptTest::CompleteABonusLevelAfterARank() {
  m_Folder.Write("Enable Unsupported Level Editor.txt", "");
  ResetLevelEditorEnabledForTest();
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  ChooseLevelSet("Demo");
  CPlayerProfile* profile = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
  ASSERT_NE(profile, nullptr);
  profile->SetIntegerVariable("new rank", 1);
  const int32_t rank = profile->GetIntegerVariable("rank");
  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  Wait(60 * 2);
  TypeLevelComplete();
  WaitUntil(60 * 20, [] { return TopName() == "LevelComplete"; });
  ASSERT_EQ(TopName(), "LevelComplete");
  Step(2);
  EXPECT_EQ(profile->GetIntegerVariable("new rank"), 0);
  EXPECT_EQ(profile->GetIntegerVariable("rank"), rank);
  CPropText* text = ShownText("New Rank");
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->IsVisible()) << "the old rank is announced again";
  delete game;
}

TEST_F(LevelAttemptTest, ALevelLostWithAShapeHeldEndsOnTheMenuAndPlayStartsAfresh) {
  PLAY_IN_OWN_PROCESS(LoseWhileHoldingAShape());
}

TEST_F(LevelAttemptTest, ALevelLeftByALayoutJumpStartsAfreshOnPlay) {
  PLAY_IN_OWN_PROCESS(LeaveByALayoutJump());
}

TEST_F(LevelAttemptTest, ALevelCompletedByTheTypedCommandShowsItsPhrase) {
  PLAY_IN_OWN_PROCESS(CompleteByTheTypedCommand());
}

TEST_F(LevelAttemptTest, AStoryLevelCompletedWithoutPointsSetsNoBestNoPlaceAndNoRank) {
  PLAY_IN_OWN_PROCESS(CompleteAStoryLevelWithoutPoints());
}

TEST_F(LevelAttemptTest, AWinOutsideTheStorySetsAnnouncesNoRankLeftFromBefore) {
  PLAY_IN_OWN_PROCESS(CompleteABonusLevelAfterARank());
}

}  // namespace
