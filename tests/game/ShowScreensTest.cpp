// The shipped screens' scripts as a player meets them: the difficulty chosen on "Players" stays
// pressed and reaches the profile; "Statistics" ranks the players, lists each set's levels in a
// window that "Down" scrolls and "Up", shown once it can, scrolls back; "Thanks" is reached under a fade with
// the input off, rolls on by itself while the mouse rests, and fades back to the menu.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "playfield/PlayfieldLayer.h"
#include "port/Window.h"
#include "script/Prop.h"
#include "script/PropButton.h"
#include "script/PropText.h"
#include "script/SystemStatements.h"

namespace {

class ShowScreensTest : public GameFixture {
 protected:
  void MeetTheScreens();
};

CProp* Find(const char* name) { return GetPlayfieldStack().FindVisiblePropByName(DString(name)); }

bool ButtonShows(const char* name) {
  auto* button = dynamic_cast<CPropButton*>(Find(name));
  return button != nullptr && button->IsVisible();
}

std::string Shown(const char* name) {
  auto* text = dynamic_cast<CPropText*>(Find(name));
  return text ? text->GetShownText().GetText() : std::string("(no text)");
}

float Y(const char* name) {
  FPoint at{0.0f, 0.0f};
  if (CProp* prop = Find(name)) prop->GetPosition(at);
  return at.y;
}

int CountInTopLayout(const char* name) {
  int count = 0;
  CPlayfieldLayout* top = GetPlayfieldStack().GetTopLayout();
  for (uint32_t l = 0; top && l < top->GetLayerCount(); ++l)
    for (uint32_t p = 0; p < top->GetLayer(l)->GetPropCount(); ++p)
      if (CProp* prop = top->GetLayer(l)->GetProp(p); prop && prop->GetName().CompareToText(name) == 0)
        ++count;
  return count;
}

void ShowScreensTest::MeetTheScreens() {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 5);
  CreatePlayer(game, "Ada");
  CPlayerProfile* ada = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
  ASSERT_NE(ada, nullptr);

  Click(game, 400, 270);  // "Players"
  Click(game, 680, 440);  // "Insane"
  Frames(game, 2);
  EXPECT_EQ(ada->GetDifficulty(), 1);
  auto* insane = dynamic_cast<CPropButton*>(Find("Insane"));
  ASSERT_NE(insane, nullptr);
  EXPECT_EQ(insane->GetState(), 4) << "the difficulty in force is the pressed one";
  Click(game, 400, 560);

  Click(game, 130, 550);  // "Scores"
  Click(game, 670, 560);  // "Statistics"
  ASSERT_EQ(TopName(), "Statistics");
  Frames(game, 3);
  EXPECT_EQ(Shown("ranked 1").rfind("I. Ada: ", 0), 0u) << Shown("ranked 1");
  // Every set's template row is repeated once per level place.
  EXPECT_EQ(CountInTopLayout("best row Anubis"), 6);
  EXPECT_EQ(Shown("best row Anubis").rfind("Level 1: ", 0), 0u) << Shown("best row Anubis");
  EXPECT_EQ(Shown("My Progress").rfind("0 levels won, 0 percent; ", 0), 0u) << Shown("My Progress");
  EXPECT_EQ(Shown("Bests Page"), "Page 1 of 5");
  const float heading = Y("Isis heading");
  EXPECT_FALSE(ButtonShows("Up")) << "nothing lies above the top of the list";
  Click(game, 750, 480);  // "Down"
  Frames(game, 30);
  EXPECT_LT(Y("Isis heading"), heading) << "the list did not scroll";
  ASSERT_TRUE(ButtonShows("Up")) << "the list can scroll up again";
  const float scrolled = Y("Isis heading");
  Click(game, 750, 320);  // "Up"
  Frames(game, 30);
  EXPECT_GT(Y("Isis heading"), scrolled) << "Up did not scroll the list back";
  // The scroll bar: a click at its foot takes the window to the end, the wheel back up.
  Click(game, 688, 514);
  Frames(game, 30);
  EXPECT_EQ(Shown("Bests Page"), "Page 5 of 5");
  const float end = Y("Isis heading");
  port::PostWindowMessage(port::GetMainWindow(), port::WM_MOUSEWHEEL, uintptr_t(120) << 16,
                          port::MakeLParam(688, 400));
  Frames(game, 30);
  EXPECT_GT(Y("Isis heading"), end) << "the wheel did not scroll up";
  Click(game, 400, 560);
  Click(game, 400, 560);
  ASSERT_EQ(TopName(), "MenuMain");

  Click(game, 670, 550);  // "Options"
  Click(game, 110, 560);  // "Thanks"
  EXPECT_FALSE(IsInputEnabled()) << "the fade keeps the input off";
  Frames(game, 40);
  ASSERT_EQ(TopName(), "Thanks");
  Frames(game, 30);
  EXPECT_TRUE(IsInputEnabled());
  const float first = Y("credit line");
  Frames(game, 60 * 3);  // the mouse rests
  EXPECT_LT(Y("credit line"), first) << "the roll stood still";
  Click(game, 400, 570);  // "Back"
  Frames(game, 40);
  EXPECT_EQ(TopName(), "MenuMain");
  EXPECT_TRUE(IsInputEnabled());
  // The menu's title fades into the motto a while after the menu shows, on the screen itself.
  const auto plate = [] {
    uint64_t sum = 0;
    for (int y = 120; y < 190; ++y)
      for (int x = 260; x < 540; ++x) sum += At(x, y).GetGreen();
    return sum;
  };
  const uint64_t title = plate();
  Frames(game, 60 * 7);
  EXPECT_NE(plate(), title) << "the title did not fade";
  delete game;
}

// A program of its own: the toolkit's fonts are the game's, not those earlier tests left.
TEST_F(ShowScreensTest, DifficultyStatisticsAndTheThanksRoll) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MeetTheScreens();
        TellFailuresOfOwnProcess();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
