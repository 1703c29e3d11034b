// A player's way through the shipped game, through the window's message queue on a fake clock:
// a name typed on the players' screen; the first level won and "Next" to the second; a level
// lost to the trap with the loss screen and its sound, "Try again" starting it afresh; the
// high-score screen listing the finished game; a second player who sees none of the first one's
// progress, and the first one's back on switching; and a game left mid-level that the next
// start of the program offers to continue.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LevelPlayer.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "platform/sound/AudioObjects.h"
#include "player/PlayerProfile.h"
#include "player/PlayerRecords.h"
#include "port/ModulePath.h"
#include "script/PropButton.h"
#include "script/PropText.h"
#include "script/SystemStatements.h"

namespace {

constexpr const char* kFolderVariable = "TROVEL_TEST_JOURNEY_FOLDER";

// The results of the profile's finished levels, in order.
std::vector<int32_t> Results(const CPlayerProfile* profile) {
  std::vector<int32_t> results;
  for (uint32_t i = 0; i < profile->m_LevelAttempts.m_Count; ++i)
    if (const CCompletedLevelAttempt* attempt = profile->m_LevelAttempts.GetAt(i))
      results.push_back(attempt->m_Result);
  return results;
}

class CCountingAudio : public CAudio {
 public:
  void Play(const CAudioPlayParams&) override { ++m_Plays; }
  int m_Plays = 0;
};

// Points the trap's one sound statement (its end's) at the counted sound.
class SoundSwap : public CPropertyVisitor {
 public:
  explicit SoundSwap(int32_t index) : m_Index(index) {}
  void VisitObject(CObject* object) override {
    if (auto* play = dynamic_cast<CStatementPlayAudio*>(object)) {
      const DString name(GetAudioList().GetItemNameText(play->m_WhichAudio));
      if (name.CompareNoCaseToText("Game/Level Lost") == 0) {
        play->m_WhichAudio = m_Index;
        ++m_Swapped;
      }
    }
  }
  void VisitReference(int32_t, CProperty*, void*) override {}
  int32_t m_Index;
  int m_Swapped = 0;
};

class PlayerJourneyTest : public LevelPlayer {
 protected:
  static std::string LevelName() {
    CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
    return level ? level->m_Name.GetText() : std::string("(none)");
  }
  static std::string Shown(const char* name) {
    auto* text = dynamic_cast<CPropText*>(GetPlayfieldStack().FindVisiblePropByName(DString(name)));
    return text && text->IsVisible() ? text->GetShownText().GetText() : std::string("(hidden)");
  }
  static bool MapDotOpen(const char* dot) {
    auto* button = dynamic_cast<CPropButton*>(GetPlayfieldStack().FindVisiblePropByName(DString(dot)));
    return button && !button->IsDisabled();
  }
  // A later start of the program on the same folder, with the test's clock.
  CGameBase* StartAgain() {
    CGameBase* game = CreateGameApplication();
    if (game == nullptr) return nullptr;
    SetLevelInProgressBoard(CLevelInProgress::GetInstance());
    m_Clock.emplace(port::PortPerformanceCounter() + 1, port::PortTickCount() + 1);
    Step(10);
    return game;
  }
  // One start of the program, in a process of its own, on the shared folder.
  void InOwnProcess(const std::string& folder, void (PlayerJourneyTest::*run)()) {
    EXPECT_EXIT(
        {
          if (!port::SetCurrentFolder(folder.c_str())) std::_Exit(2);
          (this->*run)();
          TellFailuresOfOwnProcess();
          std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
  }

 public:
  void FirstRun();
  void SecondRun();
  void ThirdRun();
};

void PlayerJourneyTest::FirstRun() {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  // A new player starts on the first story set, not the demo set the driver chooses.
  ChooseLevelSet("Anubis");
  CPlayerProfile* ada = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
  ASSERT_NE(ada, nullptr);
  EXPECT_EQ(Shown("Player Name"), "Player: Ada");

  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  EXPECT_EQ(LevelName(), "Anubis 1");
  ASSERT_TRUE(PlayToWin()) << TopName();
  EXPECT_NE(Shown("High Score Place"), "(hidden)");
  const int32_t anubis = GetLevelSetList().Find("Anubis");
  ASSERT_NE(ada->FindLevelStats(anubis, 1), nullptr);
  EXPECT_TRUE(ada->FindLevelStats(anubis, 1)->IsNotLocked()) << "the win opens the next level";
  EXPECT_EQ(Results(ada), std::vector<int32_t>{LEVEL_RESULT_WON});
  ASSERT_NE(ada->FindLevelStats(anubis, 0), nullptr);
  EXPECT_EQ(ada->FindLevelStats(anubis, 0)->m_Successes, 1u);
  EXPECT_NE(Shown("Level Best"), "(hidden)") << "the first win is the level's best";
  EXPECT_EQ(Shown("Recent").rfind("Won in ", 0), 0u) << Shown("Recent");
  EXPECT_EQ(Shown("Recent").rfind("Won in 0:00", 0), std::string::npos) << "a won level took no time";
  {
    // The box's lines keep their distance from the buttons under them.
    auto* best = dynamic_cast<CPropText*>(GetPlayfieldStack().FindVisiblePropByName(DString("Level Best")));
    auto* next = dynamic_cast<CPropButton*>(GetPlayfieldStack().FindVisiblePropByName(DString("Next")));
    ASSERT_TRUE(best && next);
    FPoint at;
    next->GetPosition(at);
    float top = 1e9f;
    for (uint32_t i = 0; i < next->GetPolygonRef().GetCount(); ++i)
      top = std::min(top, at.y + next->GetPolygonRef().GetPoint(i).y);
    EXPECT_GE(top - float(best->GetBounds().bottom), 16.0f) << "the best's line crowds \"Next\"";
  }
  ClickAt(400, 345);  // "Next", clear of the best's line above it
  Step(10);
  ASSERT_EQ(TopName(), "PlayGame");
  EXPECT_EQ(LevelName(), "Anubis 2");

  // Left alone, the belt fills and the trap ends the attempt.
  auto* lost = new CCountingAudio;
  const int32_t counted = GetAudioList().AddWithObject(lost, DString("Counted Level Lost"));
  ASSERT_GE(counted, 0);
  CProp* trap = GetPlayfieldStack().FindVisiblePropByName(DString("Trap"));
  ASSERT_NE(trap, nullptr);
  SoundSwap swap(counted);
  trap->Accept(&swap);
  ASSERT_EQ(swap.m_Swapped, 1) << "the trap's end plays one sound";
  for (int i = 0; i < 60 * 240 && TopName() == "PlayGame"; ++i) Step();
  ASSERT_EQ(TopName(), "LevelLost");
  EXPECT_EQ(lost->m_Plays, 1);
  EXPECT_EQ(Results(ada), (std::vector<int32_t>{LEVEL_RESULT_WON, LEVEL_RESULT_LOST_ON_TIME}));
  EXPECT_EQ(ada->FindLevelStats(anubis, 1)->m_TimeFailures, 1u);
  EXPECT_NE(Shown("Score"), "(hidden)");
  // Nothing placed, nothing scored: the loss does not enter the high scores.
  EXPECT_EQ(CPlayerProfileSet::GetInstance()->GetHighScoreCount(), 1u);
  ClickAt(400, 330);  // "Try again"
  Step(10);
  ASSERT_EQ(TopName(), "PlayGame");
  EXPECT_EQ(LevelName(), "Anubis 2");
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  EXPECT_LE(board->GetNumConveyorItems(), 1u) << "a fresh attempt starts with an empty belt";
  EXPECT_EQ(CLevelInProgress::GetCurrentLevelScore(), 0);

  // The high scores: the won game, under the player's name.
  ClickAt(690, 570);  // "Menu"
  Step(5);
  ASSERT_EQ(TopName(), "MenuMain");
  ClickAt(130, 550);  // "Scores"
  ASSERT_EQ(TopName(), "Scores");
  EXPECT_EQ(Shown("score name 1."), "Ada");
  EXPECT_NE(Shown("score points 1."), "(hidden)");
  EXPECT_EQ(Shown("score name 2."), "(hidden)");
  ClickAt(400, 560);  // "Back"

  // A second player sees none of Ada's progress; back to Ada, it is all there.
  MakePlayer([this](int x, int y) { ClickAt(x, y); }, [this] { Step(); }, "Bob");
  ASSERT_EQ(CPlayerProfileSet::GetInstance()->GetPlayerCount(), 2u);
  ClickAt(130, 490);  // "Level Select": the map
  ASSERT_EQ(TopName(), "LevelSelect");
  Step(2);
  EXPECT_TRUE(MapDotOpen("Anubis1"));
  EXPECT_FALSE(MapDotOpen("Anubis2")) << "Bob has not won Anubis 1";
  EXPECT_EQ(Shown("Current Set"), "Now in Anubis") << "no phrase is his yet";
  ClickAt(400, 550);  // "Back"
  ClickAt(400, 270);  // "Players"
  ClickAt(230, 140);  // Ada's row
  EXPECT_EQ(CPlayerProfileSet::GetInstance()->GetCurrentProfile(), ada);
  ClickAt(400, 560);
  ClickAt(130, 490);
  Step(2);
  EXPECT_TRUE(MapDotOpen("Anubis2")) << "Ada's win is back";
  EXPECT_EQ(Shown("Current Set"), "Now in Anubis: THE JACKAL WAKES") << "her set's own phrase";

  // "Menu" kept the attempt: "Play" offers it; declined, it is gone and the level starts anew.
  ClickAt(400, 550);  // "Back"
  ASSERT_TRUE(ada->HasSuspendedGame(false));
  PressPlay();
  ASSERT_EQ(TopName(), "Continue");
  ClickAt(400, 370);  // "New game"
  Step(10);
  ASSERT_EQ(TopName(), "PlayGame");
  EXPECT_FALSE(ada->HasSuspendedGame(false));
  EXPECT_EQ(Results(ada),
            (std::vector<int32_t>{LEVEL_RESULT_WON, LEVEL_RESULT_LOST_ON_TIME, LEVEL_RESULT_QUIT}))
      << "the declined game counts as quit";
  EXPECT_EQ(LevelName(), "Anubis 2");
  // Left mid-level by quitting: the game suspends it as it ends.
  CProp* placed = PlaceOneShape(static_cast<uint32_t>(std::max(0, GlyphInPlay())));
  EXPECT_NE(placed, nullptr);
  delete game;
  EXPECT_TRUE(ada->HasSuspendedGame(false));
}

void PlayerJourneyTest::SecondRun() {
  CGameBase* game = StartAgain();
  ASSERT_NE(game, nullptr);
  CPlayerProfile* ada = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
  ASSERT_NE(ada, nullptr);
  EXPECT_STREQ(ada->m_Name.GetText(), "Ada");
  // The finished levels of the first run came back from the player file.
  EXPECT_EQ(Results(ada),
            (std::vector<int32_t>{LEVEL_RESULT_WON, LEVEL_RESULT_LOST_ON_TIME, LEVEL_RESULT_QUIT}));
  const int32_t anubis = GetLevelSetList().Find("Anubis");
  ASSERT_NE(ada->FindLevelStats(anubis, 1), nullptr);
  EXPECT_EQ(ada->FindLevelStats(anubis, 1)->m_TimeFailures, 1u);
  ASSERT_TRUE(ada->HasSuspendedGame(false));
  PressPlay();
  ASSERT_EQ(TopName(), "Continue");
  ClickAt(400, 300);  // "Continue"
  Step(10);
  ASSERT_EQ(TopName(), "PlayGame");
  EXPECT_EQ(LevelName(), "Anubis 2");
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  uint32_t placed = 0;
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) placed += board->GetNumPlacedShapes(g);
  EXPECT_GE(placed, 1u) << "the suspended board came back";
  EXPECT_FALSE(ada->HasSuspendedGame(false)) << "a game taken up is no longer offered";
  delete game;
  EXPECT_TRUE(ada->HasSuspendedGame(false)) << "left in play again";
}

// Declined at the start of a run, before any set is chosen, the next game is the player's own.
void PlayerJourneyTest::ThirdRun() {
  CGameBase* game = StartAgain();
  ASSERT_NE(game, nullptr);
  PressPlay();
  ASSERT_EQ(TopName(), "Continue");
  ClickAt(400, 370);  // "New game"
  Step(10);
  ASSERT_EQ(TopName(), "PlayGame");
  EXPECT_EQ(LevelName(), "Anubis 2");
  delete game;
}

TEST_F(PlayerJourneyTest, ANewPlayerWinsLosesComparesSwitchesAndComesBack) {
  const char* shared = std::getenv(kFolderVariable);
  const std::string folder = shared ? shared : m_Folder.Path();
  setenv(kFolderVariable, folder.c_str(), 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  InOwnProcess(folder, &PlayerJourneyTest::FirstRun);
  InOwnProcess(folder, &PlayerJourneyTest::SecondRun);
  InOwnProcess(folder, &PlayerJourneyTest::ThirdRun);
  unsetenv(kFolderVariable);
}

}  // namespace
