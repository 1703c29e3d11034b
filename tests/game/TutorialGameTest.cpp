// The first lesson of the shipped content, reached from the main menu's "Tutorial" and run by
// the main loop on a fake clock: its tutorial's stages over the play screen follow their times,
// and the pixels a cursor passes over come back whole. A lesson left alone is not lost to the
// trap, except the trap's own; behind its loss box the board's buttons look disabled, and
// "Play" on the menu afterwards plays the story, not the lesson.
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "PlayDriver.h"
#include "game/LevelSet.h"
#include "game/elements/ObeliskPulley.h"
#include "game/elements/ShapeHintEye.h"
#include "game/elements/Trap.h"
#include "platform/MainWindow.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/TutorialMovie.h"
#include "port/Clock.h"
#include "port/Window.h"
#include "script/PropButton.h"
#include "script/PropText.h"

namespace {

class TutorialGame : public PlayDriver {
 protected:
  CGameBase* StartGame() {
    CGameBase* game = CreateGameApplication();
    if (!game) return nullptr;
    m_Clock.emplace(port::PortPerformanceCounter() + 1, port::PortTickCount() + 1);
    Step(10);
    return game;
  }
  // "Tutorial" on the menu, then the first lesson, "Placing shapes"; a lesson needs a player.
  void OpenTheFirstLesson() {
    MakePlayer([this](int x, int y) { ClickAt(x, y); }, [this] { Step(); }, "Ada");
    ClickAt(670, 490);
    ASSERT_EQ(TopName(), "Tutorial");
    ClickAt(250, 110);
    Step(2);
    ASSERT_EQ(TopName(), "TutorialPlay");
  }
  static CPropTutorialMovie* TutorialProp() {
    CPlayfieldLayout* top = GetPlayfieldStack().GetTopLayout();
    CProp* prop = top ? top->FindPropOfClass(CPropTutorialMovie::SGetClassInfo()) : nullptr;
    return static_cast<CPropTutorialMovie*>(prop);
  }
  // The text box of the stages over the top of the play screen, to below its second line.
  static constexpr CRect kText{160, 2, 640, 50};

 public:
  void ReachTheSecondStageAndWrapBack();
  void MoveACursorAcrossTheText();
  void KeepTheDeveloperButtonOffTheText();
  void LeaveTheLessonsAlone();
  void CompleteTheGlyphFromTheDevelopersPanel();
  // A program of its own: the game starts from nothing that earlier tests of this binary left.
  void InOwnProcess(void (TutorialGame::*body)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
          (this->*body)();
          TellFailuresOfOwnProcess();
          std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
  }
};

void TutorialGame::ReachTheSecondStageAndWrapBack() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(TopName(), "MenuMain");
  OpenTheFirstLesson();
  ASSERT_EQ(m_Presenter.BitsPerPixel(), 32);
  CPropTutorialMovie* tutorial = TutorialProp();
  ASSERT_NE(tutorial, nullptr);
  ASSERT_NE(tutorial->GetMovieInfo(), nullptr) << "the lesson names no tutorial";
  ASSERT_EQ(tutorial->GetMovieInfo()->GetNumStages(), 3u);
  // Each stage lasts 5 s from the lesson's start.
  MoveTo(700, 300);
  Step(60);
  const std::vector<uint32_t> first = Redrawn(kText);
  Step(3 * 60);
  EXPECT_EQ(tutorial->GetCurrentStageIndex(), 0u);
  Step(2 * 60);
  EXPECT_EQ(tutorial->GetCurrentStageIndex(), 1u);
  const std::vector<uint32_t> second = Screen(kText);
  EXPECT_NE(second, first) << "the second stage's text did not reach the screen";
  EXPECT_EQ(second, Redrawn(kText)) << "the screen differs from a full redraw";
  Step(3 * 60);
  EXPECT_EQ(tutorial->GetCurrentStageIndex(), 1u);
  Step(2 * 60);
  EXPECT_EQ(tutorial->GetCurrentStageIndex(), 2u);
  Step(5 * 60);
  EXPECT_EQ(tutorial->GetCurrentStageIndex(), 0u) << "without a movie the stages cycle";
  const std::vector<uint32_t> again = Screen(kText);
  EXPECT_EQ(again, Redrawn(kText));
  EXPECT_EQ(again, first);
  delete game;
}

void TutorialGame::MoveACursorAcrossTheText() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  OpenTheFirstLesson();
  ASSERT_EQ(m_Presenter.BitsPerPixel(), 32);
  // In the second stage, whose text replaced the first one's.
  Step(7 * 60);
  ASSERT_NE(TutorialProp(), nullptr);
  ASSERT_EQ(TutorialProp()->GetCurrentStageIndex(), 1u);
  MoveTo(300, 25);
  CMouseRect cursor{0, 0, 0, 0};
  ASSERT_TRUE(GetMouse()->GetCursorRect(&cursor) && cursor.right > cursor.left) << "no cursor is drawn";
  for (int x = 160; x <= 640; x += 7) MoveTo(x, 5 + (x / 7) % 40);
  MoveTo(700, 300);
  const std::vector<uint32_t> after = Screen(kText);
  EXPECT_EQ(after, Redrawn(kText)) << "pixels under the cursor's path did not come back";
  delete game;
}

// Where the level editor is enabled the play screen shows a "Developer" button; it must not
// stand on the lesson's text.
void TutorialGame::KeepTheDeveloperButtonOffTheText() {
  m_Folder.Write("Enable Unsupported Level Editor.txt", "");
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  OpenTheFirstLesson();
  CProp* developer = GetPlayfieldStack().FindVisiblePropByName(DString("Developer"));
  ASSERT_NE(developer, nullptr) << "the developers' button is missing from the lesson";
  bool covers = false;
  for (int32_t y = kText.top; y < kText.bottom && !covers; ++y)
    for (int32_t x = kText.left; x < kText.right && !covers; ++x) covers = developer->HitTestPoint({x, y});
  EXPECT_FALSE(covers) << "the Developer button lies on the lesson's text";
  delete game;
}

static CPropButton* FindButton(const char* name) {
  return dynamic_cast<CPropButton*>(GetPlayfieldStack().FindVisiblePropByName(DString(name)));
}

void TutorialGame::LeaveTheLessonsAlone() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  OpenTheFirstLesson();
  // The warnings over the board stand clear of the lesson's text, shown or not.
  for (const char* name : {"Insane", "Falcon Warning", "Cheat Warning"}) {
    auto* warning = dynamic_cast<CPropText*>(GetPlayfieldStack().FindVisiblePropByName(DString(name)));
    ASSERT_NE(warning, nullptr) << name;
    const CRect bounds = warning->GetBounds();
    EXPECT_TRUE(bounds.top >= kText.bottom || bounds.right <= kText.left || bounds.left >= kText.right)
        << name << " stands in the lesson's text at y " << bounds.top;
  }
  // A player reading the lesson while the belt fills: the trap counts and fires, and the lesson
  // goes on.
  CPropTazelTrap* trap = GetGameTrap();
  ASSERT_NE(trap, nullptr);
  bool fired = false;
  int firedAt = 0;
  // Ten seconds past the first fire is past any loss it could bring.
  for (int i = 0; i < 60 * 240 && (!fired || i < firedAt + 60 * 10); i += 3) {
    Wait(3);
    if (!fired && trap->HasFireBegun()) {
      fired = true;
      firedAt = i;
    }
    ASSERT_EQ(TopName(), "TutorialPlay") << "the lesson was lost after " << i / 60 << " s";
  }
  EXPECT_TRUE(fired) << "the belt never filled: the trap was not tried";

  // The trap's own lesson is lost to it, as its text says.
  ClickAt(690, 570);  // "Lessons"
  ASSERT_EQ(TopName(), "Tutorial");
  ClickAt(550, 290);  // "The trap"
  Step(2);
  ASSERT_EQ(TopName(), "TutorialPlay");
  for (int i = 0; i < 60 * 240 && TopName() == "TutorialPlay"; i += 3) Wait(3);
  ASSERT_EQ(TopName(), "LevelLost");
  Step(2);
  // The loss box takes the input: the board's buttons behind it say so.
  for (const char* name : {"Back", "Stomp"}) {
    CPropButton* button = FindButton(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_TRUE(button->IsDisabled()) << name << " looks pressable behind the loss box";
  }
  ClickAt(400, 400);  // "Menu"
  ASSERT_EQ(TopName(), "MenuMain");
  ClickAt(400, 330);  // "Play"
  Step(10);
  ASSERT_EQ(TopName(), "PlayGame");
  EXPECT_NE(GetGameManager().GetLevelSetIndex(), GetLevelSetList().Find("Tutorial"))
      << "\"Play\" went on with the lessons";
  EXPECT_FALSE(FindButton("Back")->IsDisabled()) << "the level's own buttons work in play";
  delete game;
}

// "Complete glyph" on the developers' panel over the obelisk lesson finishes the glyph as a last
// placement does: its completion sends the pulley, whose wheel and rope keep clear of the eye.
void TutorialGame::CompleteTheGlyphFromTheDevelopersPanel() {
  m_Folder.Write("Enable Unsupported Level Editor.txt", "");
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  MakePlayer([this](int x, int y) { ClickAt(x, y); }, [this] { Step(); }, "Ada");
  ClickAt(670, 490);  // "Tutorial"
  ASSERT_EQ(TopName(), "Tutorial");
  ClickAt(250, 170);  // "Obelisk"
  Step(2);
  ASSERT_EQ(TopName(), "TutorialPlay");
  ClickAt(605, 490);  // "Developer"
  ASSERT_EQ(TopName(), "Developer");
  ClickAt(695, 40);  // "Complete glyph"
  auto* pulley = static_cast<CPropTazelObeliskPulley*>(
      GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelObeliskPulley::SGetClassInfo()));
  ASSERT_NE(pulley, nullptr) << "the glyph's completion sent no pulley";
  auto* eye = static_cast<CPropTazelShapeHintEye*>(
      GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelShapeHintEye::SGetClassInfo()));
  ASSERT_NE(eye, nullptr);
  FPoint wheel, at;
  pulley->GetPosition(wheel);
  eye->GetPosition(at);
  // The ring of ticks with the ticks' own half size, against the wheel and the 8-pixel rope
  // that runs straight down from the wheel's right side to the obelisk's tip.
  const float ring = eye->m_fTickRadius + 3.0f;
  EXPECT_GT(std::hypot(at.x - wheel.x, at.y - wheel.y), pulley->m_fWheelRadius + ring)
      << "the wheel meets the eye";
  const float rope = wheel.x + pulley->m_fWheelRadius;
  EXPECT_GT(std::fabs(at.x - rope), ring + 4.0f) << "the rope crosses the eye's ticks";
  EXPECT_LE(at.x + ring, 800.0f) << "the eye's ticks leave the screen";
  // The torches (16 wide) stand clear of the column the wheel, the ropes and the eye take.
  for (const char* name : {"Torch Left", "Torch Right"}) {
    CProp* torch = GetPlayfieldStack().FindVisiblePropByName(DString(name));
    ASSERT_NE(torch, nullptr) << name;
    FPoint flame;
    torch->GetPosition(flame);
    EXPECT_LT(flame.x + 8.0f, wheel.x - pulley->m_fWheelRadius - 4.0f)
        << name << " stands on the pulley or the eye";
  }
  ClickAt(695, 516);  // "Close"
  ASSERT_EQ(TopName(), "TutorialPlay");
  Wait(60);
  EXPECT_TRUE(pulley->IsRopeShown());
  EXPECT_NE(pulley->GetState(), CPropTazelObeliskPulley::STATE_STARTING) << "the pulley stands still";
  delete game;
}

TEST_F(TutorialGame, TheBasicsReachTheirSecondStageOnScreenAndWrapBack) {
  InOwnProcess(&TutorialGame::ReachTheSecondStageAndWrapBack);
}

TEST_F(TutorialGame, ACursorMovedAcrossTheTextLeavesNoMarks) {
  InOwnProcess(&TutorialGame::MoveACursorAcrossTheText);
}

TEST_F(TutorialGame, TheDeveloperButtonStandsClearOfTheLessonsText) {
  InOwnProcess(&TutorialGame::KeepTheDeveloperButtonOffTheText);
}

TEST_F(TutorialGame, ALessonLeftAloneGoesOnButTheTrapsOwnIsLost) {
  InOwnProcess(&TutorialGame::LeaveTheLessonsAlone);
}

TEST_F(TutorialGame, TheDevelopersCompleteGlyphSendsThePulleyClearOfTheEye) {
  InOwnProcess(&TutorialGame::CompleteTheGlyphFromTheDevelopersPanel);
}

}  // namespace
